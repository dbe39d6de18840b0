/*
 * Looks up a table's fields and keys by name without regard to letter case, and builds a key's
 * component list from field names, aborting on any name the table lacks.
 */
#include "store/Schema.h"

#include <QtGlobal>

namespace orvalis::store {

int TableDef::fieldIndex(QStringView name) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (QStringView(fields[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    // -1 when nothing matches; with duplicate names the first wins.
    return -1;
}

int TableDef::keyIndex(QStringView name) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (QStringView(keys[i].name).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TableDef::addKey(KeyDef key, std::initializer_list<QStringView> componentNames) {
    // Components already in `key` are dropped; only the names given count, in their order.
    key.components.clear();
    for (QStringView name : componentNames) {
        const int field = fieldIndex(name);
        if (field < 0)
            qFatal("Key %s of %s names no field %s", qPrintable(key.name), qPrintable(label),
                   qPrintable(name.toString()));
        key.components.push_back(field);
    }
    keys.push_back(std::move(key));
}

} // namespace orvalis::store
