// orvalis-admin export and check on a register of 100,000 tasks (10 per project, 2 assignments
// each; ORVALIS_BENCH_LARGE=1 makes it 1,000,000; see Register for keeping it between runs),
// against the same questions asked of the file through the bare SQLite C API: the export against
// stepping the table and writing the same CSV, the check against the plain queries for values of
// the wrong type, numbers held twice and records pointing nowhere. Prints both ratios (held to 2 at
// most) and the peak memory of each command (its own, not the register's pages it maps).

#include "RatioReporter.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "store/CaseFold.h"
#include "tools/AdminCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace orvalis;

namespace {

int projectCount() {
    return qEnvironmentVariableIsSet("ORVALIS_BENCH_LARGE") ? 100000 : 10000;
}

// The register, seeded in a temporary folder, or once in the file ORVALIS_BENCH_REGISTER names
// and reused by later runs.
struct Register {
    QTemporaryDir dir;
    QString kept = qEnvironmentVariable("ORVALIS_BENCH_REGISTER");
    QString path() const {
        return kept.isEmpty() ? dir.filePath(QStringLiteral("admin.db")) : kept;
    }
    Register() {
        qputenv("ORVALIS_DATA", path().toUtf8());
        if (!kept.isEmpty() && QFile::exists(kept))
            return;
        QString out, err;
        QTextStream o(&out), e(&err);
        if (tools::runAdmin({QStringLiteral("seed"), QStringLiteral("--projects"),
                             QString::number(projectCount()), QStringLiteral("--tasks-per-project"),
                             QStringLiteral("10"), QStringLiteral("--assignments-per-task"),
                             QStringLiteral("2")},
                            o, e) != 0)
            qFatal("seed failed: %s", qPrintable(err));
    }
};

Register& theBenchRegister() {
    static Register reg;
    return reg;
}

// The process's own resident memory in KiB, the register's pages that SQLite maps left out.
long anonymousKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %ld", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

// The most of that memory while `run` runs, in MiB, looked at every few milliseconds.
template <class F> double peakMemoryMiB(F&& run) {
    std::atomic<bool> done{false};
    std::atomic<long> peak{anonymousKiB()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), anonymousKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    run();
    done = true;
    sampler.join();
    return double(std::max(peak.load(), anonymousKiB())) / 1024.0;
}

struct Peaks {
    double exportMiB = 0;
    double checkMiB = 0;
} peaks;

// Runs an admin command with its output thrown away, as a user piping it elsewhere would.
int admin(const QStringList& arguments) {
    QFile sink(QStringLiteral("/dev/null"));
    if (!sink.open(QIODevice::WriteOnly))
        std::abort();
    QString err;
    QTextStream out(&sink), e(&err);
    const int code = tools::runAdmin(arguments, out, e);
    out.flush();
    return code;
}

void exportTasks(benchmark::State& bench) {
    theBenchRegister();
    peaks.exportMiB = peakMemoryMiB([&] {
        for (auto _ : bench)
            if (admin({QStringLiteral("export"), QStringLiteral("Tasks")}) != 0)
                bench.SkipWithError("export failed");
    });
    bench.counters["peak_MiB"] = peaks.exportMiB;
}

void checkRegister(benchmark::State& bench) {
    theBenchRegister();
    peaks.checkMiB = peakMemoryMiB([&] {
        for (auto _ : bench)
            if (admin({QStringLiteral("check")}) != 0)
                bench.SkipWithError("check found problems in a sound register");
    });
    bench.counters["peak_MiB"] = peaks.checkMiB;
}

sqlite3* openBare() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(theBenchRegister().path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        std::abort();
    store::registerCaseFold(db);
    return db;
}

// Steps every row of a query, handing each to `row`; the number of rows.
template <class F> qint64 each(sqlite3* db, const char* sql, F&& row) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        std::abort();
    qint64 n = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        row(stmt);
        ++n;
    }
    sqlite3_finalize(stmt);
    return n;
}

// The tasks as CSV, written the way the sqlite3 shell's csv mode writes them, the dates turned
// into calendar dates.
void bareExport(benchmark::State& bench) {
    sqlite3* db = openBare();
    FILE* sink = std::fopen("/dev/null", "w");
    for (auto _ : bench) {
        std::fputs("TASKID,PROJECTID,TITLE,LEVEL,STARTDATE,DURATION,COMPLETIONDATE,STATUS,"
                   "DESCRIPTION\r\n",
                   sink);
        each(db,
             "SELECT TASKID, PROJECTID, TITLE, LEVEL, STARTDATE, DURATION, COMPLETIONDATE, "
             "STATUS, DESCRIPTION FROM tasks ORDER BY rowid",
             [&](sqlite3_stmt* stmt) {
                 for (int c = 0; c < 9; ++c) {
                     if (c > 0)
                         std::fputc(',', sink);
                     // Dates as the export writes them, YYYY-MM-DD.
                     if (c == 4 || c == 6) {
                         if (const auto ymd = dateOf(sqlite3_column_int(stmt, c)))
                             std::fprintf(sink, "%04d-%02d-%02d", ymd->year, ymd->month, ymd->day);
                         continue;
                     }
                     const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                     if (std::strpbrk(text, ",\"\r\n")) {
                         std::fputc('"', sink);
                         for (const char* p = text; *p; ++p) {
                             if (*p == '"')
                                 std::fputc('"', sink);
                             std::fputc(*p, sink);
                         }
                         std::fputc('"', sink);
                     } else {
                         std::fputs(text, sink);
                     }
                 }
                 std::fputs("\r\n", sink);
             });
    }
    std::fclose(sink);
    sqlite3_close(db);
}

