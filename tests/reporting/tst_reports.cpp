/*
 * Tests four report readings by rendering them to PDF through ReportFixture and checking the text
 * read back. Each test builds a fresh fixture, stores rows with its static helpers, constructs a
 * reading on f.ctx and calls f.pages, which opens the reading's tables, renders every page and
 * returns one string per page. Data functions carry whole registers as Setup lambdas, which the
 * test calls only after its fixture exists. The checks count labels over all pages, test that
 * expected lines appear in order, and compare rowsRead.
 */
#include "ReportFixture.h"
#include "reporting/EmployeeTasksReading.h"
#include "reporting/ProjectSummaryReading.h"
#include "reporting/TaskListReading.h"
#include "runtime/DayNumber.h"
#include "runtime/Picture.h"

#include <functional>

using namespace orvalis;
using namespace orvalis::test;

using Setup = std::function<void()>;
// Registering Setup as a metatype is what lets addColumn<Setup> and QFETCH(Setup, ...) carry a
// lambda per data row.
Q_DECLARE_METATYPE(Setup)

namespace {

// Offsets from it are days: the date-range cases treat kMarch10 + 2 as March 12, and the task list
// prints kMarch10 as "Mar 10, 2003".
constexpr qint32 kMarch10 = 73851; // Monday 10 March 2003

// The lines that follow each other in `lines`, in this order (others may lie between them).
bool inOrder(const QStringList& lines, const QStringList& wanted) {
    qsizetype at = 0;
    for (const QString& w : wanted) {
        while (at < lines.size() && !lines[at].contains(w))
            ++at;
        if (at == lines.size())
            return false;
        ++at;
    }
    return true;
}

// Form feed is the page separator pdftotext writes, so the joined text looks like one document.
// linesOf's simplified() strips the \f from the next page's first line.
QString all(const QStringList& pages) {
    return pages.join(u'\f');
}

} // namespace

// Each check is a pair of slots: QTest runs the plain slot once per row that its _data slot adds.
class TestReports : public QObject {
    Q_OBJECT
private slots:
    void summaryBands_data();
    void summaryBands();
    void leaderNotFound_data();
    void leaderNotFound();
    void dateRangeSelects_data();
    void dateRangeSelects();
    void defaultRange();
    void employeeTasks_data();
    void employeeTasks();
    void taskList_data();
    void taskList();
    void emptyRegisterPrintsNothing_data();
    void emptyRegisterPrintsNothing();
    void bandsNeverSplitAndHeadersRepeat_data();
    void bandsNeverSplitAndHeadersRepeat();
};

