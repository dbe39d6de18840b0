/*
 * Checks the frame's menus, toolbar and child windows through the shared fixture. Start-up runs
 * once for the whole case and the probe procedure is catalogued once, so any test can open probe
 * children by name. Each test then gets a freshly opened frame in a reset private home. It drives
 * that frame through menu actions, toolbar buttons or choose(), and compares what the probes
 * recorded or what the frame and its ini file show afterwards. Cleanup closes the frame and
 * flushes deferred deletes, so no window from one test is still alive in the next.
 */
#include "ShellFixture.h"

#include "app/InformationWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>

using namespace orvalis;
using test::PrivateHome;
using test::probeOf;
using test::ProbeProcedure;

namespace {

// Looks a button up by object name, which the tests expect to equal the control's use label; gives
// null when no child matches, so callers verify the result before clicking it.
QToolButton* toolButton(Main* frame, const QString& useLabel) {
    return frame->frame()->findChild<QToolButton*>(useLabel);
}

// Matches the menu-bar entry by its exact text, mnemonic ampersand included; gives null when the
// menu bar has no such entry.
QMenu* windowMenu(Main* frame) {
    for (QAction* a : frame->frame()->menuBar()->actions())
        if (a->text() == "&Window")
            return a->menu();
    return nullptr;
}

} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private:
    PrivateHome home_;
    Program program_;
    // A QPointer, so a frame that closes during a test (through Exit, or through closeFrame) reads
    // as null instead of dangling; closeFrame checks it before closing.
    QPointer<Main> frame_;

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        program_.startUp();
        ProbeProcedure::registerIn(ProcedureCatalog::instance());
    }
    // The QVERIFY fails the test at once when no frame opened, so no test body runs against a null
    // frame.
    void init() {
        home_.forget();
        frame_ = test::openFrame();
        QVERIFY(frame_);
    }
    void cleanup() { test::closeFrame(frame_); }
    void cleanupTestCase() { program_.shutDown(); }

    // Each row pairs a menu item's use label with the control number it is expected to have, -1
    // down to -24 in the order listed, plus its exact text and status tip. An empty tip means the
    // item is expected to have none, and the trailing space in "Projects " is part of the expected
    // text. Rows are named by use label, so a failure names the item.
    void menuItemsCarryTheirNumbers_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("useLabel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        const auto row = [](int number, const char* useLabel, const char* text, const char* tip) {
            QTest::newRow(useLabel) << number << useLabel << text << tip;
        };
        row(-1, "?PRINTSETUP", "&Print setup...", "Setup printer");
        row(-2, "?FILEDISABLEVESTORIA", "Disable Vestoria", "");
        row(-3, "?FILEREENABLEVESTORIA", "Re-Enable Vestoria", "");
        row(-4, "?FILESELECTSTYLE", "Select Style", "");
        row(-5, "?EXIT", "E&xit", "Exit this application");
        row(-6, "?CUT", "Cu&t", "Remove item to Windows Clipboard");
        row(-7, "?COPY", "&Copy", "Copy item to Windows Clipboard");
        row(-8, "?PASTE", "&Paste", "Paste contents of Windows Clipboard");
        row(-9, "?BROWSEPROJECT", "Projects ", "Browse the project file...");
        row(-10, "?BROWSEEMPLOYEE", "Employees", "Browse the employee file...");
        row(-11, "?BROWSETREEBROWSE", "Resources", "Tree browse - assign resources...");
        row(-12, "?BROWSESTATUS", "Status", "Browse the status file...");
        row(-13, "?BROWSESTATE", "States", "Browse the state file...");
        row(-14, "?REPORTMENU", "&Reports", "Report data");
        row(-15, "?EMPLOYEETASKS", "Employee tasks", "Tasks for employee...");
        row(-16, "?PROJECTSUMMARY", "Project summary", "Project summary...");
        row(-17, "?PROJECTDATERANGE", "Project date range", "Project for date range...");
        row(-18, "?TILE", "T&ile", "Make all open windows visible...");
        row(-19, "?CASCADE", "&Cascade", "Stack all open windows...");
        row(-20, "?ARRANGE", "&Arrange icons", "Align all window icons...");
        row(-21, "?HELPINDEX", "&Contents", "View the contents of the help file...");
        row(-22, "?HELPSEARCH", "&Search for help on...", "Search for help on a subject...");
        row(-23, "?HELPONHELP", "&How to use help", "How to use Windows Help...");
        row(-24, "?HELPABOUTORVALIS", "About Orvalis...", "");
    }
    // The lookup is checked both ways: find maps the label to the number, then action maps that
    // number back to a QAction carrying the expected text and tip.
    void menuItemsCarryTheirNumbers() {
        QFETCH(int, number);
        QFETCH(QString, useLabel);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        const WindowControls& c = frame_->controls();
        QCOMPARE(c.find(useLabel), number);
        QAction* action = c.action(number);
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->statusTip(), tip);
    }

    // Each row gives a toolbar button's use label and the control number the active child is
    // expected to receive when that button is clicked.
    void navigationButtonsReachTheActiveChild_data() {
        QTest::addColumn<QString>("useLabel");
        QTest::addColumn<int>("number");
        QTest::newRow("top") << "?TOOLBAR:TOP" << 3006;
        QTest::newRow("page up") << "?TOOLBAR:PAGEUP" << 3008;
        QTest::newRow("up") << "?TOOLBAR:UP" << 3010;
        QTest::newRow("locate") << "?TOOLBAR:LOCATE" << 3011;
        QTest::newRow("down") << "?TOOLBAR:DOWN" << 3009;
        QTest::newRow("page down") << "?TOOLBAR:PAGEDOWN" << 3007;
        QTest::newRow("bottom") << "?TOOLBAR:BOTTOM" << 3005;
        QTest::newRow("select") << "?TOOLBAR:SELECT" << 3004;
        QTest::newRow("insert") << "?TOOLBAR:INSERT" << 3001;
        QTest::newRow("change") << "?TOOLBAR:CHANGE" << 3002;
        QTest::newRow("delete") << "?TOOLBAR:DELETE" << 3003;
        QTest::newRow("history") << "?TOOLBAR:HISTORY" << 3012;
        QTest::newRow("help") << "?TOOLBAR:HELP" << 3013;
    }
    // Every navigation button must carry an icon. A click with no child open must simply pass
    // without effect; the test then checks which of two probe children receives the number.
    void navigationButtonsReachTheActiveChild() {
        QFETCH(QString, useLabel);
        QFETCH(int, number);
        QToolButton* button = toolButton(frame_, useLabel);
        QVERIFY(button);
        QVERIFY(!button->icon().isNull());

        // With no child window open the button does nothing.
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();

        // The child started last becomes the active one, so the next click is expected to reach
        // the second child only.
        auto* first = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        auto* second = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        QVERIFY(first && second);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(second->accepted, QList<int>{number});
        QVERIFY(first->accepted.isEmpty());

        // Once the first child is activated, the click is expected to go to it alone, and the
        // second child keeps its single earlier entry.
        frame_->mdiArea()->setActiveSubWindow(first->subWindow());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(first->accepted, QList<int>{number});
        QCOMPARE(second->accepted.size(), 1);
    }

    // A form is called from the browse on the browse's own Context. Even with the browse's
    // subwindow active, the navigation number is expected to reach the form the browse waits on,
    // and the browse records nothing.
    void navigationGoesToTheWindowACallerWaitsFor() {
        auto* browse = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        auto form = std::make_unique<ProbeProcedure>(browse->ctx());
        // The raw pointer is taken before the unique_ptr is moved into call, which takes ownership
        // of the form.
        ProbeProcedure* formPtr = form.get();
        browse->call(std::move(form), ChangeRecord);
        frame_->mdiArea()->setActiveSubWindow(browse->subWindow());
        frame_->choose(3009);
        QCoreApplication::processEvents();
        QCOMPARE(formPtr->accepted, QList<int>{3009});
        QVERIFY(browse->accepted.isEmpty());
    }

    void aWindowOnTheFramesOwnContextTakesNoButtons() {
        // "Project date range" runs on the frame's Context: the frame waits for it and the
        // toolbar's buttons are nobody else's to act on.
        ProbeProcedure::registerIn(ProcedureCatalog::instance(), "ProjectForDateRange");
        // This child runs on a Context of its own, so it should stay enabled while the frame waits
        // on the report.
        auto* other = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        // The item is enabled only because a procedure under the name it starts was just
        // catalogued; removing that entry at the end disables it again.
        QAction* item = frame_->controls().action(Main::ProjectDateRange);
        QVERIFY(item->isEnabled());
        item->trigger();
        // innermost() is expected to be the report, which runs on the frame's own Context. While
        // it runs, the menu bar and toolbar of the frame are disabled.
        auto* report = probeOf(frame_->innermost());
        QVERIFY(report && static_cast<WindowProcedure*>(report) != frame_.data());
        QCOMPARE(&report->ctx(), &frame_->ctx());
        QVERIFY(!frame_->frame()->menuBar()->isEnabled());
        QVERIFY(!frame_->toolBar()->isEnabled());
        // A child on a Context of its own goes on working meanwhile.
        QVERIFY(other->window()->isEnabled());

        // Even with the report's subwindow active, a navigation choice reaches nobody, because the
        // toolbar belongs to the waiting frame.
        frame_->mdiArea()->setActiveSubWindow(report->subWindow());
        frame_->choose(3009);
        QCoreApplication::processEvents();
        QVERIFY(report->accepted.isEmpty());

        // Closing the report gives the frame its menu bar and toolbar back.
        report->closeWindow();
        QVERIFY(frame_->frame()->menuBar()->isEnabled());
        QVERIFY(frame_->toolBar()->isEnabled());
        ProcedureCatalog::instance().remove("ProjectForDateRange");
        QVERIFY(!item->isEnabled());
    }

    void eachStartIsAnIndependentWindow() {
        // "Projects " becomes live once its procedure is catalogued.
        QAction* projects = frame_->controls().action(Main::BrowseProjects);
        QVERIFY(projects);
        // Remembers whether the name was already catalogued, so the test removes only an entry it
        // added itself.
        const bool catalogued = ProcedureCatalog::instance().contains("BrowseProject");
        ProbeProcedure::registerIn(ProcedureCatalog::instance(), "BrowseProject");
        QVERIFY(projects->isEnabled());

        // The windows are counted first, so the check does not depend on how many windows the
        // frame already shows; new windows are expected at the end of the list, in the order they
        // were started.
        const int before = frame_->mdiArea()->subWindowList().size();
        projects->trigger();
        projects->trigger();
        const QList<QMdiSubWindow*> windows = frame_->mdiArea()->subWindowList();
        QCOMPARE(windows.size(), before + 2);
        WindowProcedure* a = WindowProcedure::of(windows[before]);
        WindowProcedure* b = WindowProcedure::of(windows[before + 1]);
        QVERIFY(a && b && a != b);
        // Each start gets a fresh Context, distinct from the other start's and from the frame's.
        QVERIFY(&a->ctx() != &b->ctx());
        QVERIFY(&a->ctx() != &frame_->ctx());

        // Each has its own request globals and record buffers.
        a->ctx().glo.NavRequest = 3009;
        // Setting the request on one Context must leave the other's at its initial 0, and the two
        // Contexts hold separate record buffers.
        QCOMPARE(b->ctx().glo.NavRequest, 0);
        QVERIFY(&a->ctx().PRO != &b->ctx().PRO);

        // Closing one leaves the other running.
        QPointer<WindowProcedure> second(b);
        // The second window is watched through a QPointer, so its survival can be checked after
        // the first one closes.
        a->closeWindow();
        QVERIFY(second && second->isOpen());

        if (!catalogued)
            ProcedureCatalog::instance().remove("BrowseProject");
    }

    // aboutToShow is emitted directly to fill the menu as opening it would. It is done twice to
    // prove a second fill replaces the list rather than appending to it. The expected list is the
    // three arrangement items, then one numbered entry per child in opening order, each carrying
    // the child's title.
    void windowMenuListsTheChildren() {
        auto* first = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        auto* second = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        first->window()->setWindowTitle("First");
        second->window()->setWindowTitle("Second");
        QMenu* menu = windowMenu(frame_);
        QVERIFY(menu);
        for (int round = 0; round < 2; ++round) { // filling again replaces the list
            emit menu->aboutToShow();
            QStringList texts;
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    texts << a->text();
            QCOMPARE(texts,
                     (QStringList{"T&ile", "&Cascade", "&Arrange icons", "&1 First", "&2 Second"}));
        }
        // The active child, the one started last, carries the check mark. Triggering the
        // second-to-last entry ("&1 First") is expected to activate the first child.
        QVERIFY(menu->actions().last()->isChecked());
        menu->actions()[menu->actions().size() - 2]->trigger();
        QCOMPARE(frame_->mdiArea()->activeSubWindow(), first->subWindow());
    }

    void arrangeIconsLinesUpMinimisedWindows() {
        QList<QMdiSubWindow*> subs;
        for (int i = 0; i < 3; ++i)
            subs << frame_->startProcedure(ProbeProcedure::Name)->subWindow();
        // The first and third windows are minimised and moved out of order, with the first to the
        // right of the third, so the arrangement itself has to reorder them.
        subs[0]->showMinimized();
        subs[2]->showMinimized();
        subs[0]->move(200, 10);
        subs[2]->move(5, 60);
        const QRect normal = subs[1]->geometry();
        frame_->choose(Main::ArrangeIcons);

        // geometry().bottom() is inclusive, so adding 1 gives the row just below the window; for a
        // viewport 400 high the icons must end at bottom 399. The normal window must keep its
        // geometry.
        const int bottom = frame_->mdiArea()->viewport()->height();
        QCOMPARE(subs[0]->geometry().bottom() + 1, bottom);
        QCOMPARE(subs[2]->geometry().bottom() + 1, bottom);
        // In the order the windows were opened, from the left, side by side.
        QCOMPARE(subs[0]->x(), 0);
        QCOMPARE(subs[2]->x(), subs[0]->geometry().right() + 1);
        QCOMPARE(subs[1]->geometry(), normal);
    }

    void editCommandsWorkOnTheFocusedField() {
        auto* probe = probeOf(frame_->startProcedure(ProbeProcedure::Name));
        QLineEdit* entry = probe->entry();
        // Cut, copy and paste act on the focused widget, so the frame has to be the active window
        // and the entry has to hold focus first. QTRY waits because focus arrives through events.
        frame_->frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame_->frame()));
        entry->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), entry);
        entry->setText("planning");
        entry->selectAll();

        // Cut moves the selected text to the clipboard and leaves the entry empty. The two pastes
        // from the toolbar button then append it twice, giving "planningplanning". Copying the
        // selection (0, 4) then puts "plan" on the clipboard.
        frame_->choose(Main::Cut);
        QCOMPARE(entry->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QString("planning"));
        QTest::mouseClick(toolButton(frame_, "?BUTTON16"), Qt::LeftButton); // paste
        QTest::mouseClick(toolButton(frame_, "?BUTTON16"), Qt::LeftButton);
        QCOMPARE(entry->text(), QString("planningplanning"));
        entry->setSelection(0, 4);
        frame_->choose(Main::CopyButton);
        QCOMPARE(QApplication::clipboard()->text(), QString("plan"));
    }

    void framePlacementComesFromProjectIni_data() {
        QTest::addColumn<QString>("maximize");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("restored");

        // The rows cover four cases: no Maximize entry, where the stored size is not used;
        // Maximize=No with a placement on screen; a placement far off the screen, where the size
        // is expected to be kept but the window brought onto the screen; and Maximize=Yes.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect inside(screen.topLeft() + QPoint(10, 20), QSize(400, 300));
        QTest::newRow("no Maximize entry") << QString() << inside << false;
        QTest::newRow("Maximize=No") << "No" << inside << true;
        QTest::newRow("off the screen")
            << "No" << QRect(screen.right() + 2000, screen.bottom() + 1000, 400, 300) << true;
        QTest::newRow("maximised") << "Yes" << inside << true;
    }
    void framePlacementComesFromProjectIni() {
        QFETCH(QString, maximize);
        QFETCH(QRect, stored);
        QFETCH(bool, restored);
        // The frame opened by init saves its own placement as it closes, so the ini is removed to
        // leave only the entries this row writes.
        test::closeFrame(frame_);
        QFile::remove(Paths::projectIni()); // the frame has just saved its own placement

        IniFile ini(Paths::projectIni());
        QList<std::pair<QString, QString>> entries{{"XPos", QString::number(stored.x())},
                                                   {"YPos", QString::number(stored.y())},
                                                   {"Width", QString::number(stored.width())},
                                                   {"Height", QString::number(stored.height())}};
        // Maximize is written only when the row gives one, and then ahead of the position entries.
        if (!maximize.isEmpty())
            entries.prepend({"Maximize", maximize});
        QVERIFY(ini.writeStrings("Main", entries));

        frame_ = test::openFrame();
        QMainWindow* w = frame_->frame();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The window is maximised only for "Yes". Otherwise its size matches the stored size
        // exactly when the row says the placement is restored. It must always lie within the
        // available screen area, and its full geometry must match when the stored rectangle was on
        // screen.
        QCOMPARE(w->isMaximized(), maximize == "Yes");
        if (!w->isMaximized()) {
            QCOMPARE(w->size() == stored.size(), restored);
            QVERIFY(screen.contains(w->geometry()));
            if (restored && screen.contains(stored))
                QCOMPARE(w->geometry(), stored);
        }

        // Closing keeps the placement for the next start.
        w->showNormal();
        w->setGeometry(QRect(screen.topLeft() + QPoint(30, 40), QSize(500, 350)));
        test::closeFrame(frame_);
        const IniFile saved(Paths::projectIni());
        QCOMPARE(saved.readString("Main", "Maximize"), QString("No"));
        // The saved position is the screen's available top-left plus the offset (30, 40) set
        // above, and the next frame opens at exactly that rectangle.
        QCOMPARE(saved.readInt("Main", "XPos", -1), screen.x() + 30);
        QCOMPARE(saved.readInt("Main", "YPos", -1), screen.y() + 40);
        QCOMPARE(saved.readInt("Main", "Width", -1), 500);
        QCOMPARE(saved.readInt("Main", "Height", -1), 350);
        frame_ = test::openFrame();
        QCOMPARE(frame_->frame()->geometry(),
                 QRect(screen.topLeft() + QPoint(30, 40), QSize(500, 350)));
    }

    // The About window and the probe child are opened beside the frame. One Exit must finish all
    // three exactly once, and the spies are read straight after the trigger, with no event
    // processing in between.
    void exitClosesEveryWindowWithTheFrame() {
        QPointer<WindowProcedure> child = frame_->startProcedure(ProbeProcedure::Name);
        QPointer<WindowProcedure> about = frame_->startProcedure("AboutOrvalis");
        QVERIFY(child && about);
        QSignalSpy frameFinished(frame_.data(), &WindowProcedure::finished);
        QSignalSpy childFinished(child.data(), &WindowProcedure::finished);
        QSignalSpy aboutFinished(about.data(), &WindowProcedure::finished);
        frame_->controls().action(Main::Exit)->trigger();
        QCOMPARE(frameFinished.size(), 1);
        QCOMPARE(childFinished.size(), 1);
        QCOMPARE(aboutFinished.size(), 1);
    }
};

// QTEST_MAIN supplies the main function that creates the application and runs the slots; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFrame)
#include "tst_frame.moc"
