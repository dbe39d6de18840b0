/*
 * Tests the store's Table layer over the people table. It covers case-folded order and lookup,
 * unique and deferred keys, walks by next and previous, snapshots and positions, and the stored
 * form of values. It also covers change detection between contexts, handles and stations,
 * transactions, unreadable values, walks of some fields and whole-table checks. Most cases build a
 * Fixture, add records through it and compare the names a walk meets. Some open the file through
 * raw SQLite to plant values the program would never write, or to inspect index lists and query
 * plans, skipping that when RegisterPlace reports a server.
 */
#include "PeopleTable.h"
#include "support/RegisterPlace.h"

#include "store/CaseFold.h"
#include "store/PostgresBackend.h"
#include "store/SqliteBackend.h"
#include "store/Table.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>

using namespace orvalis;
using namespace orvalis::store;
using namespace orvalis::test;

namespace {

// A register in a temporary directory with the people table open in one context.
struct Fixture {
    // Members are declared in dependency order: db needs the place's location, people needs db,
    // buffer needs the table's definition, and state needs the buffer.
    RegisterPlace place;
    Database db;
    Table people{db, peopleTable()};
    GenericRecord buffer{people.def()};
    TableState state{&buffer};

    Fixture() {
        db.setLocation(place.location());
        const Result<OpenState> opened = people.open(state);
        // A failed open reports the backend's message text.
        QVERIFY2(opened.ok(), qPrintable(opened.ok() ? QString() : opened.error().text));
    }

    // Sets every field a caller may vary and gives each record the next ID, so the first record
    // added gets ID 1. The buffer and state are left on the inserted record, which lets several
    // tests update it straight away.
    void add(const QString& name, const QString& city = {}, qint64 amount = 0,
             const QString& code = {}) {
        people.clear(state);
        buffer.setValue(ID, ++lastId);
        buffer.setValue(NAME, name);
        buffer.setValue(CITY, city);
        buffer.setValue(AMOUNT, amount);
        buffer.setValue(CODE, code);
        const Status s = people.insert(state);
        QVERIFY2(s.ok(), qPrintable(s.text()));
    }

    // The names met walking key `key` forwards from its start.
    QStringList walk(int key) {
        QStringList names;
        people.setOrder(state, key);
        // The walk stops at the first status that is not ok, whatever its kind.
        while (people.next(state))
            names << toText(buffer.value(NAME));
        return names;
    }

    // After a walk this is the last record read, because reading past either end leaves the buffer
    // as it was.
    QString name() const { return toText(buffer.value(NAME)); }

