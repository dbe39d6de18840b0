// Drives the time line window on a register of its own: whole rows of cells (letters and all four
// colours), the month's headings and the arrows, month by month.

#include "data/FaultyBackend.h"
#include "projects/BrowseFixture.h"
#include "support/ShippedStyle.h"

#include "data/Context.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "views/TimeLineGrid.h"
#include "views/TimeLineModel.h"
#include "views/ViewTimeLine.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Converts a calendar date to the register's day number; the result of dayNumber is dereferenced
// without a check, so a caller must pass a date that exists.
qint32 day(int year, int month, int d) {
    return *dayNumber(year, month, d);
}

// One task record for addTasks to store: start and completion are day numbers, with 0 for no date
// as in the undated case, and project defaults to 1, the project openTimeLine opens unless told
// otherwise.
struct Task {
    QString title;
    int level = 1;
    qint32 start = 0;
    qint32 completion = 0;
    qint32 project = 1;
};

// A row as it should look: its title and one character per day cell: '.' the task does not run
// that day, 'x' it runs on a working day, 'S' it runs on a weekend day; and its bar's colour.
struct Row {
    QString title;
    QString days;
    // The colour expected behind the cells where the task runs on a working day, both normal and
    // selected; a row that shows no bar still carries the colour its place in the order gives it.
    qint32 bar = 0;
};

// Background, normal and selected, of a day cell on which the task does not run.
constexpr qint32 kList = 0xEDDACD;
// The bars of the first, second and third task rows take these colours in turn, as the expected
// rows show.
constexpr qint32 kSalmon = 0x899CF5;
constexpr qint32 kGreen = 0xA3C97C;
constexpr qint32 kSteelBlue = 0xD2A66F;

// Renders one cell as its letter, then normal foreground/background and selected
// foreground/background in six hex digits, so a whole row becomes one string and a failing compare
// shows the cell that differs; an empty letter prints as '_'. For example cellText("S", 0, 0, 0,
// 0) gives [S 000000/000000 000000/000000].
QString cellText(const QString& letter, qint32 fg, qint32 bg, qint32 sfg, qint32 sbg) {
    return QStringLiteral("[%1 %2/%3 %4/%5]")
        .arg(letter.isEmpty() ? QStringLiteral("_") : letter)
        .arg(fg, 6, 16, QLatin1Char('0'))
        .arg(bg, 6, 16, QLatin1Char('0'))
        .arg(sfg, 6, 16, QLatin1Char('0'))
        .arg(sbg, 6, 16, QLatin1Char('0'));
}

// The whole row as the model gives it, one line of text to compare.
QString shown(const TimeLineModel* model, int r) {
    // Column 0 holds the task title; columns 1 to TimeLineDays hold the days of the month in
    // order.
    QString out = model->index(r, 0).data().toString();
    for (int n = 1; n <= TimeLineDays; ++n) {
        const QModelIndex i = model->index(r, n);
        // A role the model leaves unset reads as 0 through toInt, so such a cell compares equal to
        // an explicit 0.
        out += cellText(i.data().toString(), i.data(TimeLineModel::NormalForegroundRole).toInt(),
                        i.data(TimeLineModel::NormalBackgroundRole).toInt(),
                        i.data(TimeLineModel::SelectedForegroundRole).toInt(),
                        i.data(TimeLineModel::SelectedBackgroundRole).toInt());
    }
    return out;
}

// Builds the string shown() should return for this row, in the same cellText layout, from its
// title and its day letters.
QString expected(const Row& row) {
    QString out = row.title;
    for (QChar c : row.days) {
        // A weekend day of the task shows the letter S with all four colours read as 0.
        if (c == QLatin1Char('S'))
            out += cellText(QStringLiteral("S"), 0, 0, 0, 0);
        else if (c == QLatin1Char('x'))
            out += cellText({}, 0, row.bar, 0, row.bar);
        else
            out += cellText({}, 0, kList, 0, kList);
    }
    return out;
}

