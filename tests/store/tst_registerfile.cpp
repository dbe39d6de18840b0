/*
 * Tests how the store opens, creates, refuses and recovers a register file on SQLite. Each case
 * builds an Opened bundle on a path and checks the OpenState or ErrorKind it gets, sometimes after
 * makeRegister has filled and closed the file. Damage is made by overwriting an index's or table's
 * root page through a raw SQLite connection. The same binary also serves as a child process:
 * main() recognises --insert-worker and --read-only-check before any test runs. This lets
 * concurrent inserts, and reads without write permission, run in separate processes.
 */
#include "PeopleTable.h"

#include "store/CaseFold.h"
#include "store/Table.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace orvalis;
using namespace orvalis::store;
using namespace orvalis::test;

namespace {

// Members are declared in the order they depend on each other: people takes db, buffer is shaped
// by people.def(), and state points at buffer. The location is set before any open().
struct Opened {
    Database db;
    Table people;
    GenericRecord buffer;
    TableState state{&buffer};
    explicit Opened(const QString& location) : people(db, peopleTable()), buffer(people.def()) {
        db.setLocation(location);
    }
    Result<OpenState> open() { return people.open(state); }
    // Each insert starts from a cleared record that holds only the name and ID 1.
    Status add(const QString& name) {
        people.clear(state);
        buffer.setValue(NAME, name);
        buffer.setValue(ID, qint64(1));
        return people.insert(state);
    }
    // Any stop other than EndOfFile is appended as an "<error kind: text>" entry. A list
    // comparison then shows the failure rather than just a shorter list.
    QStringList names(int key = ByName) {
        QStringList out;
        people.setOrder(state, key);
        Status s;
        while ((s = people.next(state)))
            out << toText(buffer.value(NAME));
        if (!s.is(ErrorKind::EndOfFile))
            out << QStringLiteral("<error %1: %2>").arg(int(s.kind())).arg(s.text());
        return out;
    }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Creates a register with `count` people and closes it (which folds the log into the file).
void makeRegister(const QString& path, int count) {
    Opened r(path);
    QVERIFY(r.open().ok());
    // All the inserts share one transaction, committed before Opened goes out of scope.
    Transaction t(r.db);
    for (int i = 0; i < count; ++i)
        QVERIFY(r.add(QStringLiteral("name%1").arg(i, 4, 10, QLatin1Char('0'))).ok());
    QVERIFY(t.commit().ok());
}

// Page number (1-based) of a table's or key's root, and the page size.
std::pair<qint64, qint64> rootPage(const QString& path, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    registerCaseFold(db);
    sqlite3_stmt* stmt = nullptr;
    // Looks the name up in sqlite_schema and fetches the page size in the same row. The pair {0,
    // 0} comes back when no object has that name.
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) "
                       "FROM sqlite_schema WHERE name = ?1",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, name, -1, SQLITE_STATIC);
    std::pair<qint64, qint64> out{0, 0};
    if (sqlite3_step(stmt) == SQLITE_ROW)
        out = {sqlite3_column_int64(stmt, 0), sqlite3_column_int64(stmt, 1)};
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

// Overwrites the whole root page of a table or index with one repeated byte. Pages count from 1,
// so page 5 of a file with 4096-byte pages starts at byte 16384. Page 1 holds the file header and
// schema, and the check keeps it untouched so the file still opens.
void scribbleOverPage(const QString& path, const char* name) {
    const auto [page, size] = rootPage(path, name);
    QVERIFY(page > 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((page - 1) * size));
    f.write(QByteArray(int(size), '\xA5'));
}

// Run in a child process: inserts `count` people named `tag`, each in its own transaction.
int insertWorker(const QString& path, const QString& tag, int count) {
    Opened r(path);
    // Failures go to stderr with exit code 1, which the parent reports through QVERIFY2.
    if (Result<OpenState> o = r.open(); !o) {
        fprintf(stderr, "open: %s\n", qPrintable(o.error().text));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        if (Status s = r.add(tag); !s) {
            fprintf(stderr, "insert %d: %s\n", i, qPrintable(s.text()));
            return 1;
        }
    }
    return 0;
}

// Run in a child process that cannot write the file: it must open read-only, read, and refuse
// every write.
int readOnlyCheck(const QString& path) {
    Opened r(path);
    const Result<OpenState> o = r.open();
    // The open must both succeed and report ReadOnly.
    if (!o || o.value() != OpenState::ReadOnly) {
        fprintf(stderr, "open: %s\n", o ? "not read-only" : qPrintable(o.error().text));
        return 1;
    }
    const QStringList names = r.names();
    // makeRegister(path, 2) wrote exactly these two names.
    if (names != QStringList{"name0000", "name0001"}) {
        fprintf(stderr, "read: %s\n", qPrintable(names.join(',')));
        return 1;
    }
    // Update and remove are asked for after the walk, and each must be refused as ReadOnly as
    // well.
    if (!r.add(QStringLiteral("new")).is(ErrorKind::ReadOnly))
        return fprintf(stderr, "insert was not refused\n"), 1;
    if (!r.people.update(r.state).is(ErrorKind::ReadOnly))
        return fprintf(stderr, "change was not refused\n"), 1;
    if (!r.people.remove(r.state).is(ErrorKind::ReadOnly))
        return fprintf(stderr, "delete was not refused\n"), 1;
    return 0;
}

} // namespace

