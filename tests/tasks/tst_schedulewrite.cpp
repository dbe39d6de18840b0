#include "data/FaultyBackend.h"

#include "data/RelationObject.h"
#include "data/TableObject.h"
#include "support/RegisterRows.h"
#include "support/TemporaryRegister.h"
#include "tasks/ScheduleWrite.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

using namespace orvalis;

namespace {

constexpr qint32 kMonday10March2003 = 73851;
constexpr int kTasks = 30;
const char* const kKillAfterVariable = "ORVALIS_TEST_KILL_AFTER_WRITES";
const char* const kRegisterVariable = "ORVALIS_TEST_REGISTER";
const char* const kKilledMarker = "killed in the middle of the pass";

// Project 1 with kTasks tasks on levels 1 to 3, all with dates the pass will change, and one
// task of project 2 that it must not touch.
void storeProject() {
    for (qint64 id = 1; id <= kTasks; ++id)
        test::addRow(TableId::Tasks, {id, qint64(1), QString("Task %1").arg(id), 1 + id % 3,
                                      qint64(100), qint64(2 + id % 4), qint64(101), QString("Open"),
                                      QString("memo %1").arg(id)});
    test::addRow(TableId::Tasks, {qint64(kTasks + 1), qint64(2), QString("Other"), qint64(1),
                                  qint64(100), qint64(1), qint64(100), QString("Open"), QString()});
}

// Every task as "id|level|start|duration|completion".
QStringList tasks() {
    Context c;
    QStringList out;
    if (!table::Tasks.open(c))
        return out;
    table::Tasks.setOrder(c, TAS_BYTASKID);
    while (table::Tasks.next(c))
        out << QString("%1|%2|%3|%4|%5")
                   .arg(c.TAS.TASKID)
                   .arg(c.TAS.LEVEL)
                   .arg(c.TAS.STARTDATE)
                   .arg(c.TAS.DURATION)
                   .arg(c.TAS.COMPLETIONDATE);
    table::Tasks.close(c);
    return out;
}

// The form's save of task 1 with a longer duration, and the pass it starts.
store::Status saveLongerTask(Context& ctx) {
    ctx.PRO.PROJECTID = 1;
    ctx.PRO.STARTDATE = kMonday10March2003;
    ctx.TAS.TASKID = 1;
    if (!table::Tasks.fetch(ctx, TAS_BYTASKID))
        return store::Status(store::ErrorKind::NotFound);
    ctx.TAS.DURATION = 20;
    return WriteWithLevelPass(ctx, QStringLiteral("saved"),
                              [&ctx] { return relation::Tasks.change(ctx); });
}

// The other copy of the program: saves and runs the pass, and is killed once it has written
// the given number of tasks.
int runAndBeKilled(const QString& location, int writes) {
    auto faulty = std::make_unique<test::FaultyBackend>();
    int written = 0;
    faulty->beforeWrite = [&](test::FaultyBackend::Op, const QString&) {
        if (++written > writes) {
            std::puts(kKilledMarker);
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
        return store::Status();
    };
    theRegister().setBackend(std::move(faulty));
    setRegisterLocation(location);
    Context ctx;
    if (!relation::Tasks.open(ctx))
        return 2;
    const bool saved = saveLongerTask(ctx).ok();
    relation::Tasks.close(ctx);
    return saved ? 0 : 1;
}

} // namespace

class TestScheduleWrite : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TemporaryRegister> register_;
    QString location_;
    test::ScriptedMessages* messages_ = nullptr;

private slots:
    void init() {
        register_.reset(); // the one a failed test left behind lets go first
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        location_ = register_->path();
        messages_ = &register_->messages;
        storeProject();
    }
    void cleanup() {
        messages_ = nullptr;
        const bool noFatal = register_->fatal.isEmpty();
        register_.reset();
        QVERIFY2(noFatal, "fatal message");
    }

    // The save and the whole pass are made together.
    void savesTaskAndSchedule() {
        Context ctx;
        QVERIFY(relation::Tasks.open(ctx));
        QVERIFY(saveLongerTask(ctx).ok());
        relation::Tasks.close(ctx);
        const QStringList after = tasks();
        QCOMPARE(after.value(0), QString("1|2|73856|20|73883"));
        for (const QString& row : after.mid(0, kTasks))
            QVERIFY2(!row.endsWith(QString("|%1").arg(101)), qPrintable(row));
        QCOMPARE(after.last(), QString("%1|1|100|1|100").arg(kTasks + 1));
        QVERIFY(messages_->shown.isEmpty());
    }

    // A task the pass cannot write stops it; the save and the tasks written before it are taken
    // back, and the user is told that nothing changed.
    void refusedPassChangesNothing() {
        const QStringList before = tasks();
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(location_.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TRIGGER refuse BEFORE UPDATE ON tasks WHEN OLD.TASKID = 20 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);

        Context ctx;
        QVERIFY(relation::Tasks.open(ctx));
        QVERIFY(!saveLongerTask(ctx).ok());
        relation::Tasks.close(ctx);
        QCOMPARE(tasks(), before);
        QCOMPARE(messages_->titles(),
                 QStringList({"Record was not updated", QStringLiteral("Task not saved")}));
    }

    // Another copy of the program killed half-way through the pass leaves the old schedule
    // whole; the same run left alone changes it.
    void killedPassLeavesOldDates_data() {
        QTest::addColumn<int>("killAfter");
        QTest::newRow("killed after 10 of 31 writes") << 10;
        QTest::newRow("not killed") << 1000;
    }
    void killedPassLeavesOldDates() {
        QFETCH(int, killAfter);
        const QStringList before = tasks();
        setRegisterLocation(register_->path("elsewhere.db")); // this copy lets go of the file
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kKillAfterVariable, QString::number(killAfter));
        env.insert(kRegisterVariable, location_);
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(other.waitForFinished(60000));
        const bool killed = other.readAllStandardOutput().contains(kKilledMarker);
        QCOMPARE(killed, killAfter < kTasks);
        QCOMPARE(other.exitStatus(), killed ? QProcess::CrashExit : QProcess::NormalExit);
        setRegisterLocation(location_);
        if (killed)
            QCOMPARE(tasks(), before);
        else
            QCOMPARE(tasks().value(0), QString("1|2|73856|20|73883"));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kKillAfterVariable))
        return runAndBeKilled(qEnvironmentVariable(kRegisterVariable),
                              qEnvironmentVariableIntValue(kKillAfterVariable));
    TestScheduleWrite test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_schedulewrite.moc"
