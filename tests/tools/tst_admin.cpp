#include "data/RelationObject.h"
#include "store/CaseFold.h"
#include "support/TemporaryRegister.h"
#include "tools/AdminCommand.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

using namespace orvalis::tools;

namespace {

struct Outcome {
    int code = -1;
    QString out;
    QString err;
};

// A register of its own (a file, or a schema on the test server), chosen the way the program
// chooses it.
struct Fixture : orvalis::test::TemporaryRegister {
    Fixture() : TemporaryRegister({.openTables = false}) { use(QStringLiteral("orvalis.db")); }
    ~Fixture() { qunsetenv("ORVALIS_DATA"); }

    void use(const QString& name) {
        qputenv("ORVALIS_DATA", TemporaryRegister::path(name).toUtf8());
    }
    QString path() const { return qEnvironmentVariable("ORVALIS_DATA"); }

    Outcome run(const QStringList& args) {
        Outcome o;
        QTextStream out(&o.out);
        QTextStream err(&o.err);
        o.code = runAdmin(args, out, err);
        return o;
    }
    Outcome run(const QString& line) { return run(line.split(u' ', Qt::SkipEmptyParts)); }

    // A file in the temporary directory holding `text`.
    QString file(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            qFatal("cannot write %s", qPrintable(name));
        return f.fileName();
    }

    void seedSample() {
        const Outcome seeded = run(QStringLiteral("seed --sample"));
        if (seeded.code != 0)
            qFatal("sample not written: %s", qPrintable(seeded.err));
    }

    // The whole register as CSV, table by table.
    QString everything() {
        QString all;
        for (const char* table : kTables) {
            const Outcome o = run({QStringLiteral("export"), QString::fromLatin1(table)});
            if (o.code != 0)
                qFatal("export %s: %s", table, qPrintable(o.err));
            all += o.out;
        }
        return all;
    }

    // The data rows of an export (the header left out).
    QStringList rows(const QString& table) {
        QStringList lines =
            run({QStringLiteral("export"), table}).out.split(QStringLiteral("\r\n"));
        lines.removeFirst();
        lines.removeAll(QString());
        return lines;
    }

