/*
 * Checks how Paths derives the register file, data and configuration directories and the INI files
 * from HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and ORVALIS_DATA, and that the program directory
 * ignores the current directory. Every environment row sets all four variables. initTestCase
 * records their starting state and cleanup restores it after each row, so no setting leaks into
 * the next row or the next test.
 */
#include "runtime/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis;

namespace {

// Sentinel meaning "remove the variable". An empty value is a real setting and must stay distinct
// from no variable at all.
const QByteArray unset = "<unset>";
// m_saved holds one entry per name at the same index, so this order must not change between saving
// and restoring.
const QList<const char*> variables{"ORVALIS_DATA", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"};

void setVariable(const char* name, const QByteArray& value) {
    if (value == unset) {
        qunsetenv(name);
    } else {
        qputenv(name, value);
    }
}

} // namespace

class TestPaths : public QObject {
    Q_OBJECT
private:
    // Each variable's value and whether it was set. The flag is needed because qgetenv gives an
    // empty array both for an unset variable and an empty one.
    QList<std::pair<QByteArray, bool>> m_saved;

private slots:
    void initTestCase() {
        for (const char* name : variables) {
            m_saved.append({qgetenv(name), qEnvironmentVariableIsSet(name)});
        }
    }
    // Runs after every data row as well as every test function, setting back or removing each
    // variable as it was at the start.
    void cleanup() {
        for (qsizetype i = 0; i < variables.size(); ++i) {
            setVariable(variables[i], m_saved[i].second ? m_saved[i].first : unset);
        }
    }

    void byEnvironment_data() {
        QTest::addColumn<QByteArray>("orvalisData");
        QTest::addColumn<QByteArray>("xdgData");
        QTest::addColumn<QByteArray>("xdgConfig");
        QTest::addColumn<QString>("registerFile");
        QTest::addColumn<QString>("configDirectory");

        QTest::newRow("home only")
            << unset << unset << unset << "/home/u/.local/share/orvalis/orvalis.db"
            << "/home/u/.config/orvalis";
        // A trailing slash in XDG_CONFIG_HOME does not double up: /conf/ still gives
        // /conf/orvalis.
        QTest::newRow("XDG directories")
            << unset << QByteArray("/data") << QByteArray("/conf/") << "/data/orvalis/orvalis.db"
            << "/conf/orvalis";
        // Empty values count as not set, so data and config both fall back under HOME.
        QTest::newRow("empty XDG values ignored")
            << QByteArray("") << QByteArray("") << QByteArray("")
            << "/home/u/.local/share/orvalis/orvalis.db"
            << "/home/u/.config/orvalis";
        // Relative XDG paths are ignored and fall back to HOME as well.
        QTest::newRow("relative XDG values ignored")
            << unset << QByteArray("rel/data") << QByteArray("./conf")
            << "/home/u/.local/share/orvalis/orvalis.db"
            << "/home/u/.config/orvalis";
        // ORVALIS_DATA names the register file itself rather than a directory, and it wins over
        // XDG_DATA_HOME. The config directory still comes from HOME.
        QTest::newRow("shared register file")
            << QByteArray("/srv/shared/team.db") << QByteArray("/data") << unset
            << "/srv/shared/team.db"
            << "/home/u/.config/orvalis";
        // A value that is not a path, such as a database address, passes through unchanged.
        QTest::newRow("server address kept as given")
            << QByteArray("postgresql://db.example/orvalis") << unset << unset
            << "postgresql://db.example/orvalis"
            << "/home/u/.config/orvalis";
    }
    void byEnvironment() {
        QFETCH(QByteArray, orvalisData);
        QFETCH(QByteArray, xdgData);
        QFETCH(QByteArray, xdgConfig);
        QFETCH(QString, registerFile);
        QFETCH(QString, configDirectory);
        // HOME is fixed for every row so that the expected fallbacks are known.
        setVariable("HOME", "/home/u");
        setVariable("ORVALIS_DATA", orvalisData);
        setVariable("XDG_DATA_HOME", xdgData);
        setVariable("XDG_CONFIG_HOME", xdgConfig);
        QCOMPARE(Paths::registerFile(), registerFile);
        // The user's own data directory is where the register is unless ORVALIS_DATA moves it.
        if (orvalisData == unset || orvalisData.isEmpty())
            QCOMPARE(Paths::dataDirectory() + "/orvalis.db", registerFile);
        QCOMPARE(Paths::configDirectory(), configDirectory);
        // projectIni keeps an upper-case extension while userProfile uses lower case; both sit
        // directly in the config directory.
        QCOMPARE(Paths::projectIni(), configDirectory + "/project.INI");
        QCOMPARE(Paths::userProfile(), configDirectory + "/profile.ini");
    }

    // The style file is looked for beside the program, not in whatever directory it was started
    // from.
    void programDirectoryIgnoresCurrentDirectory() {
        const QString before = QDir::currentPath();
        QTemporaryDir elsewhere;
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        const QString dir = Paths::programDirectory();
        // The working directory is restored before any check can fail and leave, and while
        // elsewhere still exists.
        QDir::setCurrent(before);
        QVERIFY(QFileInfo(dir).isAbsolute());
        // runtime_tst_paths is this test's own executable, so the directory found must be the one
        // that holds it.
        QVERIFY2(QFileInfo::exists(dir + "/runtime_tst_paths"), qPrintable(dir));
    }
};

QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
