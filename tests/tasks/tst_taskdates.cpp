/*
 * Checks two date routines against tasks stored in a fresh temporary register: ComputeTaskDates,
 * which sets the start and completion of the task held in the Tasks buffer, and
 * RecalcProjectDates, which sets the project buffer's dates from its tasks. init builds a new
 * register for each test and opens ALT. Each test stores its rows with test::addRow, fills the
 * buffers in the context and calls the routine once. cleanup then requires that no message or
 * fatal error was raised.
 */
#include "data/TableObject.h"
#include "support/RegisterRows.h"
#include "support/TemporaryRegister.h"
#include "tasks/TaskDates.h"

#include <QTest>

using namespace orvalis;

namespace {

// Dates are day numbers. The Friday is the Monday plus 4, the Saturday plus 5, the next Monday
// plus 7 and the Wednesday plus 9. The expected values below are written with these names.
constexpr qint32 kMonday10March2003 = 73851;
constexpr qint32 kFriday14March2003 = 73855;
constexpr qint32 kSaturday15March2003 = 73856;
constexpr qint32 kMonday17March2003 = 73858;
constexpr qint32 kWednesday19March2003 = 73860;
constexpr qint32 kToday = 80000; // the form passes the clock's day; any day serves here

// A stored task: number, project, level, start, duration, completion.
struct Stored {
    qint32 id, project;
    qint16 level;
    qint32 start;
    qint16 duration;
    qint32 completion;
};
using StoredTasks = QList<Stored>;

// The task being edited, as the form holds it in the Tasks buffer.
struct Edited {
    // The default number 99 matches no stored task except in the row that stores the edited task's
    // own copy on purpose.
    qint32 id = 99;
    qint16 level = 0;
    qint32 start = 0;
    qint16 duration = 1;
    qint32 completion = 0;
};

} // namespace

Q_DECLARE_METATYPE(StoredTasks)
Q_DECLARE_METATYPE(Edited)

class TestTaskDates : public QObject {
    Q_OBJECT
private:
    // Both are rebuilt for each test in init, so no stored task or buffer value carries over from
    // one test to the next.
    std::unique_ptr<test::TemporaryRegister> register_;
    std::unique_ptr<Context> ctx_;

    // The columns are in stored order: number, project, title, level, start, duration, completion,
    // status and an empty description.
    void store(const StoredTasks& tasks) {
        for (const Stored& t : tasks)
            test::addRow(TableId::Tasks,
                         {qint64(t.id), qint64(t.project), QString("Task %1").arg(t.id),
                          qint64(t.level), qint64(t.start), qint64(t.duration),
                          qint64(t.completion), QString("Open"), QString()});
    }

private slots:
    void init() {
        register_.reset(); // the one a failed test left behind lets go first
        // Only ALT is opened by the fixture. The tasks are written straight into the register
        // rather than through an opened table.
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        ctx_ = std::make_unique<Context>();
        QVERIFY(table::ALT.open(*ctx_));
    }
    // ALT closes before its context goes. The outcome is read before the register is released, and
    // checked only afterwards, so a failing check still frees the register.
    void cleanup() {
        table::ALT.close(*ctx_);
        ctx_.reset();
        const bool quiet = register_->messages.shown.isEmpty() && register_->fatal.isEmpty();
        register_.reset();
        QVERIFY(quiet);
    }

