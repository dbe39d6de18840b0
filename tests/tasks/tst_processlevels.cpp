#include "support/TemporaryRegister.h"
#include "tasks/ProcessLevels.h"

#include <QTest>

#include <sqlite3.h>

using namespace orvalis;

namespace {

constexpr qint32 kMonday10March2003 = 73851;
constexpr qint32 kSaturday15March2003 = 73856;

// One task as stored before the pass and the dates it must have after it.
struct TaskCase {
    qint32 project = 1;
    qint16 level = 1;
    qint32 start = 0;
    qint16 duration = 1;
    qint32 wantStart = 0;
    qint32 wantCompletion = 0;
};
using TaskCases = QList<TaskCase>;

struct Fixture : test::TemporaryRegister {
    // Stores tasks numbered from 1 in the order given, which is also their stored order.
    void store(const TaskCases& tasks) {
        qint32 id = 0;
        for (const TaskCase& t : tasks) {
            table::Tasks.clear(ctx);
            ctx.TAS.TASKID = ++id;
            ctx.TAS.PROJECTID = t.project;
            ctx.TAS.TITLE = QStringLiteral("Task %1").arg(id);
            ctx.TAS.LEVEL = t.level;
            ctx.TAS.STARTDATE = t.start;
            ctx.TAS.DURATION = t.duration;
            ctx.TAS.COMPLETIONDATE = t.start;
            ctx.TAS.STATUS = QStringLiteral("Open");
            ctx.TAS.DESCRIPTION = QStringLiteral("memo %1").arg(id);
            if (!table::Tasks.insert(ctx))
                qFatal("task not stored");
        }
    }

    // Start and completion of every task by number.
    QList<QPair<qint32, qint32>> dates() {
        QList<QPair<qint32, qint32>> out;
        table::Tasks.setOrder(ctx, TAS_BYTASKID);
        while (table::Tasks.next(ctx))
            out.append({ctx.TAS.STARTDATE, ctx.TAS.COMPLETIONDATE});
        return out;
    }

    // In one transaction, as the task form runs it, the pass writes each task as the walk read
    // it, without reading it again.
    LevelPassCount pass(qint32 project, qint32 start, bool inOneTransaction = false) {
        ctx.PRO.PROJECTID = project;
        ctx.PRO.STARTDATE = start;
        ctx.glo.Request = ChangeRecord;
        if (!inOneTransaction)
            return ProcessLevels(ctx, start);
        // The tasks open around the transaction, so that the register is open when it begins.
        if (!table::Tasks.open(ctx))
            qFatal("tasks not opened");
        LevelPassCount count;
        {
            store::Transaction tx(theRegister());
            count = ProcessLevels(ctx, start);
            if (!tx.ok() || !tx.commit())
                qFatal("pass not committed");
        }
        table::Tasks.close(ctx);
        return count;
    }
};

// Refuses, from inside the register, any change of the task with this number: a write the
// store cannot make, in the middle of a pass.
void refuseChangesOfTask(const QString& path, int taskId) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    const QByteArray sql = "CREATE TRIGGER refuse BEFORE UPDATE ON tasks WHEN OLD.TASKID = " +
                           QByteArray::number(taskId) +
                           " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("trigger: %s", error);
    sqlite3_close(db);
}

} // namespace

Q_DECLARE_METATYPE(TaskCase)

