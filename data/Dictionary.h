#pragma once

#include "data/Records.h"
#include "store/Schema.h"

#include <array>
#include <iterator>
#include <span>
#include <string_view>

namespace orvalis {

// The tables of the register, in the order they are created at start-up (ORVALIS_TABLES).
#define ORVALIS_TABLE_ENUMERATOR(Name, ...) Name,
enum class TableId { ORVALIS_TABLES(ORVALIS_TABLE_ENUMERATOR) };
#undef ORVALIS_TABLE_ENUMERATOR

// Every table, in that order.
#define ORVALIS_TABLE_ID(Name, ...) TableId::Name,
inline constexpr TableId kTables[] = {ORVALIS_TABLES(ORVALIS_TABLE_ID)};
#undef ORVALIS_TABLE_ID
inline constexpr int kTableCount = int(std::size(kTables));

// Each table's physical name, by TableId.
#define ORVALIS_TABLE_PHYSICAL(Name, PRE, Layout, DECLARATION, physical, message)                  \
    std::string_view{physical},
inline constexpr std::string_view kPhysicalNames[] = {ORVALIS_TABLES(ORVALIS_TABLE_PHYSICAL)};
#undef ORVALIS_TABLE_PHYSICAL

// Whether the table is another view of a file that an earlier table already is (ALT).
constexpr bool isAlias(TableId table) {
    for (int t = 0; t < int(table); ++t)
        if (kPhysicalNames[t] == kPhysicalNames[int(table)])
            return true;
    return false;
}

// The tables of their own file: every table but the aliases, in the order above. The command
// line names these, and a register is empty when they are.
inline constexpr auto kFileTables = [] {
    constexpr int count = [] {
        int n = 0;
        for (TableId t : kTables)
            n += isAlias(t) ? 0 : 1;
        return n;
    }();
    std::array<TableId, count> files{};
    std::size_t i = 0;
    for (TableId t : kTables)
        if (!isAlias(t))
            files[i++] = t;
    return files;
}();

// A key of one table: `PRO_BYTITLE` is key 1 of Project. A key is only good for its own table
// (ALT's keys are ALT_..., not TAS_...).
struct Key {
    TableId table;
    int index;
};

// The declarations of data/TableDeclarations.h as data; a key's components are the field enum's
// enumerators.
#define ORVALIS_DECLARATION(Table, DECLARATION)                                                    \
    [] {                                                                                           \
        using enum Table##Field;                                                                   \
        return tableDecl(std::array{DECLARATION(ORVALIS_FIELD_DECL, ORVALIS_NO_KEY)},              \
                         std::array{DECLARATION(ORVALIS_NO_FIELD, ORVALIS_KEY_DECL)});             \
    }()

inline constexpr auto kProjectDeclaration = ORVALIS_DECLARATION(Project, ORVALIS_PROJECT_TABLE);
inline constexpr auto kTasksDeclaration = ORVALIS_DECLARATION(Tasks, ORVALIS_TASKS_TABLE);
inline constexpr auto kAssignedDeclaration = ORVALIS_DECLARATION(Assigned, ORVALIS_ASSIGNED_TABLE);
inline constexpr auto kStatusDeclaration = ORVALIS_DECLARATION(Status, ORVALIS_STATUS_TABLE);
inline constexpr auto kStateDeclaration = ORVALIS_DECLARATION(State, ORVALIS_STATE_TABLE);
inline constexpr auto kEmployeeDeclaration = ORVALIS_DECLARATION(Employee, ORVALIS_EMPLOYEE_TABLE);
inline constexpr auto kPhoneDeclaration = ORVALIS_DECLARATION(Phone, ORVALIS_PHONE_TABLE);

#undef ORVALIS_DECLARATION

// The fields and keys a table is declared with (ALT: those of Tasks).
constexpr std::span<const FieldDecl> declaredFields(TableId table) {
#define ORVALIS_DECLARED_FIELDS(Name, PRE, Layout, ...)                                            \
    case TableId::Name:                                                                            \
        return k##Layout##Declaration.fields;
    switch (table) { ORVALIS_TABLES(ORVALIS_DECLARED_FIELDS) }
#undef ORVALIS_DECLARED_FIELDS
    return {};
}

constexpr std::span<const KeyDecl> declaredKeys(TableId table) {
#define ORVALIS_DECLARED_KEYS(Name, PRE, Layout, ...)                                              \
    case TableId::Name:                                                                            \
        return k##Layout##Declaration.keys;
    switch (table) { ORVALIS_TABLES(ORVALIS_DECLARED_KEYS) }
#undef ORVALIS_DECLARED_KEYS
    return {};
}

namespace declaration {

// Field and key names are looked up without regard to case (store::TableDef), so two names that
// differ only in case would be one name.
constexpr bool sameName(std::string_view a, std::string_view b) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

// The number of the key declared under `name`; a name the table does not declare does not
// compile where a constant needs it.
consteval int keyIndex(TableId table, std::string_view name) {
    const auto keys = declaredKeys(table);
    for (std::size_t k = 0; k < keys.size(); ++k)
        if (keys[k].name == name)
            return int(k);
    throw "the table declares no key of that name";
}

// What a declaration must hold for the store to keep the table as declared. Checked for every
// table at build time below.
constexpr bool isValid(std::span<const FieldDecl> fields, std::span<const KeyDecl> keys) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (fields[f].size <= 0)
            return false;
        for (std::size_t g = 0; g < f; ++g)
            if (sameName(fields[f].name, fields[g].name))
                return false;
    }
    int primaries = 0;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const KeyDecl& key = keys[k];
        if (key.componentCount < 1)
            return false;
        for (std::size_t j = 0; j < k; ++j)
            if (sameName(key.name, keys[j].name))
                return false;
        for (int c = 0; c < key.componentCount; ++c) {
            const int field = key.components[std::size_t(c)];
            if (field < 0 || field >= int(fields.size()))
                return false;
            // The store keeps a memo apart from the record: it is no key component.
            if (fields[std::size_t(field)].type == store::FieldType::Memo)
                return false;
            for (int d = 0; d < c; ++d)
                if (key.components[std::size_t(d)] == field)
                    return false;
        }
        // The next free number goes into the last component, a LONG.
        const int last = key.components[std::size_t(key.componentCount - 1)];
        if ((key.attributes & AUTONUMBER) &&
            fields[std::size_t(last)].type != store::FieldType::Long)
            return false;
        if (key.attributes & PRIMARY) {
            ++primaries;
            if (!(key.attributes & UNIQUE))
                return false;
        }
    }
    return primaries <= 1;
}

} // namespace declaration

