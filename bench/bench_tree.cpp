// The resource tree on registers of two sizes in one run: opening the tree and regaining focus on
// 1,000 and on 1,000,000 projects, and choosing a task with 1,000 and with 1,000,000 employees in
// the firm; each large case may cost at most twice its small one. Then Expand all on 10,000
// projects of 10 tasks with 3 employees each, against a bare SQLite program that walks the same
// rows in the same order (held to 2.0). Prints the three ratios.
//
// ORVALIS_BENCH_SMALL=1 makes the large size 100,000 for a quick run, ORVALIS_BENCH_TREE_LARGE
// sets it outright, ORVALIS_BENCH_TREE_EXPAND the number of projects Expand all walks (10000).

#include "RatioReporter.h"
#include "data/TableObject.h"
#include "store/CaseFold.h"
#include "store/Database.h"
#include "tasks/ResourceList.h"
#include "tasks/ResourceTree.h"
#include "tasks/TreeBrowseProjects.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace orvalis;

namespace {

constexpr int kSmall = 1000;
constexpr int kTasksPerProject = 10;
constexpr int kAssignmentsPerTask = 3;
constexpr int kStaff = 1000; // the employees of the Expand all register

// Returns the variable's value only when it is a positive number; an unset, unparsable, zero or
// negative value gives `otherwise`, so ORVALIS_BENCH_TREE_LARGE=0 keeps the default.
int sizeFrom(const char* variable, int otherwise) {
    const int n = qEnvironmentVariableIntValue(variable);
    return n > 0 ? n : otherwise;
}

// One directory for every register file and for the config home set in main; as a function static
// it lives until the program exits, so registers written before timing last through all the
// benchmarks.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Writes records through the table objects in transactions of 10,000.
class Writer {
public:
    // The register location is set before the five tables are opened, and a transaction is started
    // so that the first put already has one to write into.
    explicit Writer(const QString& path) {
        setRegisterLocation(path);
        for (TableObject* t :
             {&table::Project, &table::Tasks, &table::Assigned, &table::Employee, &table::Status})
            if (!t->open(ctx))
                std::abort();
        tx_ = std::make_unique<store::Transaction>(theRegister());
    }
    // Commits the last partial batch. If that commit fails the program aborts. The transaction is
    // released before the tables are closed.
    ~Writer() {
        if (!tx_->commit())
            std::abort();
        tx_.reset();
        for (TableObject* t :
             {&table::Project, &table::Tasks, &table::Assigned, &table::Employee, &table::Status})
            t->close(ctx);
    }
    // Each record setter first resets the context's record so that no field of the previous record
    // carries over into this one.
    void project(qint32 id) {
        ctx.PRO = {};
        ctx.PRO.PROJECTID = id;
        ctx.PRO.TITLE = QStringLiteral("Project %1").arg(id);
        put(table::Project);
    }
    void task(qint32 id, qint32 project, qint16 level) {
        ctx.TAS = {};
        ctx.TAS.TASKID = id;
        ctx.TAS.PROJECTID = project;
        ctx.TAS.TITLE = QStringLiteral("Task %1").arg(id);
        ctx.TAS.LEVEL = level;
        ctx.TAS.STARTDATE = 73851 + level;
        put(table::Tasks);
    }
    void assign(qint32 employee, qint32 task) {
        ctx.ASS = {};
        ctx.ASS.EMPLOYEEID = employee;
        ctx.ASS.TASKID = task;
        put(table::Assigned);
    }
    void employee(qint32 id) {
        ctx.EMP = {};
        ctx.EMP.EMPLOYEEID = id;
        ctx.EMP.FIRSTNAME = QStringLiteral("First%1").arg(id % 977);
        // Zero-padding to seven digits gives every last name the same length below 10,000,000, so
        // their text order follows the number: 42 gives Last0000042.
        ctx.EMP.LASTNAME = QStringLiteral("Last%1").arg(id, 7, 10, QChar(u'0'));
        put(table::Employee);
    }
    Context ctx;

private:
    // Every 10,000th write commits and opens a fresh transaction, so a million employees are
    // written in 100 commits rather than one.
    void put(TableObject& t) {
        if (!t.tryInsert(ctx))
            std::abort();
        if (++written_ % 10000 == 0) {
            if (!tx_->commit())
                std::abort();
            tx_ = std::make_unique<store::Transaction>(theRegister());
        }
    }
    std::unique_ptr<store::Transaction> tx_;
    int written_ = 0;
};

// `projects` projects; the first hundred have two tasks, one with an employee on it.
QString projectRegister(int projects) {
    // made[projects] inserts an empty path on first use, and an empty path means not yet written.
    // The reference stays valid because std::map never moves its entries.
    static std::map<int, QString> made;
    QString& path = made[projects];
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("projects-%1.db").arg(projects));
    // The Writer's destructor commits the remaining records when this function returns.
    Writer w(path);
    w.employee(1);
    // Projects 1 to 100 get tasks 2p and 2p+1 on levels 1 and 2, with employee 1 on the first.
    // Project 3, for example, gets tasks 6 and 7 and the assignment (1, 6).
    for (int p = 1; p <= projects; ++p) {
        w.project(p);
        if (p <= 100) {
            w.task(2 * p, p, 1);
            w.task(2 * p + 1, p, 2);
            w.assign(1, 2 * p);
        }
    }
    return path;
}