class TestProcessLevels : public QObject {
    Q_OBJECT
private slots:
    void schedulesLevels_data() {
        QTest::addColumn<qint32>("projectStart");
        QTest::addColumn<TaskCases>("tasks");
        QTest::addColumn<int>("visited");
        QTest::addColumn<int>("response");

        const qint32 m = kMonday10March2003;
        // Level 1 from Monday: 5 days end Friday, 2 end Tuesday; level 2 starts on the Saturday
        // after the latest completion and, 3 working days long, ends on Wednesday.
        QTest::newRow("project of 10 March 2003")
            << m
            << TaskCases{{1, 1, 0, 5, m, m + 4}, {1, 1, 0, 2, m, m + 1}, {1, 2, 0, 3, m + 5, m + 9}}
            << 3 << int(RequestCompleted);
        QTest::newRow("levels 2 and 3 empty")
            << m
            << TaskCases{{1, 1, 0, 5, m, m + 4}, {1, 1, 0, 2, m, m + 1}, {1, 4, 0, 3, m + 5, m + 9}}
            << 3 << int(RequestCompleted);
        QTest::newRow("only level 0: nothing read, nothing changed")
            << m << TaskCases{{1, 0, 70000, 5, 70000, 70000}, {1, 0, 70100, 2, 70100, 70100}} << 0
            << int(RequestCancelled);
        QTest::newRow("no tasks at all") << m << TaskCases{} << 0 << int(RequestCancelled);
        QTest::newRow("other project and level 0 untouched")
            << m
            << TaskCases{{2, 1, 70000, 5, 70000, 70000},
                         {1, 0, 70200, 5, 70200, 70200},
                         {1, 1, 70300, 1, m, m},
                         {3, 1, 0, 5, 0, 0}}
            << 1 << int(RequestCompleted);
        // The first working day of a Saturday start is the Monday after it.
        QTest::newRow("project starts on a Saturday")
            << kSaturday15March2003
            << TaskCases{{1, 1, 0, 1, m + 5, m + 7}, {1, 2, 0, 2, m + 8, m + 9}} << 2
            << int(RequestCompleted);
        // A task of no duration ends where it starts, on a Saturday here, so the next level
        // starts on the Sunday.
        QTest::newRow("a level starts on a Sunday")
            << kSaturday15March2003
            << TaskCases{{1, 1, 0, 0, m + 5, m + 5}, {1, 2, 0, 1, m + 6, m + 7}} << 2
            << int(RequestCompleted);
        QTest::newRow("negative levels come before level 1")
            << m << TaskCases{{1, 1, 0, 1, m + 2, m + 2}, {1, -1, 0, 2, m, m + 1}} << 2
            << int(RequestCompleted);
        QTest::newRow("negative duration ends where it starts")
            << m << TaskCases{{1, 1, 0, -3, m, m}, {1, 2, 0, 1, m + 1, m + 1}} << 2
            << int(RequestCompleted);
        QTest::newRow("zero duration")
            << m << TaskCases{{1, 1, 0, 0, m, m}} << 1 << int(RequestCompleted);
    }
    void schedulesLevels() {
        QFETCH(qint32, projectStart);
        QFETCH(TaskCases, tasks);
        QFETCH(int, visited);
        QFETCH(int, response);
        Fixture f;
        f.store(tasks);

        const LevelPassCount count = f.pass(1, projectStart);

        QList<QPair<qint32, qint32>> want;
        for (const TaskCase& t : tasks)
            want.append({t.wantStart, t.wantCompletion});
        QCOMPARE(f.dates(), want);
        QCOMPARE(count.visited, visited);
        QCOMPARE(int(f.ctx.glo.Response), response);
        QCOMPARE(int(f.ctx.glo.Request), int(NoRequest));
        QVERIFY(f.messages.shown.isEmpty());
    }

    // Every task is written to a start date later than any it had, so each moves forward past
    // the tasks still to be read; each must still be visited exactly once.
    void visitsTasksOnceWhenWritesMoveThemForward() {
        Fixture f;
        TaskCases tasks;
        const qint32 m = kMonday10March2003;
        for (int i = 0; i < 40; ++i)
            tasks.append({1, 1, qint32(1000 - i), 1, m, m});
        for (int i = 0; i < 40; ++i)
            tasks.append({1, 2, qint32(500 - i), 2, m + 1, m + 2});
        f.store(tasks);

        const LevelPassCount count = f.pass(1, m);

        QCOMPARE(count.visited, 80);
        QCOMPARE(count.changed, 80);
        QList<QPair<qint32, qint32>> want;
        for (const TaskCase& t : tasks)
            want.append({t.wantStart, t.wantCompletion});
        QCOMPARE(f.dates(), want);

        // A second pass finds every date right already: it writes them all, changes none.
        const LevelPassCount again = f.pass(1, m);
        QCOMPARE(again.visited, 80);
        QCOMPARE(again.changed, 0);
    }