    // Counts the IDs handed out by add(). It starts at 0, so the first record gets 1.
    qint64 lastId = 0;
};

// The SQLite register answering only record by record: the whole-table reads and the walk's
// read-ahead fall back to what every engine gets without writing its own.
class RecordByRecord final : public Backend {
public:
    // Every override forwards unchanged to this SQLite backend.
    SqliteBackend inner;
    Result<OpenState> open(const QString& l) override { return inner.open(l); }
    Result<OpenState> openForReading(const QString& l) override { return inner.openForReading(l); }
    void close() override { inner.close(); }
    bool isOpen() const override { return inner.isOpen(); }
    bool isReadOnly() const override { return inner.isReadOnly(); }
    Result<int> attach(const TableDef& def) override { return inner.attach(def); }
    Status rebuildKeys(int t) override { return inner.rebuildKeys(t); }
    Result<Row> seek(int t, int k, Seek how, const Values& v, int c, qint64 row) override {
        return inner.seek(t, k, how, v, c, row);
    }
    Result<Row> fetch(int t, int k, const Values& v) override { return inner.fetch(t, k, v); }
    Result<Row> read(int t, qint64 row) override { return inner.read(t, row); }
    Result<Row> readNext(int t, qint64 row) override { return inner.readNext(t, row); }
    Result<qint64> insert(int t, const Values& v) override { return inner.insert(t, v); }
    Status update(int t, qint64 row, const Values& i, const Values& v, quint64 mark) override {
        return inner.update(t, row, i, v, mark);
    }
    Status remove(int t, qint64 row) override { return inner.remove(t, row); }
    Status begin() override { return inner.begin(); }
    Status commit() override { return inner.commit(); }
    Status rollback() override { return inner.rollback(); }
    int transactionDepth() const override { return inner.transactionDepth(); }
};

// What happens between the read of a record and the write of a change of it
// (changeWatchingUnderTheWriteLock).
enum Between {
    // The write follows the read with nothing in between.
    Nothing,
    // A second TableState on the same Table changes the record.
    OtherContextChanged,
    // A second Table with prefix ALI on the same Database changes the record.
    AliasChanged,
    // A second TableState deletes the record.
    OtherContextDeleted,
    // A different record, b, changes, while the record read stays untouched.
    OtherRecordChanged,
    ChangeUndoneBeforeRead,   // a save point's change undone, the read made before it
    ChangeUndoneAfterRead,    // the read made after a save point's change that is undone
    ReadInReleasedSavePoint,  // the read made in a save point that was kept
    StationBeforeTransaction, // read, another station changes it, then the transaction
    // The record is read in an earlier committed transaction. A separate Database on the same file
    // then changes it before the checked transaction begins.
    StationBetweenTransactions,
};

// Collapses a comparison result to -1, 0 or 1, so the rows state only its direction.
int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

class TestTable : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the expected sign of comparing a with b. The test also checks that the
    // swapped call gives the opposite sign.
    void caseFoldCompares_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("ascii case") << "abc"
                                    << "ABC" << 0;
        QTest::newRow("umlaut case") << "müller"
                                     << "MÜLLER" << 0;
        // Folding covers whole sequences, not single characters: ß folds to ss, so straße and
        // STRASSE compare equal.
        QTest::newRow("sharp s") << "straße"
                                 << "STRASSE" << 0;
        // é and É fold together, so the second letters decide, and a comes before b.
        QTest::newRow("accented order") << "éa"
                                        << "Éb" << -1;
        QTest::newRow("letters") << "apple"
                                 << "Banana" << -1;
        // Letters compare as upper case, and '_' follows 'Z' in ASCII, so _x sorts after apple.
        QTest::newRow("sorts as upper case") << "_x"
                                             << "apple" << 1;
        QTest::newRow("prefix") << "ab"
                                << "ABC" << -1;
        QTest::newRow("empty") << ""
                               << "a" << -1;
        // Ä is not reduced to A, so zeta sorts before Ärger.
        QTest::newRow("non-ascii after ascii") << "zeta"
                                               << "Ärger" << -1;
    }
    void caseFoldCompares() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        const QByteArray x = a.toUtf8();
        const QByteArray y = b.toUtf8();
        QCOMPARE(sign(caseFoldCompare(x.constData(), int(x.size()), y.constData(), int(y.size()))),
                 expected);
        QCOMPARE(sign(caseFoldCompare(y.constData(), int(y.size()), x.constData(), int(x.size()))),
                 -expected);
    }

    // Ties keep the order of storing, so ALPHA, added earlier, comes before alpha. _under,
    // compared as upper case, follows every letter, and a fetch by BETA finds beta.
    void caseInsensitiveOrderAndSearch() {
        Fixture f;
        for (const char* name : {"beta", "ALPHA", "Gamma", "alpha", "_under"})
            f.add(name);
        QCOMPARE(f.walk(ByName), (QStringList{"ALPHA", "alpha", "beta", "Gamma", "_under"}));

        f.buffer.setValue(NAME, QStringLiteral("BETA"));
        QVERIFY(f.people.fetch(f.state, ByName).ok());
        QCOMPARE(f.name(), QStringLiteral("beta"));

        // A partial name positions the walk, and the next() that follows returns the first entry
        // not before "gam".
        f.buffer.setValue(NAME, QStringLiteral("gam"));
        f.people.setPosition(f.state, ByName);
        QVERIFY(f.people.next(f.state).ok());
        QCOMPARE(f.name(), QStringLiteral("Gamma"));
    }

    // The insert of code AB collides with the stored ab on ByCode. The error names that key by its
    // index, and the second record is not stored.
    void uniqueKeyRejectsDuplicatesIgnoringCase() {
        Fixture f;
        f.add("one", {}, 0, "ab");
        f.people.clear(f.state);
        f.buffer.setValue(NAME, QStringLiteral("two"));
        f.buffer.setValue(CODE, QStringLiteral("AB"));
        const Status s = f.people.insert(f.state);
        QVERIFY(s.is(ErrorKind::DuplicateKey));
        QCOMPARE(s.error().key, int(ByCode));
        QCOMPARE(f.walk(ByName), QStringList{"one"});
    }

    // A key that allows duplicates but is kept unique in the store: a repeated number is refused
    // naming the key, empty numbers are not entries, and the order is the key's own. A register
    // written before the key was kept unique opens even with a repeated number in it.
    void keyKeptUniqueInTheStore() {
        RegisterPlace place;
        const QString path = place.location();
        // The same people table, with only the ById key's uniqueInStore flag set as asked.
        auto numbered = [](bool keptUnique) {
            TableDef def = peopleTable();
            def.keys[ById].uniqueInStore = keptUnique;
            return def;
        };
        auto addNumber = [](Table& table, TableState& state, qint64 id, const char* name) {
            table.clear(state);
            state.buffer->setValue(ID, id);
            state.buffer->setValue(NAME, QString::fromLatin1(name));
            return table.insert(state);
        };
        {
            Database db;
            db.setLocation(path);
            Table people{db, numbered(true)};
            GenericRecord buffer{people.def()};
            TableState state{&buffer};
            QVERIFY(people.open(state).ok());
            QVERIFY(addNumber(people, state, 1, "one").ok());
            const Status repeated = addNumber(people, state, 1, "again");
            QVERIFY(repeated.is(ErrorKind::DuplicateKey));
            QCOMPARE(repeated.error().key, int(ById));
            // ID 0 is an empty number, so both of these inserts are accepted and neither enters
            // the key. The ById walk therefore meets only "one".
            QVERIFY(addNumber(people, state, 0, "none").ok());
            QVERIFY(addNumber(people, state, 0, "nor this").ok());
            people.setOrder(state, ById);
            QVERIFY(people.next(state).ok());
            QCOMPARE(toText(buffer.value(NAME)), QStringLiteral("one"));
            QVERIFY(people.next(state).is(ErrorKind::EndOfFile));
        }
        // A second file is written while the key is not kept unique, so it can hold ID 4 twice.
        const QString older = place.location(QStringLiteral("older.db"));
        {
            Database db;
            db.setLocation(older);
            Table people{db, numbered(false)};
            GenericRecord buffer{people.def()};
            TableState state{&buffer};
            QVERIFY(people.open(state).ok());
            QVERIFY(addNumber(people, state, 4, "first").ok());
            QVERIFY(addNumber(people, state, 4, "second").ok());
        }
        // Reopened with the key kept unique, the register with a repeated number still opens and
        // accepts a new number.
        Database db;
        db.setLocation(older);
        Table people{db, numbered(true)};
        GenericRecord buffer{people.def()};
        TableState state{&buffer};
        QVERIFY(people.open(state).ok());
        QVERIFY(addNumber(people, state, 5, "third").ok());
    }

    // Older registers kept an automatic number twice: the key's own index and a unique one
    // beside it. The first open that may write leaves one index per number, unique unless the
    // register already repeats a number, and every record where it was.
    void olderRegisterKeepsOneIndexPerNumber_data() {
        // ids are inserted through a definition that does not keep the key unique, and twin adds a
        // second unique index on ID beside the key's own. unique says whether the one index left
        // after reopening should be unique.
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<bool>("twin");
        QTest::addColumn<bool>("unique");
        QTest::newRow("own index and a unique twin") << QList<qint64>{3, 1, 2} << true << true;
        QTest::newRow("plain index alone") << QList<qint64>{3, 1, 2} << false << true;
        QTest::newRow("a number held twice") << QList<qint64>{4, 4, 5} << false << false;
    }
    void olderRegisterKeepsOneIndexPerNumber() {
        QFETCH(QList<qint64>, ids);
        QFETCH(bool, twin);
        QFETCH(bool, unique);
        QTemporaryDir dir;
        const QString path = dir.filePath("older.db");
        auto numbered = [](bool keptUnique) {
            TableDef def = peopleTable();
            def.keys[ById].uniqueInStore = keptUnique;
            return def;
        };
        // Returns the IDs in ById order, read back through the store.
        auto idsByKey = [](Table& table, TableState& state) {
            QList<qint64> found;
            table.setOrder(state, ById);
            while (table.next(state))
                found << std::get<qint64>(state.buffer->value(ID));
            return found;
        };
        {
            Database db;
            db.setLocation(path);
            Table people{db, numbered(false)};
            GenericRecord buffer{people.def()};
            TableState state{&buffer};
            QVERIFY(people.open(state).ok());
            for (qint64 id : ids) {
                people.clear(state);
                buffer.setValue(ID, id);
                QVERIFY(people.insert(state).ok());
            }
        }
        // Runs a statement on the file directly. Column 0 is read as text and column 1 as an
        // integer, and the rows are flattened into one list.
        auto onFile = [&path](const char* sql) {
            sqlite3* db = nullptr;
            sqlite3_open(path.toUtf8().constData(), &db);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
            QStringList rows;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                rows << QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                     << QString::number(sqlite3_column_int(stmt, 1));
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return rows;
        };
        // The twin index leaves out ID 0, the empty number, just as the key does.
        if (twin)
            onFile("CREATE UNIQUE INDEX PEOPLE_ById_unique ON PEOPLE (ID) WHERE NOT (ID = 0)");

        Database db;
        db.setLocation(path);
        Table people{db, numbered(true)};
        GenericRecord buffer{people.def()};
        TableState state{&buffer};
        // This open may write, so it reshapes the indexes before anything is read.
        QVERIFY(people.open(state).ok());
        QList<qint64> sorted = ids;
        std::sort(sorted.begin(), sorted.end());
        // Every record survives in key order; for example, {3, 1, 2} reads back as {1, 2, 3}.
        QCOMPARE(idsByKey(people, state), sorted);
        // Only one index named with the PEOPLE_ById prefix remains. Its unique flag is 1 unless
        // the file already repeats a number, as {4, 4, 5} does.
        QCOMPARE(onFile("SELECT name, \"unique\" FROM pragma_index_list('PEOPLE') "
                        "WHERE name LIKE 'PEOPLE_ById%'"),
                 (QStringList{"PEOPLE_ById", unique ? "1" : "0"}));
        people.clear(state);
        buffer.setValue(ID, ids.front());
        // Inserting the first ID again puts the flag to work: 3 is refused as a duplicate, while
        // the repeated 4 is accepted.
        QCOMPARE(people.insert(state).is(ErrorKind::DuplicateKey), unique);
    }

    // A bulk load lets go of the keys that allow repeated values: their orders still read right
    // meanwhile, unique keys still refuse, and the keys come back packed afterwards, or at the
    // next open that may write when the load never finished.
    void deferredKeysReadAndComeBack() {
        if (RegisterPlace::onServer())
            QSKIP(
                "the server keeps every key through a load; this looks into the file's index list");
        Fixture f;
        f.add("carl", "Oslo", 1, "C");
        // Keys that allow repeats are let go from here on. The inserts that follow still go
        // through the unique ByCode and ByAmount keys.
        QVERIFY(f.people.deferKeys().ok());
        f.add("anna", "Bergen", 2, "A");
        f.add("bert", "Oslo", 3, "B");
        QCOMPARE(f.walk(ByName), (QStringList{"anna", "bert", "carl"}));
        QCOMPARE(f.walk(ByCityName), (QStringList{"anna", "bert", "carl"}));
        f.people.clear(f.state);
        f.buffer.setValue(NAME, QStringLiteral("again"));
        f.buffer.setValue(CODE, QStringLiteral("A"));
        QVERIFY(f.people.insert(f.state).is(ErrorKind::DuplicateKey));

        // Lists the PEOPLE indexes that were created by a statement, read through a separate
        // connection. Indexes SQLite makes for its own constraints have no sql, so they are left
        // out.
        auto keys = [&f] {
            sqlite3* db = nullptr;
            sqlite3_open(f.db.location().toUtf8().constData(), &db);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db,
                               "SELECT name FROM sqlite_schema WHERE type = 'index' AND "
                               "tbl_name = 'PEOPLE' AND sql IS NOT NULL ORDER BY name",
                               -1, &stmt, nullptr);
            QStringList names;
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return names;
        };
        const QStringList every = {"PEOPLE_ByAmount", "PEOPLE_ByCityName", "PEOPLE_ByCode",
                                   "PEOPLE_ById", "PEOPLE_ByName"};
        // While keys are deferred, only the two unique keys, ByCode and ByAmount, keep an index.
        QCOMPARE(keys().size(), 2);
        QVERIFY(f.people.restoreKeys().ok());
        QCOMPARE(keys(), every);
        QCOMPARE(f.walk(ByName), (QStringList{"anna", "bert", "carl"}));

        // Keys are deferred again and never restored. A fresh Database that may write finds them
        // missing at open and brings all five back.
        QVERIFY(f.people.deferKeys().ok());
        Database again;
        again.setLocation(f.db.location());
        Table people{again, peopleTable()};
        GenericRecord buffer{people.def()};
        TableState state{&buffer};
        QVERIFY(people.open(state).ok());
        QCOMPARE(keys(), every);
    }

    // Inside a transaction an order is read a page at a time; a walk still meets every record
    // once in order, both ways, and sees what the transaction writes along the way.
    void walkInsideATransaction_data() {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("writeOnTheWay");
        QTest::newRow("forward") << true << false;
        QTest::newRow("backward") << false << false;
        QTest::newRow("forward, writing") << true << true;
        QTest::newRow("backward, writing") << false << true;
    }
    // Going forward, the 40th record met is n039; going backward, it is n060. n050 lies ahead
    // either way and is renamed "a" or "z", which puts it behind the walk. n0455 is added between
    // n045 and n046, also ahead. So the walk misses n050 and meets n0455, and the expected list is
    // adjusted and sorted again to match.
    void walkInsideATransaction() {
        QFETCH(bool, forward);
        QFETCH(bool, writeOnTheWay);
        Fixture f;
        QStringList expected;
        for (int i = 0; i < 100; ++i) {
            const QString name = QStringLiteral("n%1").arg(i, 3, 10, QChar(u'0'));
            f.add(name, i % 2 ? QStringLiteral("x") : QString());
            expected << name;
        }
        Transaction tx(f.db);
        QVERIFY(tx.ok());
        f.people.setOrder(f.state, ByName);
        QStringList met;
        while (forward ? f.people.next(f.state) : f.people.previous(f.state)) {
            met << f.name();
            if (writeOnTheWay && met.size() == 40) {
                // Just ahead of the walk a record is renamed behind it and another appears.
                const Snapshot here = f.people.save(f.state);
                f.people.clear(f.state);
                f.buffer.setValue(NAME, QStringLiteral("n050"));
                QVERIFY(f.people.fetch(f.state, ByName).ok());
                f.buffer.setValue(NAME, QString::fromLatin1(forward ? "a" : "z"));
                QVERIFY(f.people.update(f.state).ok());
                f.add(QStringLiteral("n0455"));
                f.people.restore(f.state, here);
            }
        }
        if (writeOnTheWay) {
            expected.removeOne("n050");
            expected << "n0455";
            std::sort(expected.begin(), expected.end());
        }
        if (!forward)
            std::reverse(expected.begin(), expected.end());
        QCOMPARE(met, expected);
        QVERIFY(tx.commit().ok());
    }

    // A record whose key fields are all empty has no entry in that key. ById holds all four
    // records (IDs 1 to 4). ByCityName holds the two with a city or a name, "named" first because
    // an empty city sorts first. ByAmount holds only amount 7, whose name is empty.
    void emptyEntriesLeftOut() {
        Fixture f;
        f.add("", "", 0);
        f.add("", "", 0); // a second empty amount is no duplicate
        f.add("named", "", 0);
        f.add("", "Oslo", 7);
        QCOMPARE(f.walk(ById).size(), 4);
        QCOMPARE(f.walk(ByCityName), (QStringList{"named", ""}));
        QCOMPARE(f.walk(ByAmount), QStringList{""});
        // A cleared buffer asks for the all-empty entry, which no key holds, so the fetch reports
        // NotFound.
        f.people.clear(f.state);
        QVERIFY(f.people.fetch(f.state, ByCityName).is(ErrorKind::NotFound));
    }

    // Raising one's amount to 2 collides with two on the unique ByAmount key. The refusal names
    // that key, and both records keep their amounts.
    void changeIntoDuplicateLeavesStoreAsItWas() {
        Fixture f;
        f.add("one", {}, 1);
        f.add("two", {}, 2);
        f.people.setOrder(f.state, ByName);
        QVERIFY(f.people.next(f.state).ok());
        f.buffer.setValue(AMOUNT, qint64(2));
        const Status s = f.people.update(f.state);
        QVERIFY(s.is(ErrorKind::DuplicateKey));
        QCOMPARE(s.error().key, int(ByAmount));
        QCOMPARE(f.walk(ByAmount), (QStringList{"one", "two"}));
    }

    // In ByCityName order the records run (Bergen, ann), (oslo, bob), (Oslo, cid), (Stavanger,
    // dan). Oslo and oslo tie under folding, so the names decide. components says how many leading
    // key fields setPosition uses.
    void partialKeyPositioning_data() {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("components");
        QTest::addColumn<QStringList>("forward");
        QTest::addColumn<QStringList>("backward");
        const QStringList all{"ann", "bob", "cid", "dan"};
        // Only the city is used, so zzz does not matter: next starts at the first Oslo entry and
        // previous at the last.
        QTest::newRow("leading component only")
            << "OSLO"
            << "zzz" << 1 << QStringList{"bob", "cid", "dan"} << QStringList{"cid", "bob", "ann"};
        // (oslo, c) lies between bob and cid, so next goes on from cid and previous from bob.
        QTest::newRow("whole key")
            << "oslo"
            << "c" << 2 << QStringList{"cid", "dan"} << QStringList{"bob", "ann"};
        // zurich is past every city, so the walk finds nothing forward and everything backward.
        QTest::newRow("past the end")
            << "zurich"
            << "" << 1 << QStringList{} << QStringList{"dan", "cid", "bob", "ann"};
        // (a, "") comes before every entry, so the walk finds everything forward and nothing
        // backward.
        QTest::newRow("before the start") << "a"
                                          << "" << 2 << all << QStringList{};
    }
    void partialKeyPositioning() {
        QFETCH(QString, city);
        QFETCH(QString, name);
        QFETCH(int, components);
        QFETCH(QStringList, forward);
        QFETCH(QStringList, backward);
        Fixture f;
        f.add("cid", "Oslo");
        f.add("ann", "Bergen");
        f.add("bob", "oslo");
        f.add("dan", "Stavanger");
        QStringList seen;
        f.buffer.setValue(CITY, city);
        f.buffer.setValue(NAME, name);
        f.people.setPosition(f.state, ByCityName, components);
        while (f.people.next(f.state))
            seen << f.name();
        QCOMPARE(seen, forward);
        seen.clear();
        // The forward walk changed the buffer, so the values are set again before positioning for
        // the backward walk.
        f.buffer.setValue(CITY, city);
        f.buffer.setValue(NAME, name);
        f.people.setPosition(f.state, ByCityName, components);
        while (f.people.previous(f.state))
            seen << f.name();
        QCOMPARE(seen, backward);
    }

    // Three "same" records get amounts 1 to 3, each updated straight after its insert; they tie on
    // ByName and keep their storing order. After next() runs past zed the walk stays on zed, so
    // previous() goes on with the record before it: 3, 2, 1.
    void nextAndPreviousAcrossEqualKeys() {
        Fixture f;
        for (int i = 1; i <= 3; ++i) {
            f.add("same");
            f.buffer.setValue(AMOUNT, qint64(i));
            QVERIFY(f.people.update(f.state).ok());
        }
        f.add("zed");
        QList<qint64> amounts;
        f.people.setOrder(f.state, ByName);
        while (f.people.next(f.state))
            amounts << toInteger(f.buffer.value(AMOUNT));
        QCOMPARE(amounts, (QList<qint64>{1, 2, 3, 0}));
        QCOMPARE(f.name(), QStringLiteral("zed")); // reading past the end leaves the buffer
        amounts.clear();
        while (f.people.previous(f.state))
            amounts << toInteger(f.buffer.value(AMOUNT));
        QCOMPARE(amounts, (QList<qint64>{3, 2, 1}));
    }

    // The snapshot taken on b holds the buffer and the walk's place. After a fetch of d, a change
    // of order and a scribbled buffer, restore() brings b back, and next() then gives c.
    void saveAndRestore() {
        Fixture f;
        for (const char* name : {"a", "b", "c", "d"})
            f.add(name);
        f.people.setOrder(f.state, ByName);
        QVERIFY(f.people.next(f.state) && f.people.next(f.state));
        const Snapshot saved = f.people.save(f.state);
        f.buffer.setValue(NAME, QStringLiteral("d"));
        QVERIFY(f.people.fetch(f.state, ByName).ok());
        f.people.setOrder(f.state, ById);
        f.buffer.setValue(NAME, QStringLiteral("scribbled"));
        f.people.restore(f.state, saved);
        QCOMPARE(f.name(), QStringLiteral("b"));
        QVERIFY(f.people.next(f.state).ok());
        QCOMPARE(f.name(), QStringLiteral("c"));
    }

    // A position is a non-empty string of at most 1024 characters and names one record, however
    // that record was reached. fetchAt reads that record. setPositionAt places the walk so that
    // next() returns the record itself and previous() returns the one before it.
    void positions() {
        Fixture f;
        for (const char* name : {"a", "b", "c"})
            f.add(name);
        f.people.setOrder(f.state, ByName);
        QVERIFY(f.people.next(f.state) && f.people.next(f.state));
        const QString position = f.people.position(f.state);
        QVERIFY(!position.isEmpty() && position.size() <= 1024);

        f.buffer.setValue(NAME, QStringLiteral("b"));
        QVERIFY(f.people.fetch(f.state, ByName).ok());
        QCOMPARE(f.people.position(f.state), position); // the same record, the same position

        f.people.setOrder(f.state, ByName);
        QVERIFY(f.people.next(f.state).ok());
        QVERIFY(f.people.fetchAt(f.state, position).ok());
        QCOMPARE(f.name(), QStringLiteral("b"));

        QVERIFY(f.people.setPositionAt(f.state, ByName, position).ok());
        QVERIFY(f.people.next(f.state).ok());
        QCOMPARE(f.name(), QStringLiteral("b"));
        QVERIFY(f.people.previous(f.state).ok());
        QCOMPARE(f.name(), QStringLiteral("a"));

        QVERIFY(f.people.fetchAt(f.state, position).ok());
        QVERIFY(f.people.remove(f.state).ok());
        // Once the record is removed its position finds nothing, just as a string that is no
        // position finds nothing.
        QVERIFY(f.people.fetchAt(f.state, position).is(ErrorKind::NotFound));
        QVERIFY(f.people.fetchAt(f.state, u"not a position").is(ErrorKind::NotFound));
        f.add("b2"); // a new record never takes a deleted record's position
        QVERIFY(f.people.position(f.state) != position);
    }

    // After insert the buffer holds the stored form, and a fresh read by position gives the same.
    // NAME is cut to 10 characters, "Alexander ", and the trailing blank is dropped. CITY keeps
    // its leading blanks, and NOTE is cut to 20 characters.
    void storedForm() {
        Fixture f;
        f.people.clear(f.state);
        f.buffer.setValue(NAME, QStringLiteral("Alexander the Great"));
        f.buffer.setValue(CITY, QStringLiteral("  Rome    "));
        f.buffer.setValue(NOTE, QStringLiteral("a memo that is far too long"));
        QVERIFY(f.people.insert(f.state).ok());
        QCOMPARE(f.name(), QStringLiteral("Alexander")); // cut to 10, trailing blank dropped
        // clear() leaves the position in place, so the record just inserted can be read back
        // through it.
        f.people.clear(f.state);
        QVERIFY(f.people.fetchAt(f.state, f.people.position(f.state)).ok());
        QCOMPARE(f.name(), QStringLiteral("Alexander"));
        QCOMPARE(toText(f.buffer.value(CITY)), QStringLiteral("  Rome"));
        QCOMPARE(toText(f.buffer.value(NOTE)), QStringLiteral("a memo that is far t"));
    }

    // Two contexts stand on one record, and the other renames it only in case, which still counts
    // as a change. This context's update is refused as ChangedElsewhere and succeeds after a fresh
    // read. Once the other deletes the record, the next update is refused as DeletedElsewhere.
    void changeWatchingBetweenContexts() {
        Fixture f;
        f.add("shared", {}, 1);
        GenericRecord otherBuffer{f.people.def()};
        TableState other{&otherBuffer};
        QVERIFY(f.people.open(other).ok());
        f.people.setOrder(f.state, ByName);
        f.people.setOrder(other, ByName);
        QVERIFY(f.people.next(f.state) && f.people.next(other));

        otherBuffer.setValue(NAME, QStringLiteral("SHARED")); // a change of case is a change
        QVERIFY(f.people.update(other).ok());
        f.buffer.setValue(AMOUNT, qint64(3));
        QVERIFY(f.people.update(f.state).is(ErrorKind::ChangedElsewhere));
        QVERIFY(f.people.fetchAt(f.state, f.people.position(f.state)).ok());
        QCOMPARE(f.name(), QStringLiteral("SHARED")); // nothing was overwritten
        QCOMPARE(toInteger(f.buffer.value(AMOUNT)), qint64(1));
        f.buffer.setValue(AMOUNT, qint64(3));
        QVERIFY(f.people.update(f.state).ok()); // read again, the change goes through

        QVERIFY(f.people.remove(other).ok());
        QVERIFY(f.people.update(f.state).is(ErrorKind::DeletedElsewhere));
    }

    // Opens count per context: a context opened twice needs two closes before reads fail with
    // NotOpen.
    void openCountsPerContext() {
        Fixture f;
        f.add("x");
        QVERIFY(f.people.open(f.state).ok());
        f.people.close(f.state);
        f.people.setOrder(f.state, ByName);
        QVERIFY(f.people.next(f.state).ok()); // still open once
        f.people.close(f.state);
        QVERIFY(f.people.next(f.state).is(ErrorKind::NotOpen));
        QVERIFY(f.people.open(f.state).ok());
        QCOMPARE(f.people.position(f.state), QString()); // really closed: position forgotten
    }

    // While this program holds the write lock, a record read since it was taken and not written
    // since is written without comparing it first. Whatever lies between the read and the write
    // (the lock let go and taken again, another context or handle of this program, a save point
    // undone), the change is refused exactly when the record is no longer as read.
    void changeWatchingUnderTheWriteLock_data() {
        QTest::addColumn<int>("between");
        QTest::addColumn<int>("refused"); // ErrorKind, or -1 when the change goes through
        const int written = -1;
        const int changed = int(ErrorKind::ChangedElsewhere);
        QTest::newRow("nothing") << int(Nothing) << written;
        QTest::newRow("another context changed it") << int(OtherContextChanged) << changed;
        QTest::newRow("the alias changed it") << int(AliasChanged) << changed;
        QTest::newRow("another context deleted it")
            << int(OtherContextDeleted) << int(ErrorKind::DeletedElsewhere);
        QTest::newRow("another record changed") << int(OtherRecordChanged) << written;
        QTest::newRow("change undone, read before") << int(ChangeUndoneBeforeRead) << written;
        QTest::newRow("change undone, read after") << int(ChangeUndoneAfterRead) << changed;
        QTest::newRow("read in a kept save point") << int(ReadInReleasedSavePoint) << written;
        QTest::newRow("station, read before the lock") << int(StationBeforeTransaction) << changed;
        QTest::newRow("station, read in an earlier transaction")
            << int(StationBetweenTransactions) << changed;
    }
    // f.state is the context under test. other shares its Table, alias is a second Table on the
    // same Database, and station is a separate Database on the same file.
    void changeWatchingUnderTheWriteLock() {
        QFETCH(int, between);
        QFETCH(int, refused);
        Fixture f;
        f.add("a");
        f.add("b");
        GenericRecord otherBuffer{f.people.def()};
        TableState other{&otherBuffer};
        Table alias{f.db, peopleTable("ALI")};
        GenericRecord aliasBuffer{alias.def()};
        TableState aliasState{&aliasBuffer};
        Database station;
        station.setLocation(f.place.location());
        Table stationPeople{station, peopleTable()};
        GenericRecord stationBuffer{stationPeople.def()};
        TableState stationState{&stationBuffer};
        QVERIFY(f.people.open(other).ok() && alias.open(aliasState).ok() &&
                stationPeople.open(stationState).ok());
        // fetch positions a context on the named record by ByName. moveTo also changes that
        // record's city and writes it.
        auto fetch = [](Table& table, TableState& state, const char* name) {
            state.buffer->setValue(NAME, QString::fromLatin1(name));
            QVERIFY(table.fetch(state, ByName).ok());
        };
        auto moveTo = [&](Table& table, TableState& state, const char* name, const char* city) {
            fetch(table, state, name);
            state.buffer->setValue(CITY, QString::fromLatin1(city));
            QVERIFY(table.update(state).ok());
        };

        // The station cases read before the checked transaction, in no transaction or in a
        // committed one, and then let the station change the record.
        if (between == StationBeforeTransaction)
            fetch(f.people, f.state, "a");
        if (between == StationBetweenTransactions) {
            Transaction earlier(f.db);
            fetch(f.people, f.state, "a");
            QVERIFY(earlier.commit().ok());
        }
        if (between == StationBeforeTransaction || between == StationBetweenTransactions)
            moveTo(stationPeople, stationState, "a", "Elsewhere");

        Transaction t(f.db);
        QVERIFY(t.ok());
        // The first switch makes the read inside the transaction, within a save point for the two
        // save point cases. The station cases have already read.
        switch (between) {
        case StationBeforeTransaction:
        case StationBetweenTransactions:
            break;
        // The other context's change is made in a save point, and this context reads the changed
        // record. Rolling back the save point leaves the record no longer as it was read.
        case ChangeUndoneAfterRead: {
            Transaction savePoint(f.db);
            moveTo(f.people, other, "a", "Elsewhere");
            fetch(f.people, f.state, "a");
            QVERIFY(savePoint.rollback().ok());
            break;
        }
        case ReadInReleasedSavePoint: {
            Transaction savePoint(f.db);
            fetch(f.people, f.state, "a");
            QVERIFY(savePoint.commit().ok());
            break;
        }
        default:
            fetch(f.people, f.state, "a");
            break;
        }
        // The second switch makes the write, if any, that stands between the read and the update.
        switch (between) {
        case OtherContextChanged:
            moveTo(f.people, other, "a", "Elsewhere");
            break;
        case AliasChanged:
            moveTo(alias, aliasState, "a", "Elsewhere");
            break;
        case OtherContextDeleted:
            fetch(f.people, other, "a");
            QVERIFY(f.people.remove(other).ok());
            break;
        case OtherRecordChanged:
            moveTo(f.people, other, "b", "Elsewhere");
            break;
        // The read came first; then a save point changes the record and is rolled back, so the
        // record is again as read.
        case ChangeUndoneBeforeRead: {
            Transaction savePoint(f.db);
            moveTo(f.people, other, "a", "Elsewhere");
            break; // undone at the end of its scope
        }
        default:
            break;
        }

        // The city read is kept before the update, so the station's view can be compared with it.
        const QString cityRead = toText(f.buffer.value(CITY));
        f.buffer.setValue(LEVEL, qint64(7));
        const Status saved = f.people.update(f.state);
        QVERIFY2(refused < 0 ? saved.ok() : saved.is(ErrorKind(refused)), qPrintable(saved.text()));
        QVERIFY(t.commit().ok());

        // What the station finds: the change written whole, or nothing of it.
        stationBuffer.setValue(NAME, QStringLiteral("a"));
        const Status found = stationPeople.fetch(stationState, ByName);
        if (between == OtherContextDeleted) {
            QVERIFY(found.is(ErrorKind::NotFound));
            return;
        }
        QVERIFY(found.ok());
        // LEVEL 7 shows the whole change arrived, and 0 shows none of it did. When the change is
        // written, the city must still be the one read.
        QCOMPARE(toInteger(stationBuffer.value(LEVEL)), qint64(refused < 0 ? 7 : 0));
        if (refused < 0)
            QCOMPARE(toText(stationBuffer.value(CITY)), cityRead);
    }

    // alias is a second Table on the same Database, opened before the records exist. Its rename of
    // a to c shows in the first handle's walk, which ends with c in the buffer.
    void aliasSeesWritesOfTheOtherHandle() {
        Fixture f;
        Table alias{f.db, peopleTable("ALI")};
        GenericRecord aliasBuffer{alias.def()};
        TableState aliasState{&aliasBuffer};
        QVERIFY(alias.open(aliasState).ok());
        f.add("a");
        f.add("b");
        alias.setOrder(aliasState, ByName);
        QVERIFY(alias.next(aliasState).ok());
        aliasBuffer.setValue(NAME, QStringLiteral("c"));
        QVERIFY(alias.update(aliasState).ok());
        QCOMPARE(f.walk(ByName), (QStringList{"b", "c"}));
        QCOMPARE(f.name(), QStringLiteral("c"));
    }

    // A second Table with its own physical name joins the same Database's transactions. The inner
    // Transaction ends without commit and rolls back its inserts in both tables, while the outer
    // one keeps "kept". The second transaction's explicit rollback drops both of its inserts, and
    // the depth is 0 afterwards.
    void transactionsCoverSeveralTables() {
        Fixture f;
        TableDef otherDef = peopleTable("OTH");
        otherDef.physicalName = QStringLiteral("OTHERS");
        Table others{f.db, otherDef};
        GenericRecord otherBuffer{others.def()};
        TableState otherState{&otherBuffer};
        QVERIFY(others.open(otherState).ok());
        {
            Transaction t(f.db);
            QVERIFY(t.ok());
            f.add("kept");
            {
                Transaction inner(f.db);
                QVERIFY(inner.ok());
                f.add("undone");
                otherBuffer.setValue(NAME, QStringLiteral("undone"));
                QVERIFY(others.insert(otherState).ok());
            } // rolled back at the end of its scope
            QVERIFY(t.commit().ok());
        }
        {
            Transaction t(f.db);
            f.add("dropped");
            otherBuffer.setValue(NAME, QStringLiteral("dropped"));
            QVERIFY(others.insert(otherState).ok());
            QVERIFY(t.rollback().ok());
        }
        QCOMPARE(f.walk(ByName), QStringList{"kept"});
        others.setOrder(otherState, ByName);
        QVERIFY(others.next(otherState).is(ErrorKind::EndOfFile));
        QCOMPARE(f.db.transactionDepth(), 0);
    }

    // A value written around the program that its field cannot hold: every walk of every key
    // still passes each record once, both ways, and the record reads the field as empty and
    // says which field it was.
    void walksPastValuesItCannotRead_data() {
        QTest::addColumn<QByteArray>("assignment");
        QTest::addColumn<int>("field");
        // Each row is an SQL assignment applied to record 2 from outside the program, together
        // with the field it spoils.
        QTest::newRow("text in a number") << QByteArray("ID = 'thirty'") << int(ID);
        QTest::newRow("text date in a number")
            << QByteArray("AMOUNT = '2026-03-02'") << int(AMOUNT);
        QTest::newRow("fraction in a number") << QByteArray("ID = 7.5") << int(ID);
        QTest::newRow("number beyond a long") << QByteArray("ID = 1099511627776") << int(ID);
        QTest::newRow("number beyond a short") << QByteArray("LEVEL = 70000") << int(LEVEL);
        QTest::newRow("binary in a number") << QByteArray("AMOUNT = X'01FF'") << int(AMOUNT);
        QTest::newRow("binary in a text") << QByteArray("NAME = X'00FF41'") << int(NAME);
        QTest::newRow("text not UTF-8") << QByteArray("NAME = CAST(X'62FF' AS TEXT)") << int(NAME);
    }
    void walksPastValuesItCannotRead() {
        QFETCH(QByteArray, assignment);
        QFETCH(int, field);
        if (RegisterPlace::onServer())
            QSKIP("the server's typed columns refuse such values");
        Fixture f;
        f.add(QStringLiteral("a"), QStringLiteral("x"), 1);
        f.add(QStringLiteral("b"), QStringLiteral("x"), 2);
        f.add(QStringLiteral("c"), QStringLiteral("x"), 3);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(f.db.location().toUtf8().constData(), &db), SQLITE_OK);
        registerCaseFold(db);
        // rowid 2 is the second record added, b.
        const QByteArray sql = "UPDATE PEOPLE SET " + assignment + " WHERE rowid = 2";
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        // ByCode is not walked, because every code is empty and the key has no entries. At most 10
        // steps are taken, so a walk that repeats records still ends, and the rows are sorted
        // because the spoiled value may sort anywhere.
        for (int key : {int(ById), int(ByName), int(ByCityName), int(ByAmount)}) {
            for (bool forward : {true, false}) {
                QList<qint64> rows;
                f.people.setOrder(f.state, key);
                Status s;
                while (rows.size() < 10 &&
                       (s = forward ? f.people.next(f.state) : f.people.previous(f.state))) {
                    rows << f.state.cursor.current;
                    const auto& odd = f.people.unreadable(f.state);
                    // Only record 2 reports an unreadable value: one entry that names the field
                    // and keeps the stored form. Meanwhile the buffer holds that field empty.
                    if (f.state.cursor.current == 2) {
                        QCOMPARE(odd.size(), std::size_t(1));
                        QCOMPARE(odd.front().field, field);
                        QVERIFY(!odd.front().stored.isEmpty());
                        QVERIFY(isEmptyValue(f.buffer.value(field)));
                    } else {
                        QVERIFY(odd.empty());
                    }
                }
                QVERIFY2(s.is(ErrorKind::EndOfFile), qPrintable(s.text()));
                std::sort(rows.begin(), rows.end());
                QCOMPARE(rows, (QList<qint64>{1, 2, 3}));
            }
        }
        // Saved from the program, the record gets a value its field can hold.
        QVERIFY(f.people.fetchAt(f.state, u"2").ok());
        f.buffer.setValue(CITY, QStringLiteral("y"));
        const Status saved = f.people.update(f.state);
        QVERIFY2(saved.ok(), qPrintable(saved.text()));
        QVERIFY(f.people.fetchAt(f.state, u"2").ok());
        QVERIFY(f.people.unreadable(f.state).empty());
    }

    // A walk that asks for some fields holds them and the order's key components, the others
    // empty; the record it stands on is not written back (that would blank the fields not read)
    // until it is read whole, and the walk goes on with whole records when it asks for them.
    void walkOfSomeFields_data() {
        // Five follow-ups to a walk that reads only AMOUNT, each run forward and backward.
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("forward");
        for (const char* then :
             {"change", "delete", "read whole, change", "step whole, change", "step, no change"}) {
            QTest::addRow("%s", then) << QString::fromLatin1(then) << true;
            QTest::addRow("%s, backward", then) << QString::fromLatin1(then) << false;
        }
    }
    void walkOfSomeFields() {
        QFETCH(QString, then);
        QFETCH(bool, forward);
        Fixture f;
        QStringList stored;
        // The text whole() should give for record i with the given amount.
        auto row = [&](int i, qint64 amount) {
            return QStringLiteral("n%1 Oslo c%2 %3 note")
                .arg(i, 2, 10, QChar(u'0'))
                .arg(i)
                .arg(amount);
        };
        for (int i = 0; i < 40; ++i) {
            f.add(QStringLiteral("n%1").arg(i, 2, 10, QChar(u'0')), QStringLiteral("Oslo"), i + 1,
                  QStringLiteral("c%1").arg(i));
            f.buffer.setValue(NOTE, QStringLiteral("note"));
            QVERIFY(f.people.update(f.state).ok());
            stored << row(i, i + 1);
        }
        // Formats name, city, code, amount and note, so a record read with only some fields shows
        // blanks where the others were.
        auto whole = [&] {
            return QStringLiteral("%1 %2 %3 %4 %5")
                .arg(f.name(), toText(f.buffer.value(CITY)), toText(f.buffer.value(CODE)))
                .arg(toInteger(f.buffer.value(AMOUNT)))
                .arg(toText(f.buffer.value(NOTE)));
        };
        // Only AMOUNT is asked for; NAME comes too as the order's key component.
        const FieldSet some = fieldSet({AMOUNT});
        auto step = [&](FieldSet fields) {
            return forward ? f.people.next(f.state, fields) : f.people.previous(f.state, fields);
        };
        f.people.setOrder(f.state, ByName);
        for (int i = 0; i < 12; ++i)
            QVERIFY(step(some).ok());
        // Twelve steps land on n11 forward, or on n28 backward (40 - 12). A record's amount is its
        // index plus 1, so the text is "n11   12 " with city, code and note empty.
        const int at = forward ? 11 : 28;
        QCOMPARE(whole(), QStringLiteral("n%1   %2 ").arg(at).arg(at + 1));
        const QString position = f.people.position(f.state);

        // The record holds only some fields, so both change and delete are refused as
        // NoCurrentRecord.
        if (then == QLatin1String("change")) {
            f.buffer.setValue(AMOUNT, qint64(99));
            QVERIFY(f.people.update(f.state).is(ErrorKind::NoCurrentRecord));
        } else if (then == QLatin1String("delete")) {
            QVERIFY(f.people.remove(f.state).is(ErrorKind::NoCurrentRecord));
        } else if (then == QLatin1String("read whole, change")) {
            // Read whole through its position, the record may then be changed.
            QVERIFY(f.people.fetchAt(f.state, position).ok());
            QCOMPARE(whole(), stored.at(at));
            f.buffer.setValue(AMOUNT, qint64(99));
            QVERIFY(f.people.update(f.state).ok());
            stored[at] = row(at, 99);
        } else {
            // Steps once more, with all fields or with AMOUNT only. Only a record read whole may
            // be written.
            const int next = forward ? at + 1 : at - 1;
            const bool asWhole = then == QLatin1String("step whole, change");
            QVERIFY(step(asWhole ? AllFields : some).ok());
            QCOMPARE(whole(), asWhole ? stored.at(next)
                                      : QStringLiteral("n%1   %2 ").arg(next).arg(next + 1));
            f.buffer.setValue(AMOUNT, qint64(99));
            QCOMPARE(f.people.update(f.state).ok(), asWhole);
            if (asWhole)
                stored[next] = row(next, 99);
        }
        // The final walk reads whole records and must match stored, which holds only the changes
        // that were accepted.
        QStringList now;
        f.people.setOrder(f.state, ByName);
        while (f.people.next(f.state))
            now << whole();
        QCOMPARE(now, stored);
    }

    // A walk reads ahead of itself; whatever is written meanwhile through the register (here from
    // another context), the rest of the walk is what a walk begun afresh finds after the record
    // it stands on, both ways.
    void walkAheadSeesWritesMeanwhile_data() {
        QTest::addColumn<QString>("write");
        for (const char* write : {"change ahead", "insert ahead", "delete ahead", "change behind",
                                  "rolled back", "nothing"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }
    void walkAheadSeesWritesMeanwhile() {
        QFETCH(QString, write);
        for (bool forward : {true, false}) {
            // Records run n00 to n39. Nine steps stand on n08 forward or n31 backward, and ahead
            // names n12 or n27, records the walk has not reached yet.
            Fixture f;
            for (int i = 0; i < 40; ++i)
                f.add(QStringLiteral("n%1").arg(i, 2, 10, QChar(u'0')));
            auto step = [&] {
                return forward ? f.people.next(f.state) : f.people.previous(f.state);
            };
            f.people.setOrder(f.state, ByName);
            for (int i = 0; i < 9; ++i)
                QVERIFY(step().ok());
            const QString at = f.name();
            const QString ahead = QStringLiteral("n%1").arg(forward ? 12 : 27);
            GenericRecord otherBuffer{f.people.def()};
            TableState other{&otherBuffer};
            // A second context on the same table makes the writes.
            QVERIFY(f.people.open(other).ok());
            auto fetch = [&](const QString& name) {
                otherBuffer.setValue(NAME, name);
                QVERIFY(f.people.fetch(other, ByName).ok());
            };
            if (write == QLatin1String("change ahead")) {
                fetch(ahead);
                // "m" sorts before every n name. Forward it moves behind the walk, while backward
                // it stays ahead at the far end.
                otherBuffer.setValue(NAME, QStringLiteral("m"));
                QVERIFY(f.people.update(other).ok());
            } else if (write == QLatin1String("insert ahead")) {
                f.people.clear(other);
                // The new name sorts between n12 and n13, or between n27 and n28, so it is still
                // ahead of the walk.
                otherBuffer.setValue(NAME, ahead + u'5');
                QVERIFY(f.people.insert(other).ok());
            } else if (write == QLatin1String("delete ahead")) {
                fetch(ahead);
                QVERIFY(f.people.remove(other).ok());
            } else if (write == QLatin1String("change behind")) {
                // n02 or n37 has already been passed. Renamed zz, it moves to the top: ahead again
                // for a forward walk, still behind for a backward one.
                fetch(forward ? QStringLiteral("n02") : QStringLiteral("n37"));
                otherBuffer.setValue(NAME, QStringLiteral("zz"));
                QVERIFY(f.people.update(other).ok());
            } else if (write == QLatin1String("rolled back")) {
                // The delete is made and undone in a transaction, so the walk must end as if
                // nothing happened.
                QVERIFY(f.db.begin().ok());
                fetch(ahead);
                QVERIFY(f.people.remove(other).ok());
                QVERIFY(f.db.rollback().ok());
            }
            QStringList rest;
            // At most 50 steps are taken, so a walk that loops still ends.
            while (rest.size() < 50 && step())
                rest << f.name();
            QStringList afresh = f.walk(ByName);
            if (!forward)
                std::reverse(afresh.begin(), afresh.end());
            QVERIFY(afresh.contains(at));
            // The rest of the walk must equal a fresh walk's records after the one it stood on,
            // reversed for a backward walk.
            QCOMPARE(rest, afresh.mid(afresh.indexOf(at) + 1));
            f.people.close(other);
        }
    }

    // The whole-table reads answer as the record-by-record reads every engine has: values that
    // cannot be read, records no key reaches, values held twice and numbers naming no record.
    void wholeTableReadsAnswerAsRecordByRecord() {
        // Per register: the unsound row ids, the orphan row ids with the value reported for each,
        // and for each key the groups of row ids sharing a value.
        struct Answers {
            QList<qint64> unsound, orphans, missing;
            QList<QList<qint64>> repeated;
        };
        // Opens the file through the given Database and asks each whole-table read. Each key's
        // groups are sorted and closed with a {-1} marker. A failed scan turns unsound into {-1},
        // so any failure shows in the comparison.
        auto ask = [](Database& db, const QString& location) {
            Answers a;
            Table people{db, peopleTable()};
            GenericRecord buffer{people.def()};
            TableState state{&buffer};
            db.setLocation(location);
            if (!people.open(state).ok())
                return a;
            const Status unsound = people.scanUnsound(state, [&](const Row& row) {
                a.unsound << row.id;
                return true;
            });
            // A person's LEVEL names another by ID (say, a mentor).
            const Status orphans = people.scanOrphans(state, {{LEVEL, &people, ID}},
                                                      [&](const Row& row, quint32 missing) {
                                                          a.orphans << row.id;
                                                          a.missing << qint64(missing);
                                                          return true;
                                                      });
            for (int key : {int(ById), int(ByName), int(ByCityName)}) {
                auto groups = people.repeatedKeyValues(state, key);
                if (!groups)
                    break;
                QList<QList<qint64>> found;
                for (const auto& g : groups.value())
                    found << QList<qint64>(g.begin(), g.end());
                std::sort(found.begin(), found.end());
                a.repeated << found << QList<qint64>{-1};
            }
            if (!unsound || !orphans)
                a.unsound = {-1};
            people.close(state);
            return a;
        };
        QTemporaryDir dir;
        const QString location = dir.filePath("register.db");
        {
            Database made;
            made.setLocation(location);
            Table people{made, peopleTable()};
            GenericRecord buffer{people.def()};
            TableState state{&buffer};
            QVERIFY(people.open(state).ok());
            // Rows 1 to 6 get IDs 1 to 5 and then 1 again. Ann/Oslo and ann/oslo repeat under
            // folding on both ByName and ByCityName.
            const std::pair<qint64, const char*> written[] = {
                {1, "Ann|Oslo"},  {2, "ann|oslo"}, {3, "Bob|"},
                {4, "Zo\u00eb|"}, {5, "Cy|Rome"},  {1, "Dee|Rome"}}; // a number given twice
            for (const auto& [id, name] : written) {
                people.clear(state);
                buffer.setValue(ID, id);
                buffer.setValue(NAME, QString::fromUtf8(name).section(u'|', 0, 0));
                buffer.setValue(CITY, QString::fromUtf8(name).section(u'|', 1));
                QVERIFY(people.insert(state).ok());
            }
            people.close(state);
        }
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(location.toUtf8().constData(), &db), SQLITE_OK);
        registerCaseFold(db);
        // LEVEL names a mentor: 2, 1 and 3 are present IDs and 9 is none. Rows 7 to 11 are added
        // raw: a text ID, a name that is not UTF-8, a record with no key entry, a fractional
        // LEVEL, and ID 5 again.
        const char* planted =
            "UPDATE PEOPLE SET LEVEL = 2 WHERE rowid = 1; UPDATE PEOPLE SET LEVEL = 9 WHERE "
            "rowid = 3; UPDATE PEOPLE SET LEVEL = 1 WHERE rowid IN (2, 4, 5); UPDATE PEOPLE SET "
            "LEVEL = 3 WHERE rowid = 6;"
            "INSERT INTO PEOPLE (ID, NAME, LEVEL) VALUES ('seven', 'Eve', 1);"           // 7
            "INSERT INTO PEOPLE (ID, NAME, LEVEL) VALUES (8, CAST(X'62FF' AS TEXT), 1);" // 8
            "INSERT INTO PEOPLE (ID, NAME, LEVEL) VALUES (0, '', 1);"                  // 9: no key
            "INSERT INTO PEOPLE (ID, NAME, LEVEL, AMOUNT) VALUES (10, 'Fay', 7.5, 4);" // 10
            "INSERT INTO PEOPLE (ID, NAME, LEVEL) VALUES (5, 'Gus', 1);"; // 11: ID 5 again
        QCOMPARE(sqlite3_exec(db, planted, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);

        Database sql;
        const Answers bySql = ask(sql, location);
        // The same file is read through the forwarding backend, so each whole-table read falls
        // back to the generic one.
        Database plain(std::make_unique<RecordByRecord>());
        const Answers byRecord = ask(plain, location);

        // Rows 7 to 10 are unsound. Row 11 is sound and only repeats ID 5.
        QCOMPARE(bySql.unsound, (QList<qint64>{7, 8, 9, 10}));
        QCOMPARE(bySql.orphans, (QList<qint64>{3, 10})); // mentor 9; a fraction names none
        QCOMPARE(bySql.missing, (QList<qint64>{1, 1}));
        const QList<qint64> end{-1};
        // ById groups rows 1 and 6 (ID 1) and rows 5 and 11 (ID 5). ByName and ByCityName each
        // group rows 1 and 2. Every key's list ends with the {-1} marker.
        QCOMPARE(bySql.repeated,
                 (QList<QList<qint64>>{{1, 6}, {5, 11}, end, {1, 2}, end, {1, 2}, end}));
        QCOMPARE(byRecord.unsound, bySql.unsound);
        QCOMPARE(byRecord.orphans, bySql.orphans);
        QCOMPARE(byRecord.missing, bySql.missing);
        QCOMPARE(byRecord.repeated, bySql.repeated);
    }

    // Every ordered read must go through its key's index; a plan that sorts would read the
    // whole table for each page.
    void orderedReadsUseTheirIndex() {
        Fixture f;
        if (RegisterPlace::onServer())
            return orderedReadsUseTheirIndexOnServer(f);
        // Off the server the Fixture's backend is the SQLite one, which this cast relies on.
        auto& backend = static_cast<SqliteBackend&>(f.db.backend());
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(f.db.location().toUtf8().constData(), &db), SQLITE_OK);
        registerCaseFold(db);
        const TableDef& def = f.people.def();
        for (int key = 0; key < int(def.keys.size()); ++key) {
            const int n = int(def.keys[std::size_t(key)].components.size());
            for (Seek how : {Seek::First, Seek::Last, Seek::After, Seek::AtOrAfter, Seek::Before,
                             Seek::AtOrBefore, Seek::FromValues, Seek::UpToValues}) {
                // Each key is planned for the first attached table with every way of seeking,
                // using all its components, on a separate connection.
                const QByteArray sql = "EXPLAIN QUERY PLAN " + backend.seekSql(0, key, how, n);
                sqlite3_stmt* stmt = nullptr;
                QCOMPARE(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
                QString plan;
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    plan += QString::fromUtf8(
                                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3))) +
                            u';';
                sqlite3_finalize(stmt);
                const QString index = QStringLiteral("PEOPLE_") + def.keys[std::size_t(key)].name;
                // A seek from a value must search the index, not scan it from one end.
                const bool fromEnd = how == Seek::First || how == Seek::Last;
                // A TEMP B-TREE step is a sort.
                QVERIFY2(plan.contains(index) && !plan.contains("TEMP B-TREE") &&
                             (fromEnd || !plan.contains("SCAN PEOPLE")),
                         qPrintable(sql + " -> " + plan));
            }
        }
        sqlite3_close(db);
    }

    // The letters of several alphabets, in every case, walk in the order of the register's own
    // folding on every engine, and match their other case.
    void unicodeOrderFollowsTheFolding() {
        // Names are cut to the field's 10 characters both when stored and when expected.
        Fixture f;
        const QStringList names{"Zoë",     "zoe",    "Müller",  "MÜLLER", "Mueller", "Łódź",
                                "ŁÓDŹ",    "lodz",   "Øre",     "øre",    "Ärger",   "arger",
                                "éa",      "Éb",     "ea",      "Ωmega",  "ωmega",   "Ящик",
                                "ящик",    "straße", "STRASSE", "Ǆ",      "ǆ",       "😀x",
                                "\uFF21x", "_x",     "a",       "A"};
        for (const QString& name : names)
            f.add(name.left(10));
        QStringList expected;
        for (const QString& name : names)
            expected << name.left(10);
        auto folded = [](const QString& a, const QString& b) {
            const QByteArray x = a.toUtf8();
            const QByteArray y = b.toUtf8();
            return caseFoldCompare(x.constData(), int(x.size()), y.constData(), int(y.size()));
        };
        // Ties keep the order of storing, as every key does.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QString& a, const QString& b) { return folded(a, b) < 0; });
        QCOMPARE(f.walk(ByName), expected);
        // Each fetch in another case finds the tie's first stored spelling.
        for (const auto& [asked, found] :
             {std::pair{"MüLLER", "Müller"}, {"łÓdŹ", "Łódź"}, {"STRAßE", "straße"}}) {
            f.buffer.setValue(NAME, QString::fromUtf8(asked));
            QVERIFY2(f.people.fetch(f.state, ByName).ok(), asked);
            QCOMPARE(f.name(), QString::fromUtf8(found));
        }
    }

