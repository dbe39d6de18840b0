// The task windows at size.
//  1. Opening the task list of one project and paging through it, in a register of 1,000 tasks
//     and in one of 100,000 projects of 10 tasks (1,000,000 tasks; ORVALIS_BENCH_SMALL=1 makes
//     it 10,000 projects, 100,000 tasks, for a quick run). The list reads pages by key, so the
//     large register may cost at most twice the small one.
//  2. Saving a task form whose changed duration moves the schedule of a project of 1,000 tasks
//     on 50 levels (the save and the level pass in one transaction), against a bare SQLite
//     program that makes the same reads and writes in one transaction: at most 1.5 times.

#include "RatioReporter.h"
#include "components/PictureSpinBox.h"
#include "data/RelationObject.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"
#include "store/CaseFold.h"
#include "store/Database.h"
#include "tasks/BrowseTasks.h"
#include "tasks/UpdateTasks.h"
#include "tasks/WorkDays.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace orvalis;

namespace {

constexpr int kTasksPerProject = 10;
constexpr int kPages = 3;
constexpr int kChainTasks = 1000;
constexpr int kChainLevels = 50;
constexpr qint32 kChainProject = 1;
constexpr qint32 kMonday10March2003 = 73851;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Answers every message with its default button: "Task changed..." with OK.
class DefaultAnswers final : public MessageService {
public:
    MessageButton show(const Message& message) override { return message.defaultButton; }
};

void storeTask(Context& ctx, qint32 id, qint32 project, int level, qint32 start, int duration) {
    table::Tasks.clear(ctx);
    ctx.TAS.TASKID = id;
    ctx.TAS.PROJECTID = project;
    ctx.TAS.TITLE = QStringLiteral("Task %1").arg(id);
    ctx.TAS.LEVEL = qint16(level);
    ctx.TAS.STARTDATE = start;
    ctx.TAS.DURATION = qint16(duration);
    ctx.TAS.COMPLETIONDATE = WorkDays(WorkDaysEndDate, start, duration);
    ctx.TAS.STATUS = QStringLiteral("Open");
    if (!table::Tasks.tryInsert(ctx))
        std::abort();
}

// A register of `projects` projects of ten tasks each, filled once in one transaction.
QString browseRegister(int projects) {
    static std::map<int, QString> filled;
    QString& path = filled[projects];
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("tasks-%1.db").arg(projects));
    setRegisterLocation(path);
    Context ctx;
    if (!table::Tasks.open(ctx) || !table::Project.open(ctx))
        std::abort();
    store::Transaction tx(theRegister());
    qint32 id = 0;
    for (qint32 p = 1; p <= projects; ++p) {
        table::Project.clear(ctx);
        ctx.PRO.PROJECTID = p;
        ctx.PRO.TITLE = QStringLiteral("Project %1").arg(p);
        ctx.PRO.STARTDATE = kMonday10March2003;
        if (!table::Project.tryInsert(ctx))
            std::abort();
        for (int t = 0; t < kTasksPerProject; ++t)
            storeTask(ctx, ++id, p, t % 4, kMonday10March2003 + t, 1 + t % 5);
    }
    if (!tx.commit())
        std::abort();
    table::Project.close(ctx);
    table::Tasks.close(ctx);
    setRegisterLocation(QString());
    return path;
}