    // Runs SQL straight on the register file, as another program (or an older version of
    // this one) might have written it.
    void sql(const QByteArray& statements) {
        if (orvalis::test::RegisterPlace::onServer()) {
            if (!orvalis::test::RegisterPlace::serverExec(statements, path()))
                qFatal("sql: %s", statements.constData());
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        orvalis::store::registerCaseFold(db);
        char* error = nullptr;
        if (sqlite3_exec(db, statements.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("sql: %s", error);
        sqlite3_close(db);
    }

    // Every key's definition in the register file, by name.
    QStringList keys() {
        sqlite3* db = nullptr;
        sqlite3_open(path().toUtf8().constData(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT sql FROM sqlite_schema WHERE type = 'index' AND sql IS NOT "
                           "NULL ORDER BY name",
                           -1, &stmt, nullptr);
        QStringList keys;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            keys << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return keys;
    }

    // Tables in the order an import must follow: the looked-up ones before those that check.
    static constexpr const char* kTables[] = {"Status",  "State", "Employee", "Phone",
                                              "Project", "Tasks", "Assigned"};
};

} // namespace

class TestAdmin : public QObject {
    Q_OBJECT
private slots:
    // A wrong command line is refused before the register is touched: no file comes into being.
    void refusesBadCommandLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing") << "" << 2 << "Usage: orvalis-admin";
        QTest::newRow("unknown command") << "frobnicate" << 2 << "unknown command \"frobnicate\"";
        QTest::newRow("unknown table") << "export Projects" << 2
                                       << "unknown table \"Projects\" (the tables are Project, "
                                          "Tasks, Assigned, Status, State, Employee, Phone)";
        QTest::newRow("alias is no table") << "export ALT" << 2 << "unknown table \"ALT\"";
        QTest::newRow("project not a number")
            << "level 1x" << 2 << "PROJECTID must be a whole number of at least 1, not \"1x\"";
        QTest::newRow("level without project") << "level" << 2 << "usage: orvalis-admin level";
        QTest::newRow("seed count not a number")
            << "seed --projects many --tasks-per-project 1 --assignments-per-task 1" << 2
            << "--projects must be a whole number of at least 0, not \"many\"";
        QTest::newRow("seed negative count")
            << "seed --projects 1 --tasks-per-project -1 --assignments-per-task 1" << 2
            << "--tasks-per-project must be a whole number";
        QTest::newRow("seed size incomplete") << "seed --projects 3" << 2 << "usage:";
        QTest::newRow("seed both kinds") << "seed --sample --projects 3" << 2 << "usage:";
        QTest::newRow("more assignments than employees")
            << "seed --projects 1 --tasks-per-project 1 --assignments-per-task 4 --employees 3" << 2
            << "--employees (3) must be at least --assignments-per-task (4)";
        QTest::newRow("more tasks than numbers")
            << "seed --projects 100000 --tasks-per-project 30000 --assignments-per-task 70000 "
               "--employees 70000"
            << 2 << "are 3000000000 tasks, more than the 2147483647 task numbers there are";
        QTest::newRow("import of a missing file") << "import Project /nonexistent/projects.csv" << 1
                                                  << "cannot read /nonexistent/projects.csv";
        QTest::newRow("delete without value")
            << "delete Project PROJECTID" << 2 << "\"PROJECTID\" is not FIELD=VALUE";
        QTest::newRow("delete by unknown field")
            << "delete Project LEADER=3" << 2 << "Project has no field called \"LEADER\"";
        QTest::newRow("delete by bad number")
            << "delete Tasks TASKID=seven" << 2 << "TASKID is not a number: \"seven\"";
        QTest::newRow("delete by bad date")
            << "delete Tasks STARTDATE=2003-02-30" << 2 << "STARTDATE is not a date";
        QTest::newRow("no register to check") << "check" << 1 << "there is no register at ";
    }
    void refusesBadCommandLines() {
        QFETCH(QString, line);
        QFETCH(int, code);
        QFETCH(QString, says);
        Fixture f;
        const Outcome o = f.run(line);
        QCOMPARE(o.code, code);
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
        QVERIFY(!QFile::exists(f.path()));
    }

    void helpListsEveryCommand() {
        Fixture f;
        const Outcome o = f.run(QStringLiteral("--help"));
        QCOMPARE(o.code, 0);
        for (const char* command :
             {"seed --sample", "seed --projects", "level PROJECTID", "export TABLE",
              "import TABLE FILE.csv", "delete TABLE FIELD=VALUE", "check"})
            QVERIFY2(o.out.contains(QLatin1String(command)), command);
    }

    // Each refused row is named by the line it starts on with the record layer's own message;
    // the rows around it are stored.
    void importKeepsGoodRowsAndReportsRefusedOnes() {
        Fixture f;
        f.seedSample();
        const QString csv =
            f.file(QStringLiteral("projects.csv"),
                   "PROJECTID,TITLE,PROJECTLEADER,STARTDATE,COMPLETIONDATE,STATUS,DESCRIPTION\r\n"
                   "100,Good one,1,2003-03-10,2003-04-10,On Hold,\r\n"
                   "1,Same number as the first,1,2003-03-10,,On Hold,\r\n"
                   "101,Nobody leads,999,2003-03-10,,On Hold,\r\n"
                   "0,\"Numbered, with a memo\",2,,,Completed,\"two\nlines and \"\"quotes\"\"\"\r\n"
                   "102,Not a date,1,soon,,On Hold,\r\n"
                   "103,Unknown status,1,2003-03-10,,Dreaming,\r\n"
                   "104,Too few fields\r\n"
                   "105,Last good one,3,2003-03-11,,in progress,\r\n");

        const Outcome o = f.run({QStringLiteral("import"), QStringLiteral("project"), csv});

        QCOMPARE(o.code, 1);
        QCOMPARE(o.out, QStringLiteral("3 rows imported, 5 refused\n"));
        const QStringList want = {
            "line 3: Duplicate Key Error: Adding this record creates a duplicate entry for the "
            "key: PRO:ByProjectId",
            "line 4: Field contents error: The value of Enter Project Leader must be found in the "
            "Employee file.",
            "line 7: STARTDATE is not a date: \"soon\"",
            "line 8: Field contents error: The value of Select Project Status must be found in "
            "the Status file.",
            "line 9: 2 fields where the header has 7",
        };
        QCOMPARE(o.err.split(u'\n', Qt::SkipEmptyParts), want);

        const QStringList rows = f.rows(QStringLiteral("Project"));
        QCOMPARE(rows.size(), 8 + 3);
        QVERIFY(rows.contains(QStringLiteral("100,Good one,1,2003-03-10,2003-04-10,On Hold,")));
        QVERIFY(rows.contains(QStringLiteral("105,Last good one,3,2003-03-11,,in progress,")));
        // The row without a number got the next one after the highest, 100 then.
        QVERIFY2(o.code == 1 && f.run(QStringLiteral("export Project"))
                                    .out.contains(QStringLiteral(
                                        "101,\"Numbered, with a memo\",2,,,Completed,\"two\n"
                                        "lines and \"\"quotes\"\"\"\r\n")),
                 "the numbered row");
        // Refused rows leave no reserved record behind.
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
    }

    // A row the register's rules refuse is named by its line with the field and the reason,
    // and nothing of it is stored: rows that would point nowhere, rows no key could find, and
    // values their fields cannot hold.
    void importRefusesRowsTheRulesForbid_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("says");
        QTest::newRow("phone without employee or type")
            << "Phone" << QByteArray("EMPLOYEEID,PHONETYPE,PHONENUMBER\n,,3125550000\n")
            << "line 2: EMPLOYEEID, PHONETYPE are all empty, so no key of Phone could find the "
               "record";
        QTest::newRow("assignment of nothing")
            << "Assigned" << QByteArray("EMPLOYEEID,TASKID\n,\n")
            << "line 2: EMPLOYEEID, TASKID are all empty, so no key of Assigned could find the "
               "record";
        QTest::newRow("assignment of a missing task and employee")
            << "Assigned" << QByteArray("EMPLOYEEID,TASKID\n9999,8888\n")
            << "line 2: there is no Tasks record for TASKID 8888";
        QTest::newRow("assignment of a missing employee")
            << "Assigned" << QByteArray("EMPLOYEEID,TASKID\n9999,1\n")
            << "line 2: there is no Employee record for EMPLOYEEID 9999";
        QTest::newRow("phone of a missing employee")
            << "Phone" << QByteArray("EMPLOYEEID,PHONETYPE\n4242,H\n")
            << "line 2: there is no Employee record for EMPLOYEEID 4242";
        QTest::newRow("task of a missing project")
            << "Tasks" << QByteArray("PROJECTID,TITLE,LEVEL,DURATION\n777777,Lost,1,1\n")
            << "line 2: there is no Project record for PROJECTID 777777";
        QTest::newRow("text not UTF-8")
            << "Project" << QByteArray("TITLE,PROJECTLEADER,STATUS\n\xff\xfe,1,On Hold\n")
            << "line 2: TITLE is not valid UTF-8 text";
        for (const char* date : {"-5", "3", "2147483647", "1800-12-31", "2026-3-2"})
            QTest::newRow(qPrintable(QStringLiteral("date %1").arg(QLatin1String(date))))
                << "Project"
                << QByteArray("TITLE,PROJECTLEADER,STATUS,STARTDATE\nDated,1,On Hold,") + date +
                       '\n'
                << QStringLiteral("line 2: STARTDATE is not a date: \"%1\"").arg(date);
        QTest::newRow("negative duration")
            << "Tasks" << QByteArray("PROJECTID,TITLE,LEVEL,DURATION\n1,Back,1,-4\n")
            << "line 2: DURATION is out of range (0 to 32767): -4";
        QTest::newRow("lowest level")
            << "Tasks" << QByteArray("PROJECTID,TITLE,LEVEL,DURATION\n1,Low,-32768,1\n")
            << "line 2: LEVEL is out of range (0 to 32767): -32768";
        QTest::newRow("negative leader")
            << "Project" << QByteArray("TITLE,PROJECTLEADER,STATUS\nLed,-1,On Hold\n")
            << "line 2: PROJECTLEADER is out of range (0 to 2147483647): -1";
    }
    void importRefusesRowsTheRulesForbid() {
        QFETCH(QString, table);
        QFETCH(QByteArray, csv);
        QFETCH(QString, says);
        Fixture f;
        f.seedSample();
        const QString before = f.everything();
        const Outcome o =
            f.run({QStringLiteral("import"), table, f.file(QStringLiteral("rows.csv"), csv)});
        QCOMPARE(o.code, 1);
        QCOMPARE(o.out, QStringLiteral("0 rows imported, 1 refused\n"));
        QCOMPARE(o.err, says + u'\n');
        QCOMPARE(f.everything(), before);
    }

    // What is not a file of a sane size is refused before anything is read into memory: a
    // device or a pipe, and a line without end.
    void importRefusesWhatIsNoFile_data() {
        QTest::addColumn<QString>("path"); // "" for a file of one endless line
        QTest::addColumn<QString>("says");
        QTest::newRow("device") << "/dev/zero"
                                << "cannot read /dev/zero: not a regular file";
        QTest::newRow("pipe") << "fifo"
                              << "not a regular file";
        QTest::newRow("endless line") << ""
                                      << "line 2: a record longer than 65536 bytes";
    }
    void importRefusesWhatIsNoFile() {
        QFETCH(QString, path);
        QFETCH(QString, says);
        Fixture f;
        f.seedSample();
        if (path == QLatin1String("fifo")) {
            path = f.dir.filePath(path);
            QCOMPARE(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
        } else if (path.isEmpty()) {
            path = f.file(QStringLiteral("long.csv"),
                          "TITLE,PROJECTLEADER,STATUS\n" + QByteArray(200000, 'x'));
        }
        const Outcome o = f.run({QStringLiteral("import"), QStringLiteral("Project"), path});
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
    }

    // A register copied to the other engine and back exports exactly as it did; a copy refuses
    // a register that holds records, and writes nothing into it.
    void copyThereAndBack() {
        Fixture f;
        f.seedSample();
        const QString original = f.everything();
        // The other engine: the server from a file, a file from the server (a file again when
        // no server is at hand); then back to the engine the suite runs on.
        orvalis::test::RegisterPlace elsewhere;
        const QString server = orvalis::test::RegisterPlace::serverAddress();
        const QString there = orvalis::test::RegisterPlace::onServer() || server.isEmpty()
                                  ? elsewhere.fileLocation(QStringLiteral("there.db"))
                                  : elsewhere.serverLocation(QStringLiteral("there.db"));
        const QString back = f.place.location(QStringLiteral("back.db"));

        Outcome o = f.run({QStringLiteral("copy"), QStringLiteral("--to"), there});
        QVERIFY2(o.code == 0, qPrintable(o.err));
        QVERIFY2(o.out.contains(QStringLiteral("Project: ")) &&
                     o.out.contains(QStringLiteral("every table holds as many records")),
                 qPrintable(o.out));
        o = f.run({QStringLiteral("copy"), QStringLiteral("--to"), there});
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(QStringLiteral("is not empty")), qPrintable(o.err));

        qputenv("ORVALIS_DATA", there.toUtf8());
        QCOMPARE(f.everything(), original);
        o = f.run({QStringLiteral("copy"), QStringLiteral("--to"), back});
        QVERIFY2(o.code == 0, qPrintable(o.err));
        qputenv("ORVALIS_DATA", back.toUtf8());
        QCOMPARE(f.everything(), original);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
    }

    // Where the register is, with a password in the address hidden.
    void whereHidesThePassword() {
        Fixture f;
        qputenv("ORVALIS_DATA", "postgresql://ann:s3cret@db.example:5433/plans?sslmode=require");
        const Outcome o = f.run(QStringLiteral("where"));
        QCOMPARE(o.code, 0);
        QCOMPARE(o.out,
                 QStringLiteral("postgresql://ann:*****@db.example:5433/plans?sslmode=require\n"));
    }

    // Export then import into an empty register gives the same export, every table, memos, dates
    // and texts that need quoting included.
    void exportImportRoundTrips() {
        Fixture f;
        f.seedSample();
        const QString extra = f.file(
            QStringLiteral("extra.csv"),
            "TITLE,PROJECTLEADER,STARTDATE,COMPLETIONDATE,STATUS,DESCRIPTION,PROJECTID\n"
            "\" Leading blank, comma\",4,1801-01-01,,On Hold,\"Line one\nLine \"\"two\"\"\",50\n");
        QCOMPARE(f.run({QStringLiteral("import"), QStringLiteral("PROJECT"), extra}).code, 0);
        const QString before = f.everything();
        QVERIFY(before.contains(QStringLiteral("50,\" Leading blank, comma\",4,1801-01-01,,On "
                                               "Hold,\"Line one\nLine \"\"two\"\"\"\r\n")));

        QStringList files;
        for (const char* table : Fixture::kTables)
            files << f.file(QLatin1String(table) + QStringLiteral(".csv"),
                            f.run({QStringLiteral("export"), QLatin1String(table)}).out.toUtf8());
        f.use(QStringLiteral("copy.db"));
        QCOMPARE(f.run(QStringLiteral("seed --projects 0 --tasks-per-project 0 "
                                      "--assignments-per-task 0 --employees 0"))
                     .code,
                 0);
        // That seed wrote the standard statuses; the copy takes them from the export instead.
        for (const char* status :
             {"Not Started", "In Progress", "On Hold", "Completed", "Cancelled"})
            QCOMPARE(f.run({QStringLiteral("delete"), QStringLiteral("Status"),
                            QStringLiteral("STATUS=") + QLatin1String(status)})
                         .code,
                     0);
        for (int i = 0; i < files.size(); ++i) {
            const Outcome o =
                f.run({QStringLiteral("import"), QLatin1String(Fixture::kTables[i]), files[i]});
            QVERIFY2(o.code == 0, qPrintable(o.err));
        }
        QCOMPARE(f.everything(), before);
    }

    // A restriction anywhere in the deletion leaves the whole register as it was.
    void deleteRefusedByRestrictionChangesNothing_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("says");
        QTest::newRow("project with tasks")
            << "delete Project PROJECTID=1"
            << "Referential Integrity Delete Error: This record is referenced from the file "
               "tasks. This record cannot be deleted while these references exist.";
        // The employee's phone numbers would go with it, but the assignments forbid it.
        QTest::newRow("employee with assignments")
            << "delete Employee LASTNAME=holloway"
            << "Referential Integrity Delete Error: This record is referenced from the file "
               "AssignedTasks.";
        // Project 60 alone could go; project 70 has a task, and takes 60 back with it.
        QTest::newRow("two projects, the second restricted")
            << "delete Project STATUS=cancelled"
            << "Referential Integrity Delete Error: This record is referenced from the file "
               "tasks.";
    }
    void deleteRefusedByRestrictionChangesNothing() {
        QFETCH(QString, line);
        QFETCH(QString, says);
        Fixture f;
        f.seedSample();
        const QString projects =
            f.file(QStringLiteral("projects.csv"), "PROJECTID,TITLE,PROJECTLEADER,STATUS\n"
                                                   "60,Dropped early,1,Cancelled\n"
                                                   "70,Dropped late,1,Cancelled\n");
        const QString tasks = f.file(QStringLiteral("tasks.csv"),
                                     "PROJECTID,TITLE,LEVEL,DURATION\n70,Left over,1,1\n");
        QCOMPARE(f.run({QStringLiteral("import"), QStringLiteral("Project"), projects}).code, 0);
        QCOMPARE(f.run({QStringLiteral("import"), QStringLiteral("Tasks"), tasks}).code, 0);
        const QString before = f.everything();
        const Outcome o = f.run(line);
        QCOMPARE(o.code, 1);
        QVERIFY2(o.err.contains(says), qPrintable(o.err));
        QVERIFY2(o.err.endsWith(QStringLiteral("nothing was deleted\n")), qPrintable(o.err));
        QVERIFY(o.out.isEmpty());
        QCOMPARE(f.everything(), before);
    }

