#include "components/RecordWrites.h"

#include "data/RelationObject.h"

namespace orvalis::records {

// The writes go through the relation objects, so that the record checks, the reserved numbers
// and the update and delete rules hold for every list as they do for the forms.

store::Status insert(Context& ctx, TableId table) {
    return relationObject(table).insert(ctx);
}

store::Status change(Context& ctx, TableId table) {
    RelationObject& relation = relationObject(table);
    // A change does not run the record checks by itself.
    if (const int field = relation.validateRecord(ctx, true))
        return store::Status(store::ErrorKind::Failed,
                             QStringLiteral("field %1 was refused").arg(field));
    return relation.change(ctx);
}

store::Status remove(Context& ctx, TableId table) {
    return relationObject(table).remove(ctx);
}

} // namespace orvalis::records