class TestRegisterFile : public QObject {
    Q_OBJECT
private slots:
    // The first open reports Created and takes an insert. After that handle leaves its scope, a
    // second open reports Opened and finds the record.
    void absentFileIsCreated() {
        QTemporaryDir dir;
        const QString path = dir.filePath("new.db");
        {
            Opened r(path);
            const Result<OpenState> o = r.open();
            QVERIFY(o.ok());
            QCOMPARE(o.value(), OpenState::Created);
            QVERIFY(r.add("first").ok());
        }
        QVERIFY(QFile::exists(path));
        Opened again(path);
        const Result<OpenState> o = again.open();
        QVERIFY(o.ok());
        QCOMPARE(o.value(), OpenState::Opened);
        QCOMPARE(again.names(), QStringList{"first"});
    }

    void fileThatCannotBeCreated() {
        QTemporaryDir dir;
        Opened r(dir.filePath("missing/dir/new.db"));
        // Missing parent directories give CannotCreate, and the table stays unusable: an insert is
        // refused as NotOpen.
        QVERIFY(r.open().is(ErrorKind::CannotCreate));
        QVERIFY(r.add("x").is(ErrorKind::NotOpen));
    }

    // A real register of 400 records, more than eight 4096-byte pages, is the source of the
    // truncated rows, so they begin like a valid file. The generator is seeded, so the random
    // bytes are the same on each run.
    void fileThatIsNotARegister_data() {
        QTest::addColumn<QByteArray>("content");
        QTemporaryDir dir;
        const QString path = dir.filePath("valid.db");
        makeRegister(path, 400);
        const QByteArray valid = readAll(path);
        QVERIFY(valid.size() > 8 * 4096);
        QTest::newRow("text") << QByteArray("PROJECT;TITLE\n1;Harbour bridge\n").repeated(50);
        QByteArray noise(20000, '\0');
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = char(rng.bounded(256));
        QTest::newRow("random bytes") << noise;
        QTest::newRow("truncated copy") << valid.left(valid.size() / 2);
        QTest::newRow("header only") << valid.left(100);
    }
    // Each content must be rejected as NotADatabase with a message and leave the table unopened.
    // The database is closed before the file is read back and compared byte for byte.
    void fileThatIsNotARegister() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("bad.db");
        writeAll(path, content);
        Opened r(path);
        const Result<OpenState> o = r.open();
        QVERIFY(!o.ok());
        QCOMPARE(o.error().kind, ErrorKind::NotADatabase);
        QVERIFY(!o.error().text.isEmpty());
        QVERIFY(r.add("x").is(ErrorKind::NotOpen));
        r.db.close();
        QCOMPARE(readAll(path), content); // never written to
    }

    // The file loses its write permissions. A process whose effective user id is not 0 runs the
    // check directly. The superuser is not held back by permissions, so in that case a child
    // process drops its ids first.
    void fileWithoutWriteAccess() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shared.db");
        makeRegister(path, 2);
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)));
        if (geteuid() != 0) {
            QCOMPARE(readOnlyCheck(path), 0);
            return;
        }
        // The superuser may write anything; check as an ordinary user instead.
        QProcess child;
        // This runs in the child between fork and exec. The group is dropped before the user,
        // because a process that has given up root can no longer change its group. Either failure
        // ends the child with code 3.
        child.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
        });
        // The child is this same binary. main() hands --read-only-check to readOnlyCheck() before
        // any test runs.
        child.start(QCoreApplication::applicationFilePath(), {"--read-only-check", path});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    }

    // Only the ByName index's root page is overwritten. The open still succeeds, and the damage
    // surfaces as KeyDamaged on the first read in that order. rebuildKeys() then restores all 300
    // names, name0000 to name0299, and the table takes inserts again.
    void damagedKeyIsRebuilt() {
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.db");
        makeRegister(path, 300);
        scribbleOverPage(path, "PEOPLE_ByName");
        Opened r(path);
        QVERIFY(r.open().ok());
        r.people.setOrder(r.state, ByName);
        QCOMPARE(r.people.next(r.state).error().kind, ErrorKind::KeyDamaged);
        QVERIFY(r.people.rebuildKeys().ok());
        const QStringList names = r.names();
        QCOMPARE(names.size(), 300);
        QCOMPARE(names.first(), QStringLiteral("name0000"));
        QCOMPARE(names.last(), QStringLiteral("name0299"));
        QVERIFY(r.add("after").ok());
    }

    // With the table's own root page destroyed there are no records to rebuild from, so
    // rebuildKeys() reports RebuildFailed.
    void damagedRecordsCannotRebuildKeys() {
        QTemporaryDir dir;
        const QString path = dir.filePath("damaged.db");
        makeRegister(path, 300);
        scribbleOverPage(path, "PEOPLE");
        Opened r(path);
        QVERIFY(r.open().ok());
        QCOMPARE(r.people.rebuildKeys().kind(), ErrorKind::RebuildFailed);
    }

    // Two copies of the program insert into one file at once: every record arrives and no
    // lock failure reaches either of them.
    void twoProcessesInsertAtOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("busy.db");
        const int count = 300;
        QProcess a;
        QProcess b;
        // Both children start before either is waited for, so their inserts overlap. Each makes
        // 300 single-insert transactions and gets two minutes to finish.
        a.start(QCoreApplication::applicationFilePath(),
                {"--insert-worker", path, "a", QString::number(count)});
        b.start(QCoreApplication::applicationFilePath(),
                {"--insert-worker", path, "b", QString::number(count)});
        for (QProcess* p : {&a, &b}) {
            QVERIFY(p->waitForFinished(120000));
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
        }
        Opened r(path);
        QVERIFY(r.open().ok());
        const QStringList names = r.names();
        QCOMPARE(names.count("a"), count);
        QCOMPARE(names.count("b"), count);
    }
};

// The child modes are matched on their exact argument counts and run before QCoreApplication and
// QTest are set up, so a worker runs no tests. Any other command line runs the test object.
int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--insert-worker") == 0)
        return insertWorker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            atoi(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--read-only-check") == 0)
        return readOnlyCheck(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestRegisterFile test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_registerfile.moc"
