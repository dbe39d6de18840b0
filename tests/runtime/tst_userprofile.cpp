/*
 * Exercises UserProfile's reading of a styling switch and a colour-depth override from an INI
 * profile, and DragSetting's switching off and restoring of full-window dragging through an
 * IniFile. Every case rewrites or deletes profile.ini in one temporary directory shared by all
 * cases. It then builds fresh objects on that path and compares what they report with the row's
 * values, and for dragging also the exact file bytes.
 */
#include "runtime/DragSetting.h"
#include "runtime/UserProfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis;

namespace {

// Marker value meaning no profile file exists: writeBytes deletes the file for it, and readBytes
// returns it when the file cannot be opened, so whether a file exists can be compared like its
// contents.
const QByteArray noFile = "<no file>";

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    if (bytes == noFile) {
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : noFile;
}

} // namespace

class TestUserProfile : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString profilePath() const { return m_dir.filePath("profile.ini"); }

private slots:
    void profileValues_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("stylingEnabled");
        QTest::addColumn<qint32>("colorDepth");
        // The rows show the reading rules: section and key names match regardless of case, and
        // only an Enabled value of 0 in the project section turns styling off. ColorDepth is read
        // from the Vestoria section and reported unchanged: 0 when absent, 7 kept as 7.
        QTest::newRow("no profile") << noFile << true << 0;
        QTest::newRow("switched off") << QByteArray("[project]\nEnabled=0\n") << false << 0;
        QTest::newRow("any other number is on")
            << QByteArray("[Project]\nenabled=2\n") << true << 0;
        QTest::newRow("unreadable value is on")
            << QByteArray("[project]\nEnabled=no\n") << true << 0;
        QTest::newRow("wrong section") << QByteArray("[Vestoria]\nEnabled=0\n") << true << 0;
        QTest::newRow("depth override")
            << QByteArray("[project]\nEnabled=1\n[VESTORIA]\nColorDepth=1\n") << true << 1;
        QTest::newRow("large override kept")
            << QByteArray("[Vestoria]\nColorDepth=7\n") << true << 7;
    }
    void profileValues() {
        QFETCH(QByteArray, content);
        QFETCH(bool, stylingEnabled);
        QFETCH(qint32, colorDepth);
        writeBytes(profilePath(), content);
        const UserProfile profile(profilePath());
        QCOMPARE(profile.stylingEnabled(), stylingEnabled);
        QCOMPARE(profile.colorDepthOverride(), colorDepth);
    }

    // Start-up switches full-window dragging off when it is on and shutdown puts the profile back
    // exactly as it was; a setting that was off is never touched.
    void dragSettingRoundTrip_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("switchedOff");
        QTest::newRow("no profile: on by default") << noFile << true;
        QTest::newRow("no key: on by default") << QByteArray("[project]\nEnabled=1\n") << true;
        QTest::newRow("on") << QByteArray("[Desktop]\nDragFullWindows=1\n[x]\ny=1\n") << true;
        QTest::newRow("on, unusual value") << QByteArray("[desktop]\ndragfullwindows=2\n") << true;
        QTest::newRow("off") << QByteArray("[Desktop]\nDragFullWindows=0\n") << false;
        QTest::newRow("off, no final line end")
            << QByteArray("[Desktop]\nDragFullWindows=0") << false;
    }
    void dragSettingRoundTrip() {
        QFETCH(QByteArray, before);
        QFETCH(bool, switchedOff);
        writeBytes(profilePath(), before);
        const IniFile profile(profilePath());
        // Captured through a separate DragSetting before anything changes, so the later checks
        // compare with the state as first loaded.
        const bool hadKey = profile.hasKey("Desktop", "DragFullWindows");
        const qint32 valueBefore = DragSetting(profile).value();

        DragSetting setting(profile);
        QVERIFY(setting.suspend());
        QVERIFY(!setting.isOn());
        // suspend succeeds whether it switched dragging off or found it already off; suspended()
        // tells these apart, and only the first case rewrites the file.
        QCOMPARE(setting.suspended(), switchedOff);
        if (!switchedOff) {
            QCOMPARE(readBytes(profilePath()), before);
        }
        QVERIFY(setting.suspend()); // a second call changes nothing
        QVERIFY(setting.restore());
        QCOMPARE(setting.value(), valueBefore);
        // Where the key was missing before, restoring removes it again instead of writing the old
        // default. So only cases that had the key are compared byte for byte, including one
        // without a final line end.
        QCOMPARE(profile.hasKey("Desktop", "DragFullWindows"), hadKey);
        if (hadKey) {
            QCOMPARE(readBytes(profilePath()), before);
        }
        QVERIFY(setting.restore()); // nothing left to put back
        QCOMPARE(setting.value(), valueBefore);
    }

    void dragSettingSetStores() {
        writeBytes(profilePath(), "[Desktop]\nDragFullWindows=0\n");
        DragSetting setting{IniFile(profilePath())};
        QVERIFY(setting.set(true));
        QVERIFY(DragSetting{IniFile(profilePath())}.isOn());
        QVERIFY(setting.set(false));
        QCOMPARE(DragSetting{IniFile(profilePath())}.value(), 0);
    }

    void dragSettingUnwritableProfile() {
        writeBytes(m_dir.filePath("file"), "x");
        // The path runs through a plain file named file, so no profile can be created there.
        // Dragging still reads as on by default, and restore returns true although suspend failed.
        DragSetting setting{IniFile(m_dir.filePath("file/profile.ini"))};
        QVERIFY(setting.isOn());
        QVERIFY(!setting.suspend()); // could not switch it off: nothing to restore later
        QVERIFY(!setting.suspended());
        QVERIFY(setting.restore());
    }
};

QTEST_GUILESS_MAIN(TestUserProfile)
#include "tst_userprofile.moc"