// Each case: a register, how often each band's label prints, and lines that print in order.
void TestReports::summaryBands_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<int>>("headers"); // project, task, resource headers
    QTest::addColumn<QStringList>("order");

    // Both projects are titled Alpha, so the project header prints once. Each project still prints
    // its own task and resource headers, which gives {1, 2, 2}.
    QTest::newRow("projects of one title print one project header") << Setup([] {
        ReportFixture::project(1, "Alpha");
        ReportFixture::project(2, "Alpha");
        ReportFixture::task(1, 1, "Survey");
        ReportFixture::task(2, 2, "Build");
    }) << QList<int>{1, 2, 2} << QStringList{"Survey", "Build"};
    // The two "Dig" tasks share one task header. Each task has its own resource band, and the
    // count restarts at 1, so "Ann Ames 1" prints twice.
    QTest::newRow("tasks of one title print one task header, two resource headers")
        << Setup([] {
               ReportFixture::project(1, "Alpha");
               ReportFixture::task(1, 1, "Dig", 1, kMarch10);
               ReportFixture::task(2, 1, "Dig", 1, kMarch10 + 7);
               ReportFixture::employee(1, "Ann", "Ames");
               ReportFixture::assign(1, 1);
               ReportFixture::assign(1, 2);
           })
        << QList<int>{1, 1, 2}
        << QStringList{"Task Title: Dig", "Resources for: Dig", "Ann Ames 1", "Resources for: Dig",
                       "Ann Ames 1"};
    // A project with no tasks still prints an empty task header, an empty resource header and a
    // detail counted 1. With the Busy project this makes two of each header.
    QTest::newRow("a project without tasks prints its headers and one line counted 1")
        << Setup([] {
               ReportFixture::project(1, "Alone", 0, 0, "Nothing to do yet.");
               ReportFixture::project(2, "Busy");
               ReportFixture::task(1, 2, "Work");
           })
        << QList<int>{2, 2, 2}
        << QStringList{"Project Title: Alone",
                       "Description: Nothing to do yet.",
                       "Task Title:",
                       "Resources for:",
                       "1",
                       "Project Title: Busy",
                       "Task Title: Work"};
    // Employees are stored and assigned in the order 3, 1, 2 but print by number. The count starts
    // again at 1 under the next task, Fill.
    QTest::newRow("three employees print by number, counted 1, 2, 3") << Setup([] {
        ReportFixture::project(1, "Alpha");
        ReportFixture::task(1, 1, "Dig");
        ReportFixture::task(2, 1, "Fill", 2);
        ReportFixture::employee(3, "Cy", "Cole");
        ReportFixture::employee(1, "Ann", "Ames");
        ReportFixture::employee(2, "Bo", "Berg");
        for (int e : {3, 1, 2})
            ReportFixture::assign(e, 1);
        ReportFixture::assign(2, 2);
    }) << QList<int>{1, 2, 2} << QStringList{"Task Title: Dig", "Ann Ames 1",       "Bo Berg 2",
                                             "Cy Cole 3",       "Task Title: Fill", "Bo Berg 1"};
    // The order alpha, Mid, Zeta ignores case, since a plain code-point sort would put the
    // lowercase "alpha" after "Zeta". Three distinct titles give three of each header.
    QTest::newRow("projects by title whatever their numbers") << Setup([] {
        ReportFixture::project(1, "Zeta");
        ReportFixture::project(2, "alpha");
        ReportFixture::project(3, "Mid");
    }) << QList<int>{3, 3, 3} << QStringList{"alpha", "Mid", "Zeta"};
}

void TestReports::summaryBands() {
    QFETCH(Setup, setup);
    QFETCH(QList<int>, headers);
    QFETCH(QStringList, order);
    ReportFixture f;
    // The setup runs after f is constructed, so its rows go into this fixture's fresh register.
    setup();
    ProjectSummaryReading reading(f.ctx);
    const QString text = all(f.pages(reading));
    QCOMPARE((QList<int>{occurrences(text, "Project Title:"), occurrences(text, "Task Title:"),
                         occurrences(text, "Resources for:")}),
             headers);
    const QStringList lines = linesOf(text);
    QVERIFY2(inOrder(lines, order), qPrintable(lines.join(u'\n')));
}

void TestReports::leaderNotFound_data() {
    QTest::addColumn<bool>("dateRange");
    QTest::newRow("project summary") << false;
    QTest::newRow("date range") << true;
}

// A leader that names no employee prints "Not found...", not the leader of the project before;
// the project after it prints its own, and the detail lines keep their own employees.
void TestReports::leaderNotFound() {
    QFETCH(bool, dateRange);
    ReportFixture f;
    // Project 2 names leader 99, and no employee row has that number. Projects 1 and 3 name
    // employee 1.
    ReportFixture::employee(1, "Lea", "Lead");
    ReportFixture::employee(2, "Wes", "Worker");
    ReportFixture::project(1, "A first", 1, kMarch10);
    ReportFixture::project(2, "B second", 99, kMarch10 + 1);
    ReportFixture::project(3, "C third", 1, kMarch10 + 2);
    // Every project gets one task, and Wes Worker is on each. The three "Wes Worker 1" lines show
    // that the detail lines keep their own employees.
    for (int p = 1; p <= 3; ++p) {
        ReportFixture::task(p, p, QStringLiteral("Task %1").arg(p));
        ReportFixture::assign(2, p);
    }
    // A ProjectDateRangeReading is stored through a ProjectSummaryReading pointer, so one f.pages
    // call serves both cases. Its range of kMarch10 to kMarch10 + 2 covers all three start days.
    std::unique_ptr<ProjectSummaryReading> reading;
    if (dateRange) {
        auto range = std::make_unique<ProjectDateRangeReading>(f.ctx);
        range->setRange(kMarch10, kMarch10 + 2);
        reading = std::move(range);
    } else {
        reading = std::make_unique<ProjectSummaryReading>(f.ctx);
    }
    const QStringList lines = linesOf(all(f.pages(*reading)));
    QStringList leaders;
    for (const QString& line : lines)
        if (line.startsWith("Leader:"))
            leaders << line;
    QCOMPARE(leaders,
             (QStringList{"Leader: Lea Lead", "Leader: Not found...", "Leader: Lea Lead"}));
    QCOMPARE(lines.filter("Wes Worker 1").size(), 3);
}

