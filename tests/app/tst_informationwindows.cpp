/*
 * Checks the splash and About information windows: how the splash lies on the frame, which user
 * actions and which timer close it, where keys typed on it go, and the colour-depth text both
 * windows show. openSplash opens a frame asked to show its splash and waits until the frame
 * reports one. startSplash builds a splash directly on a new Context over an open frame, with a
 * chosen show time, so the timer case can finish quickly. Start-up runs once for the case; each
 * test resets the private home, opens its own frame, and has that frame closed in cleanup.
 */
#include "ShellFixture.h"

#include "app/InformationWindow.h"
#include "data/ErrorReporter.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>

using namespace orvalis;
using test::PrivateHome;

namespace {

// The ways a splash is expected to close, one data row each.
enum class Closing {
    LeftClick,
    LeftDoubleClick,
    RightClick,
    ClickOnAText,
    ClickOnThePicture,
    FrameActivated,
    Timer
};

// Finds a control by use label and takes its widget as a QLabel.
QLabel* labelOf(WindowProcedure* p, const char* useLabel) {
    return p->controls().widget<QLabel>(p->controls().find(QString::fromLatin1(useLabel)));
}

} // namespace

class TestInformationWindows : public QObject {
    Q_OBJECT
private:
    PrivateHome home_;
    Program program_;
    QPointer<Main> frame_;

