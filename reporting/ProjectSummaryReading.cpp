/*
 * Builds the band layout of the project summary and of its date-range variant, and reads the view
 * behind both: projects, then each project's tasks, the tasks' assignments and the assigned
 * employee. The view is declared as ViewLevel lists: an outer level chosen by projects() or by the
 * date-range views(), and three inner levels from underProject() whose links copy the parent
 * record's number into the child's buffer. For each joined record, row() builds the values in
 * columns() order; the leader's name is cached between records. The date-range reading adds a
 * range that it prints, walks and uses for progress, and can propose a default range from the
 * Tasks table.
 */
#include "reporting/ProjectSummaryReading.h"

#include "data/TableObject.h"
#include "runtime/DayNumber.h"

namespace orvalis {

namespace {

using report::bold;
using report::box;
using report::count;
using report::field;
using report::line;
using report::memo;
using report::pageNumber;
using report::text;

// Frame colour of the page header and project header boxes.
const QColor kSilver(192, 192, 192);
// Colour of the title's shadow in the date-range layout only.
const QColor kMaroon(128, 0, 0);

// One layout for both readings; `dateRange` switches the title, the upper-case date pictures, the
// printed range line and the shadow colour.
ReportLayout summaryLayout(bool dateRange) {
    ReportLayout l;
    l.title = dateRange ? QStringLiteral("Project date range report")
                        : QStringLiteral("Project summary report");
    const QString dates = dateRange ? QStringLiteral("D3B") : QStringLiteral("d3b");

    // The silver box is 700 of the band's 800 thousandths, which leaves a gap below it.
    ReportBand& page = l.pageHeader;
    page.name = QStringLiteral("?PAGEHEADER");
    page.height = 800;
    page.items = {
        box(0, 0, 7500, 700, kSilver),
        text(100, 80, 500, 200, QStringLiteral("Date:")),
        field(650, 80, 1600, 200, QStringLiteral("LOC:DATE"),
              dateRange ? QStringLiteral("D3b") : QStringLiteral("d3b")),
        text(5600, 80, 700, 200, QStringLiteral("Page:")),
        pageNumber(6300, 80, 500, 200, QStringLiteral("n3")),
        text(5600, 380, 700, 200, QStringLiteral("Time:")),
        field(6300, 380, 800, 200, QStringLiteral("LOC:TIME"), QStringLiteral("t1")),
    };
    // The range comes from GLO:PRINTSTARTDATE and GLO:PRINTENDDATE, which only
    // ProjectDateRangeReading::setVariables sets.
    if (dateRange) {
        page.items.push_back(field(100, 380, 1300, 200, QStringLiteral("GLO:PRINTSTARTDATE"),
                                   QStringLiteral("d3b")));
        page.items.push_back(text(1400, 380, 150, 200, QStringLiteral("-")));
        page.items.push_back(
            field(1550, 380, 1400, 200, QStringLiteral("GLO:PRINTENDDATE"), QStringLiteral("D3b")));
    }
    // The title twice, the second a little up and to the left of the first.
    ReportItem shadow = text(0, 200, 7500, 300, QStringLiteral("Project Summary"), bold(14),
                             dateRange ? kMaroon : QColor());
    // An invalid colour in the summary layout leaves the shadow in the report's text colour (black
    // by default).
    shadow.align = Qt::AlignHCenter;
    ReportItem title = shadow;
    // The red copy sits 21 thousandths of an inch up and to the left of the shadow.
    title.at.translate(-21, -21);
    title.color = Qt::red;
    page.items.push_back(shadow);
    page.items.push_back(title);

    // Breaks on the title, not the number, so consecutive projects with equal titles share one
    // header.
    ReportGroup projectHeader;
    projectHeader.breakOn = QStringLiteral("PRO:TITLE");
    projectHeader.header = {
        QStringLiteral("?PROJECTHEADER"),
        1250,
        {
            box(0, 50, 7500, 1100, kSilver),
            text(100, 120, 1200, 200, QStringLiteral("Project Title:"), bold()),
            field(1350, 120, 3500, 200, QStringLiteral("PRO:TITLE"), QStringLiteral("s40"), bold()),
            text(5000, 120, 700, 200, QStringLiteral("Status:"), bold()),
            field(5700, 120, 1700, 200, QStringLiteral("PRO:STATUS"), QStringLiteral("s15"),
                  bold()),
            text(100, 350, 1200, 200, QStringLiteral("Start Date:")),
            field(1350, 350, 1500, 200, QStringLiteral("PRO:STARTDATE"), dates),
            text(3000, 350, 1400, 200, QStringLiteral("Completion Date:")),
            field(4450, 350, 1500, 200, QStringLiteral("PRO:COMPLETIONDATE"), dates),
            text(100, 580, 1200, 200, QStringLiteral("Leader:")),
            field(1350, 580, 3500, 200, QStringLiteral("LOC:PROJECTLEADER"), QStringLiteral("s35")),
            text(100, 810, 1200, 200, QStringLiteral("Description:")),
            memo(1350, 810, 6000, 200, QStringLiteral("PRO:DESCRIPTION")),
        },
    };

    // A project break also reprints this header and the resource header, because breaks cascade
    // inward.
    ReportGroup taskHeader;
    taskHeader.breakOn = QStringLiteral("TAS:TITLE");
    taskHeader.header = {
        QStringLiteral("?TASKHEADER"),
        900,
        {
            box(300, 50, 7200, 780, Qt::black),
            text(400, 100, 1100, 200, QStringLiteral("Task Title:"), bold()),
            field(1550, 100, 3400, 200, QStringLiteral("TAS:TITLE"), QStringLiteral("s40")),
            text(5050, 100, 700, 200, QStringLiteral("Status:"), bold()),
            field(5750, 100, 1700, 200, QStringLiteral("TAS:STATUS"), QStringLiteral("s15")),
            text(400, 320, 1100, 200, QStringLiteral("Start Date:")),
            field(1550, 320, 1300, 200, QStringLiteral("TAS:STARTDATE"), QStringLiteral("d3b")),
            text(2900, 320, 1400, 200, QStringLiteral("Completion Date:")),
            field(4300, 320, 1300, 200, QStringLiteral("TAS:COMPLETIONDATE"),
                  QStringLiteral("d3b")),
            text(5650, 320, 1300, 200, QStringLiteral("Number of Days")),
            field(6900, 320, 500, 200, QStringLiteral("TAS:DURATION"), QStringLiteral("N_6"), {},
                  Qt::AlignRight),
            text(400, 560, 1100, 200, QStringLiteral("Description:")),
            memo(1550, 560, 5850, 200, QStringLiteral("TAS:DESCRIPTION")),
        },
    };

    ReportGroup resourceHeader;
    // Breaks on the task number, so it reprints for every task even when two tasks share a title.
    resourceHeader.breakOn = QStringLiteral("TAS:TASKID");
    resourceHeader.header = {
        QStringLiteral("?RESOURCEHEADER"),
        380,
        {
            text(600, 60, 1300, 200, QStringLiteral("Resources for:"), bold()),
            field(1950, 60, 3500, 200, QStringLiteral("TAS:TITLE"), QStringLiteral("s40")),
            line(600, 320, 6800, 0),
        },
    };
    // Outermost first; count() below refers to these by index, so reordering changes what it
    // counts.
    l.groups = {projectHeader, taskHeader, resourceHeader};

    // count(..., 2, ...) counts from the resource header, so each task's employees are numbered
    // from 1.
    l.detail = {QStringLiteral("?DETAIL"),
                240,
                {field(900, 20, 3200, 200, QStringLiteral("LOC:FULLNAME"), QStringLiteral("s35")),
                 count(4200, 20, 300, 200, 2, QStringLiteral("n2"))}};
    // A zero-height footer with no items: nothing prints at the bottom of the page.
    l.pageFooter = {QStringLiteral("?PAGEFOOTER"), 0, {}};
    return l;
}

} // namespace

ProjectSummaryReading::ProjectSummaryReading(Context& ctx)
    : ProjectSummaryReading(ctx, summaryLayout(false)) {}

ProjectSummaryReading::ProjectSummaryReading(Context& ctx, ReportLayout layout)
    : ReportReading(ctx), layout_(std::move(layout)) {}

// The renderer matches these names to the layout's field names, and row() must give its values in
// exactly this order.
QStringList ProjectSummaryReading::columns() const {
    return {QStringLiteral("PRO:PROJECTID"),      QStringLiteral("PRO:TITLE"),
            QStringLiteral("PRO:STARTDATE"),      QStringLiteral("PRO:COMPLETIONDATE"),
            QStringLiteral("PRO:STATUS"),         QStringLiteral("PRO:DESCRIPTION"),
            QStringLiteral("TAS:TASKID"),         QStringLiteral("TAS:TITLE"),
            QStringLiteral("TAS:STARTDATE"),      QStringLiteral("TAS:DURATION"),
            QStringLiteral("TAS:COMPLETIONDATE"), QStringLiteral("TAS:STATUS"),
            QStringLiteral("TAS:DESCRIPTION"),    QStringLiteral("ASS:EMPLOYEEID"),
            QStringLiteral("LOC:PROJECTLEADER"),  QStringLiteral("LOC:FULLNAME")};
}

// open() opens these in the order listed, and the destructor closes those that opened.
std::vector<TableId> ProjectSummaryReading::tables() const {
    return {TableId::Project, TableId::Tasks, TableId::Assigned, TableId::Employee};
}

// Only a key: no link, range or filter, so the whole title order is walked.
std::vector<ViewLevel> ProjectSummaryReading::projects() const {
    return {ViewLevel{.key = PRO_BYTITLE}};
}

// Each link returns 1: the child is read by the first key component, which equals the parent's
// number.
std::vector<ViewLevel> ProjectSummaryReading::underProject(std::vector<ViewLevel> view) {
    view.push_back({.key = TAS_ByProjectIdLevel, .link = [](Context& c) {
                        c.TAS.PROJECTID = c.PRO.PROJECTID;
                        return 1;
                    }});
    view.push_back({.key = ASS_ByTaskId, .link = [](Context& c) {
                        c.ASS.TASKID = c.TAS.TASKID;
                        return 1;
                    }});
    view.push_back({.key = EMP_EmployeeIdKey,
                    .link =
                        [](Context& c) {
                            c.EMP.EMPLOYEEID = c.ASS.EMPLOYEEID;
                            return 1;
                        },
                    .single = true});
    return view;
}

std::vector<std::vector<ViewLevel>> ProjectSummaryReading::views() {
    return {underProject(projects())};
}

// Drops the cached leader so that each run looks the name up again.
void ProjectSummaryReading::started() {
    leaderKnown_ = false;
}

// The leader's name is the same for every record of a project, and for every project led by the
// same employee, so it is looked up again only when the leader's number changes.
QString ProjectSummaryReading::leaderName() {
    auto& PRO = ctx_.PRO;
    auto& EMP = ctx_.EMP;
    // Example: projects A and B both led by employee 7 need one fetch; a project led by 9 fetches
    // again.
    if (leaderKnown_ && leaderId_ == PRO.PROJECTLEADER)
        return leader_;
    TableObject& employees = table::Employee;
    // The Employee buffer holds the current record's assigned employee; the fetch overwrites it,
    // so it is saved and then restored.
    const store::Snapshot kept = employees.save(ctx_);
    EMP.EMPLOYEEID = PRO.PROJECTLEADER;
    // Truncated to 35 characters, the width of the s35 picture of LOC:PROJECTLEADER.
    if (employees.fetch(ctx_, EMP_EmployeeIdKey).ok())
        leader_ = (EMP.FIRSTNAME + u' ' + EMP.LASTNAME).left(35);
    else
        leader_ = QStringLiteral("Not found...");
    employees.restore(ctx_, kept);
    leaderId_ = PRO.PROJECTLEADER;
    leaderKnown_ = true;
    return leader_;
}

ReportRow ProjectSummaryReading::row() {
    const auto& PRO = ctx_.PRO;
    const auto& TAS = ctx_.TAS;
    const auto& EMP = ctx_.EMP;
    // Read from the Employee buffer before leaderName() runs, although the restore leaves the
    // buffer as it was.
    const QString fullName = (EMP.FIRSTNAME + u' ' + EMP.LASTNAME).left(20);
    const QString leader = leaderName();
    // Same order as columns(); inserting a value here means inserting its name there at the same
    // place.
    return {qint64(PRO.PROJECTID),
            PRO.TITLE,
            qint64(PRO.STARTDATE),
            qint64(PRO.COMPLETIONDATE),
            PRO.STATUS,
            PRO.DESCRIPTION,
            qint64(TAS.TASKID),
            TAS.TITLE,
            qint64(TAS.STARTDATE),
            qint64(TAS.DURATION),
            qint64(TAS.COMPLETIONDATE),
            TAS.STATUS,
            TAS.DESCRIPTION,
            qint64(ctx_.ASS.EMPLOYEEID),
            leader,
            fullName};
}

int ProjectSummaryReading::percent() const {
    // Matches the title order of projects(); the date-range reading overrides it.
    return alphabetPercent(ctx_.PRO.TITLE);
}

ProjectDateRangeReading::ProjectDateRangeReading(Context& ctx)
    : ProjectSummaryReading(ctx, summaryLayout(true)) {}

std::vector<TableId> ProjectDateRangeReading::tables() const {
    return {TableId::Project, TableId::Tasks, TableId::Assigned, TableId::Employee};
}

// One or two views, walked one after the other by ReportReading::read.
std::vector<std::vector<ViewLevel>> ProjectDateRangeReading::views() {
    std::vector<std::vector<ViewLevel>> all;
    // Projects without a start date are not in the date order; a range from 0 takes them first.
    if (from_ == 0 && to_ >= 0) {
        all.push_back(underProject({ViewLevel{
            .key = PRO_ByProjectId,
            .accept = [](const Context& c) { return c.PRO.STARTDATE == 0; },
        }}));
    }
    // Copied out so each lambda captures the value; a later setRange() only takes effect when
    // restart() rebuilds the views.
    const qint32 from = from_;
    const qint32 to = to_;
    all.push_back(underProject({ViewLevel{
        .key = PRO_BYDATE,
        .link =
            [from](Context& c) {
                c.PRO.STARTDATE = from;
                return 1;
            },
        .within = [to](const Context& c) { return c.PRO.STARTDATE <= to; },
    }}));
    return all;
}

int ProjectDateRangeReading::percent() const {
    // Computed in 64 bits so that extreme qint32 ends cannot overflow the subtraction.
    const qint64 span = qint64(to_) - from_;
    if (span <= 0)
        return 0;
    // Example: a range of 100 to 200 and a start date of 150 gives 50; undated projects from the
    // first view clamp to 0.
    return int(std::clamp<qint64>((qint64(ctx_.PRO.STARTDATE) - from_) * 100 / span, 0, 100));
}

void ProjectDateRangeReading::setVariables(ReportRenderer& renderer) const {
    // Keeps LOC:DATE and LOC:TIME and adds the range on top of them.
    ProjectSummaryReading::setVariables(renderer);
    renderer.setVariable(QStringLiteral("GLO:PRINTSTARTDATE"), qint64(from_));
    renderer.setVariable(QStringLiteral("GLO:PRINTENDDATE"), qint64(to_));
}

std::pair<qint32, qint32> ProjectDateRangeReading::defaultRange(Context& ctx) {
    TableObject& tasks = table::Tasks;
    // The save and restore keep the Tasks table's buffer and order as they were for the caller.
    const store::Snapshot kept = tasks.save(ctx);
    qint32 from = todayDayNumber();
    qint32 to = from;
    tasks.setOrder(ctx, TAS_BYDATE);
    // With no task, next() fails and both ends stay today.
    if (tasks.next(ctx).ok())
        from = ctx.TAS.STARTDATE;
    // The order is set again before previous(), so it starts at the order's end and yields the
    // last task.
    tasks.setOrder(ctx, TAS_BYDATE);
    if (tasks.previous(ctx).ok())
        to = ctx.TAS.STARTDATE;
    tasks.restore(ctx, kept);
    return {from, to};
}

} // namespace orvalis
