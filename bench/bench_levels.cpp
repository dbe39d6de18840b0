// The level pass on one project of 10,000 tasks on levels 1 to 50, against a bare SQLite program
// that reads the same tasks in the same order and writes the same new dates one row at a time:
// once with each write its own transaction, as the pass makes it when nobody wraps it (the disk
// sets the pace), and once with the whole pass in one transaction, as the task form runs it (the
// processor sets the pace). Prints both ratios (held to 1.5 at most), then times a synthetic seed
// of 10,000 projects x 10 tasks x 3 assignments through orvalis-admin.

#include "RatioReporter.h"
#include "data/RelationObject.h"
#include "store/CaseFold.h"
#include "tasks/ProcessLevels.h"
#include "tasks/WorkDays.h"
#include "tools/AdminCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>

using namespace orvalis;

namespace {

constexpr int kTasks = 10000;
constexpr int kLevels = 50;
constexpr qint32 kProject = 1;
constexpr qint32 kMonday10March2003 = 73851;

// Two copies of one register holding the project's tasks, stored in a shuffled order with
// unscheduled dates, and a few tasks of another project around them: one copy for the pass,
// one for the bare program.
struct Registers {
    QTemporaryDir dir;
    QString forPass() const { return dir.filePath(QStringLiteral("pass.db")); }
    QString forBare() const { return dir.filePath(QStringLiteral("bare.db")); }

    Registers() {
        setRegisterLocation(forPass());
        Context ctx;
        if (!relation::Tasks.open(ctx))
            std::abort();
        QRandomGenerator rng(42);
        std::vector<int> order(kTasks);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        store::Transaction tx(theRegister());
        qint32 id = 0;
        auto store = [&](qint32 project, int level) {
            table::Tasks.clear(ctx);
            ctx.TAS.TASKID = ++id;
            ctx.TAS.PROJECTID = project;
            ctx.TAS.TITLE = QStringLiteral("Task %1").arg(id);
            ctx.TAS.LEVEL = qint16(level);
            ctx.TAS.STARTDATE = 70000 + qint32(rng.bounded(4000));
            ctx.TAS.DURATION = qint16(1 + rng.bounded(20));
            ctx.TAS.COMPLETIONDATE = ctx.TAS.STARTDATE;
            ctx.TAS.STATUS = QStringLiteral("In Progress");
            ctx.TAS.DESCRIPTION = QStringLiteral("Work of some length and purpose.");
            if (!table::Tasks.insert(ctx))
                std::abort();
        };
        for (int i = 0; i < 100; ++i)
            store(kProject + 1, 1 + i % 5);
        for (int n : order)
            store(kProject, 1 + n * kLevels / kTasks);
        for (int i = 0; i < 100; ++i)
            store(kProject + 2, 1 + i % 5);
        if (!tx.commit())
            std::abort();
        relation::Tasks.close(ctx);
        setRegisterLocation(QString()); // lets go of the file, checkpointed
        if (!QFile::copy(forPass(), forBare()))
            std::abort();
    }
};

Registers& registers() {
    static Registers r;
    return r;
}

// Each run starts the project a week later or earlier than the run before, so every task gets
// new dates every time and is written in the same order by both programs.
qint32 startOfRun(std::int64_t run) {
    return kMonday10March2003 + 7 * qint32(run % 2);
}

// What the pass does, with nothing between the program and SQLite: the tasks read in
// ByProjectIdLevel order (all read before any is written, which the pass may also do), the dates
// worked out the same way, each task written by its row in a transaction of its own.
class BarePass {
public:
    explicit BarePass(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        store::registerCaseFold(db_);
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        prepare(read_, "SELECT rowid, LEVEL, DURATION FROM tasks WHERE PROJECTID = ?1 AND "
                       "LEVEL <> 0 AND NOT (PROJECTID = 0 AND LEVEL = 0 AND STARTDATE = 0) "
                       "ORDER BY PROJECTID, LEVEL, STARTDATE, rowid");
        prepare(write_, "UPDATE tasks SET STARTDATE = ?1, COMPLETIONDATE = ?2 WHERE rowid = ?3");
    }
    ~BarePass() {
        sqlite3_finalize(read_);
        sqlite3_finalize(write_);
        sqlite3_close(db_);
    }