    // The tasks of each level are stored in the reverse of their order in the key, and their old
    // start dates lie after, around or on the dates the pass gives them, so writes move tasks
    // backwards, forwards and onto ties with tasks still to be read. Each is visited once.
    void visitsTasksOnceWhateverTheirStoredOrder_data() {
        QTest::addColumn<qint32>("firstOld");
        QTest::addColumn<qint32>("step");
        QTest::addColumn<bool>("inOneTransaction");
        const qint32 m = kMonday10March2003;
        for (const bool one : {false, true}) {
            const char* how = one ? ", in one transaction" : "";
            QTest::addRow("old dates later: writes move tasks back%s", how) << m + 900 << 7 << one;
            QTest::addRow("old dates around the new ones%s", how) << m + 20 << 3 << one;
            QTest::addRow("old dates on the new ones: ties%s", how) << m << 0 << one;
        }
    }
    void visitsTasksOnceWhateverTheirStoredOrder() {
        QFETCH(qint32, firstOld);
        QFETCH(qint32, step);
        QFETCH(bool, inOneTransaction);
        Fixture f;
        const qint32 m = kMonday10March2003;
        // Stored level 2 first, each level from its latest old start date down to its earliest.
        // Level 1 (durations 1 to 3) ends on Wednesday m + 2; level 2 starts on the Thursday.
        TaskCases tasks;
        for (int i = 0; i < 12; ++i)
            tasks.append({1, 2, qint32(firstOld - step * i), 2, m + 3, m + 4});
        for (int i = 0; i < 12; ++i) {
            const qint16 duration = qint16(1 + i % 3);
            tasks.append({1, 1, qint32(firstOld - step * i), duration, m, m + duration - 1});
        }
        f.store(tasks);

        const LevelPassCount count = f.pass(1, m, inOneTransaction);

        QCOMPARE(count.visited, 24);
        QList<QPair<qint32, qint32>> want;
        for (const TaskCase& t : tasks)
            want.append({t.wantStart, t.wantCompletion});
        QCOMPARE(f.dates(), want);
        QCOMPARE(f.pass(1, m, inOneTransaction).changed, 0);
    }

    void keepsOtherFieldsOfTheTask() {
        Fixture f;
        f.store({{1, 2, 0, 4}});
        f.pass(1, kMonday10March2003);
        f.ctx.TAS.TASKID = 1;
        QVERIFY(f.ctx.TAS.TASKID == 1 && table::Tasks.fetch(f.ctx, TAS_BYTASKID));
        QCOMPARE(f.ctx.TAS.TITLE, QStringLiteral("Task 1"));
        QCOMPARE(f.ctx.TAS.DESCRIPTION, QStringLiteral("memo 1"));
        QCOMPARE(f.ctx.TAS.STATUS, QStringLiteral("Open"));
        QCOMPARE(int(f.ctx.TAS.DURATION), 4);
        QCOMPARE(int(f.ctx.TAS.LEVEL), 2);
    }

    // A write that fails stops the pass: the tasks before it keep their new dates, it and the
    // ones after keep their old dates.
    void failedWriteStopsThePass() {
        Fixture f;
        const qint32 m = kMonday10March2003;
        f.store({{1, 1, 0, 1}, {1, 2, 0, 1}, {1, 3, 0, 1}});
        refuseChangesOfTask(f.path(), 2);

        const LevelPassCount count = f.pass(1, m);

        QCOMPARE(f.messages.titles(), QStringList{QStringLiteral("Record was not updated")});
        QVERIFY2(f.messages.shown.at(0).text.startsWith(QStringLiteral("An error (")),
                 qPrintable(f.messages.shown.at(0).text));
        QVERIFY2(f.messages.shown.at(0).text.endsWith(
                     QStringLiteral(") was experienced when making changes to the Process:View "
                                    "file.")),
                 qPrintable(f.messages.shown.at(0).text));
        QCOMPARE(f.dates(), (QList<QPair<qint32, qint32>>{{m, m}, {0, 0}, {0, 0}}));
        QCOMPARE(count.changed, 1);
        QCOMPARE(int(f.ctx.glo.Response), int(RequestCompleted));
    }
};

QTEST_GUILESS_MAIN(TestProcessLevels)
#include "tst_processlevels.moc"
