#pragma once

#include "store/Schema.h"

#include <QString>

#include <array>
#include <string_view>

// Each table of the register is declared once, here: its fields in record order and its keys in
// key order. The record buffer (one member per field), the field enum, the member list the store
// reads the buffer through, the key constants (`PRO_BYTITLE`) and the store's table definition
// are all made from these lines (data/Records.h, data/Dictionary.h), so they cannot disagree.
//
// FIELD(NAME, TYPE): TYPE is LONG, SHORT, STRING(chars), DECIMAL(bytes) or MEMO(chars).
// KEY(Name, ATTRIBUTES, "description", COMPONENT...): attributes DUPLICATES or UNIQUE, with
// PRIMARY and AUTONUMBER added where they apply; the components are field names, most significant
// first. A description of LABEL is the key's own label, "PRE:Name". Every key folds case and
// leaves out empty entries. A key naming no field, a memo, a field twice, or two keys whose names
// differ only in case do not compile (see validDeclaration in data/Dictionary.h).

// Project (PRO): one row per project.
#define ORVALIS_PROJECT_TABLE(FIELD, KEY)                                                          \
    FIELD(PROJECTID, LONG)                                                                         \
    FIELD(TITLE, STRING(40))                                                                       \
    FIELD(PROJECTLEADER, LONG)                                                                     \
    FIELD(STARTDATE, LONG)                                                                         \
    FIELD(COMPLETIONDATE, LONG)                                                                    \
    FIELD(STATUS, STRING(15))                                                                      \
    FIELD(DESCRIPTION, MEMO(1000))                                                                 \
    KEY(ByProjectId, UNIQUE | PRIMARY | AUTONUMBER, LABEL, PROJECTID)                              \
    KEY(BYTITLE, DUPLICATES, "By Title", TITLE)                                                    \
    KEY(BYDATE, DUPLICATES, "By Date", STARTDATE)                                                  \
    KEY(BYSTATUS, DUPLICATES, "By Status", STATUS, STARTDATE)

// Tasks (TAS), and its alias ALT with the same layout: one row per task of a project. The task
// number is auto-numbered but not declared unique.
#define ORVALIS_TASKS_TABLE(FIELD, KEY)                                                            \
    FIELD(TASKID, LONG)                                                                            \
    FIELD(PROJECTID, LONG)                                                                         \
    FIELD(TITLE, STRING(40))                                                                       \
    FIELD(LEVEL, SHORT)                                                                            \
    FIELD(STARTDATE, LONG)                                                                         \
    FIELD(DURATION, SHORT)                                                                         \
    FIELD(COMPLETIONDATE, LONG)                                                                    \
    FIELD(STATUS, STRING(15))                                                                      \
    FIELD(DESCRIPTION, MEMO(1000))                                                                 \
    KEY(BYTASKID, DUPLICATES | AUTONUMBER, "Tasks for Project", TASKID)                            \
    KEY(BYTITLE, DUPLICATES, "By Task Title", TITLE)                                               \
    KEY(BYDATE, DUPLICATES, "By Task Date", PROJECTID, STARTDATE)                                  \
    KEY(ByProjectIdLevel, DUPLICATES, LABEL, PROJECTID, LEVEL, STARTDATE)                          \
    KEY(BYSTATUS, DUPLICATES, "By Status", STATUS, STARTDATE)                                      \
    KEY(ByLevelCompletionDate, DUPLICATES, LABEL, PROJECTID, LEVEL, COMPLETIONDATE)

// Assigned (ASS): one row per employee assigned to a task, at most one per task and employee.
#define ORVALIS_ASSIGNED_TABLE(FIELD, KEY)                                                         \
    FIELD(EMPLOYEEID, LONG)                                                                        \
    FIELD(TASKID, LONG)                                                                            \
    KEY(ByEmployeeId, DUPLICATES, LABEL, EMPLOYEEID)                                               \
    KEY(ByTaskId, UNIQUE, LABEL, TASKID, EMPLOYEEID)

// Status (STS): the status codes.
#define ORVALIS_STATUS_TABLE(FIELD, KEY)                                                           \
    FIELD(STATUS, STRING(15))                                                                      \
    KEY(KEYSTATUS, UNIQUE, "Select Status", STATUS)