    // Deleting tasks takes their assignments with them, in one go, and nothing else.
    void deleteCascades() {
        Fixture f;
        f.seedSample();
        const QStringList tasks = f.rows(QStringLiteral("Tasks"));
        const QStringList assigned = f.rows(QStringLiteral("Assigned"));
        QStringList doomed; // task numbers of project 2
        for (const QString& row : tasks)
            if (row.section(u',', 1, 1) == QLatin1String("2"))
                doomed << row.section(u',', 0, 0);
        QVERIFY(doomed.size() > 1);

        const Outcome o = f.run(QStringLiteral("delete Tasks PROJECTID=2"));

        QCOMPARE(o.code, 0);
        QCOMPARE(o.out, QStringLiteral("%1 Tasks records deleted\n").arg(doomed.size()));
        QCOMPARE(f.rows(QStringLiteral("Tasks")).size(), tasks.size() - doomed.size());
        QStringList left;
        for (const QString& row : assigned)
            if (!doomed.contains(row.section(u',', 1, 1)))
                left << row;
        QVERIFY(left.size() < assigned.size());
        QCOMPARE(f.rows(QStringLiteral("Assigned")), left);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
        // Now that it has no tasks, the project itself may go.
        QCOMPARE(f.run(QStringLiteral("delete project projectid=2")).out,
                 QStringLiteral("1 Project record deleted\n"));
    }

