// The project summary of a register of N projects x 10 tasks x 3 assignments (N = 10,000, or
// $ORVALIS_BENCH_PROJECTS): its reading (the joined view with the report's steps for every row)
// against a bare SQLite query giving the same joined rows in the same order with the same
// values, held to 2 at most; then the whole report rendered to a PDF file, in pages per second.

#include "RatioReporter.h"
#include "data/TableObject.h"
#include "reporting/ProjectSummaryReading.h"
#include "store/CaseFold.h"
#include "tools/AdminCommand.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

using namespace orvalis;

namespace {

// The count falls back to 10,000 when the variable is unset, is not an integer, or is zero or
// negative; for example "abc" and "-5" both give 10,000.
int projectCount() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORVALIS_BENCH_PROJECTS", &ok);
    return ok && n > 0 ? n : 10000;
}

// The register is seeded with projectCount() projects, 10 tasks each, 3 assignments per task and
// 500 employees. A non-zero exit from the seed stops the process with the seed's error text. The
// temporary directory, and the register in it, live as long as this object.
struct BenchRegister {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("bench.db")); }
    BenchRegister() {
        qputenv("ORVALIS_DATA", path().toUtf8());
        QString out, err;
        QTextStream o(&out), e(&err);
        const QString n = QString::number(projectCount());
        if (tools::runAdmin({QStringLiteral("seed"), QStringLiteral("--projects"), n,
                             QStringLiteral("--tasks-per-project"), QStringLiteral("10"),
                             QStringLiteral("--assignments-per-task"), QStringLiteral("3"),
                             QStringLiteral("--employees"), QStringLiteral("500")},
                            o, e) != 0)
            qFatal("seed failed: %s", qPrintable(err));
        // The register location is set only after the seed has succeeded.
        setRegisterLocation(path());
    }
};

// main sets this to its local register before any benchmark runs; bare and pdf read the file path
// and directory through it.
BenchRegister* benchRegister = nullptr;
// The row and page counts hold the last iteration's figures, so main can print them once the
// benchmarks are done.
qint64 rowsRead = 0;
qint64 rowsBare = 0;
int pagesPrinted = 0;

// Each iteration builds a new Context and report, so every timed run opens the tables afresh. It
// then reads in batches of 1,000 until a batch no longer answers More.
void reading(benchmark::State& state) {
    for (auto _ : state) {
        Context ctx;
        ProjectSummaryReading report(ctx);
        if (!report.open())
            qFatal("tables not opened");
        report.restart();
        qint64 rows = 0;
        while (report.read(1000, [&rows](const ReportRow& row) {
            rows += qint64(row.size() > 0);
            return true;
        }) == ReportReading::Step::More) {
        }
        rowsRead = rows;
    }
    state.counters["rows"] = double(rowsRead);
}

