#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>
#include <vector>

namespace orvalis::store {

// The kinds of field a record is made of. LONG, SHORT and DECIMAL are whole numbers; STRING is
// text of at most `size` characters kept without trailing blanks; MEMO is free text of at most
// `size` characters kept with the record.
enum class FieldType { Long, Short, String, Decimal, Memo };

struct FieldDef {
    QString name; // without the table prefix: "TITLE"
    FieldType type = FieldType::Long;
    int size = 4; // STRING/MEMO: characters; DECIMAL: bytes; LONG 4; SHORT 2

    static FieldDef longField(QString name) { return {std::move(name), FieldType::Long, 4}; }
    static FieldDef shortField(QString name) { return {std::move(name), FieldType::Short, 2}; }
    static FieldDef string(QString name, int chars) {
        return {std::move(name), FieldType::String, chars};
    }
    // A packed decimal of `bytes` bytes without decimal places: up to 2*bytes-1 digits.
    static FieldDef decimal(QString name, int bytes) {
        return {std::move(name), FieldType::Decimal, bytes};
    }
    static FieldDef memo(QString name, int chars) {
        return {std::move(name), FieldType::Memo, chars};
    }

    bool isText() const { return type == FieldType::String || type == FieldType::Memo; }
    int decimalDigits() const { return type == FieldType::Decimal ? 2 * size - 1 : 0; }
};

// A choice of a table's fields by number, bit i for field i; the fields from 64 on are always
// chosen.
using FieldSet = quint64;
inline constexpr FieldSet AllFields = ~FieldSet(0);
constexpr bool holdsField(FieldSet set, int field) {
    return field >= 64 || (set >> field) & 1;
}
constexpr FieldSet fieldSet(std::initializer_list<int> fields) {
    FieldSet set = 0;
    for (int f : fields)
        set |= f >= 64 ? AllFields : FieldSet(1) << f;
    return set;
}

// A key: an order over the table, named by its components (field numbers, all ascending).
// Records that tie on every component follow each other in the order they were stored, so every
// key order is total.
struct KeyDef {
    QString name;                // without the table prefix: "BYTITLE"
    QString description;         // shown in the duplicate-key message
    std::vector<int> components; // field numbers of the table, most significant first
    bool unique = false;
    bool caseInsensitive = true; // text components compare without regard to letter case
    bool excludeEmpty = true;    // a record whose components are all empty is not in the key
    bool primary = false;
    bool autoNumber = false; // the last component takes the next free number (data layer)
    // The store refuses a second record with the same (non-empty) value although the key itself
    // allows duplicates: the key's order and attributes stay as declared, and a write that would
    // repeat a value fails with DuplicateKey naming this key. Auto-numbered keys use it so that
    // two stations can never store the same number.
    bool uniqueInStore = false;

    bool refusesDuplicates() const { return unique || uniqueInStore; }
};

// A table as the store keeps it. Several definitions may share one physical table (an alias):
// they then have the same fields and keys under another prefix.
struct TableDef {
    QString label;        // "Project"
    QString prefix;       // "PRO"
    QString physicalName; // the stored table: "PROJECT"
    QString messageName;  // the name failure messages show: "Project"
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;

    int fieldIndex(QStringView name) const;
    int keyIndex(QStringView name) const;
    QString fieldLabel(int field) const { return prefix + u':' + fields.at(field).name; }
    QString keyLabel(int key) const { return prefix + u':' + keys.at(key).name; }

    // Adds a key whose components are given by field name; a name that is not a field of the
    // table is a programming error and aborts.
    void addKey(KeyDef key, std::initializer_list<QStringView> componentNames);
};

} // namespace orvalis::store
