#pragma once

#include "store/Schema.h"

#include <QString>

#include <variant>
#include <vector>

namespace orvalis::store {

// One field's value as the store moves it: a whole number or a text.
using Value = std::variant<qint64, QString>;
using Values = std::vector<Value>;

// The empty value of a field: 0 or the empty text.
Value emptyValue(const FieldDef& field);

// The value as it is stored: a STRING loses its trailing blanks and is cut to its size, a MEMO is
// cut to its size, a number of the wrong kind becomes 0 and a text given to a number field is
// read as a number.
Value storedValue(const FieldDef& field, const Value& value);

bool isEmptyValue(const Value& value);

// Whether a whole number fits its field: LONG 32 bits, SHORT 16 bits, DECIMAL its digits.
bool fitsField(const FieldDef& field, qint64 n);

inline qint64 toInteger(const Value& value) {
    const qint64* n = std::get_if<qint64>(&value);
    return n ? *n : 0;
}

inline QString toText(const Value& value) {
    const QString* s = std::get_if<QString>(&value);
    return s ? *s : QString::number(std::get<qint64>(value));
}

} // namespace orvalis::store