    int run(qint32 start, bool oneTransaction) {
        if (oneTransaction)
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        struct Task {
            qint64 row;
            int level;
            int duration;
        };
        std::vector<Task> tasks;
        sqlite3_bind_int64(read_, 1, kProject);
        while (sqlite3_step(read_) == SQLITE_ROW)
            tasks.push_back({sqlite3_column_int64(read_, 0), sqlite3_column_int(read_, 1),
                             sqlite3_column_int(read_, 2)});
        sqlite3_reset(read_);
        qint32 current = start;
        qint32 latest = 0;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (i > 0 && tasks[i].level != tasks[i - 1].level)
                current = latest + 1;
            const qint32 completion = WorkDays(WorkDaysEndDate, current, tasks[i].duration);
            latest = std::max(latest, completion);
            sqlite3_bind_int64(write_, 1, current);
            sqlite3_bind_int64(write_, 2, completion);
            sqlite3_bind_int64(write_, 3, tasks[i].row);
            if (sqlite3_step(write_) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(write_);
        }
        if (oneTransaction && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
        return int(tasks.size());
    }

private:
    void prepare(sqlite3_stmt*& stmt, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            std::abort();
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
};

// Seconds per pass of each program. The two take turns, one pass each per iteration, so that
// what else the machine is doing (the writes wait for the disk) weighs on both alike.
struct PassTimes {
    double pass = 0;
    double bare = 0;
};
PassTimes passTimes[2]; // by oneTransaction

LevelPassCount passInOne(Context& ctx, qint32 start) {
    store::Transaction tx(theRegister());
    const LevelPassCount count = ProcessLevels(ctx, start);
    if (!tx.ok() || !tx.commit())
        std::abort();
    return count;
}

void levelPasses(benchmark::State& bench, bool oneTransaction) {
    Registers& r = registers();
    BarePass bare(r.forBare());
    setRegisterLocation(r.forPass());
    Context ctx;
    ctx.PRO.PROJECTID = kProject;
    // The tasks open in the caller, as the task form has them, so that the register stays open
    // between passes and a transaction can be begun on it.
    if (!table::Tasks.open(ctx))
        std::abort();
    std::int64_t run = 0;
    // Both copies dated once, so that every timed pass finds the tasks in the same order.
    if (oneTransaction)
        passInOne(ctx, startOfRun(run));
    else
        ProcessLevels(ctx, startOfRun(run));
    bare.run(startOfRun(run++), oneTransaction);
    using Clock = std::chrono::steady_clock;
    Clock::duration pass{}, barely{};
    for (auto _ : bench) {
        const qint32 start = startOfRun(run++);
        const auto t0 = Clock::now();
        const LevelPassCount count =
            oneTransaction ? passInOne(ctx, start) : ProcessLevels(ctx, start);
        const auto t1 = Clock::now();
        const int read = bare.run(start, oneTransaction);
        const auto t2 = Clock::now();
        pass += t1 - t0;
        barely += t2 - t1;
        if (count.visited != kTasks || count.changed != kTasks || read != kTasks)
            bench.SkipWithError("a pass did not write every task once");
    }
    table::Tasks.close(ctx);
    setRegisterLocation(QString());
    const double n = double(bench.iterations());
    PassTimes& times = passTimes[oneTransaction];
    times.pass = std::chrono::duration<double>(pass).count() / n;
    times.bare = std::chrono::duration<double>(barely).count() / n;
    bench.counters["pass_s"] = times.pass;
    bench.counters["bare_s"] = times.bare;
    bench.counters["ratio"] = times.pass / times.bare;
}

// orvalis-admin seed into a new register, as a user would run it.
void seed(benchmark::State& bench) {
    for (auto _ : bench) {
        bench.PauseTiming();
        QTemporaryDir dir;
        qputenv("ORVALIS_DATA", dir.filePath(QStringLiteral("seed.db")).toUtf8());
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        bench.ResumeTiming();
        const int code = tools::runAdmin(
            {QStringLiteral("seed"), QStringLiteral("--projects"), QStringLiteral("10000"),
             QStringLiteral("--tasks-per-project"), QStringLiteral("10"),
             QStringLiteral("--assignments-per-task"), QStringLiteral("3")},
            outStream, errStream);
        bench.PauseTiming();
        if (code != 0)
            bench.SkipWithError(qPrintable(err));
        qunsetenv("ORVALIS_DATA");
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * (10000 + 100000 + 300000));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("LevelPass/store+bare", levelPasses, false)
        ->Iterations(4)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("LevelPass/one transaction/store+bare", levelPasses, true)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Seed/10000x10x3", seed)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const char* const kinds[] = {"each write committed", "in one transaction"};
    for (bool one : {false, true})
        if (const PassTimes& t = passTimes[one]; t.bare > 0)
            std::printf("\nLevel pass of %d tasks, %s: %.3f s, bare SQLite %.3f s, ratio %.2f "
                        "(limit 1.5)",
                        kTasks, kinds[one], t.pass, t.bare, t.pass / t.bare);
    std::printf("\n");
    if (const double ms = reporter.of("Seed/"); ms > 0)
        std::printf("Seed of 10,000 projects x 10 tasks x 3 assignments: %.1f s\n", ms / 1000.0);
    return 0;
}