// Days 1 to 31 all '.', but those from `first` to `last` set to the given letters.
QString days(int first = 0, const QString& letters = {}) {
    // Day letters are 1-based: days(10, "xxx") puts x in characters 10 to 12 and dots elsewhere,
    // and days() leaves all TimeLineDays characters as dots.
    QString out(TimeLineDays, QLatin1Char('.'));
    if (first > 0)
        out.replace(first - 1, letters.size(), letters);
    return out;
}

// Stores the tasks in the opened Tasks table, numbering TASKID 1, 2, 3 in list order, so the order
// of the list sets the order of the task numbers; a failing QVERIFY returns from this helper and
// marks the test failed.
void addTasks(const QList<Task>& tasks) {
    Context ctx;
    QVERIFY(table::Tasks.open(ctx));
    qint32 id = 0;
    for (const Task& t : tasks) {
        // The record is reset so that no field of the previous task carries over into the next.
        ctx.TAS = TasksRecord();
        ctx.TAS.TASKID = ++id;
        ctx.TAS.PROJECTID = t.project;
        ctx.TAS.TITLE = t.title;
        ctx.TAS.LEVEL = qint16(t.level);
        ctx.TAS.STARTDATE = t.start;
        ctx.TAS.COMPLETIONDATE = t.completion;
        ctx.TAS.DURATION = 1;
        QVERIFY(table::Tasks.insert(ctx));
    }
    table::Tasks.close(ctx);
}

// Opens a time line on a fresh context whose project has the given number and dates, with no
// parent window, and returns the procedure so the test can drive it and later close it with
// closeAndFinish.
ViewTimeLine* openTimeLine(qint32 start, qint32 completion, qint32 project = 1) {
    auto ctx = std::make_unique<Context>();
    ctx->PRO.PROJECTID = project;
    ctx->PRO.STARTDATE = start;
    ctx->PRO.COMPLETIONDATE = completion;
    auto procedure = std::make_unique<ViewTimeLine>(*ctx);
    // The pointer is taken before the procedure is moved into startOnNewContext, after which the
    // unique_ptr no longer holds it.
    ViewTimeLine* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

// Finds a month arrow by its control name: ?UPMONTH steps forward and ?BACKMONTH steps back.
QAbstractButton* arrow(ViewTimeLine* p, bool forward) {
    return buttonOf(p, forward ? "?UPMONTH" : "?BACKMONTH");
}

// The first day column whose heading is blank; 32 when all have their number.
int firstBlankHeading(const TimeLineModel* model) {
    for (int n = 1; n <= TimeLineDays; ++n)
        if (model->headerData(n, Qt::Horizontal).toString().isEmpty())
            return n;
    return TimeLineDays + 1;
}

// Thirty one-day tasks, ten on each of levels 1 to 3, on the ten working days from 3 March
// 2003, stored last first; with them a task of each neighbouring project on the same days.
QList<Task> thirtyTasks() {
    static const int workdays[] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14};
    QList<Task> out;
    // Counting k down stores Task 30 first, so task numbers run against the titles; task k runs on
    // workday (k - 1) % 10 at level (k - 1) / 10 + 1, so Task 01 and Task 11 both fall on the 3rd,
    // at levels 1 and 2.
    for (int k = 30; k >= 1; --k) {
        const qint32 d = day(2003, 3, workdays[(k - 1) % 10]);
        out << Task{QStringLiteral("Task %1").arg(k, 2, 10, QLatin1Char('0')), (k - 1) / 10 + 1, d,
                    d};
    }
    // These two belong to projects 2 and 0; openTimeLine opens project 1, and thirtyRows lists no
    // row for them.
    out << Task{"Other project", 1, day(2003, 3, 3), day(2003, 3, 31), 2};
    out << Task{"No project", 1, day(2003, 3, 3), day(2003, 3, 31), 0};
    return out;
}

