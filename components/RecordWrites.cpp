#include "components/RecordWrites.h"

#include "data/TableObject.h"

namespace orvalis::records {

// The writes go through the table objects, which report the record-layer messages; the
// relation objects take their place here once they carry the tables' rules.

void prime(Context& ctx, TableId table) {
    tableObject(table).clear(ctx);
}

store::Status insert(Context& ctx, TableId table) {
    return tableObject(table).insert(ctx);
}

store::Status change(Context& ctx, TableId table) {
    return tableObject(table).update(ctx);
}

store::Status remove(Context& ctx, TableId table) {
    return tableObject(table).remove(ctx);
}

} // namespace orvalis::records