// State (STA): the postal state codes.
#define ORVALIS_STATE_TABLE(FIELD, KEY)                                                            \
    FIELD(STATECODE, STRING(2))                                                                    \
    FIELD(STATENAME, STRING(20))                                                                   \
    KEY(STATECODEKEY, UNIQUE, "Select State", STATECODE)                                           \
    KEY(STATENAMEKEY, DUPLICATES, "Select State", STATENAME)

// Employee (EMP): one row per employee. The employee number is auto-numbered but not declared
// unique; a social security number of 0 is left out of its key, so any number of employees may
// have none.
#define ORVALIS_EMPLOYEE_TABLE(FIELD, KEY)                                                         \
    FIELD(EMPLOYEEID, LONG)                                                                        \
    FIELD(SOCIALSECURITYNUMBER, DECIMAL(5))                                                        \
    FIELD(FIRSTNAME, STRING(20))                                                                   \
    FIELD(MIDDLEINITIAL, STRING(1))                                                                \
    FIELD(LASTNAME, STRING(20))                                                                    \
    FIELD(ADDRESS, STRING(35))                                                                     \
    FIELD(ADDRESS2, STRING(35))                                                                    \
    FIELD(CITY, STRING(20))                                                                        \
    FIELD(STATECODE, STRING(2))                                                                    \
    FIELD(ZIP, STRING(10))                                                                         \
    FIELD(MARITALSTATUS, STRING(1))                                                                \
    FIELD(BIRTHDATE, LONG)                                                                         \
    FIELD(DATEHIRED, LONG)                                                                         \
    FIELD(JOBTITLE, STRING(35))                                                                    \
    FIELD(DEPARTMENT, STRING(35))                                                                  \
    FIELD(EMERGENCYCONTACT, STRING(20))                                                            \
    FIELD(EMERGENCYCONTACTPHONE, DECIMAL(7))                                                       \
    KEY(EmployeeIdKey, DUPLICATES | AUTONUMBER, LABEL, EMPLOYEEID)                                 \
    KEY(SOCIALSECURITYNUMBERKEY, UNIQUE, "By Social Security Number", SOCIALSECURITYNUMBER)        \
    KEY(LASTNAMEKEY, DUPLICATES, "By Name", LASTNAME, FIRSTNAME, MIDDLEINITIAL)                    \
    KEY(StateCodeKey, DUPLICATES, LABEL, STATECODE)

// Phone (PHO): an employee's telephone numbers, one row per number type.
#define ORVALIS_PHONE_TABLE(FIELD, KEY)                                                            \
    FIELD(EMPLOYEEID, LONG)                                                                        \
    FIELD(PHONETYPE, STRING(1))                                                                    \
    FIELD(PHONENUMBER, DECIMAL(7))                                                                 \
    FIELD(EXTENSION, DECIMAL(3))                                                                   \
    FIELD(OTHERDESCRIPTION, STRING(25))                                                            \
    KEY(EMPLOYEEIDKEY, DUPLICATES, "Employee Contact Numbers", EMPLOYEEID, PHONETYPE)

// The tables of the register, each once, in the order they are made at start-up:
// TABLE(Name, PRE, Layout, DECLARATION, "physical name", "name in messages"). Name is the table's
// label and its TableId; PRE the prefix of its key constants (PRO_BYTITLE); Layout names its
// record buffer and field enum (TasksRecord, TasksField) and DECLARATION its declaration above.
// ALT is the alias of Tasks: the tasks file and its layout again, under a buffer and position of
// its own. Everything that goes over every table expands this list or walks data/Dictionary.h's
// kTables, which is made from it.
#define ORVALIS_TABLES(TABLE)                                                                      \
    TABLE(Project, PRO, Project, ORVALIS_PROJECT_TABLE, "PROJECT", "Project")                      \
    TABLE(Tasks, TAS, Tasks, ORVALIS_TASKS_TABLE, "tasks", "tasks")                                \
    TABLE(Assigned, ASS, Assigned, ORVALIS_ASSIGNED_TABLE, "ASSIGNED", "AssignedTasks")            \
    TABLE(Status, STS, Status, ORVALIS_STATUS_TABLE, "STATUS", "Status")                           \
    TABLE(State, STA, State, ORVALIS_STATE_TABLE, "STATE", "State")                                \
    TABLE(Employee, EMP, Employee, ORVALIS_EMPLOYEE_TABLE, "EMPLOYEE", "Employee")                 \
    TABLE(Phone, PHO, Phone, ORVALIS_PHONE_TABLE, "PHONE", "Phone")                                \
    TABLE(ALT, ALT, Tasks, ORVALIS_TASKS_TABLE, "tasks", "tasks")

