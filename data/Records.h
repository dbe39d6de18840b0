#pragma once

#include "data/TableDeclarations.h"
#include "store/Record.h"

#include <QString>

#include <array>
#include <type_traits>
#include <variant>

namespace orvalis {

// The record buffers of the tables, one member per field under the field's own name, so that a
// procedure reads `PRO.TITLE` and `TAS.LEVEL`; the members' types follow the field types (see
// data/TableDeclarations.h). A STRING field is a QString without padding: the store keeps it
// without trailing blanks and cut to its width, so after a read or a write the buffer holds exactly
// that; compare such values as they are, and "blank" is the empty string. Memos are QStrings of at
// most their size.

template <class R>
using FieldMember = std::variant<qint32 R::*, qint16 R::*, qint64 R::*, QString R::*>;

// Gives a typed buffer the store's view of it, from R::fieldMembers() (in field order).
template <class R> class TypedRecord : public store::Record {
public:
    store::Value value(int field) const override {
        return std::visit(
            [this](auto member) -> store::Value {
                const auto& v = static_cast<const R*>(this)->*member;
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, QString>)
                    return v;
                else
                    return qint64(v);
            },
            R::fieldMembers().at(std::size_t(field)));
    }
    void setValue(int field, const store::Value& value) override {
        std::visit(
            [this, &value](auto member) {
                auto& v = static_cast<R*>(this)->*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, QString>)
                    v = store::toText(value);
                else
                    v = T(store::toInteger(value));
            },
            R::fieldMembers().at(std::size_t(field)));
    }
};

// Each buffer's members, its member list and its field enum (`ProjectField::TITLE` is the
// field's number) are made from the table's declaration; a member starts empty (0, or no text).
// The member list gives the members in field order, for the store's view of the buffer.
#define ORVALIS_MEMBER_LIST(Record, DECLARATION)                                                   \
    static const auto& fieldMembers() {                                                            \
        using R = Record;                                                                          \
        static const std::array members{DECLARATION(ORVALIS_FIELD_POINTER, ORVALIS_NO_KEY)};       \
        return members;                                                                            \
    }

// Project (PRO): one row per project.
struct ProjectRecord : TypedRecord<ProjectRecord> {
    ORVALIS_PROJECT_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(ProjectRecord, ORVALIS_PROJECT_TABLE)
};
enum class ProjectField { ORVALIS_PROJECT_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// Tasks (TAS), and its alias ALT: one row per task of a project.
struct TasksRecord : TypedRecord<TasksRecord> {
    ORVALIS_TASKS_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(TasksRecord, ORVALIS_TASKS_TABLE)
};
enum class TasksField { ORVALIS_TASKS_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// Assigned (ASS): one row per employee assigned to a task.
struct AssignedRecord : TypedRecord<AssignedRecord> {
    ORVALIS_ASSIGNED_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(AssignedRecord, ORVALIS_ASSIGNED_TABLE)
};
enum class AssignedField { ORVALIS_ASSIGNED_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// Status (STS): the status codes.
struct StatusRecord : TypedRecord<StatusRecord> {
    ORVALIS_STATUS_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(StatusRecord, ORVALIS_STATUS_TABLE)
};
enum class StatusField { ORVALIS_STATUS_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// State (STA): the postal state codes.
struct StateRecord : TypedRecord<StateRecord> {
    ORVALIS_STATE_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(StateRecord, ORVALIS_STATE_TABLE)
};
enum class StateField { ORVALIS_STATE_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// Employee (EMP): one row per employee.
struct EmployeeRecord : TypedRecord<EmployeeRecord> {
    ORVALIS_EMPLOYEE_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(EmployeeRecord, ORVALIS_EMPLOYEE_TABLE)
};
enum class EmployeeField { ORVALIS_EMPLOYEE_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

// Phone (PHO): an employee's telephone numbers, one row per number type.
struct PhoneRecord : TypedRecord<PhoneRecord> {
    ORVALIS_PHONE_TABLE(ORVALIS_FIELD_MEMBER, ORVALIS_NO_KEY)
    ORVALIS_MEMBER_LIST(PhoneRecord, ORVALIS_PHONE_TABLE)
};
enum class PhoneField { ORVALIS_PHONE_TABLE(ORVALIS_FIELD_ENUMERATOR, ORVALIS_NO_KEY) };

#undef ORVALIS_MEMBER_LIST

} // namespace orvalis
