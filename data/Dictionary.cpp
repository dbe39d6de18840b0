#include "data/Dictionary.h"

#include <array>

namespace orvalis {

namespace {

using store::FieldDef;
using store::KeyDef;
using store::TableDef;

QString text(std::string_view s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

KeyDef keyDef(const KeyDecl& key, const QString& prefix) {
    KeyDef def;
    def.name = text(key.name);
    def.description = key.description.empty() ? prefix + u':' + def.name : text(key.description);
    def.components.assign(key.components.begin(), key.components.begin() + key.componentCount);
    def.unique = key.attributes & UNIQUE;
    def.primary = key.attributes & PRIMARY;
    def.autoNumber = key.attributes & AUTONUMBER;
    // An auto-numbered key is kept unique in the store even where it allows duplicates: two
    // copies of the program that read the same last number at once would otherwise both store
    // it, and assignments and phone numbers would then belong to two tasks or employees. The
    // slower copy gets a duplicate-key refusal and numbers again.
    def.uniqueInStore = def.autoNumber && !def.unique;
    return def;
}

TableDef table(TableId id, const char* label, const char* prefix, const char* physical,
               const char* message) {
    TableDef def;
    def.label = QString::fromLatin1(label);
    def.prefix = QString::fromLatin1(prefix);
    def.physicalName = QString::fromLatin1(physical);
    def.messageName = QString::fromLatin1(message);
    for (const FieldDecl& field : declaredFields(id))
        def.fields.push_back({text(field.name), field.type, field.size});
    for (const KeyDecl& key : declaredKeys(id))
        def.keys.push_back(keyDef(key, def.prefix));
    return def;
}

} // namespace

const TableDef& tableDef(TableId id) {
#define ORVALIS_TABLE_DEF(Name, PRE, Layout, DECLARATION, physical, message)                       \
    table(TableId::Name, #Name, #PRE, physical, message),
    static const std::array<TableDef, kTableCount> defs{ORVALIS_TABLES(ORVALIS_TABLE_DEF)};
#undef ORVALIS_TABLE_DEF
    return defs.at(std::size_t(id));
}

} // namespace orvalis