private:
    // On a server the plan depends on statistics, so 3000 records with repeating names and cities
    // are added and ANALYZE is run first. Each component gets n5 or 5 as its seek value. Every
    // plan must be an index scan of the key's own index with no sort.
    void orderedReadsUseTheirIndexOnServer(Fixture& f) {
        {
            Transaction t(f.db);
            for (int i = 0; i < 3000; ++i)
                f.add(QStringLiteral("n%1").arg(i % 700), QStringLiteral("c%1").arg(i % 13), i + 1,
                      QString::number(i));
            QVERIFY(t.commit().ok());
        }
        QVERIFY(RegisterPlace::serverExec("ANALYZE", f.db.location()));
        auto& backend = static_cast<PostgresBackend&>(f.db.backend());
        const TableDef& def = f.people.def();
        for (int key = 0; key < int(def.keys.size()); ++key) {
            const int n = int(def.keys[std::size_t(key)].components.size());
            Values values;
            for (int c : def.keys[std::size_t(key)].components)
                values.push_back(def.fields[std::size_t(c)].isText() ? Value(QStringLiteral("n5"))
                                                                     : Value(qint64(5)));
            for (Seek how : {Seek::First, Seek::Last, Seek::After, Seek::AtOrAfter, Seek::Before,
                             Seek::AtOrBefore, Seek::FromValues, Seek::UpToValues}) {
                const Result<QString> plan = backend.explainSeek(0, key, how, values, n, 100);
                QVERIFY2(plan.ok(), qPrintable(plan.ok() ? QString() : plan.error().text));
                const QString index = QStringLiteral("PEOPLE_") + def.keys[std::size_t(key)].name;
                QVERIFY2(plan.value().contains(QStringLiteral("Index Scan")) &&
                             plan.value().contains(index) &&
                             !plan.value().contains(QStringLiteral("Sort")),
                         qPrintable(backend.seekSql(0, key, how, n) + " -> " + plan.value()));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTable)
#include "tst_table.moc"
