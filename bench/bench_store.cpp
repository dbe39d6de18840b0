// Page reads in every key of Project and Tasks at 1,000 and at 1,000,000 records, and inserts
// through the store against a bare SQLite loop writing the same rows in the same transactions.
// Prints the ratios the store is held to after the usual table.

#include "RatioReporter.h"
#include "data/Dictionary.h"
#include "store/CaseFold.h"
#include "store/Table.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace orvalis;
using namespace orvalis::store;

namespace {

// This many records are read after each positioning, and the printout shows the same figure.
constexpr int kPage = 20;
// The statuses mix letter case and include non-ASCII letters, so keys over STATUS see more than
// plain ASCII.
const char* const kStatuses[] = {"Open", "Closed", "On Hold", "active", "Überfällig"};

// The buffer is filled for record number n: a 7-digit zero-padded title (4217 gives "Title
// 0004217") and a start day from 70000 to 73999. A Project record gets a leader from 1 to 500 and
// a completion 30 days after its start. Any other id is filled as Tasks: project n/10+1 (n = 25
// gives 3), level 0 to 5, duration 1 to 20, completion 20 days after the start, and an empty
// description.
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
    // Members are destroyed in reverse order, so the tables go before the database and the
    // database before the directory holding its file.
    QTemporaryDir dir;
    Database db;
    std::unique_ptr<Table> tables[2];
    explicit Filled(int rows) {
        db.setLocation(dir.filePath("register.db"));
        // Seeding with the row count gives each size the same data on every run.
        QRandomGenerator rng(rows);
        int t = 0;
        // Index 0 is Project and index 1 is Tasks, matching the table argument of pageRead.
        for (TableId id : {TableId::Project, TableId::Tasks}) {
            tables[t] = std::make_unique<Table>(db, tableDef(id));
            GenericRecord buffer(tables[t]->def());
            TableState state{&buffer};
            if (!tables[t]->open(state))
                std::abort();
            // Each table is filled in one transaction. Any failed insert or commit aborts the
            // process.
            Transaction tx(db);
            for (int i = 1; i <= rows; ++i) {
                prime(id, buffer, i, rng);
                if (!tables[t]->insert(state))
                    std::abort();
            }
            if (!tx.commit())
                std::abort();
            ++t;
        }
    }
};

// A register is built the first time its size is asked for and kept for the rest of the process.
// The million-row register is therefore filled once and shared by every key of both tables. The
// filling happens before the timed loop of whichever benchmark asks first.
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
    // Seeding with the key index gives each key its own fixed set of start records.
    QRandomGenerator rng(key);
    std::vector<Snapshot> starts;
    // The 512 start points are random record numbers from 1 to rows, passed as text. Each position
    // is saved so the timed loop can restore it cheaply.
    for (int i = 0; i < 512; ++i) {
        if (!t.fetchAt(state, QString::number(rng.bounded(rows) + 1)))
            std::abort();
        starts.push_back(t.save(state));
    }
    std::size_t i = 0;
    for (auto _ : bench) {
        // The iterations cycle through the saved starts, so iteration 513 reuses the first one. A
        // page may hold fewer than 20 records when the key ends early.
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
    QTemporaryDir dir;
    Database db;
    db.setLocation(dir.filePath("inserts.db"));
    Table t(db, tableDef(TableId::Project));
    GenericRecord buffer(t.def());
    TableState state{&buffer};
    if (!t.open(state))
        std::abort();
    // Seed 1 and the same prime calls give bareInserts exactly the same rows in the same order. n
    // carries over between iterations, so project ids never repeat.
    QRandomGenerator rng(1);
    qint64 n = 0;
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
    // The item count is iterations times perTransaction, so the framework reports records per
    // second.
    bench.SetItemsProcessed(n);
}

