/*
 * Turns values into the form the store keeps and checks them against their fields. The empty value
 * is 0 or the empty text. storedValue fits a value to its field's kind. fitsField checks a whole
 * number against its field's range.
 */
#include "store/Value.h"

#include <limits>

namespace orvalis::store {

Value emptyValue(const FieldDef& field) {
    if (field.isText())
        return QString();
    return qint64(0);
}

Value storedValue(const FieldDef& field, const Value& value) {
    if (field.isText()) {
        QString text = toText(value);
        // The cut comes before the blank trim, so a STRING of size 3 given "ab  x" becomes "ab "
        // and then "ab".
        if (text.size() > field.size)
            text.truncate(field.size);
        if (field.type == FieldType::String) {
            qsizetype end = text.size();
            while (end > 0 && text.at(end - 1) == u' ')
                --end;
            text.truncate(end);
        }
        return text;
    }
    if (const QString* s = std::get_if<QString>(&value))
        return qint64(s->trimmed().toLongLong());
    return value;
}

bool fitsField(const FieldDef& field, qint64 n) {
    switch (field.type) {
    case FieldType::Short:
        return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
    case FieldType::Decimal: {
        qint64 high = 1;
        // Capping at 18 digits keeps high at no more than 10^18, inside qint64. Three digits give
        // high 1000, which accepts -999 to 999.
        for (int i = 0; i < field.decimalDigits() && i < 18; ++i)
            high *= 10;
        return n > -high && n < high;
    }
    case FieldType::Long:
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    default:
        return true;
    }
}

bool isEmptyValue(const Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        return s->isEmpty();
    return std::get<qint64>(value) == 0;
}

} // namespace orvalis::store