    // The start date follows the level; the completion date follows the working days.
    void computeTaskDates_data() {
        QTest::addColumn<StoredTasks>("stored");
        QTest::addColumn<qint32>("projectStart");
        QTest::addColumn<Edited>("edited");
        QTest::addColumn<qint32>("start");
        QTest::addColumn<qint32>("completion");
        QTest::addColumn<bool>("typed");

        // Five working days from Monday 10 March end on Friday 14 March. Several rows reuse this
        // task as the lower level.
        const Stored levelOne{1, 1, 1, kMonday10March2003, 5, kFriday14March2003};
        QTest::newRow("level 1 starts with the project")
            << StoredTasks{} << kMonday10March2003 << Edited{.level = 1, .duration = 5}
            << kMonday10March2003 << kFriday14March2003 << false;
        // The latest level-1 completion is Friday. The Tuesday task does not move it, so level 2
        // starts on Saturday, and three working days (Mon 17, Tue 18, Wed 19) end on the 19th.
        QTest::newRow("level 2 starts on the Saturday after level 1 ends")
            << StoredTasks{levelOne, {2, 1, 1, kMonday10March2003, 2, kMonday10March2003 + 1}}
            << kMonday10March2003 << Edited{.level = 2, .duration = 3} << kSaturday15March2003
            << kWednesday19March2003 << false;
        QTest::newRow("level 4 follows level 1 when 2 and 3 are empty")
            << StoredTasks{levelOne} << kMonday10March2003 << Edited{.level = 4, .duration = 3}
            << kSaturday15March2003 << kWednesday19March2003 << false;
        // The stored task is on level 0, which does not count as a level below, so the edited task
        // takes the project start.
        QTest::newRow("level 2 of a project without tasks below starts with the project")
            << StoredTasks{{1, 1, 0, 100, 50, 170}} << kMonday10March2003
            << Edited{.level = 2, .duration = 1} << kMonday10March2003 << kMonday10March2003
            << false;
        // The only level-1 row is the edited task's own stored copy, with number 99. It is
        // skipped, so the start falls back to the project's Monday, and five days end on Friday.
        QTest::newRow("raising the only level-1 task passes over its stored copy")
            << StoredTasks{{99, 1, 1, kMonday10March2003, 5, kFriday14March2003}}
            << kMonday10March2003 << Edited{.level = 2, .duration = 5} << kMonday10March2003
            << kFriday14March2003 << false;
        QTest::newRow("another project's tasks do not count")
            << StoredTasks{{1, 0, 1, 90000, 5, 90004}} << kMonday10March2003
            << Edited{.level = 2, .duration = 1} << kMonday10March2003 << kMonday10March2003
            << false;
        QTest::newRow("level 1 of a project without a start date starts today, typed")
            << StoredTasks{} << qint32(4) << Edited{.level = 1, .duration = 1} << kToday << kToday
            << true;
        QTest::newRow("level 0 keeps its typed Saturday, work begins on the Monday")
            << StoredTasks{levelOne} << kMonday10March2003
            << Edited{.level = 0, .start = kSaturday15March2003, .duration = 1}
            << kSaturday15March2003 << kMonday17March2003 << true;
        // With no start, the task gets kToday, and the completion keeps the value it had.
        QTest::newRow("level 0 without a date gets today, completion untouched")
            << StoredTasks{} << kMonday10March2003
            << Edited{.level = 0, .start = 0, .duration = 3, .completion = 12345} << kToday
            << qint32(12345) << true;
    }
    void computeTaskDates() {
        QFETCH(StoredTasks, stored);
        QFETCH(qint32, projectStart);
        QFETCH(Edited, edited);
        QFETCH(qint32, start);
        QFETCH(qint32, completion);
        QFETCH(bool, typed);
        store(stored);
        Context& ctx = *ctx_;
        ctx.PRO.PROJECTID = 1;
        ctx.PRO.STARTDATE = projectStart;
        ctx.TAS.TASKID = edited.id;
        ctx.TAS.PROJECTID = 1;
        ctx.TAS.LEVEL = edited.level;
        ctx.TAS.STARTDATE = edited.start;
        ctx.TAS.DURATION = edited.duration;
        ctx.TAS.COMPLETIONDATE = edited.completion;
        // A marker in a buffer the routine is not meant to change, checked after the call.
        ctx.ALT.TITLE = QStringLiteral("kept");

        // The result is expected true only when the date is kept as typed or taken from today, and
        // false when it comes from the project or from lower levels.
        QCOMPARE(ComputeTaskDates(ctx, kToday), typed);
        QCOMPARE(ctx.TAS.STARTDATE, start);
        QCOMPARE(ctx.TAS.COMPLETIONDATE, completion);
        QCOMPARE(ctx.ALT.TITLE, QStringLiteral("kept"));
    }

    // The project's dates in the buffer follow its tasks; a project without tasks keeps its own.
    void recalcProjectDates_data() {
        QTest::addColumn<StoredTasks>("stored");
        QTest::addColumn<qint32>("start");
        QTest::addColumn<qint32>("completion");
        // Only project 1's tasks count, level 0 included. Starts 200, 150 and 207 give 150, and
        // completions 206, 150 and 400 give 400. Task 4 of project 2, with 100 and 900, is left
        // out.
        QTest::newRow("earliest start, latest completion") << StoredTasks{{1, 1, 1, 200, 5, 206},
                                                                          {2, 1, 0, 150, 1, 150},
                                                                          {3, 1, 2, 207, 9, 400},
                                                                          {4, 2, 1, 100, 1, 900}}
                                                           << qint32(150) << qint32(400);
        // Project 1 has no tasks here, so the 300 and 330 set below stay.
        QTest::newRow("no tasks: the project's own dates")
            << StoredTasks{{4, 2, 1, 100, 1, 900}} << qint32(300) << qint32(330);
    }
    void recalcProjectDates() {
        QFETCH(StoredTasks, stored);
        QFETCH(qint32, start);
        QFETCH(qint32, completion);
        store(stored);
        Context& ctx = *ctx_;
        ctx.PRO.PROJECTID = 1;
        ctx.PRO.TITLE = QStringLiteral("Project");
        ctx.PRO.STARTDATE = 300;
        ctx.PRO.COMPLETIONDATE = 330;
        RecalcProjectDates(ctx);
        QCOMPARE(ctx.PRO.STARTDATE, start);
        QCOMPARE(ctx.PRO.COMPLETIONDATE, completion);
        QCOMPARE(ctx.PRO.TITLE, QStringLiteral("Project"));
    }
};

QTEST_GUILESS_MAIN(TestTaskDates)
#include "tst_taskdates.moc"