namespace orvalis {

// The field types of the declarations, each with the C++ type its buffer member has: identifiers
// and dates (day numbers) LONG, levels and durations SHORT, packed decimals a 64-bit number, and
// STRING and MEMO a QString without padding.
namespace field {

template <class T> struct Kind {
    using Value = T;
    store::FieldType type;
    int size; // STRING/MEMO: characters; DECIMAL: bytes; LONG 4; SHORT 2
};

inline constexpr Kind<qint32> LONG{store::FieldType::Long, 4};
inline constexpr Kind<qint16> SHORT{store::FieldType::Short, 2};
constexpr Kind<QString> STRING(int chars) {
    return {store::FieldType::String, chars};
}
// A packed decimal of `bytes` bytes without decimal places: up to 2*bytes-1 digits.
constexpr Kind<qint64> DECIMAL(int bytes) {
    return {store::FieldType::Decimal, bytes};
}
constexpr Kind<QString> MEMO(int chars) {
    return {store::FieldType::Memo, chars};
}

} // namespace field

// Key attributes as the declarations combine them.
enum KeyAttribute : unsigned {
    DUPLICATES = 0,
    UNIQUE = 1u << 0,
    PRIMARY = 1u << 1,
    AUTONUMBER = 1u << 2, // the last component takes the next free number
};
// The description of a key that is described by its own label ("TAS:ByProjectIdLevel").
inline constexpr std::string_view LABEL{};

inline constexpr int kMaxKeyComponents = 3;

struct FieldDecl {
    std::string_view name;
    store::FieldType type;
    int size;
};

struct KeyDecl {
    std::string_view name;
    unsigned attributes; // KeyAttribute bits
    std::string_view description;
    std::array<int, kMaxKeyComponents> components; // field numbers, most significant first
    int componentCount;
};

// The components of a key, given as enumerators of the table's field enum. More components than
// kMaxKeyComponents do not compile.
template <class... Fields>
constexpr KeyDecl keyDecl(std::string_view name, unsigned attributes, std::string_view description,
                          Fields... components) {
    return {name, attributes, description, {int(components)...}, int(sizeof...(components))};
}

// One table's declaration as data.
template <std::size_t FieldCount, std::size_t KeyCount> struct TableDecl {
    std::array<FieldDecl, FieldCount> fields;
    std::array<KeyDecl, KeyCount> keys;
};

template <std::size_t FieldCount, std::size_t KeyCount>
constexpr TableDecl<FieldCount, KeyCount> tableDecl(const std::array<FieldDecl, FieldCount>& fields,
                                                    const std::array<KeyDecl, KeyCount>& keys) {
    return {fields, keys};
}

} // namespace orvalis

// Pieces the declarations are expanded with.
#define ORVALIS_NO_FIELD(name, kind)
#define ORVALIS_NO_KEY(name, ...)
#define ORVALIS_FIELD_MEMBER(name, kind) decltype(field::kind)::Value name{};
#define ORVALIS_FIELD_ENUMERATOR(name, kind) name,
#define ORVALIS_KEY_ENUMERATOR(name, ...) name,
#define ORVALIS_FIELD_DECL(name, kind) FieldDecl{#name, field::kind.type, field::kind.size},
#define ORVALIS_KEY_DECL(name, attributes, description, ...)                                       \
    keyDecl(#name, attributes, description, __VA_ARGS__),
#define ORVALIS_FIELD_POINTER(name, kind) FieldMember<R>(&R::name),