// The byte count bounds the text, so a column needs no terminating zero. A NULL column, such as a
// join that found no row, gives an empty string.
QString text(sqlite3_stmt* s, int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// The same rows as the report's view, with the leader's and the employee's names, materialised
// the same way (numbers and texts in variants).
void bare(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(benchRegister->path().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The query orders by COLLATE CASEFOLD, so this collation must be registered first; otherwise
    // SQLite refuses to prepare the statement.
    store::registerCaseFold(db);
    // The left joins keep projects without tasks and tasks without assignments. Each such row
    // still comes out once, with NULLs in the missing columns.
    const char* sql =
        "SELECT p.PROJECTID, p.TITLE, p.STARTDATE, p.COMPLETIONDATE, p.STATUS, p.DESCRIPTION, "
        "t.TASKID, t.TITLE, t.STARTDATE, t.DURATION, t.COMPLETIONDATE, t.STATUS, "
        "t.DESCRIPTION, a.EMPLOYEEID, l.FIRSTNAME, l.LASTNAME, e.FIRSTNAME, e.LASTNAME "
        "FROM PROJECT p "
        "LEFT JOIN tasks t ON t.PROJECTID = p.PROJECTID "
        "LEFT JOIN ASSIGNED a ON a.TASKID = t.TASKID "
        "LEFT JOIN EMPLOYEE e ON e.EMPLOYEEID = a.EMPLOYEEID "
        "LEFT JOIN EMPLOYEE l ON l.EMPLOYEEID = p.PROJECTLEADER "
        "ORDER BY p.TITLE COLLATE CASEFOLD, p.rowid, t.LEVEL, t.STARTDATE, t.rowid, "
        "a.EMPLOYEEID, a.rowid";
    // The statement is prepared once, outside the timing. Resetting it after each iteration lets
    // the next iteration run it again from the first row.
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    for (auto _ : state) {
        qint64 rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The values are not in SELECT order: 3 integers, 6 texts, 5 integers and 2 joined
            // names make the 16 values reserved here.
            ReportRow row;
            row.reserve(16);
            for (int c : {0, 2, 3})
                row.emplace_back(qint64(sqlite3_column_int64(stmt, c)));
            for (int c : {1, 4, 5, 7, 11, 12})
                row.emplace_back(text(stmt, c));
            for (int c : {6, 8, 9, 10, 13})
                row.emplace_back(qint64(sqlite3_column_int64(stmt, c)));
            // When a project has no leader row, the name is a lone space: an empty first name, '
            // ', then an empty last name.
            row.emplace_back(text(stmt, 14) + u' ' + text(stmt, 15));
            row.emplace_back(text(stmt, 16) + u' ' + text(stmt, 17));
            rows += qint64(row.size() > 0);
        }
        sqlite3_reset(stmt);
        rowsBare = rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    state.counters["rows"] = double(rowsBare);
}

// Each iteration renders the whole report into the same summary.pdf, overwriting the last one. The
// page size comes from the report's layout, and device.end() finishes the file after the last
// page.
void pdf(benchmark::State& state) {
    for (auto _ : state) {
        Context ctx;
        ProjectSummaryReading report(ctx);
        if (!report.open())
            qFatal("tables not opened");
        QPdfWriter writer(benchRegister->dir.filePath(QStringLiteral("summary.pdf")));
        DevicePages device(writer, report.layout().pageWidth, report.layout().pageHeight);
        pagesPrinted = renderAll(report, device);
        device.end();
    }
    state.counters["pages"] = pagesPrinted;
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform must be in the environment before the application object is built,
    // since Qt picks its platform at construction.
    QGuiApplication app(argc, argv);
    BenchRegister reg;
    benchRegister = &reg;
    benchmark::RegisterBenchmark("Summary/reading", reading)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Summary/bareSql", bare)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Summary/pdf", pdf)->Iterations(1)->Unit(benchmark::kMillisecond);
    // Initialize comes after registration, so command-line filters apply to all three benchmarks.
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double read = reporter.of("Summary/reading");
    const double sql = reporter.of("Summary/bareSql");
    // For example, 1,200 ms for the reading against 800 ms for bare SQL prints a ratio of 1.50,
    // within the limit of 2.
    if (read > 0 && sql > 0)
        std::printf("\nProject summary of %d projects: %lld rows read in %.0f ms, bare SQL %lld "
                    "rows in %.0f ms, ratio %.2f (limit 2)\n",
                    projectCount(), rowsRead, read, rowsBare, sql, read / sql);
    // The figure is in milliseconds: 250 pages in 5,000 ms prints 5.0 s and 50 pages per second.
    if (const double ms = reporter.of("Summary/pdf"); ms > 0)
        std::printf("PDF: %d pages in %.1f s, %.0f pages per second\n", pagesPrinted, ms / 1000.0,
                    pagesPrinted / (ms / 1000.0));
    // The register location is cleared before the register's directory is removed on return.
    setRegisterLocation(QString());
    return 0;
}
