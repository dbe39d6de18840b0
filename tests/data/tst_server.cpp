#include "data/ErrorReporter.h"
#include "data/RelationObject.h"
#include "store/PostgresBackend.h"
#include "support/RegisterPlace.h"
#include "support/TemporaryRegister.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

#include <cstdio>

// The register on a PostgreSQL server where only a server can show it: stations at work at the
// same moment, a server stopped or restarted under them, and the faults of reaching one. Needs
// the throwaway server of scripts/with-postgres (ORVALIS_TEST_PG and PG_TEST_*).

using namespace orvalis;
using store::ErrorKind;
using store::Status;
using test::RegisterPlace;

namespace {

// Stops the test server at once (no shutdown of its sessions, as a power cut would) or starts
// it again, waiting until it takes connections.
bool serverControl(const QString& what) {
    QStringList command = qEnvironmentVariable("PG_TEST_RUNAS").split(u' ', Qt::SkipEmptyParts);
    command << qEnvironmentVariable("PG_TEST_BIN") + QStringLiteral("/pg_ctl") << "-D"
            << qEnvironmentVariable("PG_TEST_DATA");
    if (what == QLatin1String("stop"))
        command << "-m"
                << "immediate"
                << "-w"
                << "stop";
    else
        command << "-o" << qEnvironmentVariable("PG_TEST_OPTIONS") << "-l"
                << qEnvironmentVariable("PG_TEST_LOG") << "-w"
                << "-t"
                << "60"
                << "start";
    QProcess pgctl;
    pgctl.start(command.takeFirst(), command);
    return pgctl.waitForFinished(90000) && pgctl.exitCode() == 0;
}

// The number and last name of every employee, read through a register of its own.
QStringList employees(const QString& location) {
    store::Database db;
    db.setLocation(location);
    store::Table table(db, tableDef(TableId::Employee));
    store::GenericRecord buffer(table.def());
    store::TableState state{&buffer};
    QStringList out;
    if (!table.open(state))
        return {QStringLiteral("cannot open %1").arg(location)};
    table.setStoredOrder(state);
    while (table.next(state))
        out << QString::number(store::toInteger(buffer.value(0))) + u'|' +
                   store::toText(buffer.value(4));
    return out;
}

// Child processes, working on the register at `location`.

// Inserts `count` employees, each numbered by the register as a form would.
int insertEmployees(const QString& location, int count) {
    setRegisterLocation(location);
    test::ScriptedMessages messages; // "Auto Increment Error" is answered yes
    Context ctx;
    if (!relation::Employee.open(ctx))
        return 2;
    for (int i = 0; i < count; ++i) {
        if (!relation::Employee.beginInsert(ctx))
            return 3;
        ctx.EMP.LASTNAME = QStringLiteral("Station %1").arg(QCoreApplication::applicationPid());
        ctx.EMP.FIRSTNAME = QString::number(i);
        if (!relation::Employee.insert(ctx))
            return 4;
    }
    relation::Employee.close(ctx);
    return 0;
}

// Stores `count` employees in one transaction and stops for good before committing.
int insertAndHang(const QString& location, int count) {
    setRegisterLocation(location);
    test::ScriptedMessages messages;
    Context ctx;
    if (!table::Employee.open(ctx))
        return 2;
    if (!theRegister().begin())
        return 3;
    for (int i = 1; i <= count; ++i) {
        ctx.EMP = EmployeeRecord();
        ctx.EMP.EMPLOYEEID = 100 + i;
        ctx.EMP.LASTNAME = QStringLiteral("Half");
        if (!table::Employee.tryInsert(ctx))
            return 4;
    }
    std::printf("halfway\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

class TestServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (RegisterPlace::serverAddress().isEmpty())
            QFAIL("no test server: run through scripts/test or scripts/with-postgres");
        qputenv("ORVALIS_TEST_ON_SERVER", "1");
    }

    // Two stations insert employees at the same moment: every one is stored, under a number
    // of its own.
    void twoStationsInsertingAtOnce() {
        RegisterPlace place;
        const QString location = place.location();
        {
            test::TemporaryRegister prepared({.openTables = false});
            setRegisterLocation(location);
            Context ctx;
            QVERIFY(relation::Employee.open(ctx)); // the tables exist before the race
            relation::Employee.close(ctx);
            setRegisterLocation(QString());
        }
        constexpr int kEach = 1500;
        QList<QProcess*> stations;
        for (int i = 0; i < 2; ++i) {
            auto* station = new QProcess(this);
            station->start(QCoreApplication::applicationFilePath(),
                           {"--insert-employees", location, QString::number(kEach)});
            stations << station;
        }
        for (QProcess* station : stations) {
            QVERIFY(station->waitForFinished(600000));
            QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
            delete station;
        }
        const QStringList rows = employees(location);
        QCOMPARE(rows.size(), 2 * kEach);
        QSet<QString> numbers;
        for (const QString& row : rows)
            numbers.insert(row.section(u'|', 0, 0));
        QCOMPARE(numbers.size(), 2 * kEach);
        QVERIFY(!numbers.contains(QStringLiteral("0")));
    }

    // The server stopped at once in the middle of a station's transaction keeps none of it; a
    // register restarted under an open program is used again without a word, and a write made
    // while it is down fails naming the server, then succeeds as typed once it is back.
    void serverStoppedAndRestarted() {
        test::TemporaryRegister f;
        const QString location = f.path();
        f.add(TableId::Employee,
              {qint64(1), qint64(0), QString(), QString(), QStringLiteral("Ann")});

        QProcess station;
        station.start(QCoreApplication::applicationFilePath(),
                      {"--insert-and-hang", location, "200"});
        QVERIFY(station.waitForStarted());
        QByteArray said;
        while (!said.contains('\n') && station.state() == QProcess::Running)
            if (station.waitForReadyRead(60000))
                said += station.readAllStandardOutput();
        QCOMPARE(said.trimmed(), QByteArray("halfway"));
        QVERIFY(serverControl("stop"));
        station.kill();
        QVERIFY(station.waitForFinished());

        // Down: a write says which server cannot be reached, and the buffer keeps what was typed.
        f.ctx.EMP = EmployeeRecord();
        f.ctx.EMP.EMPLOYEEID = 2;
        f.ctx.EMP.LASTNAME = QStringLiteral("Typed");
        const Status down = table::Employee.tryInsert(f.ctx);
        const bool started = serverControl("start");
        QVERIFY(started);
        QVERIFY2(down.is(ErrorKind::Unreachable),
                 qPrintable(QStringLiteral("%1: %2").arg(int(down.kind())).arg(down.text())));
        QVERIFY2(down.text().contains(store::PostgresBackend::serverName(location)),
                 qPrintable(down.text()));
        QCOMPARE(f.ctx.EMP.LASTNAME, QStringLiteral("Typed"));

        // Back: the same write goes through on the connection made again.
        const Status again = table::Employee.tryInsert(f.ctx);
        QVERIFY2(again.ok(), qPrintable(again.text()));
        QCOMPARE(employees(location), (QStringList{"1|Ann", "2|Typed"}));
    }

    // Another station holding the register longer than the lock wait: the write is refused as
    // Locked (the Retry/Cancel "Register Busy" message), not ended, and goes through once the
    // other station is done.
    void registerHeldByAnotherStation() {
        test::TemporaryRegister f;
        const QString location = f.path();
        PGconn* other = PQconnectdb(location.toUtf8().constData());
        QCOMPARE(PQstatus(other), CONNECTION_OK);
        auto exec = [&](const char* sql) {
            PGresult* r = PQexec(other, sql);
            const bool ok =
                PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
            return ok;
        };
        QVERIFY(exec("BEGIN"));
        QVERIFY(exec("SELECT pg_advisory_xact_lock(hashtextextended(current_database() || '.' || "
                     "coalesce(current_schema(), ''), 0))"));
        const Status held = theRegister().begin();
        QVERIFY2(held.is(ErrorKind::Locked), qPrintable(held.text()));
        QCOMPARE(theRegister().transactionDepth(), 0);
        QVERIFY(exec("COMMIT"));
        PQfinish(other);
        f.ctx.EMP = EmployeeRecord();
        f.ctx.EMP.EMPLOYEEID = 5;
        const Status written = table::Employee.tryInsert(f.ctx);
        QVERIFY2(written.ok(), qPrintable(written.text()));
        QVERIFY(f.fatal.isEmpty());
    }

    // A server down when the program starts: the user is told which one, and may try again
    // as often as he likes before giving up.
    void serverDownAtStart() {
        test::TemporaryRegister f({.openTables = false});
        const QString dead = QStringLiteral("postgresql://orvalis@127.0.0.1:1/plans");
        setRegisterLocation(dead);
        f.messages.answers = {ButtonRetry, ButtonCancel};
        QVERIFY(!table::Project.open(f.ctx));
        QCOMPARE(f.messages.titles(),
                 (QStringList{"Register Server Unreachable", "Register Server Unreachable",
                              "File Access Error"}));
        for (const auto& m : f.messages.shown)
            QVERIFY2(m.text.contains(store::PostgresBackend::serverName(dead)), qPrintable(m.text));
        QCOMPARE(f.messages.shown.at(0).buttons, unsigned(ButtonRetry | ButtonCancel));
    }

    // What the user is told when the server cannot be used, naming the server.
    void connectionFaults_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("password"); // PGPASSWORD, libpq's own place for it
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("said");
        const QString tcp = qEnvironmentVariable("PG_TEST_TCP");
        const QString good = qEnvironmentVariable("PG_TEST_PASSWORD");
        QTest::newRow("nothing listening")
            << "postgresql://orvalis@127.0.0.1:1/postgres?connect_timeout=5" << good
            << int(ErrorKind::Unreachable) << "refused the connection";
        QTest::newRow("wrong password") << tcp << "not-the-password" << int(ErrorKind::Failed)
                                        << "refused the password of user orvalis";
        QTest::newRow("password from the environment") << tcp << good << -1 << "";
        QTest::newRow("password in the address, wrong")
            << QString(tcp).replace("orvalis@", "orvalis:wrong@") << good << int(ErrorKind::Failed)
            << "refused the password";
        QTest::newRow("sslmode honoured")
            << tcp + "?sslmode=require" << good << int(ErrorKind::Unreachable) << "SSL";
    }
    void connectionFaults() {
        QFETCH(QString, address);
        QFETCH(QString, password);
        QFETCH(int, kind);
        QFETCH(QString, said);
        qputenv("PGPASSWORD", password.toUtf8());
        store::PostgresBackend backend;
        const auto opened = backend.openForReading(address);
        qunsetenv("PGPASSWORD");
        if (kind < 0) {
            // The server's default database holds no register: reaching it is what counts.
            QVERIFY2(opened.ok() || opened.is(ErrorKind::NotFound),
                     qPrintable(opened.ok() ? QString() : opened.error().text));
            return;
        }
        QVERIFY(!opened.ok());
        QCOMPARE(int(opened.error().kind), kind);
        QVERIFY2(opened.error().text.contains(said), qPrintable(opened.error().text));
        QVERIFY2(opened.error().text.contains(store::PostgresBackend::serverName(address)),
                 qPrintable(opened.error().text));
    }

    void addressesShownWithoutPasswords_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("user and password") << "postgresql://ann:s3cret@db.example:5433/plans"
                                           << "postgresql://ann:*****@db.example:5433/plans";
        QTest::newRow("password parameter")
            << "postgres://db/plans?sslmode=verify-full&password=s3cret"
            << "postgres://db/plans?sslmode=verify-full&password=*****";
        QTest::newRow("no password") << "postgresql://ann@db/plans"
                                     << "postgresql://ann@db/plans";
        QTest::newRow("a file") << "/home/ann/orvalis.db"
                                << "/home/ann/orvalis.db";
    }
    void addressesShownWithoutPasswords() {
        QFETCH(QString, address);
        QFETCH(QString, shown);
        QCOMPARE(store::PostgresBackend::maskedAddress(address), shown);
    }
};

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--insert-employees") == 0) {
        QCoreApplication app(argc, argv);
        return insertEmployees(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], "--insert-and-hang") == 0)
        return insertAndHang(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    QCoreApplication app(argc, argv);
    TestServer test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server.moc"