void TestReports::dateRangeSelects_data() {
    QTest::addColumn<qint32>("from");
    QTest::addColumn<qint32>("to");
    QTest::addColumn<QStringList>("printed");
    // Projects: Undated (start 0), Early (March 10), Mid (March 12), Late (March 14).
    QTest::newRow("both ends included")
        << kMarch10 << kMarch10 + 4 << QStringList{"Early", "Mid", "Late"};
    QTest::newRow("a range of one day") << kMarch10 + 2 << kMarch10 + 2 << QStringList{"Mid"};
    // When from is later than to, no project is selected and no title prints.
    QTest::newRow("start after end") << kMarch10 + 4 << kMarch10 << QStringList{};
    QTest::newRow("from 0 takes the undated project first")
        << 0 << kMarch10 + 2 << QStringList{"Undated", "Early", "Mid"};
    // A from of 4 already excludes the project dated 0, so Undated prints only when the range
    // starts at 0.
    QTest::newRow("undated only from 0")
        << 4 << kMarch10 + 4 << QStringList{"Early", "Mid", "Late"};
}

void TestReports::dateRangeSelects() {
    QFETCH(qint32, from);
    QFETCH(qint32, to);
    QFETCH(QStringList, printed);
    ReportFixture f;
    // The projects are stored out of number, title and date order. The expected lists follow start
    // date: Early, Mid, Late, not the alphabetical Early, Late, Mid.
    ReportFixture::project(1, "Late", 0, kMarch10 + 4);
    ReportFixture::project(2, "Undated", 0, 0);
    ReportFixture::project(3, "Mid", 0, kMarch10 + 2);
    ReportFixture::project(4, "Early", 0, kMarch10);
    ProjectDateRangeReading reading(f.ctx);
    reading.setRange(from, to);
    QStringList titles;
    // section(' ', 2, 2) takes the third word, so "Project Title: Early" gives "Early". This only
    // works for the one-word titles used here.
    for (const QString& line : linesOf(all(f.pages(reading))))
        if (line.startsWith("Project Title:"))
            titles << line.section(u' ', 2, 2);
    QCOMPARE(titles, printed);
}

// The first and the last task in (project, start date) order give the range offered.
void TestReports::defaultRange() {
    // In (project, start) order the tasks run 2 (+5), 3 (+50), 4 (+0), 1 (+30). The first is
    // kMarch10 + 5 and the last is kMarch10 + 30.
    ReportFixture f;
    ReportFixture::task(1, 2, "late in 2", 1, kMarch10 + 30);
    ReportFixture::task(2, 1, "early in 1", 1, kMarch10 + 5);
    ReportFixture::task(3, 1, "later in 1", 1, kMarch10 + 50);
    ReportFixture::task(4, 2, "early in 2", 1, kMarch10);
    // The fixture opens no tables itself, so defaultRange needs Tasks opened here and closed
    // afterwards.
    QVERIFY(table::Tasks.open(f.ctx));
    QCOMPARE(ProjectDateRangeReading::defaultRange(f.ctx),
             (std::pair<qint32, qint32>{kMarch10 + 5, kMarch10 + 30}));
    table::Tasks.close(f.ctx);
}

