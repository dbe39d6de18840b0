/*
 * Supplies the employee tasks report: its page layout, the join that feeds it, and one row of
 * values per joined record. views describes a three-level walk: employees by last name, then their
 * assignments, then the single task of each assignment. row copies the current buffers into the
 * columns named by columns, in the same order. The layout prints a page header with the title and
 * print date, a boxed header for each last name, one detail per row and a page-number footer.
 * setVariables supplies the print date, and percent reports progress from the last name.
 */
#include "reporting/EmployeeTasksReading.h"

#include "data/TableObject.h"

namespace orvalis {

namespace {

using report::bold;
using report::box;
using report::count;
using report::field;
using report::memo;
using report::pageNumber;
using report::text;

// Colours for the header box fill, the title's shadow and the title text.
const QColor kGrey(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);

ReportLayout employeeTasksLayout() {
    ReportLayout l;
    l.title = QStringLiteral("Employee tasks report.");

    // The title is drawn twice: first in navy, then as a blue copy moved by -21 on both axes. The
    // navy copy shows behind it as a drop shadow.
    ReportItem shadow =
        text(0, 120, 7500, 300, QStringLiteral("Tasks for Employees"), bold(14), kNavy);
    shadow.align = Qt::AlignHCenter;
    ReportItem title = shadow;
    title.at.translate(-21, -21);
    title.color = kBlue;
    // The page header is a grey-filled box behind the shadowed title and the LOC:PRINTDATE field,
    // in a band 850 high.
    l.pageHeader = {QStringLiteral("?PAGEHEADER"),
                    850,
                    {box(0, 0, 7500, 760, {}, kGrey), shadow, title,
                     field(0, 480, 7500, 200, QStringLiteral("LOC:PRINTDATE"),
                           QStringLiteral("D3B"), {}, Qt::AlignHCenter)}};

    ReportGroup employee;
    // A new group starts only when EMP:LASTNAME changes, so consecutive employees with the same
    // last name share one header.
    employee.breakOn = QStringLiteral("EMP:LASTNAME");
    employee.header = {
        QStringLiteral("?GROUPHEADER"),
        1150,
        {box(0, 50, 7500, 1050, Qt::black),
         text(150, 120, 1200, 200, QStringLiteral("First Name:")),
         field(1400, 120, 2500, 200, QStringLiteral("EMP:FIRSTNAME"), QStringLiteral("s20")),
         text(150, 350, 1200, 200, QStringLiteral("Last Name:")),
         field(1400, 350, 2500, 200, QStringLiteral("EMP:LASTNAME"), QStringLiteral("s20")),
         text(150, 580, 1200, 200, QStringLiteral("Job Title:")),
         field(1400, 580, 4000, 200, QStringLiteral("EMP:JOBTITLE"), QStringLiteral("s35")),
         text(150, 820, 1200, 250, QStringLiteral("Tasks"),
              ReportFont{.points = 12, .bold = true, .underline = true})}};
    l.groups = {employee};

    // The bullet is a 90 by 90 box turned into a filled black ellipse, printed beside each task's
    // title.
    ReportItem bullet = box(150, 100, 90, 90, Qt::black, Qt::black);
    bullet.kind = ReportItem::Kind::Ellipse;
    l.detail = {
        QStringLiteral("?DETAIL"),
        1250,
        {bullet, text(350, 50, 600, 200, QStringLiteral("Title:"), bold()),
         field(1000, 50, 4500, 200, QStringLiteral("TAS:TITLE"), QStringLiteral("s40")),
         text(350, 280, 600, 200, QStringLiteral("Status:")),
         field(1000, 280, 2000, 200, QStringLiteral("TAS:STATUS"), QStringLiteral("s15")),
         text(350, 510, 900, 200, QStringLiteral("Start Date:")),
         field(1250, 510, 1300, 200, QStringLiteral("TAS:STARTDATE"), QStringLiteral("d3b")),
         text(2650, 510, 1350, 200, QStringLiteral("Completion Date:")),
         field(4000, 510, 1300, 200, QStringLiteral("TAS:COMPLETIONDATE"), QStringLiteral("d3b")),
         text(5400, 510, 1300, 200, QStringLiteral("Number of Days:")),
         field(6700, 510, 600, 200, QStringLiteral("TAS:DURATION"), QStringLiteral("n_6"), {},
               Qt::AlignRight),
         text(350, 740, 1100, 200, QStringLiteral("Description:")),
         memo(1500, 740, 4800, 375, QStringLiteral("TAS:DESCRIPTION"))}};

    // The footer band prints only the page number.
    l.pageFooter = {QStringLiteral("?PAGEFOOTER"),
                    300,
                    {pageNumber(5500, 80, 2000, 200, QStringLiteral("pPage <<<#p"))}};
    return l;
}

} // namespace

EmployeeTasksReading::EmployeeTasksReading(Context& ctx)
    : ReportReading(ctx), layout_(employeeTasksLayout()) {}

QStringList EmployeeTasksReading::columns() const {
    return {QStringLiteral("EMP:EMPLOYEEID"), QStringLiteral("EMP:FIRSTNAME"),
            QStringLiteral("EMP:LASTNAME"),   QStringLiteral("EMP:MIDDLEINITIAL"),
            QStringLiteral("EMP:JOBTITLE"),   QStringLiteral("ASS:TASKID"),
            QStringLiteral("TAS:TITLE"),      QStringLiteral("TAS:STATUS"),
            QStringLiteral("TAS:STARTDATE"),  QStringLiteral("TAS:COMPLETIONDATE"),
            QStringLiteral("TAS:DURATION"),   QStringLiteral("TAS:DESCRIPTION")};
}

std::vector<TableId> EmployeeTasksReading::tables() const {
    return {TableId::Employee, TableId::Assigned, TableId::Tasks};
}

// Each link lambda returns how many leading key components must match. Level 1 links by one
// component, the employee id, so only that employee's assignments are read. Level 2 is single and
// fetches exactly one task by the assignment's task id.
std::vector<std::vector<ViewLevel>> EmployeeTasksReading::views() {
    return {{
        ViewLevel{.key = EMP_LASTNAMEKEY},
        ViewLevel{.key = ASS_ByEmployeeId,
                  .link =
                      [](Context& c) {
                          c.ASS.EMPLOYEEID = c.EMP.EMPLOYEEID;
                          return 1;
                      }},
        ViewLevel{.key = TAS_BYTASKID,
                  .link =
                      [](Context& c) {
                          c.TAS.TASKID = c.ASS.TASKID;
                          return 1;
                      },
                  .single = true},
    }};
}

// Values follow the order of columns, twelve entries in all, with the task id taken from the
// assignment. Integer fields are widened to qint64.
ReportRow EmployeeTasksReading::row() {
    const auto& EMP = ctx_.EMP;
    const auto& TAS = ctx_.TAS;
    return {qint64(EMP.EMPLOYEEID),
            EMP.FIRSTNAME,
            EMP.LASTNAME,
            EMP.MIDDLEINITIAL,
            EMP.JOBTITLE,
            qint64(ctx_.ASS.TASKID),
            TAS.TITLE,
            TAS.STATUS,
            qint64(TAS.STARTDATE),
            qint64(TAS.COMPLETIONDATE),
            qint64(TAS.DURATION),
            TAS.DESCRIPTION};
}

// Progress is computed by alphabetPercent from the current last name, which matches the last-name
// order of the top level.
int EmployeeTasksReading::percent() const {
    return alphabetPercent(ctx_.EMP.LASTNAME);
}

// Gives the page header's LOC:PRINTDATE field its value from date_.
void EmployeeTasksReading::setVariables(ReportRenderer& renderer) const {
    renderer.setVariable(QStringLiteral("LOC:PRINTDATE"), qint64(date_));
}

} // namespace orvalis
