#pragma once

#include "data/Context.h"
#include "store/Result.h"

namespace orvalis {

// The one place through which the components write records: every insert, change and delete
// that a list or a form makes goes through here, so that the tables' relation rules apply to
// all of them. Each write shows its own failure message before returning it.
namespace records {

// Stores the buffer as a new record (over the number reserved for it, if any).
store::Status insert(Context& ctx, TableId table);
// Writes the buffer over the record read last.
store::Status change(Context& ctx, TableId table);
// Deletes the record read last.
store::Status remove(Context& ctx, TableId table);

} // namespace records
} // namespace orvalis
