/*
 * Defines the task report's layout and the reading that feeds it rows. taskListLayout builds a
 * page header with a shadowed title over a grey box of task fields, two groups that both break on
 * the task id, a numbered employee detail and a page-number footer. TaskListReading copies the
 * task id from the context when it is made. views describes three linked levels: the task by that
 * id, its assignments by task id, and the employee of each assignment. row turns the current
 * buffers into values in the same order as columns.
 */
#include "reporting/TaskListReading.h"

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

const QColor kGrey(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kBlue(0, 0, 255);

ReportLayout taskListLayout() {
    ReportLayout l;
    l.title = QStringLiteral("Project task report");
    l.color = kNavy;

    // The navy copy is listed first and the blue copy is moved 21 units up and left, so draw,
    // which emits items in list order, paints the title over its offset shadow.
    ReportItem shadow = text(0, 40, 7500, 300, QStringLiteral("Project Tasks"), bold(14), kNavy);
    shadow.align = Qt::AlignHCenter;
    ReportItem title = shadow;
    title.at.translate(-21, -21);
    title.color = kBlue;
    l.pageHeader = {
        QStringLiteral("?PAGEHEADER"), 2000, {shadow, title, box(0, 400, 7500, 1520, {}, kGrey)}};
    const struct {
        const char* label;
        const char* field;
        const char* picture;
    } lines[] = {{"Title:", "TAS:TITLE", "s40"},
                 {"Level:", "TAS:LEVEL", "s6"},
                 {"Start Date:", "TAS:STARTDATE", "D3b"},
                 {"Duration:", "TAS:DURATION", "S6"},
                 {"Completion Date:", "TAS:COMPLETIONDATE", "D3b"},
                 {"Status:", "TAS:STATUS", "s15"}};
    // Six label and field pairs are placed 240 apart: the last starts at 470 + 5 * 240 = 1670 and
    // ends at 1870, inside the box's bottom at 1920.
    qreal y = 470;
    for (const auto& line : lines) {
        l.pageHeader.items.push_back(text(200, y, 1600, 200, QString::fromLatin1(line.label)));
        l.pageHeader.items.push_back(field(1900, y, 5000, 200, QString::fromLatin1(line.field),
                                           QString::fromLatin1(line.picture)));
        y += 240;
    }

    // Both bands print once, before the first employee line of the task.
    ReportGroup description;
    // Both groups break on the same column, so a new task id makes addRow start from group 0 and
    // print the description band and then the resources header, in this order.
    description.breakOn = QStringLiteral("TAS:TASKID");
    description.header = {QStringLiteral("?DESCBAND"),
                          700,
                          {text(0, 100, 2000, 220, QStringLiteral("Description:"),
                                ReportFont{.bold = true, .underline = true}),
                           memo(0, 370, 5700, 270, QStringLiteral("TAS:DESCRIPTION"))}};
    ReportGroup resources;
    resources.breakOn = QStringLiteral("TAS:TASKID");
    resources.header = {QStringLiteral("?RESOURCEHEADER"),
                        750,
                        {box(0, 80, 7500, 600, kNavy),
                         text(150, 150, 2000, 220, QStringLiteral("Resources:"),
                              ReportFont{.bold = true, .underline = true}),
                         text(700, 420, 2500, 200, QStringLiteral("Employee Name:"))}};
    l.groups = {description, resources};

    l.detail = {QStringLiteral("?DETAIL"),
                240,
                {count(300, 20, 300, 200, 0, QStringLiteral("N_2")),
                 field(700, 20, 4000, 200, QStringLiteral("LOC:FULLNAME"), QStringLiteral("s35"))}};
    l.pageFooter = {QStringLiteral("?PAGEFOOTER"),
                    300,
                    {pageNumber(5500, 80, 2000, 200, QStringLiteral("pPage <<<#p"))}};
    return l;
}

} // namespace

TaskListReading::TaskListReading(Context& ctx)
    : ReportReading(ctx), layout_(taskListLayout()), taskId_(ctx.TAS.TASKID) {}

// The renderer finds values by these names at these positions, so this order must match the order
// in row().
QStringList TaskListReading::columns() const {
    return {QStringLiteral("TAS:TASKID"),     QStringLiteral("TAS:TITLE"),
            QStringLiteral("TAS:LEVEL"),      QStringLiteral("TAS:STARTDATE"),
            QStringLiteral("TAS:DURATION"),   QStringLiteral("TAS:COMPLETIONDATE"),
            QStringLiteral("TAS:STATUS"),     QStringLiteral("TAS:DESCRIPTION"),
            QStringLiteral("ASS:EMPLOYEEID"), QStringLiteral("LOC:FULLNAME")};
}

std::vector<TableId> TaskListReading::tables() const {
    return {TableId::Tasks, TableId::Assigned, TableId::Employee};
}

// Each link copies the key value from the level above into the buffer field used by that level's
// key. The first level's within test ends the reading once the task id in the buffer differs from
// the chosen one.
std::vector<std::vector<ViewLevel>> TaskListReading::views() {
    const qint32 id = taskId_;
    return {{
        ViewLevel{.key = TAS_BYTASKID,
                  .link =
                      [id](Context& c) {
                          c.TAS.TASKID = id;
                          return 1;
                      },
                  .within = [id](const Context& c) { return c.TAS.TASKID == id; }},
        ViewLevel{.key = ASS_ByTaskId,
                  .link =
                      [](Context& c) {
                          c.ASS.TASKID = c.TAS.TASKID;
                          return 1;
                      }},
        ViewLevel{.key = EMP_EmployeeIdKey,
                  .link =
                      [](Context& c) {
                          c.EMP.EMPLOYEEID = c.ASS.EMPLOYEEID;
                          return 1;
                      },
                  .single = true},
    }};
}

ReportRow TaskListReading::row() {
    const auto& TAS = ctx_.TAS;
    const auto& EMP = ctx_.EMP;
    // Numbers are widened to qint64, as ReportRow expects for numbers.
    return {qint64(TAS.TASKID),
            TAS.TITLE,
            qint64(TAS.LEVEL),
            qint64(TAS.STARTDATE),
            qint64(TAS.DURATION),
            qint64(TAS.COMPLETIONDATE),
            TAS.STATUS,
            TAS.DESCRIPTION,
            qint64(ctx_.ASS.EMPLOYEEID),
            (EMP.FIRSTNAME + u' ' + EMP.LASTNAME).left(35)};
}

// Gives 50 while the buffer holds the chosen task and 0 otherwise.
int TaskListReading::percent() const {
    return ctx_.TAS.TASKID == taskId_ ? 50 : 0;
}

} // namespace orvalis
