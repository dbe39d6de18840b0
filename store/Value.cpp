#include "store/Value.h"

namespace orvalis::store {

Value emptyValue(const FieldDef& field) {
    if (field.isText())
        return QString();
    return qint64(0);
}

Value storedValue(const FieldDef& field, const Value& value) {
    if (field.isText()) {
        QString text = toText(value);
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

bool isEmptyValue(const Value& value) {
    if (const QString* s = std::get_if<QString>(&value))
        return s->isEmpty();
    return std::get<qint64>(value) == 0;
}

} // namespace orvalis::store
