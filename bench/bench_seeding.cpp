// orvalis-admin seed of 100,000 projects x 10 tasks x 2 assignments into a new register (10,000
// projects with ORVALIS_BENCH_SMALL=1), as a user runs it. Prints the bytes the seed wrote to the
// disk (write_bytes of /proc/self/io) against the size of the register it made (goal: below 3),
// and the register's size against the CSV that orvalis-admin export makes of its tables
// (goal: below 2).

#include "RatioReporter.h"
#include "tools/AdminCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

using namespace orvalis;

namespace {

int projects() {
    return qEnvironmentVariableIsSet("ORVALIS_BENCH_SMALL") ? 10000 : 100000;
}

// Bytes this process has caused to be written to the disk so far.
double writtenBytes() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("write_bytes:"))
            return line.mid(12).trimmed().toDouble();
    return 0;
}

int admin(const QStringList& args, QTextStream& out) {
    QString err;
    QTextStream errStream(&err);
    const int code = tools::runAdmin(args, out, errStream);
    if (code != 0)
        std::fprintf(stderr, "orvalis-admin %s: %s\n", qPrintable(args.join(u' ')),
                     qPrintable(err));
    return code;
}

struct Figures {
    double written = 0;
    double registerBytes = 0;
    double csvBytes = 0;
    double keyBytes = 0;   // pages of the keys' indexes
    double keyEntries = 0; // one per key per record (fewer where empty entries are left out)
} figures;

// Where the register's pages go: the keys' indexes against the records, from SQLite's page
// statistics, so that the size figure can be read against what one entry of a key must hold.
void measureKeys(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
            SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "SELECT sum(pgsize), sum(ncell * (pagetype = 'leaf')) FROM dbstat "
                           "WHERE name IN (SELECT name FROM sqlite_schema WHERE type = 'index')",
                           -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        figures.keyBytes = sqlite3_column_double(stmt, 0);
        figures.keyEntries = sqlite3_column_double(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void seed(benchmark::State& bench) {
    for (auto _ : bench) {
        bench.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seed.db"));
        qputenv("ORVALIS_DATA", path.toUtf8());
        QString out;
        QTextStream outStream(&out);
        const double before = writtenBytes();
        bench.ResumeTiming();
        const int code = admin({QStringLiteral("seed"), QStringLiteral("--projects"),
                                QString::number(projects()), QStringLiteral("--tasks-per-project"),
                                QStringLiteral("10"), QStringLiteral("--assignments-per-task"),
                                QStringLiteral("2")},
                               outStream);
        bench.PauseTiming();
        if (code != 0) {
            bench.SkipWithError("the seed failed");
            break;
        }
        figures.written = writtenBytes() - before;
        figures.registerBytes = double(QFileInfo(path).size());
        measureKeys(path);
        figures.csvBytes = 0;
        for (const char* table :
             {"Status", "State", "Employee", "Phone", "Project", "Tasks", "Assigned"}) {
            QFile csv(dir.filePath(QString::fromLatin1(table) + QStringLiteral(".csv")));
            if (!csv.open(QIODevice::WriteOnly))
                std::abort();
            QTextStream csvStream(&csv);
            if (admin({QStringLiteral("export"), QString::fromLatin1(table)}, csvStream) != 0)
                bench.SkipWithError("the export failed");
            csvStream.flush();
            figures.csvBytes += double(csv.size());
        }
        qunsetenv("ORVALIS_DATA");
        bench.ResumeTiming();
    }
    bench.counters["written_MB"] = figures.written / 1e6;
    bench.counters["register_MB"] = figures.registerBytes / 1e6;
    bench.counters["csv_MB"] = figures.csvBytes / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("Seed/x10x2", seed)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (figures.registerBytes > 0 && figures.csvBytes > 0)
        std::printf("\nSeed of %d projects x 10 tasks x 2 assignments: %.1f s, wrote %.0f MB for "
                    "a register of %.0f MB, ratio %.2f (limit 3)\n"
                    "Register %.0f MB against its CSV export %.0f MB: ratio %.2f (limit 2)\n",
                    projects(), reporter.of("Seed/") / 1000.0, figures.written / 1e6,
                    figures.registerBytes / 1e6, figures.written / figures.registerBytes,
                    figures.registerBytes / 1e6, figures.csvBytes / 1e6,
                    figures.registerBytes / figures.csvBytes);
    if (figures.keyEntries > 0)
        std::printf("Of the register: keys %.0f MB (%.0f entries, %.1f bytes each), records "
                    "%.0f MB; records alone against the CSV: ratio %.2f\n",
                    figures.keyBytes / 1e6, figures.keyEntries,
                    figures.keyBytes / figures.keyEntries,
                    (figures.registerBytes - figures.keyBytes) / 1e6,
                    (figures.registerBytes - figures.keyBytes) / figures.csvBytes);
    return 0;
}