void TestReports::employeeTasks_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("groupHeaders");
    QTest::addColumn<QStringList>("order");
    // An employee with no tasks still prints one detail with empty fields and "Number of Days: 0".
    QTest::newRow("an employee without tasks prints one empty detail")
        << Setup([] { ReportFixture::employee(1, "Ann", "Ames", "Buyer"); }) << 1
        << QStringList{"First Name: Ann", "Last Name: Ames", "Job Title: Buyer",  "Tasks",
                       "Title:",          "Status:",         "Number of Days: 0", "Description:"};
    // Both employees are named Smith, so "First Name:" prints once in the group. Amy's task comes
    // before Zed's because the group is ordered by first name.
    QTest::newRow("one last name, one header; by first name within it") << Setup([] {
        ReportFixture::employee(1, "Zed", "Smith");
        ReportFixture::employee(2, "Amy", "Smith");
        ReportFixture::task(1, 1, "Zed's task");
        ReportFixture::task(2, 1, "Amy's task");
        ReportFixture::assign(1, 1);
        ReportFixture::assign(2, 2);
    }) << 1 << QStringList{"First Name: Amy", "Amy's task", "Zed's task"};
    // Ann has no tasks and Bo has three. Ames sorts before Berg, giving two group headers, and
    // Bo's three details follow in task order.
    QTest::newRow("three tasks, one header, three details") << Setup([] {
        ReportFixture::employee(1, "Ann", "Ames");
        ReportFixture::employee(2, "Bo", "Berg");
        for (int t = 1; t <= 3; ++t) {
            ReportFixture::task(t, 1, QStringLiteral("Job %1").arg(t), 1, kMarch10,
                                QStringLiteral("Notes %1").arg(t));
            ReportFixture::assign(2, t);
        }
    }) << 2 << QStringList{"Last Name: Ames",      "Last Name: Berg",
                           "Title: Job 1",         "Start Date: Mar 10, 2003",
                           "Description: Notes 1", "Title: Job 2",
                           "Title: Job 3"};
}

void TestReports::employeeTasks() {
    QFETCH(Setup, setup);
    QFETCH(int, groupHeaders);
    QFETCH(QStringList, order);
    ReportFixture f;
    setup();
    EmployeeTasksReading reading(f.ctx);
    const QStringList pages = f.pages(reading);
    const QString text = all(pages);
    QCOMPARE(occurrences(text, "First Name:"), groupHeaders);
    const QStringList lines = linesOf(text);
    QVERIFY2(inOrder(lines, order), qPrintable(lines.join(u'\n')));
    // The day the report started, under the title of every page.
    const QString today = Picture::fromText("D3B")->format(qint64(todayDayNumber()));
    for (const QString& page : pages)
        QVERIFY(page.contains(today));
}

void TestReports::taskList_data() {
    QTest::addColumn<qint32>("taskId");
    QTest::addColumn<QStringList>("lines");
    // Employees are assigned in the order 2, 3, 1 but are numbered 1 to 3 by employee number. Only
    // task 1 has a description.
    QTest::newRow("three employees numbered 1 to 3")
        << 1 << QStringList{"Title: Dig", "Level: 2",   "Duration: 3",    "Description:",
                            "Deep.",      "Resources:", "Employee Name:", "1 Ann Ames",
                            "2 Bo Berg",  "3 Cy Cole",  "Page 1"};
    // A start date of 0 prints nothing after its label.
    QTest::newRow("no employee: one line numbered 1 with no name")
        << 2 << QStringList{"Title: Idle", "Start Date:", "Duration:", "Resources:", "1", "Page 1"};
}

void TestReports::taskList() {
    QFETCH(qint32, taskId);
    QFETCH(QStringList, lines);
    ReportFixture f;
    ReportFixture::employee(1, "Ann", "Ames");
    ReportFixture::employee(2, "Bo", "Berg");
    ReportFixture::employee(3, "", "Cole");
    ReportFixture::task(1, 1, "Dig", 2, kMarch10, "Deep.");
    ReportFixture::task(2, 1, "Idle", 1, 0);
    for (int e : {2, 3, 1})
        ReportFixture::assign(e, 1);
    // f.ctx.TAS.TASKID chooses the task the list prints, so it is set before the reading is built.
    f.ctx.TAS.TASKID = taskId;
    TaskListReading reading(f.ctx);
    const QStringList got = linesOf(all(f.pages(reading)));
    // The blank first name prints as a blank before the last name.
    if (taskId == 1)
        QVERIFY(got.contains("3 Cole"));
    QVERIFY2(inOrder(got, lines.replaceInStrings("3 Cy Cole", "3 Cole")),
             qPrintable(got.join(u'\n')));
    // The Resources label prints once, however many employees the task has.
    QCOMPARE(got.filter("Resources:").size(), 1);
    QCOMPARE(got.filter("Start Date:").first(),
             taskId == 1 ? "Start Date: Mar 10, 2003" : "Start Date:");
}

void TestReports::emptyRegisterPrintsNothing_data() {
    QTest::addColumn<int>("report");
    QTest::newRow("project summary") << 0;
    QTest::newRow("date range") << 1;
    QTest::newRow("employee tasks") << 2;
    QTest::newRow("task list of a missing task") << 3;
}