    void checkFindsPlantedProblems() {
        if (orvalis::test::RegisterPlace::onServer())
            QSKIP("planted through the embedded register's own schema");
        Fixture f;
        f.seedSample();
        QCOMPARE(f.run(QStringLiteral("check")).out, QStringLiteral("No problems found\n"));
        // Written around the rules: an older register may hold such records.
        f.sql("INSERT INTO ASSIGNED (EMPLOYEEID, TASKID) VALUES (3, 9999), (777, 1);"
              "INSERT INTO tasks (TASKID, PROJECTID, TITLE, LEVEL, STARTDATE, DURATION, "
              "COMPLETIONDATE, STATUS, DESCRIPTION) VALUES (500, 88, 'Orphan', 1, 0, 1, 0, '', "
              "'');"
              "INSERT INTO PHONE (EMPLOYEEID, PHONETYPE, PHONENUMBER, EXTENSION, "
              "OTHERDESCRIPTION) VALUES (321, 'H', 3125550000, 0, '');");
        // A task number given twice, from before the store kept task numbers apart.
        sqlite3* db = nullptr;
        sqlite3_open(f.path().toUtf8().constData(), &db);
        sqlite3_stmt* uniques = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = "
                           "'tasks' AND sql LIKE 'CREATE UNIQUE%'",
                           -1, &uniques, nullptr);
        QByteArray drops;
        while (sqlite3_step(uniques) == SQLITE_ROW)
            drops += "DROP INDEX \"" +
                     QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(uniques, 0))) +
                     "\";";
        sqlite3_finalize(uniques);
        sqlite3_close(db);
        QVERIFY(!drops.isEmpty());
        f.sql(drops + "INSERT INTO tasks (TASKID, PROJECTID, TITLE, LEVEL, DURATION) "
                      "SELECT TASKID, PROJECTID, TITLE, LEVEL, DURATION FROM tasks "
                      "WHERE TASKID = 2;");

        const Outcome o = f.run(QStringLiteral("check"));

        QCOMPARE(o.code, 1);
        const QStringList want = {
            "Task number 2 is held by 2 records",
            "Task 500 (\"Orphan\") belongs to project 88, which does not exist",
            "Task 1 is assigned to employee 777, who does not exist",
            "Employee 3 is assigned to task 9999, which does not exist",
            "A phone number of type \"H\" belongs to employee 321, who does not exist",
            "5 problems found",
        };
        QStringList got = o.out.split(u'\n', Qt::SkipEmptyParts);
        QStringList sortedGot = got.mid(0, got.size() - 1);
        for (QString& line : sortedGot) // where the copy landed is the register's business
            line = line.section(QStringLiteral(", at positions"), 0, 0);
        QStringList sortedWant = want.mid(0, want.size() - 1);
        sortedGot.sort();
        sortedWant.sort();
        QCOMPARE(sortedGot, sortedWant);
        QCOMPARE(got.last(), want.last());
    }

    // A task that completes before it starts (written around the task form, which refuses it)
    // is named with both its dates.
    void checkFindsTaskEndingBeforeItStarts() {
        Fixture f;
        f.seedSample();
        // Quoted names: both engines' schemas spell the columns in capitals.
        f.sql("UPDATE tasks SET \"TITLE\" = 'Survey', \"STARTDATE\" = 73851, "
              "\"COMPLETIONDATE\" = 73844 WHERE \"TASKID\" = 1;");
        const Outcome o = f.run(QStringLiteral("check"));
        QCOMPARE(o.code, 1);
        QCOMPARE(o.out, QStringLiteral("Task 1 (\"Survey\") completes on 3/03/2003, before it "
                                       "starts on 3/10/2003\n1 problem found\n"));
    }

    // A value written around the program that its field cannot hold is read as empty, never
    // taken for something else (a text date is no day number), and check names the table,
    // the record and the field. Export and check read past it.
    void checkNamesValuesItCannotRead_data() {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("says");
        QTest::newRow("text in a key number")
            << QByteArray("UPDATE ASSIGNED SET TASKID = 'thirty' WHERE rowid = 1") << "Assigned"
            << "Assigned record at position 1: TASKID holds the text \"thirty\", which is not a "
               "number in the field's range";
        QTest::newRow("text date")
            << QByteArray("UPDATE PROJECT SET STARTDATE = '2026-03-02' WHERE rowid = 1")
            << "Project"
            << "Project record at position 1: STARTDATE holds the text \"2026-03-02\", which is "
               "not a date";
        QTest::newRow("fraction")
            << QByteArray("UPDATE EMPLOYEE SET EMPLOYEEID = 7.5 WHERE rowid = 7") << "Employee"
            << "Employee record at position 7: EMPLOYEEID holds the fraction 7.5";
        QTest::newRow("binary title")
            << QByteArray("UPDATE tasks SET TITLE = X'00FF' WHERE rowid = 3") << "Tasks"
            << "Tasks record at position 3: TITLE holds binary data of 2 bytes, which is not text";
    }
    void checkNamesValuesItCannotRead() {
        if (orvalis::test::RegisterPlace::onServer())
            QSKIP("the server's typed columns refuse such values");
        QFETCH(QByteArray, sql);
        QFETCH(QString, table);
        QFETCH(QString, says);
        Fixture f;
        f.seedSample();
        const int before = f.rows(table).size();
        f.sql(sql);
        const Outcome exported = f.run({QStringLiteral("export"), table});
        QCOMPARE(exported.out.count(QStringLiteral("\r\n")), before + 1);
        QVERIFY(!exported.out.contains(QStringLiteral("1806")));
        const Outcome o = f.run(QStringLiteral("check"));
        QCOMPARE(o.code, 1);
        QVERIFY2(o.out.contains(says), qPrintable(o.out));
    }

    // Automatic numbers stop at the largest a number can be, with a clear refusal; none wraps
    // to a negative number, and records given numbers of their own are still taken.
    void automaticNumbersNeverWrap() {
        Fixture f;
        f.seedSample();
        const QString top =
            f.file(QStringLiteral("top.csv"), "PROJECTID,TITLE,PROJECTLEADER,STATUS\n"
                                              "2147483647,Last number,1,On Hold\n");
        QCOMPARE(f.run({QStringLiteral("import"), QStringLiteral("Project"), top}).code, 0);
        const QString more =
            f.file(QStringLiteral("more.csv"), "PROJECTID,TITLE,PROJECTLEADER,STATUS\n"
                                               ",Wants the next,1,On Hold\n"
                                               "20,Numbered by hand,1,On Hold\n");
        const Outcome o = f.run({QStringLiteral("import"), QStringLiteral("Project"), more});
        QCOMPARE(o.code, 1);
        QCOMPARE(o.out, QStringLiteral("1 rows imported, 1 refused\n"));
        QVERIFY2(o.err.startsWith(QStringLiteral(
                     "line 2: Record Insert Error: An error was experienced during the creation "
                     "of a record in Project. Error: the PRO:PROJECTID numbers have reached "
                     "2147483647, the largest there is")),
                 qPrintable(o.err));
        QVERIFY(!o.err.contains(QStringLiteral("Auto Increment Error")));
        for (const QString& row : f.rows(QStringLiteral("Project")))
            QVERIFY2(!row.startsWith(u'-'), qPrintable(row));
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
    }

    // A copy of the program killed with a new project's form open leaves its reserved record;
    // check reports it, and the next start removes it, while a reservation of a copy still
    // running stays.
    void abandonedReservationsAreFoundAndRemoved() {
        Fixture f;
        f.seedSample();
        QProcess gone;
        gone.start(QStringLiteral("sleep"), {QStringLiteral("0")});
        QVERIFY(gone.waitForStarted());
        const qint64 deadProcess = gone.processId();
        QVERIFY(gone.waitForFinished());

        orvalis::setRegisterLocation(f.path());
        orvalis::Context killed;
        orvalis::Context running;
        QVERIFY(orvalis::relation::Project.open(killed));
        QVERIFY(orvalis::relation::Project.open(running));
        QVERIFY(orvalis::relation::Project.beginInsert(killed).ok());
        const QString abandoned = killed.reservedPosition(orvalis::TableId::Project);
        QVERIFY(orvalis::relation::Project.beginInsert(running).ok());
        f.sql("UPDATE \"_reserved\" SET pid = " + QByteArray::number(deadProcess) +
              " WHERE row = " + abandoned.toUtf8());
        orvalis::setRegisterLocation(QString());

        const Outcome o = f.run(QStringLiteral("check"));
        QCOMPARE(o.code, 1);
        QVERIFY2(o.out.startsWith(QStringLiteral("The PROJECT record at position %1 was reserved "
                                                 "for a new record by a copy of the program that "
                                                 "is no longer running (process %2")
                                      .arg(abandoned)
                                      .arg(deadProcess)),
                 qPrintable(o.out));
        QCOMPARE(o.out.count(QStringLiteral("no longer running")), 1);

        orvalis::setRegisterLocation(f.path());
        orvalis::Context start;
        QCOMPARE(orvalis::removeAbandonedReservations(start), 1);
        orvalis::relation::Project.close(killed);
        orvalis::relation::Project.close(running);
        orvalis::setRegisterLocation(QString());
        QCOMPARE(f.run(QStringLiteral("check")).out, QStringLiteral("No problems found\n"));
        QCOMPARE(f.rows(QStringLiteral("Project")).size(), 8 + 1); // the running copy's
    }

    // Another station holding the register longer than the lock wait makes an import wait its
    // turn, not give up; its rows are committed in batches so that it does not keep others out.
    void importWaitsItsTurn() {
        if (orvalis::test::RegisterPlace::onServer())
            QSKIP("holds the embedded register's file lock");
        Fixture f;
        f.seedSample();
        QByteArray csv = "TITLE,PROJECTLEADER,STATUS\n";
        for (int i = 0; i < 2500; ++i)
            csv += "Imported " + QByteArray::number(i) + ",1,On Hold\n";
        const QString file = f.file(QStringLiteral("many.csv"), csv);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(f.path().toUtf8().constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // Held well past the 10 s lock wait, so that a slow start of the import (a loaded machine,
        // a sanitizer build) still leaves it waiting.
        std::thread holder([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(16000));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
        const Outcome o = f.run({QStringLiteral("import"), QStringLiteral("Project"), file});
        holder.join();
        sqlite3_close(other);
        QCOMPARE(o.code, 0);
        QCOMPARE(o.out, QStringLiteral("2500 rows imported, 0 refused\n"));
        QVERIFY2(o.err.contains(QStringLiteral("waiting")), qPrintable(o.err));
        QCOMPARE(f.rows(QStringLiteral("Project")).size(), 8 + 2500);
    }

    // Registers damaged or changed around the program: a command that only reads leaves the
    // file as it found it and says plainly what is wrong; one that writes refuses what it
    // cannot fix.
    void oddRegistersAreReadAsTheyStand_data() {
        QTest::addColumn<QByteArray>("sql"); // "" for an empty file in place of the register
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        const QByteArray twoNumberOnes =
            "DROP INDEX PROJECT_ByProjectId; INSERT INTO PROJECT (PROJECTID, TITLE, "
            "PROJECTLEADER, STATUS) VALUES (1, 'Copy', 1, 'On Hold');";
        QTest::newRow("number held twice, check")
            << twoNumberOnes << "check" << 1 << "Project number 1 is held by 2 records";
        QTest::newRow("number held twice, export") << twoNumberOnes << "export Project" << 0 << "";
        QTest::newRow("number held twice, writing")
            << twoNumberOnes << "level 1" << 1
            << "two or more Project records hold the same value of the unique key "
               "PRO:ByProjectId; \"orvalis-admin check\" lists them";
        QTest::newRow("column dropped")
            << QByteArray("ALTER TABLE PROJECT DROP COLUMN DESCRIPTION") << "export Project" << 1
            << "the table PROJECT has no column DESCRIPTION";
        QTest::newRow("table dropped") << QByteArray("DROP TABLE STATE") << "export State" << 1
                                       << "the register has no table STATE";
        QTest::newRow("table dropped, check")
            << QByteArray("DROP TABLE STATE") << "check" << 1 << "the register has no table STATE";
        QTest::newRow("later version, reading")
            << QByteArray("PRAGMA user_version = 7") << "export Project" << 1
            << "written by a later version of the program (format 7";
        QTest::newRow("later version, writing")
            << QByteArray("PRAGMA user_version = 7") << "level 1" << 1
            << "written by a later version of the program (format 7";
        QTest::newRow("empty file")
            << QByteArray() << "export Project" << 1 << "the file is empty, not a register";
        QTest::newRow("empty file, check") << QByteArray() << "check" << 1 << "the file is empty";
    }
    void oddRegistersAreReadAsTheyStand() {
        if (orvalis::test::RegisterPlace::onServer())
            QSKIP("registers written in the embedded register's own ways");
        QFETCH(QByteArray, sql);
        QFETCH(QString, line);
        QFETCH(int, code);
        QFETCH(QString, says);
        Fixture f;
        if (sql.isEmpty()) {
            f.file(QStringLiteral("orvalis.db"), QByteArray());
        } else {
            f.seedSample();
            f.sql(sql);
        }
        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        const Outcome o = f.run(line);

        QCOMPARE(o.code, code);
        QVERIFY2((o.out + o.err).contains(says), qPrintable(o.err));
        QVERIFY2(!o.err.contains(QStringLiteral("Press OK")), qPrintable(o.err));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
        QVERIFY(!QFile::exists(f.path() + QStringLiteral("-wal")) ||
                QFileInfo(f.path() + QStringLiteral("-wal")).size() == 0);
    }

    // A command that writes puts back what a register lost: a dropped column comes back empty,
    // a dropped table comes back empty with a word about it.
    void writingCommandsMakeWhatIsMissing() {
        Fixture f;
        f.seedSample();
        f.sql("ALTER TABLE \"PROJECT\" DROP COLUMN \"DESCRIPTION\"; DROP TABLE \"STATE\";");
        const Outcome o = f.run(QStringLiteral("level 1"));
        QCOMPARE(o.code, 1); // the level pass ran, but the lost table is worth a failure
        QVERIFY2(o.err.contains(QStringLiteral("had no State table")), qPrintable(o.err));
        const QStringList projects = f.rows(QStringLiteral("Project"));
        QVERIFY(!projects.isEmpty());
        for (const QString& row : projects)
            QVERIFY2(row.endsWith(u','), qPrintable(row)); // no description, not its name
        QCOMPARE(f.rows(QStringLiteral("State")), QStringList());
    }

    // Repairing is asked for: a copy of the register as found is kept beside it first.
    void repairKeepsACopyFirst() {
        if (orvalis::test::RegisterPlace::onServer())
            QSKIP("a copy of the register's file");
        Fixture f;
        f.seedSample();
        QFile file(f.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const Outcome o = f.run(QStringLiteral("repair"));
        QCOMPARE(o.code, 0);
        QVERIFY2(o.out.startsWith(QStringLiteral("Backup copy: ") + f.path()), qPrintable(o.out));
        QFile copy(o.out.section(u'\n', 0, 0).mid(13));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll() == before);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
    }

    // The sample is a register the program's rules accept as it stands, with its tasks dated by
    // the level pass; it is written only into an empty register.
    void sampleIsConsistentAndWrittenOnce() {
        Fixture f;
        f.seedSample();
        QCOMPARE(f.rows(QStringLiteral("State")).size(), 51);
        QVERIFY(f.rows(QStringLiteral("Employee")).size() >= 20);
        QVERIFY(f.rows(QStringLiteral("Project")).size() >= 8);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
        for (int project = 1; project <= 8; ++project)
            QCOMPARE(
                f.run({QStringLiteral("level"), QString::number(project)}).out.section(u' ', 0, 0),
                QStringLiteral("0"));
        const QString before = f.everything();
        const Outcome again = f.run(QStringLiteral("seed --sample"));
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains(QStringLiteral("is not empty")), qPrintable(again.err));
        QCOMPARE(f.everything(), before);
    }

    // An empty register that lacks tables (a first start that opened one table and no more)
    // takes the sample: the tables made anew are told about, and the seed still succeeds.
    void sampleFillsARegisterThatLacksTables() {
        Fixture f;
        {
            orvalis::setRegisterLocation(f.path());
            orvalis::Context c;
            QVERIFY(orvalis::tableObject(orvalis::TableId::Status).open(c));
            orvalis::tableObject(orvalis::TableId::Status).close(c);
            orvalis::setRegisterLocation(QString());
        }
        const Outcome o = f.run(QStringLiteral("seed --sample"));
        QVERIFY2(o.err.contains(QStringLiteral("Table Created")), qPrintable(o.err));
        QVERIFY2(o.code == 0, qPrintable(o.err));
        QVERIFY(o.out.startsWith(QStringLiteral("Sample register written")));
        QCOMPARE(f.rows(QStringLiteral("State")).size(), 51);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
    }

    // The synthetic register is dated as the level pass dates it and holds what was asked for,
    // with every key (which the load builds at its end) as a register written record by record
    // has it.
    void syntheticSeedIsLevelled() {
        QStringList everyKey;
        {
            Fixture sample;
            sample.seedSample();
            everyKey = sample.keys();
        }
        Fixture f;
        const Outcome o = f.run(QStringLiteral(
            "seed --projects 3 --tasks-per-project 7 --assignments-per-task 2 --employees 5"));
        QCOMPARE(o.code, 0);
        QCOMPARE(f.keys(), everyKey);
        QCOMPARE(f.rows(QStringLiteral("Tasks")).size(), 21);
        QCOMPARE(f.rows(QStringLiteral("Assigned")).size(), 42);
        QCOMPARE(f.run(QStringLiteral("check")).code, 0);
        QCOMPARE(f.run(QStringLiteral("level 2")).out, QStringLiteral("0 of 7 tasks changed\n"));
        QCOMPARE(f.run(QStringLiteral("level 4")).err,
                 QStringLiteral("orvalis-admin: there is no project 4\n"));
    }

    void levelReportsTheTasksItChanged() {
        Fixture f;
        f.seedSample();
        // Project 1's level-1 task takes twice as long: every later level moves.
        f.sql("UPDATE \"tasks\" SET \"DURATION\" = \"DURATION\" * 2 WHERE \"PROJECTID\" = 1 AND "
              "\"LEVEL\" = 1");
        const Outcome o = f.run(QStringLiteral("level 1"));
        QCOMPARE(o.code, 0);
        QCOMPARE(o.out, QStringLiteral("6 of 6 tasks changed\n"));
    }
};

QTEST_GUILESS_MAIN(TestAdmin)
#include "tst_admin.moc"
