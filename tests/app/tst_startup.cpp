/*
 * Checks program start-up and shut-down: the order of their steps, the settings start-up sets, how
 * the desktop drag setting in the user profile is suspended and restored, and the frame's styling
 * and help commands. Each test builds its own Program and starts and shuts it down itself, so the
 * recorded steps cover exactly one run. The probe procedure is catalogued once, so tests can open
 * child windows and see whether they were styled.
 */
#include "ShellFixture.h"

#include <algorithm>

#include "components/Help.h"
#include "components/TextMatching.h"
#include "data/TableObject.h"
#include "runtime/UserProfile.h"
#include "styling/StyleFile.h"
#include "support/ScriptedMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTextStream>
#include <QToolBar>

using namespace orvalis;
using test::PrivateHome;
using test::ProbeProcedure;

namespace {

// Replaces the whole user profile with the given bytes. A failed open marks the test failed and
// returns from this helper only.
void writeProfile(const QByteArray& content) {
    QFile f(Paths::userProfile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Gives an empty array when the profile cannot be opened, so a missing profile and an empty one
// compare equal.
QByteArray profileBytes() {
    QFile f(Paths::userProfile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The toolbar's wallpaper name; the tests read an empty name as an unstyled toolbar.
QString toolbarWallpaper(Main* frame) {
    WindowControls& c = frame->controls();
    return c.wallpaper(c.find(QStringLiteral("?TOOLBAR1")));
}

QString wallpaperOf(WindowProcedure* p) {
    return p->controls().wallpaper(0);
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT
private:
    PrivateHome home_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        ProbeProcedure::registerIn(ProcedureCatalog::instance());
    }
    void init() { home_.forget(); }

    void startUpAndShutdownRunInOrder() {
        // Text matching is set to the opposite of what start-up sets, so the checks below prove
        // start-up overwrote it: ignoreCase on, whole words off.
        textMatching() = TextMatching{.ignoreCase = false, .wholeWordsOnly = true};
        // The first start in this home finds no register and writes the sample into a new one.
        const bool firstStart = !QFileInfo::exists(defaultRegisterLocation());
        Program program;
        program.startUp();
        const QString dir = Paths::programDirectory();
        QCOMPARE(Help::file(), dir + "/PROJECT.html");
        QVERIFY(textMatching().ignoreCase);
        QVERIFY(!textMatching().wholeWordsOnly);
        const StyleSettings& style = styleSettings();
        QCOMPARE(style.ININAME, dir + "/Style.Ini");
        QCOMPARE(style.GRAPHICSPATH, dir + "/");
        QVERIFY(style.COLORDEPTH != 0);
        QCOMPARE(style.SETNAME, basicStyleSet(style.COLORDEPTH));
        // The procedures the menu starts are catalogued by start-up.
        QVERIFY(ProcedureCatalog::instance().contains("AboutOrvalis"));
        QVERIFY(ProcedureCatalog::instance().contains("TreeBrowseProjects")); // Browse, Resources

        QPointer<Main> frame = program.openFrame();
        QVERIFY(frame);
        QCOMPARE(frame->frame()->windowTitle(), QString("Project manager..."));
        QSignalSpy finished(frame.data(), &WindowProcedure::finished);
        frame->closeWindow();
        QCOMPARE(finished.size(), 1);
        program.shutDown();

        // Shut-down's steps mirror start-up's in reverse. On a first start the sample register
        // step comes at index 3, between "table objects" and "text matching".
        QStringList expected{"help file",
                             "error reporter",
                             "table objects",
                             "text matching",
                             "settings",
                             "styling " + style.SETNAME,
                             "drag setting",
                             "frame",
                             "settings finished",
                             "drag setting restored",
                             "settings and text matching released",
                             "table objects",
                             "error reporter"};
        if (firstStart)
            expected.insert(3, "sample register");
        QCOMPARE(program.steps(), expected);
        // The frame's placement was saved as it closed.
        QVERIFY(IniFile(Paths::projectIni()).hasKey("Main", "Maximize"));
    }

    void dragSettingIsSuspendedWhileRunning_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("switchedOff");

        // Any non-zero value, a missing key or a missing profile counts as on and is switched off
        // while the program runs; only an explicit 0 is left alone.
        QTest::newRow("on") << QByteArray("[Desktop]\nDragFullWindows=1\n") << true;
        QTest::newRow("on, any non-zero value")
            << QByteArray("[Desktop]\nDragFullWindows=2\n") << true;
        QTest::newRow("on, no key") << QByteArray("[other]\nx=1\n") << true;
        QTest::newRow("no profile at all") << QByteArray() << true;
        QTest::newRow("off") << QByteArray("; mine\n[Desktop]\nDragFullWindows=0\n") << false;
    }
    void dragSettingIsSuspendedWhileRunning() {
        QFETCH(QByteArray, before);
        QFETCH(bool, switchedOff);
        if (!before.isEmpty())
            writeProfile(before);

        {
            Program program;
            program.startUp();
            // While running, the drag setting reads 0 in every row; the profile is rewritten only
            // when the setting had to be suspended.
            QCOMPARE(DragSetting().value(), 0);
            QCOMPARE(program.dragSetting()->suspended(), switchedOff);
            if (!switchedOff)
                QCOMPARE(profileBytes(), before); // never touched
            program.shutDown();
        }
        // Afterwards the setting is exactly what it was, a missing key missing again.
        if (before.contains("DragFullWindows")) {
            QCOMPARE(profileBytes(), before);
        } else {
            // When the key was absent, shut-down removes what it added: no Desktop section, not
            // even an empty header, and any other entries keep their values.
            const IniFile after(Paths::userProfile());
            QVERIFY(!after.hasSection("Desktop")); // not even an empty header is left
            QCOMPARE(after.readString("other", "x"), before.isEmpty() ? QString() : "1");
        }
    }

    void enabledZeroLeavesWindowsUnstyledUntilReEnabled() {
        // Enabled=0 in the profile makes start-up turn styling off, giving depth 0 and the set
        // "Basic0". The frame's toolbar and any window opened then carry no wallpaper.
        writeProfile("[project]\nEnabled=0\n");
        Program program;
        program.startUp();
        QCOMPARE(styleSettings().COLORDEPTH, 0);
        QCOMPARE(styleSettings().SETNAME, QString("Basic0"));

        QPointer<Main> frame = test::openFrame();
        QVERIFY(toolbarWallpaper(frame).isEmpty());
        WindowProcedure* before = frame->startProcedure(ProbeProcedure::Name);
        QVERIFY(before);
        QVERIFY(wallpaperOf(before).isEmpty());

        // Re-enabling detects the depth again, whatever the profile says, and restyles the frame
        // at once; a window already open stays as it was, a new one is styled.
        frame->choose(Main::ReEnableVestoria);
        QVERIFY(styleSettings().COLORDEPTH != 0);
        QCOMPARE(styleSettings().SETNAME, basicStyleSet(styleSettings().COLORDEPTH));
        QVERIFY(!toolbarWallpaper(frame).isEmpty());
        QVERIFY(wallpaperOf(before).isEmpty());
        WindowProcedure* after = frame->startProcedure(ProbeProcedure::Name);
        QVERIFY(!wallpaperOf(after).isEmpty());

        // Disabling unstyles the frame and every window opened later, and writes no setting.
        const QByteArray profile = profileBytes();
        frame->choose(Main::DisableVestoria);
        QCOMPARE(styleSettings().COLORDEPTH, 0);
        QVERIFY(toolbarWallpaper(frame).isEmpty());
        QVERIFY(!wallpaperOf(after).isEmpty());
        QVERIFY(wallpaperOf(frame->startProcedure(ProbeProcedure::Name)).isEmpty());
        QCOMPARE(profileBytes(), profile);
        QVERIFY(UserProfile().stylingEnabled() == false);

        test::closeFrame(frame);
        program.shutDown();
    }

    void selectStyleReloadsEvenWhenCancelled_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("another file") << false;
    }
    void selectStyleReloadsEvenWhenCancelled() {
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString other = dir.filePath("Other.Ini");
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The replacement style file gives each of the frame sections for depths 1 to 3 the
            // same toolbar background, so the toolbar shows "~grey.bmp" whatever depth is
            // detected.
            for (int depth = 1; depth <= 3; ++depth)
                QTextStream(&f) << "[Basic" << depth << " Frame]\nToolBarBackground=~grey.bmp\n";
        }

        Program program;
        program.startUp();
        const QString shipped = styleSettings().ININAME;
        QPointer<Main> frame = test::openFrame();
        const QString shippedToolbar = toolbarWallpaper(frame);
        QVERIFY(!shippedToolbar.isEmpty());

        QString offered;
        // The chooser stands in for the dialog: it records the file name offered and answers at
        // once, with an empty name for cancel or with the other file.
        frame->setStyleFileChooser(
            [&](QWidget*, const QString& current, std::function<void(const QString&)> chosen) {
                offered = current;
                chosen(cancel ? QString() : other);
            });
        // Spoil the loaded set: only a reload from the style file puts it right.
        styleSettings().SETNAME = "spoilt";
        styleSettings().TOOLBARBACKGROUND = "~blue.bmp";
        frame->choose(Main::SelectStyle);

        QCOMPARE(offered, shipped);
        QCOMPARE(styleSettings().SETNAME, basicStyleSet(styleSettings().COLORDEPTH));
        QCOMPARE(styleSettings().ININAME, cancel ? shipped : other);
        QCOMPARE(toolbarWallpaper(frame), cancel ? shippedToolbar : QString("~grey.bmp"));

        test::closeFrame(frame);
        program.shutDown();
        // The choice lasts for this run only: the next start reads the shipped file again.
        program.startUp();
        QCOMPARE(styleSettings().ININAME, shipped);
        program.shutDown();
    }

    void helpWithoutItsFileSaysSo_data() {
        QTest::addColumn<int>("item");
        QTest::newRow("contents") << int(Main::HelpContents);
        QTest::newRow("search") << int(Main::HelpSearch);
        QTest::newRow("how to use help") << int(Main::HelpOnHelp);
    }
    void helpWithoutItsFileSaysSo() {
        QFETCH(int, item);
        Program program;
        program.startUp();
        QPointer<Main> frame = test::openFrame();
        // The scripted messages are recorded in `shown` instead of appearing on screen.
        test::ScriptedMessages messages;

        // Beside the program the help file is found and shown.
        frame->choose(item);
        QVERIFY(messages.shown.isEmpty());
        const QWidgetList windows = QApplication::topLevelWidgets();
        QCOMPARE(std::count_if(
                     windows.begin(), windows.end(),
                     [](QWidget* w) { return qobject_cast<HelpWindow*>(w) && w->isVisible(); }),
                 1);
        Help::closeWindow();

        // With help pointed at a missing path, one message titled "Help" is expected, naming the
        // file with ".html" added, and the frame stays open.
        Help::setFile(QDir::temp().filePath("orvalis-no-such-help"));
        frame->choose(item);
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown[0].title, QString("Help"));
        QVERIFY2(messages.shown[0].text.contains("orvalis-no-such-help.html"),
                 qPrintable(messages.shown[0].text));
        QVERIFY(frame->isOpen());

        test::closeFrame(frame);
        program.shutDown();
    }
};

// Supplies main, which creates the application and runs the slots; the moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
