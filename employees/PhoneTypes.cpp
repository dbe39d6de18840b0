/*
 * Holds the fixed phone type table and lookups over it, for the phone list's drop-down and the
 * phone form's descriptions.
 */
#include "employees/PhoneTypes.h"

namespace orvalis {

const QList<PhoneType>& phoneTypes() {
    // The static table is built once, so the pointers phoneType returns stay valid.
    static const QList<PhoneType> types = {
        {QStringLiteral("H"), QStringLiteral("Home"), QStringLiteral("Home telephone."),
         QStringLiteral("Home")},
        {QStringLiteral("W"), QStringLiteral("Work"), QStringLiteral("Work telephone."),
         QStringLiteral("Work")},
        {QStringLiteral("E"), QStringLiteral("Emergency"), QStringLiteral("Emergency telephone."),
         QStringLiteral("Emergency")},
        {QStringLiteral("O"), QStringLiteral("Other"), QStringLiteral("Alternate telephone."),
         QStringLiteral("Alternate")},
    };
    return types;
}

const PhoneType* phoneType(const QString& code) {
    for (const PhoneType& type : phoneTypes())
        if (code == type.code)
            return &type;
    return nullptr;
}

QStringList phoneTypeItems() {
    QStringList out;
    for (const PhoneType& type : phoneTypes())
        out << type.shown;
    return out;
}

QStringList phoneTypeCodes() {
    QStringList out;
    for (const PhoneType& type : phoneTypes())
        out << type.code;
    return out;
}

QString describedPhone(const QString& code, const QString& description) {
    const PhoneType* type = phoneType(code);
    if (!type)
        return description;
    // For example, for "W" the description "office line" becomes "Work telephone.", while "work
    // cell" is kept. A blank description also becomes the type's text.
    if (description.trimmed().isEmpty() ||
        !description.contains(type->keyword, Qt::CaseInsensitive))
        return type->description;
    return description;
}

} // namespace orvalis
