#include "data/Dictionary.h"

#include <array>

namespace orvalis {

namespace {

using store::FieldDef;
using store::KeyDef;
using store::TableDef;

TableDef table(const char* label, const char* prefix, const char* physical, const char* message) {
    TableDef def;
    def.label = QString::fromLatin1(label);
    def.prefix = QString::fromLatin1(prefix);
    def.physicalName = QString::fromLatin1(physical);
    def.messageName = QString::fromLatin1(message);
    return def;
}

// Every key of the register folds case and leaves out empty entries (the KeyDef defaults).
KeyDef duplicates(const char* name, const char* description) {
    return {.name = QString::fromLatin1(name), .description = QString::fromLatin1(description)};
}

KeyDef unique(const char* name, const char* description) {
    KeyDef key = duplicates(name, description);
    key.unique = true;
    return key;
}

// An auto-numbered key is kept unique in the store even where it allows duplicates: two copies
// of the program that read the same last number at once would otherwise both store it, and
// assignments and phone numbers would then belong to two tasks or employees. The slower copy
// gets a duplicate-key refusal and numbers again.
KeyDef autoNumbered(KeyDef key) {
    key.autoNumber = true;
    key.uniqueInStore = !key.unique;
    return key;
}

TableDef project() {
    TableDef def = table("Project", "PRO", "PROJECT", "Project");
    def.fields = {FieldDef::longField("PROJECTID"),      FieldDef::string("TITLE", 40),
                  FieldDef::longField("PROJECTLEADER"),  FieldDef::longField("STARTDATE"),
                  FieldDef::longField("COMPLETIONDATE"), FieldDef::string("STATUS", 15),
                  FieldDef::memo("DESCRIPTION", 1000)};
    KeyDef byId = autoNumbered(unique("ByProjectId", "PRO:ByProjectId"));
    byId.primary = true;
    def.addKey(byId, {u"PROJECTID"});
    def.addKey(duplicates("BYTITLE", "By Title"), {u"TITLE"});
    def.addKey(duplicates("BYDATE", "By Date"), {u"STARTDATE"});
    def.addKey(duplicates("BYSTATUS", "By Status"), {u"STATUS", u"STARTDATE"});
    return def;
}

TableDef tasks(const char* label, const char* prefix) {
    TableDef def = table(label, prefix, "tasks", "tasks");
    def.fields = {FieldDef::longField("TASKID"),         FieldDef::longField("PROJECTID"),
                  FieldDef::string("TITLE", 40),         FieldDef::shortField("LEVEL"),
                  FieldDef::longField("STARTDATE"),      FieldDef::shortField("DURATION"),
                  FieldDef::longField("COMPLETIONDATE"), FieldDef::string("STATUS", 15),
                  FieldDef::memo("DESCRIPTION", 1000)};
    const QString p = def.prefix;
    // Auto-numbered, duplicates allowed: the store keeps task numbers apart (autoNumbered).
    def.addKey(autoNumbered(duplicates("BYTASKID", "Tasks for Project")), {u"TASKID"});
    def.addKey(duplicates("BYTITLE", "By Task Title"), {u"TITLE"});
    def.addKey(duplicates("BYDATE", "By Task Date"), {u"PROJECTID", u"STARTDATE"});
    KeyDef byLevel = duplicates("ByProjectIdLevel", "");
    byLevel.description = p + QStringLiteral(":ByProjectIdLevel");
    def.addKey(byLevel, {u"PROJECTID", u"LEVEL", u"STARTDATE"});
    def.addKey(duplicates("BYSTATUS", "By Status"), {u"STATUS", u"STARTDATE"});
    KeyDef byCompletion = duplicates("ByLevelCompletionDate", "");
    byCompletion.description = p + QStringLiteral(":ByLevelCompletionDate");
    def.addKey(byCompletion, {u"PROJECTID", u"LEVEL", u"COMPLETIONDATE"});
    return def;
}

TableDef assigned() {
    TableDef def = table("Assigned", "ASS", "ASSIGNED", "AssignedTasks");
    def.fields = {FieldDef::longField("EMPLOYEEID"), FieldDef::longField("TASKID")};
    def.addKey(duplicates("ByEmployeeId", "ASS:ByEmployeeId"), {u"EMPLOYEEID"});
    def.addKey(unique("ByTaskId", "ASS:ByTaskId"), {u"TASKID", u"EMPLOYEEID"});
    return def;
}

TableDef status() {
    TableDef def = table("Status", "STS", "STATUS", "Status");
    def.fields = {FieldDef::string("STATUS", 15)};
    def.addKey(unique("KEYSTATUS", "Select Status"), {u"STATUS"});
    return def;
}

TableDef state() {
    TableDef def = table("State", "STA", "STATE", "State");
    def.fields = {FieldDef::string("STATECODE", 2), FieldDef::string("STATENAME", 20)};
    def.addKey(unique("STATECODEKEY", "Select State"), {u"STATECODE"});
    def.addKey(duplicates("STATENAMEKEY", "Select State"), {u"STATENAME"});
    return def;
}

TableDef employee() {
    TableDef def = table("Employee", "EMP", "EMPLOYEE", "Employee");
    def.fields = {FieldDef::longField("EMPLOYEEID"),
                  FieldDef::decimal("SOCIALSECURITYNUMBER", 5),
                  FieldDef::string("FIRSTNAME", 20),
                  FieldDef::string("MIDDLEINITIAL", 1),
                  FieldDef::string("LASTNAME", 20),
                  FieldDef::string("ADDRESS", 35),
                  FieldDef::string("ADDRESS2", 35),
                  FieldDef::string("CITY", 20),
                  FieldDef::string("STATECODE", 2),
                  FieldDef::string("ZIP", 10),
                  FieldDef::string("MARITALSTATUS", 1),
                  FieldDef::longField("BIRTHDATE"),
                  FieldDef::longField("DATEHIRED"),
                  FieldDef::string("JOBTITLE", 35),
                  FieldDef::string("DEPARTMENT", 35),
                  FieldDef::string("EMERGENCYCONTACT", 20),
                  FieldDef::decimal("EMERGENCYCONTACTPHONE", 7)};
    def.addKey(autoNumbered(duplicates("EmployeeIdKey", "EMP:EmployeeIdKey")), {u"EMPLOYEEID"});
    def.addKey(unique("SOCIALSECURITYNUMBERKEY", "By Social Security Number"),
               {u"SOCIALSECURITYNUMBER"});
    def.addKey(duplicates("LASTNAMEKEY", "By Name"), {u"LASTNAME", u"FIRSTNAME", u"MIDDLEINITIAL"});
    def.addKey(duplicates("StateCodeKey", "EMP:StateCodeKey"), {u"STATECODE"});
    return def;
}

TableDef phone() {
    TableDef def = table("Phone", "PHO", "PHONE", "Phone");
    def.fields = {FieldDef::longField("EMPLOYEEID"), FieldDef::string("PHONETYPE", 1),
                  FieldDef::decimal("PHONENUMBER", 7), FieldDef::decimal("EXTENSION", 3),
                  FieldDef::string("OTHERDESCRIPTION", 25)};
    def.addKey(duplicates("EMPLOYEEIDKEY", "Employee Contact Numbers"),
               {u"EMPLOYEEID", u"PHONETYPE"});
    return def;
}

} // namespace

const TableDef& tableDef(TableId id) {
    static const std::array<TableDef, kTableCount> defs{
        project(), tasks("Tasks", "TAS"), assigned(), status(), state(), employee(),
        phone(),   tasks("ALT", "ALT")};
    return defs.at(std::size_t(id));
}

} // namespace orvalis