// The check's questions as plain queries: values of another type than their column's, numbers
// and unique values held twice, and records whose project, task or employee does not exist (the
// keys leave out number 0, so a lookup names that to use them).
void bareCheck(benchmark::State& bench) {
    sqlite3* db = openBare();
    const char* queries[] = {
        "SELECT rowid FROM PROJECT WHERE typeof(PROJECTID) <> 'integer' OR typeof(TITLE) <> "
        "'text' OR typeof(PROJECTLEADER) <> 'integer' OR typeof(STARTDATE) <> 'integer' OR "
        "typeof(COMPLETIONDATE) <> 'integer' OR typeof(STATUS) <> 'text' OR typeof(DESCRIPTION) "
        "<> 'text'",
        "SELECT rowid FROM tasks WHERE typeof(TASKID) <> 'integer' OR typeof(PROJECTID) <> "
        "'integer' OR typeof(TITLE) <> 'text' OR typeof(LEVEL) <> 'integer' OR typeof(STARTDATE) "
        "<> 'integer' OR typeof(DURATION) <> 'integer' OR typeof(COMPLETIONDATE) <> 'integer' OR "
        "typeof(STATUS) <> 'text' OR typeof(DESCRIPTION) <> 'text'",
        "SELECT rowid FROM ASSIGNED WHERE typeof(EMPLOYEEID) <> 'integer' OR typeof(TASKID) <> "
        "'integer'",
        "SELECT rowid FROM STATUS WHERE typeof(STATUS) <> 'text'",
        "SELECT rowid FROM STATE WHERE typeof(STATECODE) <> 'text' OR typeof(STATENAME) <> 'text'",
        "SELECT rowid FROM EMPLOYEE WHERE typeof(EMPLOYEEID) <> 'integer' OR "
        "typeof(SOCIALSECURITYNUMBER) <> 'integer' OR typeof(FIRSTNAME) <> 'text' OR "
        "typeof(LASTNAME) <> 'text' OR typeof(BIRTHDATE) <> 'integer' OR typeof(DATEHIRED) <> "
        "'integer'",
        "SELECT rowid FROM PHONE WHERE typeof(EMPLOYEEID) <> 'integer' OR typeof(PHONETYPE) <> "
        "'text' OR typeof(PHONENUMBER) <> 'integer'",
        "SELECT PROJECTID FROM PROJECT WHERE PROJECTID <> 0 GROUP BY PROJECTID HAVING count(*) > 1",
        "SELECT TASKID FROM tasks WHERE TASKID <> 0 GROUP BY TASKID HAVING count(*) > 1",
        "SELECT EMPLOYEEID FROM EMPLOYEE WHERE EMPLOYEEID <> 0 GROUP BY EMPLOYEEID HAVING "
        "count(*) > 1",
        "SELECT TASKID, EMPLOYEEID FROM ASSIGNED GROUP BY TASKID, EMPLOYEEID HAVING count(*) > 1",
        "SELECT STATUS FROM STATUS GROUP BY STATUS HAVING count(*) > 1",
        "SELECT STATECODE FROM STATE GROUP BY STATECODE HAVING count(*) > 1",
        "SELECT SOCIALSECURITYNUMBER FROM EMPLOYEE WHERE SOCIALSECURITYNUMBER <> 0 GROUP BY "
        "SOCIALSECURITYNUMBER HAVING count(*) > 1",
        "SELECT rowid FROM tasks t WHERE NOT EXISTS (SELECT 1 FROM PROJECT p WHERE p.PROJECTID = "
        "t.PROJECTID AND NOT (p.PROJECTID = 0))",
        "SELECT rowid FROM ASSIGNED a WHERE NOT EXISTS (SELECT 1 FROM tasks t WHERE t.TASKID = "
        "a.TASKID AND NOT (t.TASKID = 0)) OR NOT EXISTS (SELECT 1 FROM EMPLOYEE e WHERE "
        "e.EMPLOYEEID = a.EMPLOYEEID AND NOT (e.EMPLOYEEID = 0))",
        "SELECT rowid FROM PHONE h WHERE NOT EXISTS (SELECT 1 FROM EMPLOYEE e WHERE e.EMPLOYEEID "
        "= h.EMPLOYEEID AND NOT (e.EMPLOYEEID = 0))",
    };
    for (auto _ : bench) {
        qint64 found = 0;
        for (const char* sql : queries)
            found += each(db, sql, [](sqlite3_stmt*) {});
        if (found != 0)
            bench.SkipWithError("the bare queries found problems in a sound register");
    }
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Export/orvalis-admin", exportTasks)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Export/bare", bareExport)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Check/orvalis-admin", checkRegister)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("Check/bare", bareCheck)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const int tasks = projectCount() * 10;
    if (const double bare = reporter.of("Export/bare"); bare > 0)
        std::printf("\nExport of %d tasks: %.2f x the bare export (limit 2), peak %.0f MiB\n",
                    tasks, reporter.of("Export/orvalis-admin") / bare, peaks.exportMiB);
    if (const double bare = reporter.of("Check/bare"); bare > 0)
        std::printf("Check of %d tasks: %.2f x the bare queries (limit 2), peak %.0f MiB\n", tasks,
                    reporter.of("Check/orvalis-admin") / bare, peaks.checkMiB);
    return 0;
}