QList<Row> thirtyRows() {
    // The bar colours in task order: salmon, then the thirteen shades by the counter of the task
    // before, and from the fifteenth task on the shades again from the second.
    const qint32 colours[] = {kSalmon,  kGreen,   kSteelBlue, 0xE69B97,   0x88E6D0, 0x9DCAE8,
                              0x808000, 0x000080, 0xFFFF00,   0xFF0000,   0x800000, 0xC0C0C0,
                              0x00FFFF, 0x00FFFF, kSteelBlue, 0xE69B97,   0x88E6D0, 0x9DCAE8,
                              0x808000, 0x000080, 0xFFFF00,   0xFF0000,   0x800000, 0xC0C0C0,
                              0x00FFFF, 0x00FFFF, kGreen,     kSteelBlue, 0xE69B97, 0x88E6D0};
    static const int workdays[] = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14};
    QList<Row> out;
    // Task k expects its bar on the same workday thirtyTasks gave it, in colours[k - 1]; the rows
    // run Task 01 to Task 30, by level and then start date, not in the order the tasks were
    // stored.
    for (int k = 1; k <= 30; ++k)
        out << Row{QStringLiteral("Task %1").arg(k, 2, 10, QLatin1Char('0')),
                   days(workdays[(k - 1) % 10], "x"), colours[k - 1]};
    return out;
}

} // namespace

// QTest::addColumn needs these list types registered as metatypes.
Q_DECLARE_METATYPE(QList<Task>)
Q_DECLARE_METATYPE(QList<Row>)

class TimeLineTest : public QObject {
    Q_OBJECT

private slots:
    void months_data();
    void months();
    void titleAndHeadings();
    void styledAsAWindow_data();
    void styledAsAWindow();
    void keyboardAndPlacement();
    void firstOpeningShowsTheMonth_data();
    void firstOpeningShowsTheMonth();
    void readErrorKeepsRowsRead();
};

