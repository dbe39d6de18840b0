#include "data/KeyWalker.h"
#include "support/TemporaryRegister.h"

#include <QProcess>
#include <QTest>

using namespace orvalis;

namespace {

// Project titles whose case-folded order differs from their byte order.
const QStringList kTitles = {QStringLiteral("beta"), QStringLiteral("Alpha"),
                             QStringLiteral("GAMMA"), QStringLiteral("émile")};

// The sqlite3 shell on `file`, with the register's collation loaded or not; its output and
// errors together, as a user sees them.
QString shell(const QString& file, bool load, const QString& sql) {
    QStringList args{QStringLiteral("-batch"), file};
    if (load)
        args << QStringLiteral(".load ") + QStringLiteral(ORVALIS_CASEFOLD_EXTENSION);
    args << sql;
    QProcess sqlite;
    sqlite.setProcessChannelMode(QProcess::MergedChannels);
    sqlite.start(QStringLiteral("sqlite3"), args);
    if (!sqlite.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not run: ") + sqlite.errorString();
    return QString::fromUtf8(sqlite.readAll()).trimmed();
}

// The titles in the program's own title order, read through its key.
QStringList titlesByKey(Context& ctx) {
    KeyWalker walker(ctx, PRO_BYTITLE);
    QStringList titles;
    for (const WalkedRecord& r : walker.first(100))
        titles << std::get<QString>(r.values.at(1));
    return titles;
}

} // namespace

class TestSqliteShell : public QObject {
    Q_OBJECT
private slots:
    // Users look inside their register with the sqlite3 shell: with the extension beside the
    // program loaded, a query ordered by a text key gives the program's order, and a change of
    // an indexed text field leaves the key in the order the program reads it in.
    void shellUsesTheRegistersCollation_data() {
        QTest::addColumn<bool>("load");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QStringList>("programReads");
        const QStringList before = {"Alpha", "beta", "GAMMA", "émile"};
        QTest::newRow("without the extension")
            << false << "SELECT TITLE FROM PROJECT ORDER BY TITLE;"
            << "no such collation sequence: CASEFOLD" << before;
        QTest::newRow("ordered by a text key")
            << true << "SELECT TITLE FROM PROJECT ORDER BY TITLE;"
            << "Alpha\nbeta\nGAMMA\némile" << before;
        QTest::newRow("compared without case")
            << true << "SELECT count(*) FROM PROJECT WHERE TITLE = 'ÉMILE';"
            << "1" << before;
        QTest::newRow("indexed text field changed")
            << true
            << "UPDATE PROJECT SET TITLE = 'delta' WHERE TITLE = 'BETA';"
               "INSERT INTO PROJECT (PROJECTID, TITLE) VALUES (9, 'Epsilon');"
               "PRAGMA integrity_check;"
            << "ok" << QStringList{"Alpha", "delta", "Epsilon", "GAMMA", "émile"};
    }
    void shellUsesTheRegistersCollation() {
        QFETCH(bool, load);
        QFETCH(QString, sql);
        QFETCH(QString, says);
        QFETCH(QStringList, programReads);
        test::TemporaryRegister f;
        int number = 0;
        for (const QString& title : kTitles)
            f.add(TableId::Project, {qint64(++number), title});
        const QString output = shell(f.path(), load, sql);
        QVERIFY2(output.contains(says), qPrintable(output));
        QCOMPARE(titlesByKey(f.ctx), programReads);
    }
};

QTEST_GUILESS_MAIN(TestSqliteShell)
#include "tst_sqliteshell.moc"