#define ORVALIS_CHECK_DECLARATION(Name, ...)                                                       \
    static_assert(                                                                                 \
        declaration::isValid(declaredFields(TableId::Name), declaredKeys(TableId::Name)),          \
        "the declaration of " #Name " is not one the store can keep");
ORVALIS_TABLES(ORVALIS_CHECK_DECLARATION)
#undef ORVALIS_CHECK_DECLARATION

// The key constants, one per declared key: `PRE_Name` is the key declared as Name of the table
// whose prefix is PRE, at its place in the declaration.
#define ORVALIS_KEY_CONSTANT(PRE, table, name)                                                     \
    inline constexpr Key PRE##_##name{table, declaration::keyIndex(table, #name)};
#define ORVALIS_PRO_KEY(name, ...) ORVALIS_KEY_CONSTANT(PRO, TableId::Project, name)
#define ORVALIS_TAS_KEY(name, ...) ORVALIS_KEY_CONSTANT(TAS, TableId::Tasks, name)
#define ORVALIS_ALT_KEY(name, ...) ORVALIS_KEY_CONSTANT(ALT, TableId::ALT, name)
#define ORVALIS_ASS_KEY(name, ...) ORVALIS_KEY_CONSTANT(ASS, TableId::Assigned, name)
#define ORVALIS_STS_KEY(name, ...) ORVALIS_KEY_CONSTANT(STS, TableId::Status, name)
#define ORVALIS_STA_KEY(name, ...) ORVALIS_KEY_CONSTANT(STA, TableId::State, name)
#define ORVALIS_EMP_KEY(name, ...) ORVALIS_KEY_CONSTANT(EMP, TableId::Employee, name)
#define ORVALIS_PHO_KEY(name, ...) ORVALIS_KEY_CONSTANT(PHO, TableId::Phone, name)

#define ORVALIS_KEY_CONSTANTS(Name, PRE, Layout, DECLARATION, ...)                                 \
    DECLARATION(ORVALIS_NO_FIELD, ORVALIS_##PRE##_KEY)
ORVALIS_TABLES(ORVALIS_KEY_CONSTANTS)
#undef ORVALIS_KEY_CONSTANTS

// The declaration of a key.
constexpr const KeyDecl& declaredKey(Key key) {
    return declaredKeys(key.table)[std::size_t(key.index)];
}

// Whether `key`'s leading components are `fields`, in that order. Code that positions on the
// first components of a key states what it relies on with it:
// static_assert(keyBeginsWith(ALT_ByProjectIdLevel, TasksField::PROJECTID));
template <class... Fields> constexpr bool keyBeginsWith(Key key, Fields... fields) {
    const KeyDecl& k = declaredKey(key);
    const int wanted[] = {int(fields)...};
    if (int(sizeof...(fields)) > k.componentCount)
        return false;
    for (std::size_t i = 0; i < sizeof...(fields); ++i)
        if (k.components[i] != wanted[i])
            return false;
    return true;
}

// The definition of a table as the store keeps it: fields in record order, keys in the order
// above, physical name and the name failure messages show.
const store::TableDef& tableDef(TableId table);

} // namespace orvalis
