#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "support/TemporaryRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace orvalis;

namespace {

// A fresh register whose tables each test opens itself.
struct Fixture : test::TemporaryRegister {
    explicit Fixture(const QString& file = QStringLiteral("orvalis.db"))
        : TemporaryRegister({.openTables = false, .file = file}) {}
};

QStringList projectTitles(Context& ctx, Key key) {
    QStringList titles;
    table::Project.setOrder(ctx, key);
    while (table::Project.next(ctx))
        titles << ctx.PRO.TITLE;
    return titles;
}

int recordLength(const store::TableDef& def) {
    int length = 0;
    for (const auto& f : def.fields)
        if (f.type != store::FieldType::Memo)
            length += f.size;
    return length;
}

// Opens a read-only register, as a user without write access to it would.
int readOnlyCheck(const QString& path) {
    setRegisterLocation(path);
    test::ScriptedMessages messages;
    Context ctx;
    if (!table::Status.open(ctx))
        return fprintf(stderr, "open failed\n"), 1;
    // The register is read-only once, not once per table.
    for (TableId other : {TableId::Project, TableId::Employee, TableId::Phone})
        if (!tableObject(other).open(ctx))
            return fprintf(stderr, "open of another table failed\n"), 1;
    ctx.STS.STATUS = QStringLiteral("Open");
    const bool refused = !table::Status.insert(ctx).ok();
    const QStringList expected{"Access Denied", "Record Insert Error"};
    if (!refused || messages.titles() != expected)
        return fprintf(stderr, "messages: %s\n", qPrintable(messages.titles().join('|'))), 1;
    if (messages.shown.at(0).text != "Could not get write access to Status so trying read-only.")
        return fprintf(stderr, "text: %s\n", qPrintable(messages.shown.at(0).text)), 1;
    return 0;
}

} // namespace