void openAndPage(benchmark::State& bench, int projects) {
    setRegisterLocation(browseRegister(projects));
    quint64 reads = 0;
    for (auto _ : bench) {
        const quint64 before = theRegister().recordsRead();
        auto ctx = std::make_unique<Context>();
        ctx->PRO.PROJECTID = projects / 2; // a project in the middle of the register
        ctx->PRO.STARTDATE = kMonday10March2003;
        auto procedure = std::make_unique<BrowseTasks>(*ctx);
        BrowseTasks* browse = procedure.get();
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        BrowseList* list = browse->browse();
        if (list->rows() == 0)
            std::abort();
        for (int page = 0; page < kPages; ++page)
            list->pageDown();
        list->first();
        benchmark::DoNotOptimize(list->text(list->highlighted(), 0));
        reads += theRegister().recordsRead() - before;
        browse->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    setRegisterLocation(QString());
    bench.counters["records read"] =
        benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

// Two copies of a register holding the chain project (task 1 the only one on level 1, the
// others on levels 2 to 50, already scheduled) and a project on either side of it.
struct ChainRegisters {
    QString forForm() const { return scratch().filePath(QStringLiteral("chain-form.db")); }
    QString forBare() const { return scratch().filePath(QStringLiteral("chain-bare.db")); }

    ChainRegisters() {
        setRegisterLocation(forForm());
        Context ctx;
        if (!table::Tasks.open(ctx) || !table::Project.open(ctx))
            std::abort();
        store::Transaction tx(theRegister());
        for (qint32 p = kChainProject; p <= kChainProject + 2; ++p) {
            table::Project.clear(ctx);
            ctx.PRO.PROJECTID = p;
            ctx.PRO.TITLE = QStringLiteral("Project %1").arg(p);
            ctx.PRO.STARTDATE = kMonday10March2003;
            if (!table::Project.tryInsert(ctx))
                std::abort();
        }
        qint32 id = 0;
        for (int i = 0; i < 100; ++i)
            storeTask(ctx, ++id + 10000, kChainProject + 1, 1 + i % 5, kMonday10March2003, 2);
        for (int n = 0; n < kChainTasks; ++n)
            storeTask(ctx, n + 1, kChainProject,
                      n == 0 ? 1 : 2 + n * (kChainLevels - 1) / kChainTasks, kMonday10March2003,
                      1 + n % 7);
        for (int i = 0; i < 100; ++i)
            storeTask(ctx, ++id + 10000, kChainProject + 2, 1 + i % 5, kMonday10March2003, 2);
        if (!tx.commit())
            std::abort();
        table::Project.close(ctx);
        table::Tasks.close(ctx);
        setRegisterLocation(QString());
        if (!QFile::copy(forForm(), forBare()))
            std::abort();
    }
};

ChainRegisters& chainRegisters() {
    static ChainRegisters r;
    return r;
}

// The form's save and pass with nothing between the program and SQLite: in one transaction, the
// task's new duration and completion written by its row, the project's tasks read in
// ByProjectIdLevel order, the new dates worked out and each written by its row; then the
// project's tasks read by start date for the project's dates, as the form does when it ends.
class BareSave {
public:
    explicit BareSave(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        store::registerCaseFold(db_);
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        prepare(task_, "SELECT rowid, STARTDATE FROM tasks WHERE TASKID = ?1");
        prepare(save_, "UPDATE tasks SET DURATION = ?1, COMPLETIONDATE = ?2 WHERE rowid = ?3");
        prepare(read_, "SELECT rowid, LEVEL, DURATION FROM tasks WHERE PROJECTID = ?1 AND "
                       "LEVEL <> 0 AND NOT (PROJECTID = 0 AND LEVEL = 0 AND STARTDATE = 0) "
                       "ORDER BY PROJECTID, LEVEL, STARTDATE, rowid");
        prepare(write_, "UPDATE tasks SET STARTDATE = ?1, COMPLETIONDATE = ?2 WHERE rowid = ?3");
        prepare(dates_, "SELECT STARTDATE, COMPLETIONDATE FROM tasks WHERE PROJECTID >= ?1 AND "
                        "NOT (PROJECTID = 0 AND STARTDATE = 0) ORDER BY PROJECTID, STARTDATE, "
                        "rowid");
    }
    ~BareSave() {
        for (sqlite3_stmt* s : {task_, save_, read_, write_, dates_})
            sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    int run(int duration) {
        exec("BEGIN IMMEDIATE");
        sqlite3_bind_int64(task_, 1, 1);
        if (sqlite3_step(task_) != SQLITE_ROW)
            std::abort();
        const qint64 row = sqlite3_column_int64(task_, 0);
        const qint32 start = sqlite3_column_int(task_, 1);
        sqlite3_reset(task_);
        sqlite3_bind_int64(save_, 1, duration);
        sqlite3_bind_int64(save_, 2, WorkDays(WorkDaysEndDate, start, duration));
        sqlite3_bind_int64(save_, 3, row);
        step(save_);

        struct Task {
            qint64 row;
            int level;
            int duration;
        };
        std::vector<Task> tasks;
        sqlite3_bind_int64(read_, 1, kChainProject);
        while (sqlite3_step(read_) == SQLITE_ROW)
            tasks.push_back({sqlite3_column_int64(read_, 0), sqlite3_column_int(read_, 1),
                             sqlite3_column_int(read_, 2)});
        sqlite3_reset(read_);
        qint32 current = kMonday10March2003;
        qint32 latest = 0;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (i > 0 && tasks[i].level != tasks[i - 1].level)
                current = latest + 1;
            const qint32 completion = WorkDays(WorkDaysEndDate, current, tasks[i].duration);
            latest = std::max(latest, completion);
            sqlite3_bind_int64(write_, 1, current);
            sqlite3_bind_int64(write_, 2, completion);
            sqlite3_bind_int64(write_, 3, tasks[i].row);
            step(write_);
        }
        exec("COMMIT");
        // The project's dates from its tasks, as the form works them out when it ends.
        sqlite3_bind_int64(dates_, 1, kChainProject);
        qint32 first = 0, last = 0;
        if (sqlite3_step(dates_) == SQLITE_ROW) {
            first = sqlite3_column_int(dates_, 0);
            last = sqlite3_column_int(dates_, 1);
            for (int n = 1; n < kChainTasks && sqlite3_step(dates_) == SQLITE_ROW; ++n)
                last = std::max(last, sqlite3_column_int(dates_, 1));
        }
        sqlite3_reset(dates_);
        benchmark::DoNotOptimize(first + last);
        return int(tasks.size());
    }

private:
    void prepare(sqlite3_stmt*& stmt, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK)
            std::abort();
    }
    void step(sqlite3_stmt* stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(stmt);
    }
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            std::abort();
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* task_ = nullptr;
    sqlite3_stmt* save_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
    sqlite3_stmt* write_ = nullptr;
    sqlite3_stmt* dates_ = nullptr;
};

struct SaveTimes {
    double form = 0;
    double bare = 0;
} saveTimes;

// Each iteration lengthens or shortens task 1 by a day, so every task above it moves, and both
// programs take turns so that the disk's moods weigh on both alike. Opening the form is not
// timed: only OK, from the press to the committed schedule.
void formSaves(benchmark::State& bench) {
    ChainRegisters& r = chainRegisters();
    BareSave bare(r.forBare());
    setRegisterLocation(r.forForm());
    DefaultAnswers answers;
    MessageService::install(&answers);
    Context ctx;
    if (!table::Tasks.open(ctx) || !table::Project.open(ctx))
        std::abort();
    ctx.PRO.PROJECTID = kChainProject;
    if (!table::Project.fetch(ctx, PRO_ByProjectId))
        std::abort();
    using Clock = std::chrono::steady_clock;
    Clock::duration form{}, barely{};
    int run = 0;
    for (auto _ : bench) {
        const int step = run++ % 2 == 0 ? 1 : -1;
        ctx.TAS.TASKID = 1;
        if (!table::Tasks.fetch(ctx, TAS_BYTASKID))
            std::abort();
        const int duration = ctx.TAS.DURATION + step;
        ctx.glo.Request = ChangeRecord;
        auto procedure = std::make_unique<UpdateTasks>(ctx);
        UpdateTasks* update = procedure.get();
        WindowProcedure::startOnNewContext(nullptr, std::move(procedure), nullptr);
        auto* box = update->controls().widget<PictureSpinBox>(
            update->controls().find(QStringLiteral("?TAS:DURATION")));
        box->stepBy(step);
        const auto t0 = Clock::now();
        update->pressOk();
        const auto t1 = Clock::now();
        const int moved = bare.run(duration);
        const auto t2 = Clock::now();
        form += t1 - t0;
        barely += t2 - t1;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (ctx.glo.Response != RequestCompleted || moved != kChainTasks)
            bench.SkipWithError("the form did not save");
    }
    table::Project.close(ctx);
    table::Tasks.close(ctx);
    MessageService::install(nullptr);
    setRegisterLocation(QString());
    const double n = double(bench.iterations());
    saveTimes.form = std::chrono::duration<double>(form).count() / n;
    saveTimes.bare = std::chrono::duration<double>(barely).count() / n;
    bench.counters["form_s"] = saveTimes.form;
    bench.counters["bare_s"] = saveTimes.bare;
    bench.counters["ratio"] = saveTimes.form / saveTimes.bare;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", scratch().path().toUtf8());
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    const int largeProjects = qEnvironmentVariableIsSet("ORVALIS_BENCH_SMALL") ? 10000 : 100000;
    const std::string small = "TaskBrowse/1000";
    const std::string large = "TaskBrowse/" + std::to_string(largeProjects * kTasksPerProject);
    browseRegister(100);
    browseRegister(largeProjects);
    benchmark::RegisterBenchmark(small.c_str(), openAndPage, 100)->MinTime(1.0);
    benchmark::RegisterBenchmark(large.c_str(), openAndPage, largeProjects)->MinTime(1.0);
    benchmark::RegisterBenchmark("FormSave/1000", formSaves)
        ->Iterations(6)
        ->Unit(benchmark::kMillisecond);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double smallTime = reporter.of(small + "/");
    const double largeTime = reporter.of(large + "/");
    if (smallTime > 0 && largeTime > 0)
        std::printf("\nTask list of one project, open and page: %d tasks / 1,000 tasks "
                    "(limit 2.0): %.2f\n",
                    largeProjects * kTasksPerProject, largeTime / smallTime);
    if (saveTimes.bare > 0)
        std::printf("Task form save with the level pass over %d tasks: %.3f s, bare SQLite "
                    "%.3f s, ratio %.2f (limit 1.5)\n",
                    kChainTasks, saveTimes.form, saveTimes.bare, saveTimes.form / saveTimes.bare);
    return 0;
}