// The same rows into the same table and keys (created by the store), straight through SQLite.
void bareInserts(benchmark::State& bench, int perTransaction) {
    QTemporaryDir dir;
    const QString path = dir.filePath("inserts.db");
    {
        Database db;
        db.setLocation(path);
        Table t(db, tableDef(TableId::Project));
        GenericRecord buffer(t.def());
        TableState state{&buffer};
        if (!t.open(state))
            std::abort();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The collation is registered on this connection too, so any key the store built with CASEFOLD
    // can be written.
    registerCaseFold(db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt *begin, *commit, *insert;
    // BEGIN IMMEDIATE takes the write lock when the transaction starts rather than at its first
    // insert.
    sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
    sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"PROJECT\" (\"PROJECTID\", \"TITLE\", \"PROJECTLEADER\", "
                       "\"STARTDATE\", \"COMPLETIONDATE\", \"STATUS\", \"DESCRIPTION\") "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    GenericRecord buffer(tableDef(TableId::Project));
    QRandomGenerator rng(1);
    qint64 n = 0;
    for (auto _ : bench) {
        sqlite3_step(begin);
        sqlite3_reset(begin);
        for (int i = 0; i < perTransaction; ++i) {
            prime(TableId::Project, buffer, ++n, rng);
            for (int f = 0; f < 7; ++f) {
                const Value v = buffer.value(f);
                // SQLITE_TRANSIENT makes SQLite copy the text, since the UTF-8 bytes are freed at
                // the end of this block.
                if (const QString* s = std::get_if<QString>(&v)) {
                    const QByteArray utf8 = s->toUtf8();
                    sqlite3_bind_text(insert, f + 1, utf8.constData(), int(utf8.size()),
                                      SQLITE_TRANSIENT);
                } else {
                    // Any value that is not a string is read as qint64; std::get throws if it
                    // holds another type.
                    sqlite3_bind_int64(insert, f + 1, std::get<qint64>(v));
                }
            }
            if (sqlite3_step(insert) != SQLITE_DONE)
                std::abort();
            sqlite3_reset(insert);
        }
        if (sqlite3_step(commit) != SQLITE_DONE)
            std::abort();
        sqlite3_reset(commit);
    }
    bench.SetItemsProcessed(n);
    sqlite3_finalize(begin);
    sqlite3_finalize(commit);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

// Every key of both tables is registered at 1,000 and at 1,000,000 rows, for example
// "PageRead/Project:<key>/1000". Each small/large pair of names is kept for the ratio table.
int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> pagePairs;
    const char* tableNames[] = {"Project", "Tasks"};
    for (int table = 0; table < 2; ++table) {
        const TableDef& def = tableDef(table == 0 ? TableId::Project : TableId::Tasks);
        for (int key = 0; key < int(def.keys.size()); ++key) {
            std::string names[2];
            int r = 0;
            for (int rows : {1000, 1000000}) {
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
    // Each insert benchmark runs for at least 2 seconds, which adds "/min_time:2" to its reported
    // name.
    benchmark::RegisterBenchmark(insertPairs[0].first.c_str(), storeInserts, 1)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[0].second.c_str(), bareInserts, 1)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[1].first.c_str(), storeInserts, 1000)->MinTime(2.0);
    benchmark::RegisterBenchmark(insertPairs[1].second.c_str(), bareInserts, 1000)->MinTime(2.0);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The lookup matches on the start of the name. An exact name sorts before every longer name it
    // begins, so ".../1000" finds itself and not ".../1000000". An absent name gives 0, and that
    // pair is skipped.
    auto time = [&](const std::string& name) {
        // Runs with options carry them in their name ("Insert/store/1perTransaction/min_time:2").
        auto it = reporter.perIteration.lower_bound(name);
        if (it == reporter.perIteration.end() || it->first.compare(0, name.size(), name) != 0)
            return 0.0;
        return it->second;
    };
    std::printf("\nPage of %d at 1,000,000 rows / at 1,000 rows (limit 2.0):\n", kPage);
    double worst = 0;
    for (const auto& [small, large] : pagePairs) {
        if (time(small) <= 0 || time(large) <= 0)
            continue;
        const double ratio = time(large) / time(small);
        worst = std::max(worst, ratio);
        // The label drops the 9 characters of "PageRead/" and the trailing "/rows", leaving for
        // example "Tasks:<key>".
        std::printf("  %-40s %.2f\n", small.substr(9, small.rfind('/') - 9).c_str(), ratio);
    }
    std::printf("  worst                                    %.2f\n", worst);
    std::printf("\nInserts per second, store / bare SQLite (aim 0.5 or more):\n");
    for (const auto& [store, bare] : insertPairs)
        if (time(store) > 0 && time(bare) > 0)
            std::printf("  %-40s %.2f\n", store.substr(13).c_str(), time(bare) / time(store));
    return 0;
}
