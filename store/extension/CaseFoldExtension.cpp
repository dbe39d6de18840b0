// The register's case-folding collation as an SQLite extension, so that the sqlite3 shell and
// other tools can order by a text key and change an indexed text field of a register:
//
//     sqlite3 orvalis.db
//     sqlite> .load /path/to/casefold
//
// It compares with the program's own function, so an index the shell changes stays in the
// order the program reads it in.
#include "store/CaseFold.h"

#include <sqlite3ext.h>

namespace {

// The loading program's SQLite routines, set once when the extension is loaded: the one value an
// SQLite extension must keep for its calls (what SQLITE_EXTENSION_INIT1 would declare).
const sqlite3_api_routines* sqlite3_api = nullptr;

int collate(void*, int aBytes, const void* a, int bBytes, const void* b) {
    return orvalis::store::caseFoldCompare(static_cast<const char*>(a), aBytes,
                                           static_cast<const char*>(b), bBytes);
}

} // namespace

// SQLite finds the entry point by the file's name: casefold.so -> sqlite3_casefold_init.
extern "C" __attribute__((visibility("default"))) int
sqlite3_casefold_init(sqlite3* db, char** /*error*/, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api)
    return sqlite3_create_collation_v2(db, orvalis::store::kCaseFoldCollation, SQLITE_UTF8, nullptr,
                                       collate, nullptr);
}
