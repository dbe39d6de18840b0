// The store on a PostgreSQL server: page reads in every key of Project and Tasks at 1,000 records
// and at a large register (1,000,000 records; ORVALIS_BENCH_PG_ROWS sets another size), and
// inserts through the store against a bare libpq loop writing the same rows, keys and folded
// key columns in the same transactions. Needs a server: ORVALIS_BENCH_PG (or ORVALIS_TEST_PG, as
// scripts/with-postgres sets it) is its address; each register is a schema of its own there,
// dropped at the end. Prints the ratios the store is held to after the usual table.

#include "RatioReporter.h"
#include "data/Dictionary.h"
#include "store/PostgresBackend.h"
#include "store/Table.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace orvalis;
using namespace orvalis::store;

namespace {

// Each timed page read steps through at most this many records after positioning.
constexpr int kPage = 20;
// The statuses mix upper and lower case and include a non-ASCII letter, so the folded key columns
// get more than plain ASCII to fold.
const char* const kStatuses[] = {"Open", "Closed", "On Hold", "active", "Überfällig"};

// ORVALIS_BENCH_PG wins when set and non-empty; otherwise ORVALIS_TEST_PG is used. If both are
// empty, the result is empty and main stops with exit code 2.
QString serverAddress() {
    const QString own = qEnvironmentVariable("ORVALIS_BENCH_PG");
    return own.isEmpty() ? qEnvironmentVariable("ORVALIS_TEST_PG") : own;
}

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number. That case, and
// any size of 1000 or less, falls back to 1,000,000, so the large register is always bigger than
// the 1,000-row one.
int largeRows() {
    const int rows = qEnvironmentVariableIntValue("ORVALIS_BENCH_PG_ROWS");
    return rows > 1000 ? rows : 1000000;
}

// Each statement gets a fresh connection, with notices dropped. Only PGRES_COMMAND_OK counts as
// success, so a statement that returns rows reports false.
bool serverExec(const QByteArray& sql) {
    PGconn* conn = PQconnectdb(serverAddress().toUtf8().constData());
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(conn, sql.constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    PQfinish(conn);
    return ok;
}

// A schema of its own on the server for one register, dropped when the benchmark ends.
struct Schema {
    QByteArray name;
    QString address;
    explicit Schema(const char* what) {
        // The random suffix, up to 2^30, keeps repeated schemas of one kind apart, such as one
        // "pages" schema per register size.
        name = QByteArray("bench_") + what + '_' +
               QByteArray::number(QRandomGenerator::global()->bounded(1 << 30));
        if (!serverExec("CREATE SCHEMA " + name))
            std::abort();
        const QString base = serverAddress();
        address = base + (base.contains(u'?') ? u'&' : u'?') +
                  QStringLiteral("options=-csearch_path%3D") + QString::fromLatin1(name);
    }
    // CASCADE drops the tables and keys the store created inside the schema along with it.
    ~Schema() { serverExec("DROP SCHEMA " + name + " CASCADE"); }
};

// Fills the record by column position, reading rng in a fixed sequence, so one seed always gives
// the same rows. Days fall in 70000..73999. Titles are zero-padded to seven digits.
void prime(TableId id, Record& r, qint64 n, QRandomGenerator& rng) {
    const qint64 day = 70000 + rng.bounded(4000);
    const QString title = QStringLiteral("Title %1").arg(rng.bounded(1000000), 7, 10, QChar('0'));
    const QString status = QString::fromUtf8(kStatuses[rng.bounded(5)]);
    if (id == TableId::Project) {
        r.setValue(0, n);
        r.setValue(1, title);
        r.setValue(2, qint64(rng.bounded(500) + 1));
        r.setValue(3, day);
        r.setValue(4, day + 30);
        r.setValue(5, status);
        r.setValue(6, QStringLiteral("A project of some length and purpose."));
    } else {
        r.setValue(0, n);
        // Ten task numbers share a project id: n=1..9 gives 1, n=10..19 gives 2.
        r.setValue(1, n / 10 + 1);
        r.setValue(2, title);
        r.setValue(3, qint64(rng.bounded(6)));
        r.setValue(4, day);
        r.setValue(5, qint64(rng.bounded(20) + 1));
        r.setValue(6, day + 20);
        r.setValue(7, status);
        r.setValue(8, QString());
    }
}

// A register holding `rows` projects and `rows` tasks, filled once.
struct Filled {
    // Declared before db, so the schema exists before the store connects and is dropped only after
    // db is destroyed.
    Schema schema{"pages"};
    Database db;
    std::unique_ptr<Table> tables[2];
    explicit Filled(int rows) {
        db.setLocation(schema.address);
        // Seeding with the row count makes each size's content the same on every run.
        QRandomGenerator rng(rows);
        int t = 0;
        for (TableId id : {TableId::Project, TableId::Tasks}) {
            tables[t] = std::make_unique<Table>(db, tableDef(id));
            GenericRecord buffer(tables[t]->def());
            TableState state{&buffer};
            if (!tables[t]->open(state))
                std::abort();
            // Rows are committed in batches of 5000, one transaction per batch.
            for (int done = 0; done < rows;) {
                Transaction tx(db);
                for (int i = 0; i < 5000 && done < rows; ++i) {
                    prime(id, buffer, ++done, rng);
                    if (!tables[t]->insert(state))
                        std::abort();
                }
                if (!tx.commit())
                    std::abort();
            }
            ++t;
        }
        // ANALYZE with no table name gathers statistics for every table the connection reaches,
        // the new ones included, so the planner sees the real sizes.
        serverExec("ANALYZE");
    }
};

// Each size is filled once and kept for every page-read benchmark and repeated call at that size.
// The schemas are dropped only when the map is destroyed after main returns.
Filled& registerOf(int rows) {
    static std::map<int, std::unique_ptr<Filled>> filled;
    auto& r = filled[rows];
    if (!r)
        r = std::make_unique<Filled>(rows);
    return *r;
}

// Positions at a random record's key value and reads the page of 20 that follows.
void pageRead(benchmark::State& bench, int table, int key, int rows) {
    Filled& reg = registerOf(rows);
    Table& t = *reg.tables[table];
    GenericRecord buffer(t.def());
    TableState state{&buffer};
    if (!t.open(state))
        std::abort();
    // The 256 start points are fetched and saved before timing, so the timed loop only restores,
    // positions and reads.
    QRandomGenerator rng(key);
    std::vector<Snapshot> starts;
    for (int i = 0; i < 256; ++i) {
        // fetchAt receives a random number from 1 to rows as text. Any failure aborts the run.
        if (!t.fetchAt(state, QString::number(rng.bounded(rows) + 1)))
            std::abort();
        starts.push_back(t.save(state));
    }
    std::size_t i = 0;
    for (auto _ : bench) {
        // Cycles through the saved starts in turn; i modulo 256 repeats them after 256 iterations.
        t.restore(state, starts[i++ % starts.size()]);
        t.setPosition(state, key);
        for (int n = 0; n < kPage; ++n)
            if (!t.next(state))
                break;
        benchmark::DoNotOptimize(buffer.value(0));
    }
    t.close(state);
}

// `perTransaction` projects per transaction, through the store.
void storeInserts(benchmark::State& bench, int perTransaction) {
    Schema schema("store");
    Database db;
    db.setLocation(schema.address);
    Table t(db, tableDef(TableId::Project));
    GenericRecord buffer(t.def());
    TableState state{&buffer};
    if (!t.open(state))
        std::abort();
    QRandomGenerator rng(1);
    // n keeps rising across iterations, so every inserted PROJECTID is new, and at the end it
    // equals the total rows written.
    qint64 n = 0;
    // Each iteration is one transaction of perTransaction rows. The items count therefore makes
    // items per second a row rate.
    for (auto _ : bench) {
        Transaction tx(db);
        for (int i = 0; i < perTransaction; ++i) {
            prime(TableId::Project, buffer, ++n, rng);
            if (!t.insert(state))
                std::abort();
        }
        if (!tx.commit())
            std::abort();
    }
    bench.SetItemsProcessed(n);
    t.close(state);
    db.close();
}

// The same rows into the same table and keys (created by the store), straight through libpq:
// one prepared INSERT a row, its folded title and status computed as the store computes them.
void bareInserts(benchmark::State& bench, int perTransaction) {
    Schema schema("bare");
    {
        Database db;
        db.setLocation(schema.address);
        Table t(db, tableDef(TableId::Project));
        GenericRecord buffer(t.def());
        TableState state{&buffer};
        if (!t.open(state))
            std::abort();
        t.close(state);
    }
    PGconn* conn = PQconnectdb(schema.address.toUtf8().constData());
    PGresult* made =
        PQprepare(conn, "insert",
                  "INSERT INTO \"PROJECT\" (\"PROJECTID\", \"TITLE\", \"_fold_TITLE\", "
                  "\"PROJECTLEADER\", \"STARTDATE\", \"COMPLETIONDATE\", \"STATUS\", "
                  "\"_fold_STATUS\", \"DESCRIPTION\") VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
                  9, nullptr);
    if (PQresultStatus(made) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s\n", PQresultErrorMessage(made));
        std::abort();
    }
    PQclear(made);
    GenericRecord buffer(tableDef(TableId::Project));
    // Seed 1, as in storeInserts, so both loops write identical rows in the same order.
    QRandomGenerator rng(1);
    qint64 n = 0;
    // The two folded columns, positions 2 and 7, are sent as binary with explicit lengths. The
    // other parameters go as text.
    const int formats[9] = {0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (auto _ : bench) {
        PQclear(PQexec(conn, "BEGIN"));
        for (int i = 0; i < perTransaction; ++i) {
            prime(TableId::Project, buffer, ++n, rng);
            // Each parameter comes from the record prime just filled, with the folded keys
            // computed by the store's own foldedKey.
            QByteArray data[9] = {QByteArray::number(toInteger(buffer.value(0))),
                                  toText(buffer.value(1)).toUtf8(),
                                  PostgresBackend::foldedKey(toText(buffer.value(1))),
                                  QByteArray::number(toInteger(buffer.value(2))),
                                  QByteArray::number(toInteger(buffer.value(3))),
                                  QByteArray::number(toInteger(buffer.value(4))),
                                  toText(buffer.value(5)).toUtf8(),
                                  PostgresBackend::foldedKey(toText(buffer.value(5))),
                                  toText(buffer.value(6)).toUtf8()};
            const char* values[9];
            int lengths[9];
            for (int f = 0; f < 9; ++f) {
                values[f] = data[f].constData();
                lengths[f] = int(data[f].size());
            }
            PGresult* done = PQexecPrepared(conn, "insert", 9, values, lengths, formats, 0);
            if (PQresultStatus(done) != PGRES_COMMAND_OK)
                std::abort();
            PQclear(done);
        }
        PGresult* committed = PQexec(conn, "COMMIT");
        if (PQresultStatus(committed) != PGRES_COMMAND_OK)
            std::abort();
        PQclear(committed);
    }
    bench.SetItemsProcessed(n);
    PQfinish(conn);
}

} // namespace

int main(int argc, char** argv) {
    if (serverAddress().isEmpty()) {
        std::fprintf(stderr, "bench_postgres: no server; set ORVALIS_BENCH_PG or run it through "
                             "scripts/with-postgres\n");
        return 2;
    }
    // Holds the 1,000-row and large-row benchmark names of each key, so the ratio can be printed
    // after the run.
    std::vector<std::pair<std::string, std::string>> pagePairs;
    const char* tableNames[] = {"Project", "Tasks"};
    // Registers one page-read pair for every key defined on Project and on Tasks.
    for (int table = 0; table < 2; ++table) {
        const TableDef& def = tableDef(table == 0 ? TableId::Project : TableId::Tasks);
        for (int key = 0; key < int(def.keys.size()); ++key) {
            std::string names[2];
            int r = 0;
            for (int rows : {1000, largeRows()}) {
                names[r] = std::string("PageRead/") + tableNames[table] + ':' +
                           def.keys[std::size_t(key)].name.toStdString() + '/' +
                           std::to_string(rows);
                benchmark::RegisterBenchmark(names[r].c_str(), pageRead, table, key, rows);
                ++r;
            }
            pagePairs.emplace_back(names[0], names[1]);
        }
    }
    const std::pair<std::string, std::string> insertPairs[] = {
        {"Insert/store/1perTransaction", "Insert/bare/1perTransaction"},
        {"Insert/store/1000perTransaction", "Insert/bare/1000perTransaction"}};
    benchmark::RegisterBenchmark(insertPairs[0].first.c_str(), storeInserts, 1)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[0].second.c_str(), bareInserts, 1)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[1].first.c_str(), storeInserts, 1000)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[1].second.c_str(), bareInserts, 1000)->MinTime(2.0);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nPage of %d at %d rows / at 1,000 rows (limit 2.0):\n", kPage, largeRows());
    double worst = 0;
    // A pair with a non-positive time on either side is skipped, and the worst ratio is taken over
    // the rest.
    for (const auto& [small, large] : pagePairs) {
        const double a = reporter.of(small);
        const double b = reporter.of(large);
        if (a <= 0 || b <= 0)
            continue;
        worst = std::max(worst, b / a);
        // substr(9) drops "PageRead/", and the length cut drops the row count.
        // "PageRead/Project:KEY/1000" prints as "Project:KEY".
        std::printf("  %-40s %.2f\n", small.substr(9, small.rfind('/') - 9).c_str(), b / a);
    }
    std::printf("  worst                                    %.2f\n", worst);
    std::printf("\nInserts per second, store / bare libpq (aim 0.5 or more):\n");
    // Both loops insert the same rows per iteration, so bare time divided by store time equals
    // store rate divided by bare rate. substr(13) drops "Insert/store/".
    for (const auto& [store, bare] : insertPairs)
        if (reporter.of(store) > 0 && reporter.of(bare) > 0)
            std::printf("  %-40s %.2f\n", store.substr(13).c_str(),
                        reporter.of(bare) / reporter.of(store));
    return 0;
}