    // The splash as the frame starts it when it opens.
    SplashWindow* openSplash() {
        frame_ = test::openFrame(true);
        // qWaitFor processes events until the frame reports its splash or the wait runs out; on
        // timeout the helper returns null, so the caller's QVERIFY fails.
        if (!QTest::qWaitFor([this] { return frame_->splash() != nullptr; }))
            return nullptr;
        return frame_->splash();
    }
    // A splash started on the open frame directly, with its own show time.
    SplashWindow* startSplash(int showTime = SplashWindow::ShowTime) {
        // The Context reference is taken before the unique_ptr moves into startOnNewContext, so
        // the splash can be built on the Context whose ownership passes with it.
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        return static_cast<SplashWindow*>(WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<SplashWindow>(c, frame_->frame(), showTime), nullptr));
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        program_.startUp();
    }
    // No frame is opened here, unlike the frame tests, because each test opens its frame with or
    // without the splash.
    void init() { home_.forget(); }
    void cleanup() { test::closeFrame(frame_); }
    void cleanupTestCase() { program_.shutDown(); }

    // The splash is expected to be a frameless, untitled child of the frame's window, centred on
    // it, and to run a single-shot timer of 15000 ms. It shows the program name in its text and a
    // non-empty picture.
    void splashLiesOnTheFrame() {
        SplashWindow* splash = openSplash();
        QVERIFY(splash);
        QWidget* w = splash->window();
        QVERIFY(w->isVisible());
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w->windowTitle(), QString());
        QCOMPARE(w->parentWidget(), frame_->frame());
        QCOMPARE(w->frameGeometry().center(), frame_->frame()->frameGeometry().center());
        QCOMPARE(splash->timer().interval(), 15000);
        QVERIFY(splash->timer().isActive());
        QVERIFY(splash->timer().isSingleShot());
        QCOMPARE(labelOf(splash, "?STRING2:2")->text(), QString("Orvalis"));
        QVERIFY(!labelOf(splash, "?IMAGE1")->pixmap().isNull());
    }

    void splashCloses_data() {
        QTest::addColumn<Closing>("how");
        QTest::newRow("left click") << Closing::LeftClick;
        QTest::newRow("left double click") << Closing::LeftDoubleClick;
        QTest::newRow("right click") << Closing::RightClick;
        QTest::newRow("click on a text") << Closing::ClickOnAText;
        QTest::newRow("click on the picture") << Closing::ClickOnThePicture;
        QTest::newRow("frame activated") << Closing::FrameActivated;
        QTest::newRow("its timer") << Closing::Timer;
    }
    void splashCloses() {
        QFETCH(Closing, how);
        QPointer<SplashWindow> splash;
        // For the timer row the frame opens without its own splash, and a splash with a 50 ms show
        // time is started, so it runs out well inside the 2000 ms wait below.
        if (how == Closing::Timer) {
            // The same window with a short show time, so the timer runs out in the test.
            frame_ = test::openFrame();
            splash = startSplash(50);
        } else {
            splash = openSplash();
        }
        QWidget* w = splash->window();
        // The window must be active before it is clicked, and the spy is set up before any action
        // so that no finish is missed.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QSignalSpy finished(splash.data(), &WindowProcedure::finished);

        switch (how) {
        case Closing::LeftClick:
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Closing::LeftDoubleClick:
            QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Closing::RightClick:
            QTest::mouseClick(w, Qt::RightButton, {}, QPoint(5, 5));
            break;
        case Closing::ClickOnAText:
            QTest::mouseClick(labelOf(splash, "?PROMPT2"), Qt::LeftButton);
            break;
        case Closing::ClickOnThePicture:
            QTest::mouseClick(labelOf(splash, "?IMAGE1"), Qt::LeftButton);
            break;
        case Closing::FrameActivated:
            frame_->frame()->activateWindow();
            break;
        case Closing::Timer:
            break;
        }
        // Closing can arrive through queued events, so the count is polled for up to 2000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2000);
        // The splash may already be deleted, which the QPointer shows as null; if it still exists
        // it must no longer be open.
        QVERIFY(!splash || !splash->isOpen());
        // Its placement is kept like any window's.
        QVERIFY(IniFile(Paths::projectIni()).hasKey("SplashWindow", "Maximize"));
        QVERIFY(frame_->isOpen());
    }

    void aFrameClosedAtOnceStartsNoSplash() {
        // The frame is closed as soon as it opens, while its splash is still to come. After a 50
        // ms wait no visible splash is expected among the top-level windows, and the error
        // reporter must hold no procedure name.
        frame_ = test::openFrame(true);
        QSignalSpy finished(frame_.data(), &WindowProcedure::finished);
        frame_->closeWindow();
        QCOMPARE(finished.size(), 1);
        QTest::qWait(50);
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* w : windows)
            QVERIFY(!qobject_cast<SplashWindow*>(WindowProcedure::of(w)) || !w->isVisible());
        QCOMPARE(ErrorReporter::instance().procedureName(), QString());
    }

    void typingOnTheSplashGoesToTheFrame() {
        SplashWindow* splash = openSplash();
        QVERIFY(splash);
        // A field on the frame takes focus before typing. The keys typed on the splash are
        // expected to close it and to land in that field. The field is deleted at the end because
        // the test created it.
        auto* field = new QLineEdit(frame_->frame());
        field->show();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(splash->window()));
        QSignalSpy finished(splash, &WindowProcedure::finished);
        QTest::keyClicks(splash->window(), QStringLiteral("ab"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2000);
        QCOMPARE(field->text(), QStringLiteral("ab"));
        delete field;
    }

    void splashStaysForOtherButtons() {
        SplashWindow* splash = openSplash();
        QVERIFY(splash);
        QVERIFY(QTest::qWaitForWindowActive(splash->window()));
        // A middle-button click is not among the closing actions, so after 50 ms both the frame's
        // splash and its open state must remain.
        QTest::mouseClick(splash->window(), Qt::MiddleButton, {}, QPoint(5, 5));
        QTest::qWait(50);
        QVERIFY(frame_->splash() && splash->isOpen());
    }

    void colourDepthText_data() {
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("text");
        // Depths 1 to 3 each give a text. Styling off (0) and values outside 1 to 3, such as 4 or
        // -1, give an empty text.
        QTest::newRow("styling off") << 0 << QString();
        QTest::newRow("16 colours") << 1 << "16 colors";
        QTest::newRow("256 colours") << 2 << "256 colors";
        QTest::newRow("more") << 3 << "more than 256 colors";
        QTest::newRow("an odd override") << 4 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void colourDepthText() {
        QFETCH(int, depth);
        QFETCH(QString, text);
        frame_ = test::openFrame();
        // The depth is overridden only while the two windows open and is restored straight after.
        // This shows the text is read once at opening and kept, both in depthText() and in the
        // label.
        const int detected = styleSettings().COLORDEPTH;
        styleSettings().COLORDEPTH = depth;

        QPointer<WindowProcedure> about = frame_->startProcedure("AboutOrvalis");
        QPointer<WindowProcedure> splash = startSplash();
        // The text is read as the window opens and does not follow later changes.
        styleSettings().COLORDEPTH = detected;
        for (WindowProcedure* w : {about.data(), splash.data()}) {
            QVERIFY(w);
            QCOMPARE(static_cast<InformationWindow*>(w)->depthText(), text);
            QCOMPARE(labelOf(w, "?DEPTH")->text(), text);
            QCOMPARE(labelOf(w, "?STRING6")->text(), QString("This computer is currently using :"));
        }
    }

    // Each trigger of the About item opens another About window on a Context of its own. A click
    // on the first window and activating the second close neither, so both stay open.
    void aboutStaysUntilClosedAndEachChoiceOpensAnother() {
        frame_ = test::openFrame();
        QAction* item = frame_->controls().action(Main::About);
        QCOMPARE(item->text(), QString("About Orvalis..."));
        item->trigger();
        item->trigger();
        const QList<QMdiSubWindow*> windows = frame_->mdiArea()->subWindowList();
        QCOMPARE(windows.size(), 2);
        auto* first = WindowProcedure::of(windows[0]);
        auto* second = WindowProcedure::of(windows[1]);
        QVERIFY(first && second && first != second);
        QCOMPARE(first->name(), QString("AboutOrvalis"));
        QVERIFY(&first->ctx() != &second->ctx());

        QTest::mouseClick(first->window(), Qt::LeftButton, {}, QPoint(5, 5));
        frame_->mdiArea()->setActiveSubWindow(windows[1]);
        QTest::qWait(50);
        QVERIFY(first->isOpen() && second->isOpen());
    }
};

// Supplies main, which creates the application and runs the slots; the moc include serves the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestInformationWindows)
#include "tst_informationwindows.moc"
