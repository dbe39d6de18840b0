/*
 * Fills a register with data. seedSample() writes fixed statuses, states, employees with their
 * phones and projects with tasks and assignments inside one transaction, lets the level pass date
 * each project's tasks and then sets the project's completion to its latest task. seedSynthetic()
 * loads generated employees, projects, tasks and assignments of a requested size in large batches,
 * numbering records itself and dating tasks the way the level pass would, while the keys of the
 * large tables are deferred. insertRecord() is the common insert path of the sample, and
 * registerIsEmpty() tells whether any file table holds a record.
 */
#include "seeding/Seeding.h"

#include "data/RelationObject.h"
#include "runtime/DayNumber.h"
#include "tasks/ProcessLevels.h"
#include "tasks/WorkDays.h"

#include <algorithm>

namespace orvalis {

using store::Status;

namespace {

// Both loaders insert these; synthetic projects take their status from the first three only.
const char* const kStatuses[] = {"Not Started", "In Progress", "On Hold", "Completed", "Cancelled"};

// One row of the State table: its code and its name.
struct StateRow {
    const char* code;
    const char* name;
};

// Each entry becomes one State record in seedSample(), in this order.
const StateRow kStates[] = {
    {"AL", "Alabama"},        {"AK", "Alaska"},         {"AZ", "Arizona"},
    {"AR", "Arkansas"},       {"CA", "California"},     {"CO", "Colorado"},
    {"CT", "Connecticut"},    {"DE", "Delaware"},       {"DC", "District of Columbia"},
    {"FL", "Florida"},        {"GA", "Georgia"},        {"HI", "Hawaii"},
    {"ID", "Idaho"},          {"IL", "Illinois"},       {"IN", "Indiana"},
    {"IA", "Iowa"},           {"KS", "Kansas"},         {"KY", "Kentucky"},
    {"LA", "Louisiana"},      {"ME", "Maine"},          {"MD", "Maryland"},
    {"MA", "Massachusetts"},  {"MI", "Michigan"},       {"MN", "Minnesota"},
    {"MS", "Mississippi"},    {"MO", "Missouri"},       {"MT", "Montana"},
    {"NE", "Nebraska"},       {"NV", "Nevada"},         {"NH", "New Hampshire"},
    {"NJ", "New Jersey"},     {"NM", "New Mexico"},     {"NY", "New York"},
    {"NC", "North Carolina"}, {"ND", "North Dakota"},   {"OH", "Ohio"},
    {"OK", "Oklahoma"},       {"OR", "Oregon"},         {"PA", "Pennsylvania"},
    {"RI", "Rhode Island"},   {"SC", "South Carolina"}, {"SD", "South Dakota"},
    {"TN", "Tennessee"},      {"TX", "Texas"},          {"UT", "Utah"},
    {"VT", "Vermont"},        {"VA", "Virginia"},       {"WA", "Washington"},
    {"WV", "West Virginia"},  {"WI", "Wisconsin"},      {"WY", "Wyoming"},
};

// One sample employee; strings are UTF-8 and an empty one stores an empty field.
struct EmployeeRow {
    const char* first;
    const char* middle;
    const char* last;
    const char* address;
    const char* address2;
    const char* city;
    const char* state;
    const char* zip;
    const char* marital;
    // Turned into a day number by dayOf(); an impossible date stores NoDate.
    int born[3]; // year, month, day
    int hired[3];
    const char* job;
    const char* department;
    const char* contact;
    qint64 contactPhone;
    // homePhone and workPhone each become a Phone record unless 0; extension is stored only with
    // the work number.
    qint64 homePhone; // 0: none
    qint64 workPhone;
    qint64 extension;
};

// Social security numbers of the 900 series are never issued, so no real person's is used.
const EmployeeRow kEmployees[] = {
    {"Margaret",
     "A",
     "Holloway",
     "1420 Lakeview Drive",
     "",
     "Evanston",
     "IL",
     "60201",
     "M",
     {1961, 4, 12},
     {1998, 3, 2},
     "Director of Operations",
     "Management",
     "Thomas Holloway",
     8475550173,
     8475550172,
     3125550100,
     101},
    {"David",
     "R",
     "Chen",
     "88 Harbor Street",
     "Apt 4B",
     "Chicago",
     "IL",
     "60611",
     "M",
     {1975, 9, 30},
     {2004, 6, 14},
     "Senior Project Manager",
     "Project Office",
     "Lin Chen",
     3125550188,
     3125550187,
     3125550100,
     112},
    {"Sarah",
     "J",
     "Okafor",
     "305 Maple Avenue",
     "",
     "Oak Park",
     "IL",
     "60302",
     "S",
     {1988, 1, 22},
     {2015, 9, 8},
     "Project Manager",
     "Project Office",
     "Grace Okafor",
     7085550141,
     7085550140,
     3125550100,
     115},
    {"Luis",
     "M",
     "Ramirez",
     "2210 West 18th Street",
     "",
     "Chicago",
     "IL",
     "60608",
     "M",
     {1982, 7, 3},
     {2010, 2, 1},
     "Civil Engineer",
     "Engineering",
     "Ana Ramirez",
     3125550163,
     0,
     3125550100,
     130},
    {"Emily",
     "K",
     "Brandt",
     "47 Prospect Hill Road",
     "",
     "Milwaukee",
     "WI",
     "53202",
     "S",
     {1991, 11, 17},
     {2018, 4, 23},
     "Structural Engineer",
     "Engineering",
     "Karl Brandt",
     4145550129,
     4145550128,
     3125550100,
     131},
    {"James",
     "T",
     "Whitaker",
     "910 Oakwood Court",
     "",
     "Naperville",
     "IL",
     "60540",
     "M",
     {1969, 2, 8},
     {1995, 8, 15},
     "Chief Estimator",
     "Estimating",
     "Donna Whitaker",
     6305550115,
     6305550114,
     3125550100,
     140},
    {"Priya",
     "",
     "Natarajan",
     "1600 Sheridan Road",
     "Unit 12",
     "Wilmette",
     "IL",
     "60091",
     "M",
     {1985, 5, 26},
     {2012, 11, 5},
     "Cost Analyst",
     "Estimating",
     "Arjun Natarajan",
     8475550196,
     8475550195,
     3125550100,
     141},
    {"Robert",
     "L",
     "Kowalski",
     "5521 South Archer Avenue",
     "",
     "Chicago",
     "IL",
     "60638",
     "D",
     {1972, 12, 1},
     {2001, 1, 8},
     "Site Superintendent",
     "Field Operations",
     "Anna Kowalski",
     7735550152,
     7735550151,
     0,
     0},
    {"Angela",
     "D",
     "Morris",
     "73 Cedar Lane",
     "",
     "Gary",
     "IN",
     "46402",
     "W",
     {1966, 8, 19},
     {1999, 5, 17},
     "Safety Manager",
     "Field Operations",
     "Keisha Morris",
     2195550134,
     2195550133,
     3125550100,
     150},
    {"Kevin",
     "P",
     "O'Brien",
     "1200 Elm Street",
     "",
     "Des Plaines",
     "IL",
     "60016",
     "S",
     {1994, 3, 14},
     {2020, 7, 6},
     "Field Engineer",
     "Field Operations",
     "Maureen O'Brien",
     8475550108,
     0,
     3125550100,
     151},
    {"Natalie",
     "E",
     "Fischer",
     "640 University Avenue",
     "",
     "Madison",
     "WI",
     "53703",
     "S",
     {1990, 10, 9},
     {2017, 3, 20},
     "Architect",
     "Design",
     "Helga Fischer",
     6085550177,
     6085550176,
     3125550100,
     160},
    {"Marcus",
     "W",
     "Greene",
     "3018 Indiana Avenue",
     "",
     "Chicago",
     "IL",
     "60616",
     "M",
     {1979, 6, 21},
     {2007, 10, 1},
     "Mechanical Engineer",
     "Engineering",
     "Tanya Greene",
     3125550119,
     3125550118,
     3125550100,
     132},
    {"Hannah",
     "B",
     "Lindqvist",
     "15 Birch Road",
     "",
     "Minneapolis",
     "MN",
     "55401",
     "S",
     {1993, 2, 27},
     {2019, 1, 14},
     "Electrical Engineer",
     "Engineering",
     "Erik Lindqvist",
     6125550183,
     6125550182,
     3125550100,
     133},
    {"Thomas",
     "G",
     "Reyes",
     "421 Main Street",
     "",
     "Joliet",
     "IL",
     "60432",
     "M",
     {1977, 4, 4},
     {2003, 4, 28},
     "Procurement Manager",
     "Purchasing",
     "Maria Reyes",
     8155550147,
     8155550146,
     3125550100,
     170},
    {"Olivia",
     "C",
     "Bennett",
     "99 Lincoln Park West",
     "Apt 7",
     "Chicago",
     "IL",
     "60614",
     "S",
     {1996, 9, 11},
     {2021, 8, 30},
     "Buyer",
     "Purchasing",
     "Claire Bennett",
     3125550124,
     0,
     3125550100,
     171},
    {"Samuel",
     "H",
     "Adeyemi",
     "2700 Green Bay Road",
     "",
     "Highland Park",
     "IL",
     "60035",
     "M",
     {1983, 1, 5},
     {2011, 6, 20},
     "Scheduler",
     "Project Office",
     "Funke Adeyemi",
     8475550161,
     8475550160,
     3125550100,
     116},
    {"Laura",
     "F",
     "Novak",
     "812 Washington Street",
     "",
     "Waukegan",
     "IL",
     "60085",
     "D",
     {1974, 7, 28},
     {2006, 9, 11},
     "Quality Manager",
     "Quality",
     "Peter Novak",
     8475550139,
     8475550138,
     3125550100,
     180},
    {"Daniel",
     "S",
     "Park",
     "1550 North Clark Street",
     "",
     "Chicago",
     "IL",
     "60610",
     "S",
     {1992, 12, 15},
     {2016, 5, 2},
     "Surveyor",
     "Field Operations",
     "Grace Park",
     3125550157,
     3125550156,
     0,
     0},
    {"Rachel",
     "N",
     "Sullivan",
     "38 Orchard Way",
     "",
     "South Bend",
     "IN",
     "46601",
     "M",
     {1987, 3, 2},
     {2014, 10, 27},
     "Contracts Administrator",
     "Legal",
     "Brian Sullivan",
     5745550112,
     5745550111,
     3125550100,
     190},
    {"William",
     "J",
     "Foster",
     "207 Sycamore Street",
     "",
     "Rockford",
     "IL",
     "61101",
     "M",
     {1958, 11, 23},
     {1990, 2, 12},
     "Equipment Manager",
     "Field Operations",
     "Joan Foster",
     8155550194,
     8155550193,
     3125550100,
     152},
};

// One sample task; people and dates refer to positions in kEmployees and to the project's start.
struct TaskRow {
    const char* title;
    int level;
    int duration;
    // Non-zero start offsets appear only on level-0 tasks; seedSample() reads this field only when
    // level is 0.
    int startOffset; // level 0 only: working days after the project's start
    // Each non-zero entry becomes one Assigned record, looked up by position in the employee list,
    // so 20 is the last employee.
    int people[2];   // employee numbers from 1; 0 for none
};

// One sample project with its tasks; leader counts employees from 1 like TaskRow::people.
struct ProjectRow {
    const char* title;
    int leader;
    // Negative values put the start in the past: -10 starts ten weeks before this week's Monday.
    int weeksFromNow; // the project starts on the Monday this many weeks from this week's
    const char* status;
    const char* description;
    std::vector<TaskRow> tasks;
};

// Held in a function-local static so the vector is built once, on first use.
const std::vector<ProjectRow>& sampleProjects() {
    static const std::vector<ProjectRow> projects = {
        {"Riverside Library Renovation",
         2,
         -10,
         "In Progress",
         "Renovation of the two-storey branch library on Riverside Drive: new roof, accessible "
         "entrance, reading room lighting.",
         {{"Condition survey", 1, 5, 0, {18, 4}},
          {"Asbestos inspection", 1, 3, 0, {9, 0}},
          {"Design documents", 2, 15, 0, {11, 5}},
          {"Cost estimate", 2, 5, 0, {6, 7}},
          {"Permit application", 3, 10, 0, {19, 0}},
          {"Roof replacement", 3, 12, 0, {8, 20}},
          {"Weekly owner meetings", 0, 40, 0, {2, 0}}}},
        {"Lakeshore Office Tower",
         1,
         -6,
         "In Progress",
         "Twenty-two storey office building at 400 Lakeshore Drive for Meridian Holdings.",
         {{"Site survey", 1, 4, 0, {18, 0}},
          {"Geotechnical report", 1, 10, 0, {4, 0}},
          {"Foundation design", 2, 20, 0, {5, 4}},
          {"Mechanical systems design", 2, 25, 0, {12, 0}},
          {"Electrical systems design", 2, 25, 0, {13, 0}},
          {"Bid packages", 3, 15, 0, {14, 19}},
          {"Safety plan", 0, 5, 3, {9, 0}}}},
        {"Warehouse Expansion Phase II",
         3,
         -2,
         "In Progress",
         "Forty thousand square feet added to the distribution centre in Joliet.",
         {{"Layout study", 1, 5, 0, {11, 0}},
          {"Steel order", 2, 8, 0, {14, 15}},
          {"Slab pour", 2, 6, 0, {8, 10}},
          {"Steel erection", 3, 15, 0, {8, 20}},
          {"Equipment hire", 0, 3, 2, {20, 0}}}},
        {"Municipal Water Main Replacement",
         16,
         1,
         "Not Started",
         "Replacement of 2.4 miles of cast-iron water main along Oak Street.",
         {{"Utility locates", 1, 3, 0, {18, 0}},
          {"Traffic control plan", 1, 5, 0, {9, 0}},
          {"Trenching section A", 2, 12, 0, {8, 10}},
          {"Trenching section B", 2, 12, 0, {4, 10}},
          {"Pressure testing", 3, 4, 0, {17, 0}},
          {"Street restoration", 3, 10, 0, {8, 0}}}},
        {"Elementary School Addition",
         3,
         4,
         "Not Started",
         "Six classrooms and a gymnasium for Washington Elementary.",
         {{"Programming sessions", 1, 5, 0, {11, 3}},
          {"Schematic design", 2, 15, 0, {11, 0}},
          {"Structural design", 3, 15, 0, {5, 0}},
          {"MEP design", 3, 20, 0, {12, 13}},
          {"School board review", 0, 2, 10, {1, 0}}}},
        {"Headquarters IT Refresh",
         16,
         -16,
         "Completed",
         "New network cabling, wireless access points and a server room for head office.",
         {{"Inventory of equipment", 1, 5, 0, {20, 0}},
          {"Cabling", 2, 10, 0, {13, 0}},
          {"Server room fit-out", 2, 8, 0, {12, 13}},
          {"Cut-over weekend", 3, 2, 0, {13, 16}}}},
        {"Harbor Pedestrian Bridge",
         2,
         -1,
         "On Hold",
         "A 180-foot steel footbridge over the harbour channel; waiting for state funding.",
         {{"Environmental review", 1, 20, 0, {17, 0}},
          {"Preliminary design", 1, 15, 0, {5, 4}},
          {"Funding application", 2, 10, 0, {19, 1}}}},
        {"Quality Management Manual",
         17,
         -4,
         "In Progress",
         "Company-wide procedures for inspections, test records and non-conformance reports.",
         {{"Gap analysis", 1, 5, 0, {17, 0}},
          {"Draft procedures", 2, 15, 0, {17, 7}},
          {"Staff review", 3, 5, 0, {2, 9}},
          {"Training sessions", 3, 3, 0, {17, 0}}}},
    };
    return projects;
}

// dayNumber() gives an empty optional for an invalid date; that becomes NoDate.
qint32 dayOf(const int (&ymd)[3]) {
    return dayNumber(ymd[0], ymd[1], ymd[2]).value_or(NoDate);
}

// The Monday of this week, or of the next one when today is a weekend day.
qint32 thisMonday() {
    // With weekday() counting 0 for Sunday to 6 for Saturday, as these cases assume: Sunday adds
    // 1, Saturday adds 2, and a Wednesday (3) goes back 2 days.
    const qint32 today = todayDayNumber();
    const int day = weekday(today);
    return day == 0 ? today + 1 : day == 6 ? today + 2 : today - (day - 1);
}

// Turns a UTF-8 literal from the tables above into a QString.
QString text(const char* s) {
    return QString::fromUtf8(s);
}

// Inserts every status in kStatuses; with onlyMissing, those already present are skipped, so
// running it twice adds no duplicates.
Status insertStatuses(Context& ctx, bool onlyMissing) {
    for (const char* status : kStatuses) {
        if (onlyMissing) {
            // The buffer is cleared before the key field is set so that no earlier value takes
            // part in the lookup.
            tableObject(TableId::Status).clear(ctx);
            ctx.STS.STATUS = text(status);
            // A status found by key is already stored and is skipped; any failure to fetch counts
            // as missing and leads to an insert.
            if (tableObject(TableId::Status).fetch(ctx, STS_KEYSTATUS))
                continue;
        }
        // The status is set again inside fill, which runs after beginInsert.
        if (Status s = insertRecord(ctx, TableId::Status, [&] { ctx.STS.STATUS = text(status); });
            !s)
            return s;
    }
    return {};
}

// Reads the last number of an auto-numbered key (0 when the table has none).
qint32 lastNumber(Context& ctx, Key key, qint32 const& field) {
    // Finds the highest number by reading backwards from the end of the key's order, then puts the
    // table back as it was, so callers keep their position.
    TableObject& t = tableObject(key.table);
    // The snapshot is taken before the order changes, and restore() puts both order and buffer
    // back.
    const store::Snapshot saved = t.save(ctx);
    t.setOrder(ctx, key);
    // field is a reference into the record buffer, so it is read after previous() has filled it; a
    // failed read of any kind gives 0.
    const qint32 last = t.previous(ctx) ? field : 0;
    t.restore(ctx, saved);
    return last;
}

// The register's transaction for a run of writes; rolled back unless committed.
class Batch {
public:
    // Opens a transaction on the register's database; began() reports whether that worked, and an
    // early return without commit() rolls it back.
    explicit Batch(Context& ctx) : tx_(ctx.reg().database()) {}
    Status began() const { return tx_.began(); }
    Status commit() { return tx_.commit(); }

private:
    store::Transaction tx_;
};

} // namespace

// The shared insert path: fill sets the fields between beginInsert and insert, and a failed insert
// is cancelled so the relation is not left mid-insert.
Status insertRecord(Context& ctx, TableId table, const std::function<void()>& fill) {
    RelationObject& relation = relationObject(table);
    if (Status s = relation.beginInsert(ctx); !s)
        return s;
    // Runs after beginInsert, so whatever beginInsert prepares in the buffer is in place before
    // the caller's values are written over it.
    fill();
    Status stored = relation.insert(ctx);
    // Only a failed insert is cancelled; a failed beginInsert returns before fill runs.
    if (!stored)
        relation.cancelInsert(ctx);
    return stored;
}

// The register is empty only when every file table's first read ends at end of file; any record
// gives false, any other error is returned as it is.
store::Result<bool> registerIsEmpty(Context& ctx) {
    for (TableId id : kFileTables) {
        TableObject& t = tableObject(id);
        // Reads in stored order, so the check needs no key.
        t.setStoredOrder(ctx);
        const Status read = t.next(ctx);
        if (read)
            return false;
        // Only end of file lets the loop go on to the next table.
        if (!read.is(store::ErrorKind::EndOfFile))
            return read.error();
    }
    return true;
}

// Everything runs in one batch: any failure returns early and rolls back all of the sample, so a
// register never holds half of it.
Status seedSample(Context& ctx) {
    Batch batch(ctx);
    if (Status s = batch.began(); !s)
        return s;
    // onlyMissing is false here, so every status is inserted.
    if (Status s = insertStatuses(ctx, false); !s)
        return s;
    for (const StateRow& state : kStates) {
        Status s = insertRecord(ctx, TableId::State, [&] {
            ctx.STA.STATECODE = text(state.code);
            ctx.STA.STATENAME = text(state.name);
        });
        if (!s)
            return s;
    }
    // Generated employee numbers in kEmployees order, so the 1-based numbers in ProjectRow and
    // TaskRow index it with minus 1.
    std::vector<qint32> employeeIds;
    // Raised before each use, so the first employee gets 900113379 and the twentieth 900139580.
    qint64 ssn = 900112000;
    for (const EmployeeRow& e : kEmployees) {
        ssn += 1379;
        Status s = insertRecord(ctx, TableId::Employee, [&] {
            auto& EMP = ctx.EMP;
            EMP.SOCIALSECURITYNUMBER = ssn;
            EMP.FIRSTNAME = text(e.first);
            EMP.MIDDLEINITIAL = text(e.middle);
            EMP.LASTNAME = text(e.last);
            EMP.ADDRESS = text(e.address);
            EMP.ADDRESS2 = text(e.address2);
            EMP.CITY = text(e.city);
            EMP.STATECODE = text(e.state);
            EMP.ZIP = text(e.zip);
            EMP.MARITALSTATUS = text(e.marital);
            EMP.BIRTHDATE = dayOf(e.born);
            EMP.DATEHIRED = dayOf(e.hired);
            EMP.JOBTITLE = text(e.job);
            EMP.DEPARTMENT = text(e.department);
            EMP.EMERGENCYCONTACT = text(e.contact);
            EMP.EMERGENCYCONTACTPHONE = e.contactPhone;
        });
        if (!s)
            return s;
        // Read back from the buffer after the insert, which the code relies on to carry the new
        // employee's number.
        const qint32 id = ctx.EMP.EMPLOYEEID;
        employeeIds.push_back(id);
        // At most two phones per employee: home without an extension and office with one.
        const struct {
            const char* type;
            qint64 number;
            qint64 extension;
            const char* description;
        } phones[] = {{"H", e.homePhone, 0, "Home"}, {"W", e.workPhone, e.extension, "Office"}};
        for (const auto& phone : phones) {
            // A number of 0 means the employee has no such phone.
            if (phone.number == 0)
                continue;
            s = insertRecord(ctx, TableId::Phone, [&] {
                ctx.PHO.EMPLOYEEID = id;
                ctx.PHO.PHONETYPE = text(phone.type);
                ctx.PHO.PHONENUMBER = phone.number;
                ctx.PHO.EXTENSION = phone.extension;
                ctx.PHO.OTHERDESCRIPTION = text(phone.description);
            });
            if (!s)
                return s;
        }
    }

    // Computed once, so every project is dated from the same week even if the day changes during
    // the run.
    const qint32 monday = thisMonday();
    for (const ProjectRow& p : sampleProjects()) {
        // A week is 7 day numbers: weeksFromNow -6 starts 42 days before this week's Monday.
        const qint32 start = monday + 7 * p.weeksFromNow;
        Status s = insertRecord(ctx, TableId::Project, [&] {
            auto& PRO = ctx.PRO;
            PRO.TITLE = text(p.title);
            // at() throws for a leader of 0 or past the list, rather than reading out of range.
            PRO.PROJECTLEADER = employeeIds.at(std::size_t(p.leader - 1));
            PRO.STARTDATE = start;
            // A placeholder equal to the start; it is replaced with the latest task completion
            // once the level pass has run.
            PRO.COMPLETIONDATE = start;
            PRO.STATUS = text(p.status);
            PRO.DESCRIPTION = text(p.description);
        });
        if (!s)
            return s;
        // Read back after the insert; every task of this project refers to it.
        const qint32 projectId = ctx.PRO.PROJECTID;
        // If a project had no tasks, s would still hold the project insert's status when it
        // reaches the level pass.
        for (const TaskRow& t : p.tasks) {
            s = insertRecord(ctx, TableId::Tasks, [&] {
                auto& TAS = ctx.TAS;
                TAS.PROJECTID = projectId;
                TAS.TITLE = text(t.title);
                TAS.LEVEL = qint16(t.level);
                TAS.DURATION = qint16(t.duration);
                // Level-0 tasks keep the dates given here; the pass dates the others.
                TAS.STARTDATE =
                    t.level == 0 ? WorkDays(WorkDaysEndDate, start, t.startOffset + 1) : start;
                // The completion comes from the start and the duration through WorkDays in its
                // end-date mode.
                TAS.COMPLETIONDATE = WorkDays(WorkDaysEndDate, TAS.STARTDATE, t.duration);
                // Tasks take the project's status.
                TAS.STATUS = text(p.status);
                TAS.DESCRIPTION = QString();
            });
            if (!s)
                return s;
            // Read back after the task insert for its assignments.
            const qint32 taskId = ctx.TAS.TASKID;
            // Zero slots in people are skipped.
            for (int person : t.people) {
                if (person == 0)
                    continue;
                s = insertRecord(ctx, TableId::Assigned, [&] {
                    ctx.ASS.TASKID = taskId;
                    ctx.ASS.EMPLOYEEID = employeeIds.at(std::size_t(person - 1));
                });
                if (!s)
                    return s;
            }
        }
        // The pass dates the chain of levels; the project then ends with its latest task.
        if (s = ProcessLevels(ctx, ctx.PRO.STARTDATE).stopped; !s)
            return s;
        // Starts at the project's start, so a project whose tasks all end earlier keeps its start
        // as completion.
        qint32 latest = ctx.PRO.STARTDATE;
        TableObject& alt = tableObject(TableId::ALT);
        // Setting only PROJECTID positions the ALT read at this project's first task only if the
        // key begins with that field, which this checks at compile time.
        static_assert(keyBeginsWith(ALT_ByProjectIdLevel, TasksField::PROJECTID));
        alt.clear(ctx);
        ctx.ALT.PROJECTID = projectId;
        alt.setPosition(ctx, ALT_ByProjectIdLevel, 1);
        // Stops at the first record of another project or when the read fails, so only this
        // project's tasks count.
        while (alt.next(ctx) && ctx.ALT.PROJECTID == projectId)
            latest = std::max(latest, ctx.ALT.COMPLETIONDATE);
        // The project is fetched fresh by its number before the change so the stored record, not
        // the buffer's leftovers, is what gets updated.
        tableObject(TableId::Project).clear(ctx);
        ctx.PRO.PROJECTID = projectId;
        if (s = tableObject(TableId::Project).fetch(ctx, PRO_ByProjectId); !s)
            return s;
        // Only the completion date differs from the record as fetched.
        ctx.PRO.COMPLETIONDATE = latest;
        if (s = relationObject(TableId::Project).change(ctx); !s)
            return s;
    }
    // Nothing is stored until this commit succeeds.
    return batch.commit();
}

namespace {

// The keys of the large tables that allow repeated values are let go while a synthetic register
// is loaded and built once from the records at the end, whatever way the load ends.
class DeferredKeys {
public:
    // Tries every table; a failure does not stop the others, and deferred_ keeps the last one that
    // failed.
    explicit DeferredKeys(Context& ctx) : ctx_(ctx) {
        for (TableId id : kTables)
            if (Status s = tableObject(id).storeTable(ctx_).deferKeys(); !s)
                deferred_ = s;
    }
    // Restores the keys on any way out that did not call restore(); its status is dropped here.
    ~DeferredKeys() {
        if (!restored_)
            restore().ok();
    }
    // Not copyable, so two objects can never restore the same keys.
    DeferredKeys(const DeferredKeys&) = delete;
    DeferredKeys& operator=(const DeferredKeys&) = delete;