// An empty register, a range holding no project and a task number no task has: no page at all.
void TestReports::emptyRegisterPrintsNothing() {
    QFETCH(int, report);
    ReportFixture f;
    // Cases 1 and 3 do have rows, but none is selected. The project starts at kMarch10, one day
    // before the range, and no task is numbered 42.
    if (report == 1 || report == 3) {
        ReportFixture::project(1, "Elsewhere", 0, kMarch10);
        ReportFixture::task(1, 1, "Some task", 1, kMarch10);
    }
    std::unique_ptr<ReportReading> reading;
    switch (report) {
    case 0:
        reading = std::make_unique<ProjectSummaryReading>(f.ctx);
        break;
    case 1: {
        auto range = std::make_unique<ProjectDateRangeReading>(f.ctx);
        range->setRange(kMarch10 + 1, kMarch10 + 9);
        reading = std::move(range);
        break;
    }
    case 2:
        reading = std::make_unique<EmployeeTasksReading>(f.ctx);
        break;
    default:
        f.ctx.TAS.TASKID = 42;
        reading = std::make_unique<TaskListReading>(f.ctx);
        break;
    }
    QCOMPARE(f.pages(*reading), QStringList());
    // Besides printing no page, the reading must report that it read no rows at all.
    QCOMPARE(reading->rowsRead(), 0);
}

void TestReports::bandsNeverSplitAndHeadersRepeat_data() {
    QTest::addColumn<int>("report");
    QTest::newRow("project summary") << 0;
    QTest::newRow("employee tasks") << 2;
    QTest::newRow("task list") << 3;
}

// Enough rows for several pages: every page starts with the page header, every band that starts
// on a page ends there, and no row is lost.
void TestReports::bandsNeverSplitAndHeadersRepeat() {
    QFETCH(int, report);
    ReportFixture f;
    const QString longText = QStringLiteral("A description long enough to wrap over several "
                                            "lines of its box. ")
                                 .repeated(6);
    ReportFixture::project(1, "Big", 0, kMarch10, longText);
    // Zero-padding the last names (Last01 to Last60) makes their text order match their number
    // order.
    for (int e = 1; e <= 60; ++e)
        ReportFixture::employee(e, "First", QStringLiteral("Last%1").arg(e, 2, 10, QChar('0')));
    for (int t = 1; t <= 30; ++t) {
        ReportFixture::task(t, 1, QStringLiteral("Task %1").arg(t), 1, kMarch10, longText);
        ReportFixture::assign(t, report == 3 ? 1 : t);
        ReportFixture::assign(t + 30, report == 3 ? 1 : t);
    }
    std::unique_ptr<ReportReading> reading;
    QString header, bandStart, bandEnd;
    int rows = 60;
    if (report == 0) {
        reading = std::make_unique<ProjectSummaryReading>(f.ctx);
        header = "Page:";
        bandStart = "Task Title:";
        bandEnd = "Description:";
    } else if (report == 2) {
        reading = std::make_unique<EmployeeTasksReading>(f.ctx);
        header = "Employees"; // the title and its shadow print word by word
        bandStart = "Status:";
        bandEnd = "Description:";
    } else {
        f.ctx.TAS.TASKID = 1;
        reading = std::make_unique<TaskListReading>(f.ctx);
        header = "Project Tasks";
    }
    const QStringList pages = f.pages(*reading);
    // With a single page, the repeated-header and unsplit-band checks would prove nothing.
    QVERIFY2(pages.size() > 1, qPrintable(QString::number(pages.size())));
    for (int p = 0; p < pages.size(); ++p) {
        // The header must fall within the first four non-empty lines of every page.
        QVERIFY2(linesOf(pages[p]).mid(0, 4).join(' ').contains(header), qPrintable(pages[p]));
        // Every band's start label must be matched by its end label on the same page. On the
        // summary's first page, the project's own "Description:" adds one extra. The task list
        // sets no band labels, so only its header is checked.
        if (!bandStart.isEmpty())
            QCOMPARE(occurrences(pages[p], bandEnd),
                     occurrences(pages[p], bandStart) + (p == 0 && report == 0 ? 1 : 0));
    }
    QCOMPARE(reading->rowsRead(), rows);
}

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
