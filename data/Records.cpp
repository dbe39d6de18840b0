/*
 * Builds, for each record buffer, the list of member pointers that TypedRecord's value() and
 * setValue() index by field number, so a member's place in its list is its field's number. Each
 * list is a function-local static, built once on first use and returned by reference.
 */
#include "data/Records.h"

namespace orvalis {

// Seven members with PROJECTID at index 0. Swapping two entries would make each of those field
// numbers read and write the other member.
const std::array<FieldMember<ProjectRecord>, 7>& ProjectRecord::fieldMembers() {
    using R = ProjectRecord;
    static const std::array<FieldMember<R>, 7> members{
        &R::PROJECTID,      &R::TITLE,  &R::PROJECTLEADER, &R::STARTDATE,
        &R::COMPLETIONDATE, &R::STATUS, &R::DESCRIPTION};
    return members;
}

// Nine members, so field 0 of a Tasks buffer is TASKID and field 1 is PROJECTID.
const std::array<FieldMember<TasksRecord>, 9>& TasksRecord::fieldMembers() {
    using R = TasksRecord;
    static const std::array<FieldMember<R>, 9> members{
        &R::TASKID,   &R::PROJECTID,      &R::TITLE,  &R::LEVEL,      &R::STARTDATE,
        &R::DURATION, &R::COMPLETIONDATE, &R::STATUS, &R::DESCRIPTION};
    return members;
}

// Two members. An index past the last makes at() throw std::out_of_range in value() and
// setValue().
const std::array<FieldMember<AssignedRecord>, 2>& AssignedRecord::fieldMembers() {
    using R = AssignedRecord;
    static const std::array<FieldMember<R>, 2> members{&R::EMPLOYEEID, &R::TASKID};
    return members;
}

// A single member, so STATUS is field 0 and 0 is the only valid index.
const std::array<FieldMember<StatusRecord>, 1>& StatusRecord::fieldMembers() {
    using R = StatusRecord;
    static const std::array<FieldMember<R>, 1> members{&R::STATUS};
    return members;
}

// STATECODE is field 0 and STATENAME is field 1.
const std::array<FieldMember<StateRecord>, 2>& StateRecord::fieldMembers() {
    using R = StateRecord;
    static const std::array<FieldMember<R>, 2> members{&R::STATECODE, &R::STATENAME};
    return members;
}

// Seventeen members, one per line, in field order from EMPLOYEEID at 0 to EMERGENCYCONTACTPHONE at
// 16.
const std::array<FieldMember<EmployeeRecord>, 17>& EmployeeRecord::fieldMembers() {
    using R = EmployeeRecord;
    static const std::array<FieldMember<R>, 17> members{&R::EMPLOYEEID,
                                                        &R::SOCIALSECURITYNUMBER,
                                                        &R::FIRSTNAME,
                                                        &R::MIDDLEINITIAL,
                                                        &R::LASTNAME,
                                                        &R::ADDRESS,
                                                        &R::ADDRESS2,
                                                        &R::CITY,
                                                        &R::STATECODE,
                                                        &R::ZIP,
                                                        &R::MARITALSTATUS,
                                                        &R::BIRTHDATE,
                                                        &R::DATEHIRED,
                                                        &R::JOBTITLE,
                                                        &R::DEPARTMENT,
                                                        &R::EMERGENCYCONTACT,
                                                        &R::EMERGENCYCONTACTPHONE};
    return members;
}

// Five members with EMPLOYEEID at index 0. Field numbers count within each table separately.
const std::array<FieldMember<PhoneRecord>, 5>& PhoneRecord::fieldMembers() {
    using R = PhoneRecord;
    static const std::array<FieldMember<R>, 5> members{
        &R::EMPLOYEEID, &R::PHONETYPE, &R::PHONENUMBER, &R::EXTENSION, &R::OTHERDESCRIPTION};
    return members;
}

} // namespace orvalis
