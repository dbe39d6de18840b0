#pragma once

#include <QString>
#include <QStringList>

namespace orvalis {

// The kinds of telephone number an employee may have, stored as one letter in PHO:PHONETYPE.
struct PhoneType {
    QString code;        // "H", "W", "E", "O"
    QString shown;       // "Home", ...
    QString description; // what the phone form writes when the description does not fit
    QString keyword;     // a description holding this word (any case) is kept
};

// The four types, in the order the phone form and the list's type editor offer them.
const QList<PhoneType>& phoneTypes();
// The type of a stored letter, or nullptr for a blank or unknown one.
const PhoneType* phoneType(const QString& code);
// "Home|Work|Emergency|Other" as a list, and the letters they store.
QStringList phoneTypeItems();
QStringList phoneTypeCodes();

// The description the phone form keeps for a number of type `code`: the one typed when it names
// its type, else the type's own text. An unknown type leaves the description as it is.
QString describedPhone(const QString& code, const QString& description);

} // namespace orvalis