// Each row opens a project with these dates and tasks and presses the arrows as steps says. It
// then states the heading, the first blank day heading, whether each arrow is enabled, and every
// row as it should show.
void TimeLineTest::months_data() {
    QTest::addColumn<qint32>("start");
    QTest::addColumn<qint32>("completion");
    QTest::addColumn<QList<Task>>("tasks");
    QTest::addColumn<QString>("steps"); // '+' the forward arrow, '-' the back arrow
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("blankFrom"); // first day column without its number
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QList<Row>>("rows");

    // 1 March 2003 is a Saturday.
    QTest::newRow("same month, a task from the 10th to the 12th")
        << day(2003, 3, 3) << day(2003, 3, 25)
        << QList<Task>{{"Survey", 1, day(2003, 3, 10), day(2003, 3, 12)}} << ""
        << "March  2003" << 32 << false << false
        << QList<Row>{{"Survey", days(10, "xxx"), kSalmon}};

    // The task begins before March and ends after it, so it covers every column, and its title is
    // cut to its first 25 characters; the forward arrow is enabled because the completion lies in
    // June.
    QTest::newRow("a task over the whole month, weekends blacked out")
        << day(2003, 3, 3) << day(2003, 6, 30)
        << QList<Task>{{"Foundations, drains and a long title", 1, day(2003, 2, 20),
                        day(2003, 4, 10)}}
        << ""
        << "March  2003" << 32 << false << true
        << QList<Row>{{"Foundations, drains and a", "SSxxxxxSSxxxxxSSxxxxxSSxxxxxSSx", kSalmon}};

    // April has 30 days: column 31 is Thursday 1 May.
    QTest::newRow("30-day month, the last column is the next month's first day")
        << day(2003, 4, 1) << day(2003, 5, 30)
        << QList<Task>{{"Walls", 1, day(2003, 4, 28), day(2003, 5, 2)},
                       {"Roof", 2, day(2003, 5, 1), day(2003, 5, 1)}}
        << ""
        << "April  2003" << 31 << false << true
        << QList<Row>{{"Walls", days(28, "xxxx"), kSalmon}, {"Roof", days(31, "x"), kGreen}};

    // Columns 29 to 31 of February 2003 are Saturday 1 to Monday 3 March.
    QTest::newRow("February, three columns of March")
        << day(2003, 2, 3) << day(2003, 3, 30)
        << QList<Task>{{"Windows", 1, day(2003, 2, 26), day(2003, 3, 4)}} << ""
        << "February  2003" << 29 << false << true
        << QList<Row>{{"Windows", days(26, "xxxSSx"), kSalmon}};

    // February 2004 has 29 days, so column 30 is 1 March; Doors runs from Friday 27 February over
    // the weekend to that Monday, and a completion in February leaves no month to step forward to.
    QTest::newRow("February of a leap year")
        << day(2004, 2, 3) << day(2004, 2, 20)
        << QList<Task>{{"Doors", 1, day(2004, 2, 27), day(2004, 3, 1)}} << ""
        << "February  2004" << 30 << false << false
        << QList<Row>{{"Doors", days(27, "xSSx"), kSalmon}};

    QTest::newRow("30 tasks by level and start date, the colours in sequence")
        << day(2003, 3, 3) << day(2003, 3, 31) << thirtyTasks() << ""
        << "March  2003" << 32 << false << false << thirtyRows();

    // The undated task lists first and takes the first colour, which leaves the second for the
    // dated one.
    QTest::newRow("a task without dates never shows a bar, yet takes its colour")
        << day(2003, 3, 3) << day(2003, 3, 31)
        << QList<Task>{{"Undated", 0, 0, 0}, {"Dated", 1, day(2003, 3, 3), day(2003, 3, 3)}} << ""
        << "March  2003" << 32 << false << false
        << QList<Row>{{"Undated", days(), kSalmon}, {"Dated", days(3, "x"), kGreen}};

    // A completion of 0 gives no last month, so the forward arrow stays disabled.
    QTest::newRow("a project without a completion date does not step forward")
        << day(2003, 3, 3) << 0 << QList<Task>{{"Survey", 1, day(2003, 3, 10), day(2003, 3, 12)}}
        << ""
        << "March  2003" << 32 << false << false
        << QList<Row>{{"Survey", days(10, "xxx"), kSalmon}};

    QTest::newRow("a completion before the start does not step forward")
        << day(2005, 1, 3) << day(2004, 12, 20) << QList<Task>{} << ""
        << "January  2005" << 32 << false << false << QList<Row>{};

    // Holidays runs from 29 December over the new year to 2 January; Stocktaking falls on 5
    // January.
    const QList<Task> turnOfYear = {{"Holidays", 1, day(2003, 12, 29), day(2004, 1, 2)},
                                    {"Stocktaking", 2, day(2004, 1, 5), day(2004, 1, 5)}};
    // Two steps forward from November reach January, whose first two columns show the end of
    // Holidays.
    QTest::newRow("forward from December into January")
        << day(2003, 11, 3) << day(2004, 2, 27) << turnOfYear << "++"
        << "January  2004" << 32 << true << true
        << QList<Row>{{"Holidays", days(1, "xx"), kSalmon}, {"Stocktaking", days(5, "x"), kGreen}};
    QTest::newRow("and back to December of the earlier year")
        << day(2003, 11, 3) << day(2004, 2, 27) << turnOfYear << "++-"
        << "December  2003" << 32 << true << true
        << QList<Row>{{"Holidays", days(29, "xxx"), kSalmon}, {"Stocktaking", days(), kGreen}};
    // A third step reaches February, the completion month, which disables forward; February 2004
    // leaves column 30 and later blank.
    QTest::newRow("the completion month stops the forward arrow")
        << day(2003, 11, 3) << day(2004, 2, 27) << turnOfYear << "+++"
        << "February  2004" << 30 << true << false
        << QList<Row>{{"Holidays", days(), kSalmon}, {"Stocktaking", days(), kGreen}};
    // One step forward and one back return to November, the start month, which disables back;
    // November leaves column 31 blank.
    QTest::newRow("back to the start month stops the back arrow")
        << day(2003, 11, 3) << day(2004, 2, 27) << turnOfYear << "+-"
        << "November  2003" << 31 << false << true
        << QList<Row>{{"Holidays", days(), kSalmon}, {"Stocktaking", days(), kGreen}};
}

