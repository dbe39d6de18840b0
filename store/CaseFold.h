#pragma once

struct sqlite3;

namespace orvalis::store {

// The collation that every case-insensitive key component is declared with. Texts compare as
// if every letter were upper case, for every alphabet ("müller" = "MÜLLER", "straße" =
// "STRASSE"); so a lower-case title sorts among upper-case ones as if it were upper case.
inline constexpr const char* kCaseFoldCollation = "CASEFOLD";

// Compares two UTF-8 texts as the collation does: negative, 0 or positive.
int caseFoldCompare(const char* a, int aBytes, const char* b, int bBytes);

// Registers the collation on a connection; every connection that touches the register must,
// since its keys are declared with it. Returns an SQLite result code.
int registerCaseFold(sqlite3* db);

} // namespace orvalis::store