// `employees` employees and one task with three of them on it.
QString employeeRegister(int employees) {
    static std::map<int, QString> made;
    QString& path = made[employees];
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("employees-%1.db").arg(employees));
    Writer w(path);
    w.project(1);
    w.task(1, 1, 1);
    for (int e = 1; e <= employees; ++e)
        w.employee(e);
    // Employees 2, 4 and 6 go on task 1; they exist only when employees is at least 6.
    for (int e = 1; e <= 3; ++e)
        w.assign(e * 2, 1);
    return path;
}

// The path is kept after the first call, so the size of that first call fixes the file; later
// calls return it whatever `projects` they pass.
QString expandRegister(int projects) {
    static QString path;
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("expand.db"));
    Writer w(path);
    for (int e = 1; e <= kStaff; ++e)
        w.employee(e);
    qint32 task = 0;
    for (int p = 1; p <= projects; ++p) {
        w.project(p);
        for (int t = 0; t < kTasksPerProject; ++t) {
            w.task(++task, p, qint16(1 + t % 5));
            for (int a = 0; a < kAssignmentsPerTask; ++a)
                w.assign(1 + (task * kAssignmentsPerTask + a) % kStaff, task);
        }
    }
    return path;
}

void openTree(benchmark::State& bench, int projects) {
    setRegisterLocation(projectRegister(projects));
    quint64 reads = 0;
    for (auto _ : bench) {
        const quint64 before = theRegister().recordsRead();
        auto ctx = std::make_unique<Context>();
        auto procedure = std::make_unique<TreeBrowseProjects>(*ctx);
        TreeBrowseProjects* tree = procedure.get();
        // Ownership of the context and the procedure passes to startOnNewContext; `tree` stays a
        // borrowed pointer, used until closeWindow.
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        tree->regainFocus();
        if (tree->tree()->count() < 2)
            std::abort();
        // Only the records read between building the tree and regaining focus count;
        // kAvgIterations reports them per iteration.
        reads += theRegister().recordsRead() - before;
        tree->closeWindow();
        // Runs the deferred deletions posted so far, so they are done within each iteration
        // instead of piling up across iterations.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bench.counters["records read"] =
        benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

void selectTask(benchmark::State& bench, int employees) {
    setRegisterLocation(employeeRegister(employees));
    // The list is opened once, outside the timing. Each iteration selects task 1 and then task 0,
    // so every iteration starts from the same state.
    ResourceList list;
    if (!list.open())
        std::abort();
    quint64 reads = 0;
    for (auto _ : bench) {
        const quint64 before = theRegister().recordsRead();
        list.setTask(1);
        if (list.count() == 0)
            std::abort();
        list.setTask(0);
        reads += theRegister().recordsRead() - before;
    }
    list.close();
    bench.counters["records read"] =
        benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

// Set by ExpandAll and read by BareWalk, which is registered after it; BareWalk compares row
// counts only when this is nonzero.
int expandedRows = 0;

void expandAll(benchmark::State& bench, int projects) {
    setRegisterLocation(expandRegister(projects));
    Context ctx;
    for (TableObject* t : {&table::Project, &table::Tasks, &table::Assigned, &table::Employee})
        if (!t->open(ctx))
            std::abort();
    {
        ResourceTree tree(ctx);
        for (auto _ : bench) {
            tree.beginExpandAll();
            // Expands up to 1000 steps per call until expandAllStep returns false; endExpandAll
            // must follow before count is read.
            while (tree.expandAllStep(1000)) {
            }
            tree.endExpandAll();
            expandedRows = tree.count();
        }
    }
    // The tables close in the reverse of the order in which they were opened.
    for (TableObject* t : {&table::Employee, &table::Assigned, &table::Tasks, &table::Project})
        t->close(ctx);
    bench.counters["rows"] = expandedRows;
}

// The same rows with nothing between the program and SQLite: projects by number, each one's
// tasks by level and start date, each task's employees by number with the employee's name.
void bareWalk(benchmark::State& bench, int projects) {
    // The file was already written in main, so this only returns its path.
    const QString path = expandRegister(projects);
    setRegisterLocation(QString());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        std::abort();
    store::registerCaseFold(db);
    sqlite3_stmt *pro = nullptr, *tas = nullptr, *ass = nullptr, *emp = nullptr;
    const auto prepare = [db](sqlite3_stmt*& s, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
            std::abort();
        }
    };
    // Each read by the key it walks (the register's keys leave empty entries out).
    prepare(pro, "SELECT _position, PROJECTID, TITLE FROM project WHERE NOT (PROJECTID = 0) "
                 "ORDER BY PROJECTID");
    prepare(tas, "SELECT _position, TASKID, TITLE FROM tasks WHERE PROJECTID = ?1 AND "
                 "NOT (PROJECTID = 0 AND LEVEL = 0 AND STARTDATE = 0) "
                 "ORDER BY PROJECTID, LEVEL, STARTDATE, _position");
    prepare(ass, "SELECT _position, EMPLOYEEID FROM assigned WHERE TASKID = ?1 AND "
                 "NOT (TASKID = 0 AND EMPLOYEEID = 0) ORDER BY TASKID, EMPLOYEEID");
    prepare(emp, "SELECT FIRSTNAME, LASTNAME FROM employee WHERE EMPLOYEEID = ?1 AND "
                 "NOT (EMPLOYEEID = 0) LIMIT 1");
    // Starts at 1, not 0, so for 10,000 projects the count is 1 + 10,000 + 100,000 + 300,000 =
    // 410,001, the figure compared with Expand all's row count.
    int rows = 0;
    for (auto _ : bench) {
        rows = 1;
        while (sqlite3_step(pro) == SQLITE_ROW) {
            ++rows;
            benchmark::DoNotOptimize(sqlite3_column_text(pro, 2));
            // Each inner statement is rebound from the current outer row. It is reset once its
            // rows are exhausted so that it can be rebound for the next outer row.
            sqlite3_bind_int64(tas, 1, sqlite3_column_int64(pro, 1));
            while (sqlite3_step(tas) == SQLITE_ROW) {
                ++rows;
                benchmark::DoNotOptimize(sqlite3_column_text(tas, 2));
                sqlite3_bind_int64(ass, 1, sqlite3_column_int64(tas, 1));
                while (sqlite3_step(ass) == SQLITE_ROW) {
                    ++rows;
                    sqlite3_bind_int64(emp, 1, sqlite3_column_int64(ass, 1));
                    if (sqlite3_step(emp) == SQLITE_ROW)
                        benchmark::DoNotOptimize(sqlite3_column_text(emp, 1));
                    // The employee lookup is reset whether or not it found a row, because the next
                    // assignment rebinds it.
                    sqlite3_reset(emp);
                }
                sqlite3_reset(ass);
            }
            sqlite3_reset(tas);
        }
        // Resetting the project statement lets the next iteration walk from the first project
        // again.
        sqlite3_reset(pro);
    }
    for (sqlite3_stmt* s : {pro, tas, ass, emp})
        sqlite3_finalize(s);
    sqlite3_close(db);
    bench.counters["rows"] = rows;
    // A zero expandedRows means ExpandAll did not run, for instance under a filter, and the check
    // is skipped.
    if (expandedRows != 0 && rows != expandedRows)
        bench.SkipWithError("the bare walk read other rows than Expand all showed");
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets QApplication and the tree windows run without a display. The
    // config home points into the scratch directory, so settings are written there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_CONFIG_HOME", scratch().path().toUtf8());
    // Drops only warnings that mention propagateSizeHints; every other message still reaches
    // stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    // The large size is ORVALIS_BENCH_TREE_LARGE when that is positive. Otherwise it is 100,000
    // under a nonzero ORVALIS_BENCH_SMALL and 1,000,000 when that is unset or zero.
    const int large =
        sizeFrom("ORVALIS_BENCH_TREE_LARGE",
                 qEnvironmentVariableIntValue("ORVALIS_BENCH_SMALL") ? 100000 : 1000000);
    const int expand = sizeFrom("ORVALIS_BENCH_TREE_EXPAND", 10000);
    // Builds names such as OpenTree/1000, later used both to register the benchmarks and to look
    // them up in the reporter.
    const auto name = [](const char* what, int n) { return std::string(what) + std::to_string(n); };
    // Every register is written before anything is timed.
    for (int n : {kSmall, large}) {
        // Since the registers are memoized by size, a large size equal to kSmall writes each file
        // only once.
        projectRegister(n);
        employeeRegister(n);
    }
    expandRegister(expand);
    for (int n : {kSmall, large}) {
        benchmark::RegisterBenchmark(name("OpenTree/", n).c_str(), openTree, n)->MinTime(1.0);
        benchmark::RegisterBenchmark(name("SelectTask/", n).c_str(), selectTask, n)->MinTime(1.0);
    }
    benchmark::RegisterBenchmark("ExpandAll", expandAll, expand)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
    benchmark::RegisterBenchmark("BareWalk", bareWalk, expand)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Gives 0.0 unless both looked-up values are positive, so a benchmark that did not run prints
    // 0.00 instead of dividing by zero.
    const auto ratio = [&](const std::string& a, const std::string& b) {
        const double x = reporter.of(a + "/"), y = reporter.of(b + "/");
        return x > 0 && y > 0 ? x / y : 0.0;
    };
    std::printf("\nOpening the tree and regaining focus, %d / %d projects (limit 2.0): %.2f\n",
                large, kSmall, ratio(name("OpenTree/", large), name("OpenTree/", kSmall)));
    std::printf("Choosing a task, %d / %d employees (limit 2.0): %.2f\n", large, kSmall,
                ratio(name("SelectTask/", large), name("SelectTask/", kSmall)));
    std::printf("Expand all on %d projects x %d tasks x %d assignments / bare SQLite walk "
                "(limit 2.0): %.2f\n",
                expand, kTasksPerProject, kAssignmentsPerTask, ratio("ExpandAll", "BareWalk"));
    // Clears the register location before the program ends.
    setRegisterLocation(QString());
}
