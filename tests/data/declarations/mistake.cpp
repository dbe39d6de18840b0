// Compiled, not run: each MISTAKE replaces the Status table's declaration with a faulty one, which
// must stop the build. MISTAKE 0 keeps a sound declaration and must compile.
#include "data/TableDeclarations.h"

#undef ORVALIS_STATUS_TABLE
#if MISTAKE == 0
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    FIELD(NOTE, MEMO(100))                                                                         \
    KEY(KEYSTATUS, UNIQUE, "Select Status", STATUS)
#elif MISTAKE == 1 // a key component that is no field
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE, "Select Status", STATE)
#elif MISTAKE == 2 // a memo as a key component
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    FIELD(NOTE, MEMO(100))                                                                         \
    KEY(KEYSTATUS, UNIQUE, "Select Status", NOTE)
#elif MISTAKE == 3 // two keys whose names differ only in case
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE, "Select Status", STATUS)                                                \
    KEY(KeyStatus, DUPLICATES, "Select Status", STATUS)
#elif MISTAKE == 4 // a field named twice in one key
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE, "Select Status", STATUS, STATUS)
#elif MISTAKE == 5 // automatic numbers in a text field
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE | AUTONUMBER, "Select Status", STATUS)
#elif MISTAKE == 6 // more components than a key holds
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(A, LONG)                                                                                 \
    FIELD(B, LONG)                                                                                 \
    FIELD(C, LONG)                                                                                 \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE, "Select Status", A, B, C, STATUS)
#elif MISTAKE == 7 // a key constant code uses that the declaration no longer has
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(BYSTATUS, UNIQUE, "Select Status", STATUS)
#endif

#include "data/Dictionary.h"

namespace orvalis {
[[maybe_unused]] constexpr Key kUsed = STS_KEYSTATUS;
} // namespace orvalis
