/*
 * Sets the table's position to its buffer's values in `key`, reads the next record and highlights
 * it, or the list's last row if none follows.
 */
#include "employees/ListPosition.h"

#include "components/BrowseList.h"
#include "data/TableObject.h"

namespace orvalis {

void positionAtBuffer(BrowseList& list, Key key) {
    TableObject& table = tableObject(list.table());
    Context& ctx = list.ctx();
    table.setPosition(ctx, key);
    if (table.next(ctx))
        list.positionOn(table.position(ctx));
    else
        list.last();
}

} // namespace orvalis
