#pragma once

#include "store/Record.h"

#include <QString>

#include <array>
#include <type_traits>
#include <variant>

namespace orvalis {

// The record buffers of the tables, one member per field under the field's own name, so that a
// procedure reads `PRO.TITLE` and `TAS.LEVEL`. Identifiers and dates (day numbers) are LONG
// (qint32), levels and durations SHORT (qint16), packed decimals qint64. A STRING field is a
// QString without padding: the store keeps it without trailing blanks and cut to its width, so
// after a read or a write the buffer holds exactly that; compare such values as they are, and
// "blank" is the empty string. Memos are QStrings of at most their size.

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

// Project (PRO): one row per project.
struct ProjectRecord : TypedRecord<ProjectRecord> {
    qint32 PROJECTID = 0;
    QString TITLE; // STRING(40)
    qint32 PROJECTLEADER = 0;
    qint32 STARTDATE = 0;
    qint32 COMPLETIONDATE = 0;
    QString STATUS;      // STRING(15)
    QString DESCRIPTION; // MEMO(1000)
    static const std::array<FieldMember<ProjectRecord>, 7>& fieldMembers();
};
enum class ProjectField {
    PROJECTID,
    TITLE,
    PROJECTLEADER,
    STARTDATE,
    COMPLETIONDATE,
    STATUS,
    DESCRIPTION
};

// Tasks (TAS), and its alias ALT: one row per task of a project.
struct TasksRecord : TypedRecord<TasksRecord> {
    qint32 TASKID = 0;
    qint32 PROJECTID = 0;
    QString TITLE; // STRING(40)
    qint16 LEVEL = 0;
    qint32 STARTDATE = 0;
    qint16 DURATION = 0;
    qint32 COMPLETIONDATE = 0;
    QString STATUS;      // STRING(15)
    QString DESCRIPTION; // MEMO(1000)
    static const std::array<FieldMember<TasksRecord>, 9>& fieldMembers();
};
enum class TasksField {
    TASKID,
    PROJECTID,
    TITLE,
    LEVEL,
    STARTDATE,
    DURATION,
    COMPLETIONDATE,
    STATUS,
    DESCRIPTION
};

// Assigned (ASS): one row per employee assigned to a task.
struct AssignedRecord : TypedRecord<AssignedRecord> {
    qint32 EMPLOYEEID = 0;
    qint32 TASKID = 0;
    static const std::array<FieldMember<AssignedRecord>, 2>& fieldMembers();
};
enum class AssignedField { EMPLOYEEID, TASKID };

// Status (STS): the status codes.
struct StatusRecord : TypedRecord<StatusRecord> {
    QString STATUS; // STRING(15)
    static const std::array<FieldMember<StatusRecord>, 1>& fieldMembers();
};
enum class StatusField { STATUS };

// State (STA): the postal state codes.
struct StateRecord : TypedRecord<StateRecord> {
    QString STATECODE; // STRING(2)
    QString STATENAME; // STRING(20)
    static const std::array<FieldMember<StateRecord>, 2>& fieldMembers();
};
enum class StateField { STATECODE, STATENAME };

// Employee (EMP): one row per employee.
struct EmployeeRecord : TypedRecord<EmployeeRecord> {
    qint32 EMPLOYEEID = 0;
    qint64 SOCIALSECURITYNUMBER = 0; // DECIMAL 5 bytes: up to 9 digits
    QString FIRSTNAME;               // STRING(20)
    QString MIDDLEINITIAL;           // STRING(1)
    QString LASTNAME;                // STRING(20)
    QString ADDRESS;                 // STRING(35)
    QString ADDRESS2;                // STRING(35)
    QString CITY;                    // STRING(20)
    QString STATECODE;               // STRING(2)
    QString ZIP;                     // STRING(10)
    QString MARITALSTATUS;           // STRING(1)
    qint32 BIRTHDATE = 0;
    qint32 DATEHIRED = 0;
    QString JOBTITLE;                 // STRING(35)
    QString DEPARTMENT;               // STRING(35)
    QString EMERGENCYCONTACT;         // STRING(20)
    qint64 EMERGENCYCONTACTPHONE = 0; // DECIMAL 7 bytes: up to 13 digits
    static const std::array<FieldMember<EmployeeRecord>, 17>& fieldMembers();
};
enum class EmployeeField {
    EMPLOYEEID,
    SOCIALSECURITYNUMBER,
    FIRSTNAME,
    MIDDLEINITIAL,
    LASTNAME,
    ADDRESS,
    ADDRESS2,
    CITY,
    STATECODE,
    ZIP,
    MARITALSTATUS,
    BIRTHDATE,
    DATEHIRED,
    JOBTITLE,
    DEPARTMENT,
    EMERGENCYCONTACT,
    EMERGENCYCONTACTPHONE
};

// Phone (PHO): an employee's telephone numbers, one row per number type.
struct PhoneRecord : TypedRecord<PhoneRecord> {
    qint32 EMPLOYEEID = 0;
    QString PHONETYPE;        // STRING(1)
    qint64 PHONENUMBER = 0;   // DECIMAL 7 bytes: up to 13 digits
    qint64 EXTENSION = 0;     // DECIMAL 3 bytes: up to 5 digits
    QString OTHERDESCRIPTION; // STRING(25)
    static const std::array<FieldMember<PhoneRecord>, 5>& fieldMembers();
};
enum class PhoneField { EMPLOYEEID, PHONETYPE, PHONENUMBER, EXTENSION, OTHERDESCRIPTION };

} // namespace orvalis