class TestTables : public QObject {
    Q_OBJECT
private slots:
    void tablesAsDeclared_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("physical");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("keys");
        QTest::addColumn<QString>("memo");
        QTest::newRow("Project") << 0 << "PROJECT"
                                 << "Project" << 71 << 4 << "PRO:DESCRIPTION";
        QTest::newRow("Tasks") << 1 << "tasks"
                               << "tasks" << 75 << 6 << "TAS:DESCRIPTION";
        QTest::newRow("Assigned") << 2 << "ASSIGNED"
                                  << "AssignedTasks" << 8 << 2 << "";
        QTest::newRow("Status") << 3 << "STATUS"
                                << "Status" << 15 << 1 << "";
        QTest::newRow("State") << 4 << "STATE"
                               << "State" << 22 << 2 << "";
        QTest::newRow("Employee") << 5 << "EMPLOYEE"
                                  << "Employee" << 258 << 4 << "";
        QTest::newRow("Phone") << 6 << "PHONE"
                               << "Phone" << 40 << 1 << "";
        QTest::newRow("ALT") << 7 << "tasks"
                             << "tasks" << 75 << 6 << "ALT:DESCRIPTION";
    }
    void tablesAsDeclared() {
        QFETCH(int, table);
        QFETCH(QString, physical);
        QFETCH(QString, message);
        QFETCH(int, length);
        QFETCH(int, keys);
        QFETCH(QString, memo);
        const store::TableDef& def = tableDef(TableId(table));
        QCOMPARE(def.physicalName, physical);
        QCOMPARE(def.messageName, message);
        QCOMPARE(recordLength(def), length);
        QCOMPARE(int(def.keys.size()), keys);
        QString memoName;
        for (int f = 0; f < int(def.fields.size()); ++f)
            if (def.fields[std::size_t(f)].type == store::FieldType::Memo)
                memoName = def.fieldLabel(f);
        QCOMPARE(memoName, memo);
        // Every key folds case and leaves out empty entries.
        for (const auto& key : def.keys)
            QVERIFY(key.caseInsensitive && key.excludeEmpty);
    }

    // Opening every table of an absent register creates it, without a message.
    void absentRegisterIsCreated() {
        Fixture f;
        for (int t = 0; t < kTableCount; ++t)
            QVERIFY(tableObject(TableId(t)).open(f.ctx));
        QVERIFY(f.messages.shown.isEmpty());
        if (!test::RegisterPlace::onServer())
            QVERIFY(QFile::exists(f.dir.filePath("orvalis.db")));
    }

    // The register start-up opens: the user's data directory, made when missing. An XDG data
    // directory given as a relative path is ignored, not made below whatever directory the
    // program was started from.
    void userRegisterPlace_data() {
        QTest::addColumn<QByteArray>("xdgData");
        QTest::addColumn<QString>("underHome");
        QTest::newRow("unset") << QByteArray() << ".local/share/orvalis";
        QTest::newRow("relative ignored") << QByteArray("rel/data") << ".local/share/orvalis";
        QTest::newRow("absolute") << QByteArray("<home>/xdg") << "xdg/orvalis";
    }
    void userRegisterPlace() {
        QFETCH(QByteArray, xdgData);
        QFETCH(QString, underHome);
        QTemporaryDir home;
        QTemporaryDir started;
        const QString before = QDir::currentPath();
        const QList<QByteArray> names{"HOME", "XDG_DATA_HOME", "ORVALIS_DATA"};
        QList<std::optional<QByteArray>> saved;
        for (const QByteArray& name : names)
            saved << (qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                      : std::nullopt);
        const auto restore = qScopeGuard([&] {
            QDir::setCurrent(before);
            for (qsizetype i = 0; i < names.size(); ++i)
                saved[i] ? qputenv(names[i], *saved[i]) : qunsetenv(names[i]);
        });
        qputenv("HOME", home.path().toUtf8());
        qunsetenv("ORVALIS_DATA");
        if (xdgData.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", xdgData.replace("<home>", home.path().toUtf8()));
        QVERIFY(QDir::setCurrent(started.path()));

        const QString expected = home.path() + u'/' + underHome;
        QCOMPARE(defaultRegisterLocation(), expected + QStringLiteral("/orvalis.db"));
        QVERIFY(QFileInfo(expected).isDir());
        QVERIFY(QDir(started.path()).isEmpty());
    }

    void titleSearchIgnoresCase() {
        Fixture f;
        QVERIFY(table::Project.open(f.ctx));
        int id = 0;
        for (const char* title : {"ZULU", "harbour bridge", "ALPHA"}) {
            table::Project.clear(f.ctx);
            f.ctx.PRO.PROJECTID = ++id;
            f.ctx.PRO.TITLE = QString::fromUtf8(title);
            QVERIFY(table::Project.insert(f.ctx).ok());
        }
        QCOMPARE(projectTitles(f.ctx, PRO_BYTITLE),
                 (QStringList{"ALPHA", "harbour bridge", "ZULU"}));
        table::Project.clear(f.ctx);
        f.ctx.PRO.TITLE = QStringLiteral("HARBOUR BRIDGE");
        QVERIFY(table::Project.fetch(f.ctx, PRO_BYTITLE).ok());
        QCOMPARE(f.ctx.PRO.TITLE, QStringLiteral("harbour bridge"));
        QCOMPARE(f.ctx.PRO.PROJECTID, 2);
    }

    void blankStatusAndDateLeftOutOfStatusOrder() {
        Fixture f;
        QVERIFY(table::Tasks.open(f.ctx));
        auto& TAS = f.ctx.TAS;
        table::Tasks.clear(f.ctx);
        TAS.TASKID = 1;
        TAS.TITLE = QStringLiteral("Unplanned");
        QVERIFY(table::Tasks.insert(f.ctx).ok());
        table::Tasks.clear(f.ctx);
        TAS.TASKID = 2;
        TAS.TITLE = QStringLiteral("Planned");
        TAS.STATUS = QStringLiteral("Open");
        QVERIFY(table::Tasks.insert(f.ctx).ok());
        QStringList byStatus;
        table::Tasks.setOrder(f.ctx, TAS_BYSTATUS);
        while (table::Tasks.next(f.ctx))
            byStatus << TAS.TITLE;
        QCOMPARE(byStatus, QStringList{"Planned"});
        QStringList byTitle;
        table::Tasks.setOrder(f.ctx, TAS_BYTITLE);
        while (table::Tasks.next(f.ctx))
            byTitle << TAS.TITLE;
        QCOMPARE(byTitle, (QStringList{"Planned", "Unplanned"}));
    }

    void duplicateKeyMessages_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("key");
        QTest::newRow("assignment twice") << int(TableId::Assigned) << "ASS:ByTaskId";
        QTest::newRow("social security number")
            << int(TableId::Employee) << "By Social Security Number";
    }
    void duplicateKeyMessages() {
        QFETCH(int, table);
        QFETCH(QString, key);
        Fixture f;
        TableObject& t = tableObject(TableId(table));
        QVERIFY(t.open(f.ctx));
        auto prime = [&](qint32 n) {
            t.clear(f.ctx);
            f.ctx.ASS.TASKID = 7;
            f.ctx.ASS.EMPLOYEEID = 3;
            f.ctx.EMP.EMPLOYEEID = n;
            f.ctx.EMP.SOCIALSECURITYNUMBER = 123456789;
        };
        prime(1);
        QVERIFY(t.insert(f.ctx).ok());
        prime(2);
        QVERIFY(t.insert(f.ctx).is(store::ErrorKind::DuplicateKey));
        QCOMPARE(f.messages.titles(), QStringList{"Duplicate Key Error"});
        QCOMPARE(f.messages.shown.at(0).text,
                 "Adding this record creates a duplicate entry for the key: " + key);
    }

    void employeesWithoutSocialSecurityNumber() {
        Fixture f;
        QVERIFY(table::Employee.open(f.ctx));
        for (qint32 id = 1; id <= 3; ++id) {
            table::Employee.clear(f.ctx);
            f.ctx.EMP.EMPLOYEEID = id;
            QVERIFY(table::Employee.insert(f.ctx).ok());
        }
        QVERIFY(f.messages.shown.isEmpty());
    }

    // The level pass walks tasks through one handle while it rewrites them through the other.
    void aliasWalksWhileTheOtherHandleWrites() {
        Fixture f;
        QVERIFY(table::Tasks.open(f.ctx) && table::ALT.open(f.ctx));
        auto& TAS = f.ctx.TAS;
        auto& ALT = f.ctx.ALT;
        for (qint32 id = 1; id <= 4; ++id) {
            table::Tasks.clear(f.ctx);
            TAS.TASKID = id;
            TAS.PROJECTID = 1;
            TAS.LEVEL = qint16(id);
            TAS.STARTDATE = 100;
            QVERIFY(table::Tasks.insert(f.ctx).ok());
        }
        QList<qint32> walked;
        table::ALT.clear(f.ctx);
        ALT.PROJECTID = 1;
        table::ALT.setPosition(f.ctx, ALT_ByProjectIdLevel, 1);
        while (table::ALT.next(f.ctx) && ALT.PROJECTID == 1) {
            walked << ALT.TASKID;
            TAS.TASKID = ALT.TASKID;
            QVERIFY(table::Tasks.fetch(f.ctx, TAS_BYTASKID).ok());
            TAS.COMPLETIONDATE = 200 + TAS.LEVEL;
            QVERIFY(table::Tasks.update(f.ctx).ok());
        }
        QCOMPARE(walked, (QList<qint32>{1, 2, 3, 4}));
        ALT.TASKID = 3;
        QVERIFY(table::ALT.fetch(f.ctx, ALT_BYTASKID).ok());
        QCOMPARE(ALT.COMPLETIONDATE, 203); // the alias sees what the other handle wrote
    }

    void changedByAnotherContextIsRefused() {
        Fixture f;
        Context other;
        QVERIFY(table::Status.open(f.ctx) && table::Status.open(other));
        f.ctx.STS.STATUS = QStringLiteral("Open");
        QVERIFY(table::Status.insert(f.ctx).ok());
        other.STS.STATUS = QStringLiteral("open");
        QVERIFY(table::Status.fetch(other, STS_KEYSTATUS).ok());
        other.STS.STATUS = QStringLiteral("Active");
        QVERIFY(table::Status.update(other).ok());
        f.ctx.STS.STATUS = QStringLiteral("Running");
        QVERIFY(table::Status.update(f.ctx).is(store::ErrorKind::ChangedElsewhere));
        QCOMPARE(f.messages.titles(), QStringList{"Record was not updated"});
        QVERIFY(f.messages.shown.at(0).text.contains("changed by another station"));
        table::Status.close(other);
        other.STS.STATUS = QStringLiteral("Active");
        QVERIFY(table::Status.open(other) && table::Status.fetch(other, STS_KEYSTATUS).ok());
    }

    void openFailures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a register")
            << "orvalis.db" << QByteArray("just some text, not a register\n").repeated(40)
            << "File Access Error"
            << "File (Project) could not be opened.  Error: ";
        QTest::newRow("cannot be created")
            << "no/such/dir/orvalis.db" << QByteArray() << "File Creation Error"
            << "Error: (";
    }
    void openFailures() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, text);
        if (test::RegisterPlace::onServer())
            QSKIP("a fault of the embedded register's file");
        Fixture f(file);
        if (!content.isEmpty()) {
            QFile out(f.dir.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        QVERIFY(!table::Project.open(f.ctx));
        QCOMPARE(f.messages.titles(), QStringList{title});
        QVERIFY2(f.messages.shown.at(0).text.startsWith(text),
                 qPrintable(f.messages.shown.at(0).text));
        QVERIFY(f.messages.shown.at(0).text.endsWith("  Press OK to end this application"));
        QCOMPARE(f.fatal.size(), 1);
        QVERIFY(!table::Project.isOpen(f.ctx));
    }

    // A register the user may only read is read, in a folder the user may write or not (where
    // the file's shared-memory companion cannot be made).
    void readOnlyRegister_data() {
        QTest::addColumn<int>("folder");
        QTest::newRow("file read-only") << 0x7777;
        QTest::newRow("folder read-only too") << 0x5555;
    }
    void readOnlyRegister() {
        QFETCH(int, folder);
        if (test::RegisterPlace::onServer())
            QSKIP("a fault of the embedded register's file");
        QTemporaryDir dir;
        const QString path = dir.filePath("orvalis.db");
        {
            Fixture f;
            setRegisterLocation(path);
            for (int t = 0; t < kTableCount; ++t)
                QVERIFY(tableObject(TableId(t)).open(f.ctx));
        }
        setRegisterLocation(QString());
        QVERIFY(!QFile::exists(path + QStringLiteral("-shm")));
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(folder)));
        const auto writable =
            qScopeGuard([&] { QFile::setPermissions(dir.path(), QFile::Permissions(0x7777)); });
        if (geteuid() != 0) {
            QCOMPARE(readOnlyCheck(path), 0);
            return;
        }
        QProcess child; // the superuser could write anyway: check as an ordinary user
        child.setChildProcessModifier([] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
        });
        child.start(QCoreApplication::applicationFilePath(), {"--read-only-check", path});
        QVERIFY(child.waitForFinished(30000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    }

    void damagedKeyIsReportedAndRebuilt() {
        if (test::RegisterPlace::onServer())
            QSKIP("a fault of the embedded register's file");
        Fixture f;
        QVERIFY(table::Project.open(f.ctx));
        for (qint32 id = 1; id <= 300; ++id) {
            table::Project.clear(f.ctx);
            f.ctx.PRO.PROJECTID = id;
            f.ctx.PRO.TITLE = QStringLiteral("Project %1").arg(id, 3, 10, QLatin1Char('0'));
            QVERIFY(table::Project.tryInsert(f.ctx).ok());
        }
        table::Project.close(f.ctx);
        QVERIFY(damageIndex(f.dir.filePath("orvalis.db"), "PROJECT_BYTITLE"));
        setRegisterLocation(f.dir.filePath("orvalis.db"));
        QVERIFY(table::Project.open(f.ctx));
        const QStringList titles = projectTitles(f.ctx, PRO_BYTITLE);
        QCOMPARE(f.messages.titles(), QStringList{"Invalid Key"});
        QCOMPARE(f.messages.shown.at(0).text,
                 QStringLiteral("Project key file is invalid. Key must be rebuilt."));
        QCOMPARE(titles.size(), 300);
        QCOMPARE(titles.first(), QStringLiteral("Project 001"));
    }

private:
    static bool damageIndex(const QString& path, const char* index);
};

#include <sqlite3.h>

#include "store/CaseFold.h"

bool TestTables::damageIndex(const QString& path, const char* index) {
    setRegisterLocation(path); // let go of the file first
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    store::registerCaseFold(db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                       "sqlite_schema WHERE name = ?1",
                       -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, index, -1, SQLITE_STATIC);
    qint64 page = 0;
    qint64 size = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        page = sqlite3_column_int64(stmt, 0);
        size = sqlite3_column_int64(stmt, 1);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    QFile f(path);
    if (page < 2 || !f.open(QIODevice::ReadWrite) || !f.seek((page - 1) * size))
        return false;
    return f.write(QByteArray(int(size), '\x5A')) == size;
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--read-only-check") == 0)
        return readOnlyCheck(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestTables test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tables.moc"