    Status deferred() const { return deferred_; }
    // Tries every table even after a failure and reports the first failure; restored_ stops the
    // destructor from doing it again.
    Status restore() {
        Status restored;
        for (TableId id : kTables)
            if (Status s = tableObject(id).storeTable(ctx_).restoreKeys(); !s && restored.ok())
                restored = s;
        restored_ = true;
        return restored;
    }

private:
    // The three tables deferred and restored, in this order.
    static constexpr TableId kTables[] = {TableId::Project, TableId::Tasks, TableId::Assigned};
    Context& ctx_;
    Status deferred_;
    bool restored_ = false;
};

// Loads in separate committed batches, each taking its starting number from the last one stored,
// so a failure keeps the batches already committed.
Status loadSynthetic(Context& ctx, const SyntheticSize& size) {
    {
        Batch batch(ctx);
        if (Status s = batch.began(); !s)
            return s;
        // Missing statuses only, in their own batch, so an existing register keeps its statuses
        // and gains no duplicates.
        if (Status s = insertStatuses(ctx, true); !s)
            return s;
        if (Status s = batch.commit(); !s)
            return s;
    }
    // Numbers are given here rather than reserved one at a time: each batch holds the register's
    // write lock from its first statement, so no other station can take a number meanwhile.
    std::vector<qint32> employees;
    // Holds every new employee number so projects and assignments can refer to them by position.
    employees.reserve(std::size_t(size.employees));
    // Records are stored in the order of their numbers, in transactions large enough that a
    // page is rarely written by more than one.
    constexpr int kPerBatch = 200000;
    for (int done = 0; done < size.employees;) {
        Batch batch(ctx);
        if (Status s = batch.began(); !s)
            return s;
        // Read at the start of every batch, within its transaction, so numbering continues from
        // what is stored.
        qint32 next = lastNumber(ctx, EMP_EmployeeIdKey, ctx.EMP.EMPLOYEEID);
        const int upTo = std::min(size.employees, done + kPerBatch);
        for (; done < upTo; ++done) {
            auto& EMP = ctx.EMP;
            tableObject(TableId::Employee).clear(ctx);
            // The number is set directly instead of being handed out by beginInsert, and the
            // relation insert is called without insertRecord.
            EMP.EMPLOYEEID = ++next;
            EMP.FIRSTNAME = QStringLiteral("Employee");
            EMP.LASTNAME = QStringLiteral("No. %1").arg(next);
            EMP.STATECODE = QStringLiteral("IL");
            EMP.MARITALSTATUS = QStringLiteral("S");
            // Hire dates cycle over 3000 consecutive day numbers.
            EMP.DATEHIRED = 73000 + done % 3000;
            // Any failure returns at once; the open batch rolls back, and earlier batches stay
            // committed.
            if (Status s = relationObject(TableId::Employee).insert(ctx); !s)
                return s;
            employees.push_back(next);
        }
        if (Status s = batch.commit(); !s)
            return s;
    }

    // dayNumber() of a valid fixed date, so dereferencing the optional is assumed to hold a value.
    const qint32 firstStart = *dayNumber(2024, 1, 1);
    // At most 5 levels and never fewer than 1, nor more levels than tasks.
    const int levels = std::clamp(size.tasksPerProject, 1, 5);
    // One project record plus, per task, the task and its assignments: 10 tasks with 2 assignments
    // each give 1 + 10 * 3 = 31.
    const qint64 recordsPerProject =
        1 + qint64(size.tasksPerProject) * (1 + qint64(size.assignmentsPerTask));
    // Whole projects per batch at about kPerBatch records: 200000 / 31 = 6451 in that example, and
    // at least 1 for very large projects.
    const int projectsPerBatch = int(std::max<qint64>(1, kPerBatch / recordsPerProject));
    // Runs across projects and batches so assignments spread evenly over all employees.
    std::size_t assignee = 0;
    for (int done = 0; done < size.projects;) {
        Batch batch(ctx);
        if (Status s = batch.began(); !s)
            return s;
        // Both counters are read at the start of each batch from the stored records, as for
        // employees.
        qint32 project = lastNumber(ctx, PRO_ByProjectId, ctx.PRO.PROJECTID);
        qint32 task = lastNumber(ctx, TAS_BYTASKID, ctx.TAS.TASKID);
        const int upTo = std::min(size.projects, done + projectsPerBatch);
        for (; done < upTo; ++done) {
            auto& PRO = ctx.PRO;
            tableObject(TableId::Project).clear(ctx);
            PRO.PROJECTID = ++project;
            PRO.TITLE = QStringLiteral("Project %1").arg(project, 6, 10, QChar(u'0'));
            // Leaders cycle through the employees in order of creation.
            PRO.PROJECTLEADER = employees[std::size_t(done) % employees.size()];
            // Starts repeat after 200 weekly steps from the first start.
            PRO.STARTDATE = firstStart + 7 * (done % 200);
            // Cycles through the first three statuses.
            PRO.STATUS = QString::fromUtf8(kStatuses[done % 3]);
            PRO.DESCRIPTION = QStringLiteral("A synthetic project for measurements.");
            // The tasks are dated as the level pass dates them: each level starts the day after
            // the latest completion of the levels before it.
            qint32 levelStart = PRO.STARTDATE;
            // Latest completion so far across this project's tasks; read only when a later level
            // begins, by which time it has been set.
            qint32 latest = 0;
            std::vector<qint32> taskIds;
            for (int i = 0; i < size.tasksPerProject; ++i) {
                // Spreads tasks evenly over the levels: with 10 tasks and 5 levels, tasks 0 and 1
                // get level 1, 2 and 3 level 2, up to 8 and 9 at level 5.
                const int level = 1 + i * levels / size.tasksPerProject;
                const int previousLevel =
                    i == 0 ? level : 1 + (i - 1) * levels / size.tasksPerProject;
                // A new level starts the day after the latest completion of all earlier tasks;
                // tasks of the same level share one start.
                if (level != previousLevel)
                    levelStart = latest + 1;
                auto& TAS = ctx.TAS;
                tableObject(TableId::Tasks).clear(ctx);
                TAS.TASKID = ++task;
                TAS.PROJECTID = project;
                TAS.TITLE = QStringLiteral("Task %1").arg(i + 1);
                TAS.LEVEL = qint16(level);
                // Durations run from 1 to 15 working days and depend on the task number: task 3
                // gives 1 + 21 % 15 = 7.
                TAS.DURATION = qint16(1 + (qint64(task) * 7) % 15);
                TAS.STARTDATE = levelStart;
                TAS.COMPLETIONDATE = WorkDays(WorkDaysEndDate, levelStart, TAS.DURATION);
                TAS.STATUS = PRO.STATUS;
                latest = std::max(latest, TAS.COMPLETIONDATE);
                if (Status s = relationObject(TableId::Tasks).insert(ctx); !s)
                    return s;
                for (int a = 0; a < size.assignmentsPerTask; ++a) {
                    tableObject(TableId::Assigned).clear(ctx);
                    ctx.ASS.TASKID = task;
                    // Each task takes assignmentsPerTask consecutive employees from the running
                    // position, wrapping at the end of the list.
                    ctx.ASS.EMPLOYEEID = employees[(assignee + std::size_t(a)) % employees.size()];
                    if (Status s = relationObject(TableId::Assigned).insert(ctx); !s)
                        return s;
                }
                // Moves the position past the employees just used, so the next task begins with
                // the following ones.
                assignee = (assignee + std::size_t(size.assignmentsPerTask)) % employees.size();
            }
            // No earlier than the start, even when there are no tasks and latest stays 0.
            PRO.COMPLETIONDATE = std::max(latest, PRO.STARTDATE);
            // The project is inserted after its tasks, once its completion date is known.
            if (Status s = relationObject(TableId::Project).insert(ctx); !s)
                return s;
        }
        if (Status s = batch.commit(); !s)
            return s;
    }
    // All batches committed; the keys are restored by the caller.
    return {};
}

} // namespace

// Defers the keys, loads, then rebuilds the keys; a failed load returns its own error while the
// guard's destructor still rebuilds the keys.
Status seedSynthetic(Context& ctx, const SyntheticSize& size) {
    DeferredKeys keys(ctx);
    // If any table could not defer its keys, nothing is loaded, and the destructor restores all
    // three tables.
    if (Status s = keys.deferred(); !s)
        return s;
    if (Status s = loadSynthetic(ctx, size); !s)
        return s;
    // The result of rebuilding the keys is the final status of a load that otherwise succeeded.
    return keys.restore();
}

} // namespace orvalis