void TimeLineTest::months() {
    QFETCH(qint32, start);
    QFETCH(qint32, completion);
    QFETCH(QList<Task>, tasks);
    QFETCH(QString, steps);
    QFETCH(QString, heading);
    QFETCH(int, blankFrom);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    QFETCH(QList<Row>, rows);

    RegisterFixture fixture;
    addTasks(tasks);
    ViewTimeLine* p = openTimeLine(start, completion);
    QVERIFY(p->isOpen());
    for (QChar s : steps) {
        QAbstractButton* button = arrow(p, s == QLatin1Char('+'));
        // A disabled arrow ignores a click, so each step first checks that its arrow can be
        // pressed and names the failing step.
        QVERIFY2(button->isEnabled(), qPrintable(QStringLiteral("step %1").arg(s)));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    const TimeLineModel* model = p->model();
    QCOMPARE(model->monthHeading(), heading);
    // The heading grouped over the day columns, read at column 1, must match the month heading.
    QCOMPARE(model->headerData(1, Qt::Horizontal, TimeLineModel::GroupHeadingRole).toString(),
             heading);
    QCOMPARE(firstBlankHeading(model), blankFrom);
    // The column just before the first blank one shows its own number; with blankFrom 32 this
    // checks that column 31 reads 31.
    QCOMPARE(model->headerData(blankFrom - 1, Qt::Horizontal).toString(),
             QString::number(blankFrom - 1));
    QCOMPARE(arrow(p, false)->isEnabled(), back);
    QCOMPARE(arrow(p, true)->isEnabled(), forward);
    QCOMPARE(model->rowCount(), int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        QCOMPARE(shown(model, r), expected(rows[r]));

    // No message may have reached the user between opening and closing.
    closeAndFinish(p);
    QVERIFY(fixture.messages.shown.isEmpty());
}

void TimeLineTest::titleAndHeadings() {
    RegisterFixture fixture;
    ViewTimeLine* p = openTimeLine(day(2003, 3, 3), day(2003, 3, 25));
    QCOMPARE(p->window()->windowTitle(), QStringLiteral("Task time line..."));
    QCOMPARE(p->category(), 4);
    // Its help topic is a subject of the help file.
    QCOMPARE(p->window()->property("helpTopic").toString(), QStringLiteral("~ViewTimeLine"));
    // The help file is found through ORVALIS_TEST_SOURCE, and the topic without its leading tilde
    // must be an anchor in it.
    QFile help(qEnvironmentVariable("ORVALIS_TEST_SOURCE") + "/app/PROJECT.html");
    QVERIFY(help.open(QIODevice::ReadOnly));
    QVERIFY(help.readAll().contains("<a name=\"ViewTimeLine\">"));
    const TimeLineModel* model = p->model();
    // Column 0 carries the group heading over the titles and no heading of its own, while a day
    // column's heading is its number.
    QCOMPARE(model->headerData(0, Qt::Horizontal, TimeLineModel::GroupHeadingRole).toString(),
             QStringLiteral("Task Title"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString());
    QCOMPARE(model->headerData(19, Qt::Horizontal).toString(), QStringLiteral("19"));
    closeAndFinish(p);

    // A project without a start date shows the month of today.
    p = openTimeLine(0, 0);
    const QDate today = QDate::currentDate();
    // The heading is the English month name, two spaces and the year, in the same form as "March
    // 2003" above.
    QCOMPARE(p->model()->monthHeading(),
             QLocale(QLocale::English).standaloneMonthName(today.month()) + "  " +
                 QString::number(today.year()));
    closeAndFinish(p);
}

// The list takes the list colour of the window category's style; its day cells keep their own.
void TimeLineTest::styledAsAWindow_data() {
    QTest::addColumn<int>("colourDepth");
    QTest::addColumn<qint32>("listBackground");
    QTest::newRow("styling off") << 0 << kList;
    QTest::newRow("Basic3") << 3 << qint32(16776957); // its Window category's ListColor
}

// The style object is declared before the fixture, so it is built first and destroyed last, around
// the whole register and window.
void TimeLineTest::styledAsAWindow() {
    QFETCH(int, colourDepth);
    QFETCH(qint32, listBackground);
    ShippedStyle style(colourDepth);
    RegisterFixture fixture;
    addTasks({{"Survey", 1, day(2003, 3, 10), day(2003, 3, 12)}});
    ViewTimeLine* p = openTimeLine(day(2003, 3, 3), day(2003, 3, 25));
    // The list control ?LIST1 takes the style's list colour, while the day cells still match the
    // unstyled expected row.
    QCOMPARE(p->controls().background(p->controls().find("?LIST1")), listBackground);
    QCOMPARE(shown(p->model(), 0), expected({"Survey", days(10, "xxx"), kSalmon}));
    closeAndFinish(p);
}

void TimeLineTest::keyboardAndPlacement() {
    RegisterFixture fixture;
    addTasks({{"Survey", 1, day(2003, 3, 10), day(2003, 5, 12)}});
    // Both the task and the project run into May, so April and May can both be reached.
    ViewTimeLine* p = openTimeLine(day(2003, 3, 3), day(2003, 5, 30));
    QWidget* w = p->window();
    // Key events and focus checks need the window shown and active.
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w));

    // Ctrl+PgDn and Ctrl+PgUp step the month wherever the focus is; the focus stays on the list.
    p->grid()->setFocus();
    QTest::keyClick(p->grid(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(p->model()->monthHeading(), QStringLiteral("April  2003"));
    QTest::keyClick(p->grid(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(p->model()->monthHeading(), QStringLiteral("March  2003"));
    QVERIFY(p->grid()->hasFocus());

    // Tab reaches the arrows; Enter presses the one with the focus, which keeps the focus until
    // it is disabled.
    QAbstractButton* up = arrow(p, true);
    QTest::keyClick(p->grid(), Qt::Key_Tab);
    QTRY_VERIFY(up->hasFocus());
    QTest::keyClick(up, Qt::Key_Return);
    QCOMPARE(p->model()->monthHeading(), QStringLiteral("April  2003"));
    QTRY_VERIFY(up->hasFocus());
    // Stepping into May, the completion month, disables the forward arrow, and the focus then
    // moves to the back arrow.
    QTest::mouseClick(up, Qt::LeftButton);
    QVERIFY(!up->isEnabled());
    QTRY_VERIFY(arrow(p, false)->hasFocus());

    // Esc closes the window, which keeps its place under its own name.
    QPointer<ViewTimeLine> alive(p);
    QTest::keyClick(p->grid(), Qt::Key_Escape);
    // Closing deletes the window later, so deferred deletes are run and QTRY waits until the
    // guarded pointer clears.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(!alive);
    // Closing writes the window's place to the project settings under the ViewTimeLine section.
    QVERIFY(IniFile(Paths::projectIni()).hasKey("ViewTimeLine", "Maximize"));
}

// Opening in the frame for the first time, the time line shows the task titles and all 31 days
// where the frame has room, and stays inside a narrower frame; a saved size wins.
void TimeLineTest::firstOpeningShowsTheMonth_data() {
    QTest::addColumn<int>("room"); // width of the frame's client area
    QTest::addColumn<bool>("saved");
    QTest::newRow("room for the month") << 1200 << false;
    QTest::newRow("a narrow frame") << 420 << false;
    QTest::newRow("a size the user chose") << 1200 << true;
}

void TimeLineTest::firstOpeningShowsTheMonth() {
    QFETCH(int, room);
    QFETCH(bool, saved);
    RegisterFixture fixture;
    addTasks({{"Survey", 1, day(2003, 3, 10), day(2003, 3, 12)}});
    const QSize chosen(360, 240);
    // The saved place is written before the window opens, so the opening finds it in the
    // ViewTimeLine section.
    if (saved)
        QVERIFY(IniFile(Paths::projectIni())
                    .writeStrings("ViewTimeLine", {{"Maximize", "No"},
                                                   {"XPos", "0"},
                                                   {"YPos", "0"},
                                                   {"Width", QString::number(chosen.width())},
                                                   {"Height", QString::number(chosen.height())}}));
    QMdiArea area;
    area.resize(room, 700);
    area.show();
    auto ctx = std::make_unique<Context>();
    ctx->PRO.PROJECTID = 1;
    ctx->PRO.STARTDATE = day(2003, 3, 3);
    ctx->PRO.COMPLETIONDATE = day(2003, 3, 31);
    auto procedure = std::make_unique<ViewTimeLine>(*ctx);
    QPointer<ViewTimeLine> p = procedure.get();
    // Unlike openTimeLine, this opens inside the MDI area, so the window becomes a subwindow whose
    // size the area limits.
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), &area);
    QVERIFY(p && p->subWindow());
    QMdiSubWindow* sub = p->subWindow();
    QHeaderView* header = p->grid()->horizontalHeader();
    // The right edge of the last day column, in viewport coordinates: the month fits when this
    // lies within the grid viewport's width.
    const int monthEnds =
        header->sectionViewportPosition(TimeLineDays) + header->sectionSize(TimeLineDays);
    if (saved)
        QCOMPARE(sub->size(), chosen.expandedTo(sub->minimumSize()));
    else if (room > monthEnds + 100)
        QVERIFY2(monthEnds <= p->grid()->viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(monthEnds).arg(p->grid()->viewport()->width())));
    else
        QVERIFY(area.viewport()->rect().contains(sub->geometry()));
    closeAndFinish(p);
}

void TimeLineTest::readErrorKeepsRowsRead() {
    // The backend is installed before the fixture and removed only after the fixture's block ends,
    // so the fixture uses it for its whole life.
    auto faulty = std::make_unique<FaultyBackend>();
    FaultyBackend* backend = faulty.get();
    theRegister().setBackend(std::move(faulty));
    {
        RegisterFixture fixture;
        addTasks({{"Survey", 1, day(2003, 3, 3), day(2003, 3, 4)},
                  {"Walls", 2, day(2003, 3, 5), day(2003, 3, 6)},
                  {"Roof", 3, day(2003, 3, 7), day(2003, 3, 7)}});
        int reads = 0;
        // The hook is set after the tasks are stored, so only the time line's reads count; the
        // third seek on tasks fails with the given text.
        backend->beforeSeek = [&reads](const QString& table) {
            if (table == QLatin1String("tasks") && ++reads == 3)
                return store::Status(store::ErrorKind::Failed, QStringLiteral("disk I/O error"));
            return store::Status();
        };
        ViewTimeLine* p = openTimeLine(day(2003, 3, 3), day(2003, 3, 25));
        // The hook is cleared before the checks and the closing, so their reads go through.
        backend->beforeSeek = {};

        // Reading stops at the failure: the two rows read before it stay, with Walls second, and
        // the error is shown once as a message.
        QCOMPARE(p->model()->rowCount(), 2);
        QCOMPARE(shown(p->model(), 1), expected({"Walls", days(5, "xx"), kGreen}));
        QCOMPARE(fixture.messages.shown.size(), 1);
        QVERIFY(fixture.messages.shown[0].text.contains(QStringLiteral("disk I/O error")));
        closeAndFinish(p);
    }
    theRegister().setBackend(nullptr);
}

QTEST_MAIN(TimeLineTest)
#include "tst_timeline.moc"
