// The keyboard and the safety of typed changes across the kinds of window the program has: the
// project form, the status browse and selection list, the date picker and the About window, as
// the program registers them.

#include "ShellFixture.h"
#include "support/RegisterRows.h"
#include "support/ShippedStyle.h"
#include "support/TemporaryRegister.h"

#include "app/Procedures.h"
#include "components/BrowseList.h"
#include "components/BrowseProcedure.h"
#include "components/DatePicker.h"
#include "data/TableObject.h"
#include "projects/BrowseProject.h"
#include "projects/UpdateProject.h"
#include "runtime/DayNumber.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using namespace orvalis;

namespace {

// Holds the project table open with a project read, as the project browse does, and calls.
class Caller : public WindowProcedure {
public:
    // Builds no window; it only stands as the calling procedure that open() hands each window to,
    // so the outcome of every call comes back through its callback.
    explicit Caller(Context& ctx) : WindowProcedure(ctx, QStringLiteral("Caller"), 1) {}
    void buildWindow() override {}
};

// Reads the title through a context of its own, so it returns what the table holds rather than
// what an open form's record holds; an empty string when no project has that id.
QString storedTitle(qint64 id) {
    Context c;
    table::Project.open(c);
    c.PRO.PROJECTID = qint32(id);
    const bool found = table::Project.fetch(c, PRO_ByProjectId).ok();
    table::Project.close(c);
    return found ? c.PRO.TITLE : QString();
}

// Finds a control by its use label and hands it back as a W.
template <class W> W* control(WindowProcedure* p, const char* useLabel) {
    return p->controls().widget<W>(p->controls().find(QString::fromLatin1(useLabel)));
}

} // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT
private:
    test::PrivateHome home_;
    // Replaced in init() for every test, so each test starts from the same rows.
    std::unique_ptr<test::TemporaryRegister> register_;
    // Points into register_; set in init() and cleared in cleanup() before the register it belongs
    // to is released.
    test::ScriptedMessages* messages_ = nullptr;
    // The caller is built on this context, so cleanup() releases caller_ before ctx_.
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Caller> caller_;
    // Result code the last called window reported, 0 until it reports; the key rows expect 1 for
    // save or accept and 2 for cancel or close.
    int outcome_ = 0;

    // Opens a window of `kind` with its first control focused, as the user meets it.
    QPointer<WindowProcedure> open(const QString& kind) {
        // Cleared so an earlier window's outcome cannot satisfy this window's closed check.
        outcome_ = 0;
        std::unique_ptr<WindowProcedure> p;
        int request = NoRequest;
        if (kind == "form") {
            // The form changes the record already read into the context, so project 1 must be
            // fetched first; if it cannot be, no window opens.
            ctx_->PRO.PROJECTID = 1;
            if (!table::Project.fetch(*ctx_, PRO_ByProjectId).ok())
                return nullptr;
            p = ProcedureCatalog::instance().make("UpdateProject", *ctx_);
            request = ChangeRecord;
        } else if (kind == "browse") {
            p = ProcedureCatalog::instance().make("BrowseStatus", *ctx_);
        } else if (kind == "selection list") {
            p = ProcedureCatalog::instance().make("SelectStatus", *ctx_);
            request = SelectRecord;
        } else if (kind == "picker") {
            // Static, so the variable handed to the picker still exists after open() returns; it
            // is set afresh on every call so every picker row starts on the same day.
            static qint32 date = 0;
            date = *dayNumber(2026, 3, 2);
            p = makeDatePicker(*ctx_, "Select start date", date);
        } else if (kind == "About") {
            p = ProcedureCatalog::instance().make("AboutOrvalis", *ctx_);
        }
        if (!p)
            return nullptr;
        // Taken before ownership moves into the call; the QPointer turns null if the window is
        // later deleted, which the callers rely on to tell a closed window.
        QPointer<WindowProcedure> opened = p.get();
        // The caller takes ownership, and the callback records the result code the window closes
        // with.
        caller_->call(std::move(p), request, [this](int r) { outcome_ = r; });
        // Activated so the keys a test sends reach the new window rather than whichever window was
        // active before.
        if (opened && opened->window())
            opened->window()->activateWindow();
        return opened;
    }

    // The project form of the frame's project browse, called to change the first project.
    WindowProcedure* formInFrame(Main* frame) {
        // Opens the project browse in the frame; the active subwindow is then the browse just
        // opened.
        frame->choose(Main::BrowseProjects);
        auto* area = frame->frame()->findChild<QMdiArea*>();
        auto* browse = dynamic_cast<BrowseProject*>(WindowProcedure::of(area->activeSubWindow()));
        if (!browse)
            return nullptr;
        // The change tool needs a row to act on, so this waits for the rows to load; a timeout
        // gives null.
        if (!QTest::qWaitFor([browse] { return browse->browse()->rows() > 0; }))
            return nullptr;
        // Acts as the change tool on the highlighted row, which calls the form; if no form was
        // called, innermost() is the browse itself and null is returned.
        browse->browse()->takeAccepted(ToolChange);
        WindowProcedure* form = browse->innermost();
        return form != browse ? form : nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        registerProcedures();
    }

    void init() {
        // A register of its own for each test, window positions (project.INI) beside it.
        register_.reset(); // the one a failed test left behind lets go first
        // The tables are not opened for the test; init() opens the project table itself just
        // below.
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        messages_ = &register_->messages;
        // Two statuses, employee 7 and project 1, titled Bridge, led by employee 7 with status
        // Open; the form tests change this project and storedTitle(1) expects Bridge unless a save
        // went through.
        test::addRow(TableId::Status, {QStringLiteral("Open")});
        test::addRow(TableId::Status, {QStringLiteral("Closed")});
        test::addRow(TableId::Employee, {qint64(7)});
        test::addRow(TableId::Project, {qint64(1), QStringLiteral("Bridge"), qint64(7), qint64(0),
                                        qint64(0), QStringLiteral("Open")});
        ctx_ = std::make_unique<Context>();
        caller_ = std::make_unique<Caller>(*ctx_);
        // Opened once here, so when every window has let go of the table cleanup() expects an open
        // count of exactly 1.
        QVERIFY(table::Project.open(*ctx_));
    }

    void cleanup() {
        // No to any "Save changes?" a closing form asks, so typed changes are dropped and nothing
        // waits on an answer.
        messages_->answers = {ButtonNo, ButtonNo, ButtonNo};
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Closed windows are deleted later; this runs those deletes so their hold on the table
        // ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Retried because a closing window may release the table only after further events.
        QTRY_COMPARE(ctx_->state(TableId::Project).openCount, 1);
        table::Project.close(*ctx_);
        caller_.reset();
        ctx_.reset();
        messages_ = nullptr;
        // Read before the register is released, since the recorded fatal messages belong to it.
        const bool noFatal = register_->fatal.isEmpty();
        register_.reset();
        // Checked only after everything above has been released, so a failure here still leaves a
        // clean start for the next test.
        QVERIFY2(noFatal, "fatal message");
    }

    // Enter presses the default button, Esc cancels or closes, Tab moves on, Ctrl+Tab and its
    // kin step through a sheet's tabs; the key goes to the control that has the focus.
    void keys_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("focus"); // use label; empty: as the window opened
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected"); // closed:<outcome>, focus:<use label>, tab:<index>,
                                               // calendar:<field the focus comes back to>
        const int none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                  ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // Enter in an ordinary field presses the default button, which saves: outcome 1; the
        // Cancel rows expect 2.
        QTest::newRow("form, Enter in a field saves")
            << "form"
            << "?PRO:TITLE" << int(Qt::Key_Return) << none << "closed:1";
        QTest::newRow("form, Enter on Cancel cancels")
            << "form"
            << "?CANCEL" << int(Qt::Key_Return) << none << "closed:2";
        QTest::newRow("form, Enter in the memo is a new line")
            << "form"
            << "?PRO:DESCRIPTION" << int(Qt::Key_Return) << none << "focus:?PRO:DESCRIPTION";
        QTest::newRow("form, Esc cancels")
            << "form"
            << "?PRO:TITLE" << int(Qt::Key_Escape) << none << "closed:2";
        QTest::newRow("form, Tab to the next control")
            << "form"
            << "?PRO:TITLE" << int(Qt::Key_Tab) << none << "focus:?EMP:LASTNAME";
        QTest::newRow("form, Shift+Tab back") << "form"
                                              << "?EMP:LASTNAME" << int(Qt::Key_Backtab)
                                              << int(Qt::ShiftModifier) << "focus:?PRO:TITLE";
        // Ctrl+Tab from the first tab goes to index 1; the wrap-round rows go back from the first
        // tab and land on index 2, the last.
        QTest::newRow("form, Ctrl+Tab") << "form"
                                        << "?PRO:TITLE" << int(Qt::Key_Tab) << ctrl << "tab:1";
        QTest::newRow("form, Ctrl+PgDn in a date field")
            << "form"
            << "?PRO:STARTDATE" << int(Qt::Key_PageDown) << ctrl << "tab:1";
        QTest::newRow("form, Ctrl+Shift+Tab wraps round")
            << "form"
            << "?PRO:TITLE" << int(Qt::Key_Backtab) << ctrlShift << "tab:2";
        QTest::newRow("form, Ctrl+PgUp") << "form"
                                         << "?PRO:TITLE" << int(Qt::Key_PageUp) << ctrl << "tab:2";
        // The calendar row closes the picker with Esc and expects the focus back on the date field
        // it was opened from.
        QTest::newRow("form, F4 in a date field opens the calendar")
            << "form"
            << "?PRO:STARTDATE" << int(Qt::Key_F4) << none << "calendar:?PRO:STARTDATE";
        QTest::newRow("form, Alt+Down in a date field opens the calendar")
            << "form"
            << "?PRO:COMPLETIONDATE" << int(Qt::Key_Down) << int(Qt::AltModifier)
            << "calendar:?PRO:COMPLETIONDATE";
        QTest::newRow("browse, Esc closes") << "browse"
                                            << "" << int(Qt::Key_Escape) << none << "closed:2";
        QTest::newRow("selection list, Esc selects nothing")
            << "selection list"
            << "" << int(Qt::Key_Escape) << none << "closed:2";
        QTest::newRow("picker, Esc closes") << "picker"
                                            << "" << int(Qt::Key_Escape) << none << "closed:2";
        QTest::newRow("picker, Enter accepts") << "picker"
                                               << "" << int(Qt::Key_Return) << none << "closed:1";
        QTest::newRow("About, Esc closes") << "About"
                                           << "" << int(Qt::Key_Escape) << none << "closed:2";
    }
    void keys() {
        QFETCH(QString, kind);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        QPointer<WindowProcedure> p = open(kind);
        QVERIFY(p && p->isOpen());
        // Waits until the window is active, so the key click lands where the user's would.
        QVERIFY(QTest::qWaitForWindowActive(p->window()));
        if (!focus.isEmpty()) {
            QWidget* target = p->controls().widget(p->controls().find(focus));
            QVERIFY(target);
            // OtherFocusReason places the focus without taking part in the Tab order being tested.
            target->setFocus(Qt::OtherFocusReason);
        }
        // With no widget focused the key goes to the window itself.
        QWidget* receiver = QApplication::focusWidget() ? QApplication::focusWidget() : p->window();
        QTest::keyClick(receiver, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Only the first colon splits the expected string: "focus:?PRO:DESCRIPTION" gives "focus"
        // and "?PRO:DESCRIPTION", so use labels holding a colon stay whole.
        const QString what = expected.section(':', 0, 0);
        const QString value = expected.section(':', 1);
        if (what == "closed") {
            // A deleted window leaves the QPointer null, which counts as closed too.
            QTRY_VERIFY(!p || !p->isOpen());
            // Retried because the callback may report only after the window has finished closing.
            QTRY_COMPARE(outcome_, value.toInt());
        } else if (what == "calendar") {
            // The calendar is the procedure the form called, now its innermost.
            QPointer<WindowProcedure> calendar = p->innermost();
            QVERIFY(qobject_cast<DatePicker*>(calendar.data()));
            QVERIFY(QTest::qWaitForWindowActive(calendar->window()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!calendar || !calendar->isOpen());
            // Compared by control number, so the focus must be on the very field the calendar was
            // opened from.
            QTRY_COMPARE(p->controls().number(QApplication::focusWidget()),
                         p->controls().find(value));
        } else if (what == "focus") {
            QVERIFY(p->isOpen());
            // The focus may sit on the named control or on a widget directly inside it, so either
            // object name is accepted.
            QCOMPARE(QApplication::focusWidget()->objectName() == value ||
                         (QApplication::focusWidget()->parentWidget() &&
                          QApplication::focusWidget()->parentWidget()->objectName() == value),
                     true);
        } else {
            QVERIFY(p->isOpen());
            // The remaining kind is "tab": the sheet's current index must be the expected one.
            QCOMPARE(control<QTabWidget>(p, "?CURRENTTAB")->currentIndex(), value.toInt());
        }
        // No message box may have been shown by any key row.
        QVERIFY(messages_->shown.isEmpty());
    }

    // Closing a window gives the keyboard back to the window that opened it, on the control that
    // had it (the list, where the window asks for it): keys go on working without a click. The
    // same for windows in the frame and for windows of their own.
    void focusComesBack_data() {
        QTest::addColumn<bool>("inFrame");
        QTest::addColumn<QString>("browse");
        QTest::addColumn<QStringList>("steps"); // "use label key" in the innermost window, or
                                                // "menu item" in the frame
        QTest::addColumn<QStringList>("back");  // the focus after each Esc, innermost first
        const QString projects = "BrowseProject", employees = "BrowseEmployee";
        // Every row below is added twice, once in the frame and once with windows of their own.
        for (const bool inFrame : {true, false}) {
            // addRow gives back the row's data stream with inFrame already in it; the lambda
            // returns its address so each row goes on streaming after dereferencing, as in
            // "project form from the list, in the frame".
            const auto row = [inFrame](const char* name) {
                return &(QTest::addRow("%s, %s", name, inFrame ? "in the frame" : "own windows")
                         << inFrame);
            };
            *row("project form from the list")
                << projects << QStringList{"?BROWSE:1 Ctrl+Return"} << QStringList{"?BROWSE:1"};
            *row("new project's form from the list")
                << projects << QStringList{"?BROWSE:1 Ins"} << QStringList{"?BROWSE:1"};
            *row("time line from its button")
                << projects << QStringList{"?VIEWTIMELINEBUTTON Space"} << QStringList{"?BROWSE:1"};
            *row("task list from its button")
                << projects << QStringList{"?BROWSETASKS Space"} << QStringList{"?BROWSE:1"};
            *row("new task's form from the task list")
                << projects << QStringList{"?BROWSETASKS Space", "?BROWSE:1 Ins"}
                << QStringList{"?BROWSE:1", "?BROWSE:1"};
            *row("state list from the employee form")
                << employees << QStringList{"?BROWSE:1 Ins", "?EMP:STATECODE Z, Tab"}
                << QStringList{"?EMP:STATECODE", "?BROWSE:1"};
            *row("new employee's form from the list")
                << employees << QStringList{"?BROWSE:1 Ins"} << QStringList{"?BROWSE:1"};
        }
        // Only in the frame, since About is opened from the frame's menu rather than called by the
        // browse.
        QTest::newRow("About over a browse, in the frame")
            << true << projects << QStringList{"menu " + QString::number(Main::About)}
            << QStringList{"?BROWSE:1"};
    }
    void focusComesBack() {
        QFETCH(bool, inFrame);
        QFETCH(QString, browse);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, back);
        QPointer<Main> frame;
        QMdiArea* area = nullptr;
        QPointer<WindowProcedure> opener;
        if (inFrame) {
            frame = test::openFrame();
            QVERIFY(frame);
            // Sized so the browse and the windows opened from it fit inside the frame.
            frame->frame()->resize(1000, 700);
            QVERIFY(QTest::qWaitForWindowActive(frame->frame()));
            frame->choose(browse == "BrowseProject" ? Main::BrowseProjects : Main::BrowseEmployees);
            area = frame->frame()->findChild<QMdiArea*>();
            // The browse just chosen is the active subwindow, and every window opened later must
            // give the keyboard back to it.
            opener = WindowProcedure::of(area->activeSubWindow());
        } else {
            opener = ProcedureCatalog::instance().startOnNewContext(browse, nullptr);
        }
        QVERIFY(opener);
        // The window the keyboard is in: the innermost called, or one the frame opened over.
        const auto topmost = [&]() -> WindowProcedure* {
            WindowProcedure* inner = opener->innermost();
            if (inner == opener && area && area->activeSubWindow())
                return WindowProcedure::of(area->activeSubWindow());
            return inner;
        };
        for (const QString& step : steps) {
            const QString target = step.section(' ', 0, 0);
            // Everything after the first space is the key sequence: "?EMP:STATECODE Z, Tab"
            // targets the state code field with the two keys Z and then Tab.
            const QString key = step.section(' ', 1);
            if (target == "menu") {
                // A menu step chooses the frame's item by number, and the next check waits on the
                // window it opens.
                frame->choose(Main::Item(key.toInt()));
                continue;
            }
            WindowProcedure* p = topmost();
            QVERIFY(QTest::qWaitForWindowActive(p->window()));
            // A list must have rows before keys act on a row; Ins is sent without waiting, since
            // it adds one.
            if (auto* list = dynamic_cast<BrowseProcedure*>(p); list && key != "Ins")
                QTRY_VERIFY(list->browse()->rows() > 0);
            QWidget* w = p->controls().widget(p->controls().find(target));
            QVERIFY2(w, qPrintable(target));
            // TabFocusReason, as if the user had tabbed to the control.
            w->setFocus(Qt::TabFocusReason);
            const QKeySequence keys = QKeySequence::fromString(key);
            // Each key of the sequence goes to whatever holds the focus at that moment, so a key
            // can act on a control the previous key moved to.
            for (int i = 0; i < keys.count(); ++i)
                QTest::keyClick(QApplication::focusWidget(), keys[i].key(),
                                keys[i].keyboardModifiers());
            // Every step has to open a new window over the one the keys went to.
            QTRY_VERIFY(topmost() != p);
        }
        // No to any "Save changes?" the Esc keys bring up, so the forms close without saving.
        messages_->answers = {ButtonNo, ButtonNo, ButtonNo};
        // Esc closes each window opened, innermost first; the keyboard is back where it was.
        for (const QString& expected : back) {
            QPointer<WindowProcedure> closing = topmost();
            // Esc must never reach the opener itself; back lists just the windows opened over it.
            QVERIFY(closing != opener);
            QVERIFY(QTest::qWaitForWindowActive(closing->window()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!closing || !closing->isOpen());
            WindowProcedure* now = topmost();
            // Retried until the focus is inside the window now on top, not merely somewhere in the
            // program.
            QTRY_VERIFY(QApplication::focusWidget() &&
                        WindowProcedure::of(QApplication::focusWidget()) == now);
            QWidget* focus = QApplication::focusWidget();
            // The focused control is named by its use label, so "?BROWSE:1" means the list has the
            // keyboard again.
            QCOMPARE(now->controls().useLabel(now->controls().number(focus)), expected);
        }
        // Once every window has closed, the opener is on top again.
        QCOMPARE(topmost(), opener.data());
        if (frame)
            test::closeFrame(frame);
        else
            opener->closeWindow();
    }

    // Wherever the keyboard is, it shows, with the styling on and off: a list, a sheet's tab
    // row and a button each look different with the focus than without.
    void focusIsSeen_data() {
        // Each depth makes three rows, such as "list, styled 3" and "tab row, unstyled".
        QTest::addColumn<int>("depth"); // the shipped style set; 0 styling off
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("elsewhere"); // where the focus is otherwise
        for (const int depth : {3, 1, 0}) {
            const QByteArray styled = depth ? "styled " + QByteArray::number(depth) : "unstyled";
            QTest::addRow("list, %s", styled.constData()) << depth << "?BROWSE:1"
                                                          << "?CLOSE";
            QTest::addRow("tab row, %s", styled.constData()) << depth << "?CURRENTTAB"
                                                             << "?CLOSE";
            QTest::addRow("button, %s", styled.constData()) << depth << "?BROWSETASKS"
                                                            << "?BROWSE:1";
        }
    }
    void focusIsSeen() {
        QFETCH(int, depth);
        QFETCH(QString, control);
        QFETCH(QString, elsewhere);
        // Held for the whole test, so every grab below is taken with this style set.
        test::ShippedStyle style(depth);
        QPointer<WindowProcedure> p =
            ProcedureCatalog::instance().startOnNewContext("BrowseProject", nullptr);
        QVERIFY(p && p->isOpen());
        QWidget* w = p->window();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QWidget* target = p->controls().widget(p->controls().find(control));
        QVERIFY(target);
        // A sheet takes the focus on its tab bar and a list on its item view, so those are the
        // widgets focused and measured.
        if (auto* sheet = qobject_cast<QTabWidget*>(target))
            target = sheet->tabBar();
        else if (auto* list = qobject_cast<BrowseList*>(target))
            target = list->view();
        // The control's rectangle grown by 3 pixels on every side, in window coordinates: a 100×20
        // control at 50,40 gives 106×26 at 47,37, so a focus frame drawn just outside the control
        // is captured.
        const QRect around(target->mapTo(w, QPoint(-3, -3)), target->size() + QSize(6, 6));
        // The user moves the focus with the keyboard, as Tab would.
        w->setAttribute(Qt::WA_KeyboardFocusChange);
        const auto look = [&](QWidget* focus) {
            focus->setFocus(Qt::TabFocusReason);
            // Lets the repaint for the focus change happen before the grab.
            QCoreApplication::processEvents();
            return w->grab(around).toImage();
        };
        // The other control is the list or a button, never a sheet, so only a list is swapped for
        // its view.
        QWidget* other = p->controls().widget(p->controls().find(elsewhere));
        if (auto* list = qobject_cast<BrowseList*>(other))
            other = list->view();
        // The unfocused picture comes first; then the control with the focus must look different,
        // and moving the focus away must give back exactly the first picture.
        const QImage without = look(other);
        const QImage with = look(target);
        QVERIFY(target->hasFocus());
        QVERIFY(with != without);
        QCOMPARE(look(other), without);
        p->closeWindow();
        QTRY_VERIFY(!p || !p->isOpen());
    }

    // Tab steps along a window's row of buttons the way they lie, left to right.
    void buttonRowInTabOrder_data() {
        QTest::addColumn<QString>("procedure");
        for (const char* name : {"BrowseProject", "BrowseTasks", "BrowseEmployee", "BrowseStatus",
                                 "TreeBrowseProjects", "ViewTimeLine", "ProjectForDateRange"})
            QTest::newRow(name) << name;
    }
    void buttonRowInTabOrder() {
        QFETCH(QString, procedure);
        QPointer<WindowProcedure> p =
            ProcedureCatalog::instance().startOnNewContext(procedure, nullptr);
        QVERIFY(p && p->isOpen());
        QWidget* w = p->window();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCoreApplication::processEvents(); // buttons added once the window is open show now
        QStringList order;
        int lastX = -1;
        // Walks the focus chain from the window all the way round back to it.
        for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain()) {
            auto* button = qobject_cast<QAbstractButton*>(next);
            // Only the window's own buttons that are visible and reached by Tab count; any other
            // widget in the chain is passed over.
            if (!button || button->parentWidget() != w || !button->isVisibleTo(w) ||
                !(button->focusPolicy() & Qt::TabFocus))
                continue;
            order << button->objectName();
            // Each button must lie further right than the one before; the message shows the order
            // found so far.
            QVERIFY2(button->x() > lastX, qPrintable(order.join(" > ")));
            lastX = button->x();
        }
        // At least two buttons, so the order is really compared.
        QVERIFY(order.size() >= 2);
        p->closeWindow();
        QTRY_VERIFY(!p || !p->isOpen());
    }

    // Closing a form by its close box with a typed change asks "Save changes?", Yes (the default,
    // so Enter saves) stores it, No drops it, Cancel keeps the form open with the typing.
    void closingAsksToSave_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<QString>("stored");
        // Yes stores the typed title, No and Cancel leave Bridge in the table, and only Cancel
        // keeps the form open.
        QTest::newRow("yes") << int(ButtonYes) << false << "Bridge over the river";
        QTest::newRow("no") << int(ButtonNo) << false << "Bridge";
        QTest::newRow("cancel") << int(ButtonCancel) << true << "Bridge";
    }
    void closingAsksToSave() {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        QPointer<WindowProcedure> form = open("form");
        QVERIFY(form && form->isOpen());
        auto* title = control<QLineEdit>(form, "?PRO:TITLE");
        title->setFocus();
        // Selecting all makes the typing replace Bridge rather than add to it.
        title->selectAll();
        QTest::keyClicks(title, "Bridge over the river");
        messages_->answers = {MessageButton(answer)};
        // Closed as the close box would, which asks before dropping a typed change.
        form->window()->close();
        QCoreApplication::processEvents();
        // Exactly one message, titled with the form's window title.
        QCOMPARE(messages_->titles(), QStringList{"Change a project record..."});
        QCOMPARE(messages_->shown.first().text, QString("Save changes?"));
        QCOMPARE(messages_->shown.first().defaultButton, ButtonYes);
        QCOMPARE(form && form->isOpen(), stays);
        if (stays)
            QCOMPARE(title->text(), QString("Bridge over the river"));
        // Read back through a context of its own, so only a save that reached the table counts.
        QCOMPARE(storedTitle(1), stored);
        // Closing without changes asks nothing.
        messages_->shown.clear();
        // A form kept open by Cancel still holds the typing, so it is closed with No and opened
        // afresh; otherwise a fresh form is opened straight away.
        QPointer<WindowProcedure> again = stays ? form : open("form");
        if (stays) {
            messages_->answers = {ButtonNo};
            again->window()->close();
            QTRY_VERIFY(!again);
            again = open("form");
        }
        messages_->shown.clear();
        // Closed with nothing typed, so no question may be asked.
        again->window()->close();
        QTRY_VERIFY(!again || !again->isOpen());
        QVERIFY(messages_->shown.isEmpty());
    }

    // File > Exit with a form holding typed changes asks the same question; Cancel keeps the
    // program and the form open.
    void exitAsksToSave_data() { closingAsksToSave_data(); }
    void exitAsksToSave() {
        QFETCH(int, answer);
        QFETCH(bool, stays);
        QFETCH(QString, stored);
        QPointer<Main> frame = test::openFrame();
        QVERIFY(frame);
        frame->choose(Main::BrowseProjects);
        auto* browse = dynamic_cast<BrowseProject*>(
            WindowProcedure::of(frame->frame()->findChild<QMdiArea*>()->activeSubWindow()));
        QVERIFY(browse);
        QTRY_VERIFY(browse->browse()->rows() > 0);
        // Calls the form for the browse's first project, as the change tool does.
        browse->browse()->takeAccepted(ToolChange);
        QPointer<WindowProcedure> form = browse->innermost();
        QVERIFY(form && form != browse);
        auto* title = control<QLineEdit>(form, "?PRO:TITLE");
        title->selectAll();
        QTest::keyClicks(title, "Bridge over the river");
        messages_->answers = {MessageButton(answer)};
        frame->choose(Main::Exit);
        QCoreApplication::processEvents();
        // Exit may show other messages as well, so the save question is looked for among them, and
        // any shown must default to Yes.
        QVERIFY(messages_->titles().contains("Change a project record..."));
        for (const Message& m : std::as_const(messages_->shown))
            if (m.text == "Save changes?")
                QCOMPARE(m.defaultButton, ButtonYes);
        QCOMPARE(form && form->isOpen(), stays);
        // Cancel stops the whole exit: the frame stays open along with the form.
        QCOMPARE(frame && frame->isOpen(), stays);
        QCOMPARE(storedTitle(1), stored);
        // No for what the close still asks, so the frame shuts without saving anything more.
        messages_->answers = {ButtonNo};
        test::closeFrame(frame);
    }

    // A form called from a browse in the frame opens beside it, wholly inside the frame.
    void formOpensBesideItsCaller() {
        QPointer<Main> frame = test::openFrame();
        QVERIFY(frame);
        frame->frame()->resize(900, 640);
        frame->choose(Main::BrowseProjects);
        auto* area = frame->frame()->findChild<QMdiArea*>();
        auto* browse = dynamic_cast<BrowseProject*>(WindowProcedure::of(area->activeSubWindow()));
        QVERIFY(browse);
        // Moved to 120 pixels from the viewport's right edge, so a form placed to the right of the
        // browse could not fit; it must still land wholly inside the viewport and below the
        // browse's top.
        browse->subWindow()->move(area->viewport()->width() - 120, 40);
        QTRY_VERIFY(browse->browse()->rows() > 0);
        browse->browse()->takeAccepted(ToolChange);
        QPointer<WindowProcedure> form = browse->innermost();
        QVERIFY(form && form != browse && form->subWindow());
        const QRect placed = form->subWindow()->geometry();
        QVERIFY(area->viewport()->rect().contains(placed));
        QVERIFY(placed.top() > browse->subWindow()->y());
        messages_->answers = {ButtonNo};
        test::closeFrame(frame);
    }

    // A browse opening without a saved placement shows its headings whole and ten rows; one
    // the user sized keeps its size.
    void browseOpensAtAUsefulSize_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("saved");
        QTest::newRow("project browse in the frame") << "BrowseProjects" << false;
        QTest::newRow("status browse on its own") << "BrowseStatus" << false;
        QTest::newRow("status browse sized by the user") << "BrowseStatus" << true;
    }
    void browseOpensAtAUsefulSize() {
        QFETCH(QString, window);
        QFETCH(bool, saved);
        // Smaller than a browse opens by itself, so a kept size can be told from a fresh one.
        const QSize chosen(260, 150);
        // A saved placement in project.INI, under the browse's window name, the same way the
        // program keeps window positions.
        if (saved)
            QVERIFY(IniFile(Paths::projectIni())
                        .writeStrings(window, {{"Maximize", "No"},
                                               {"XPos", "10"},
                                               {"YPos", "10"},
                                               {"Width", QString::number(chosen.width())},
                                               {"Height", QString::number(chosen.height())}}));
        QPointer<Main> frame;
        QPointer<WindowProcedure> p;
        if (window == "BrowseProjects") {
            frame = test::openFrame();
            QVERIFY(frame);
            frame->frame()->resize(1000, 700);
            frame->choose(Main::BrowseProjects);
            p = WindowProcedure::of(frame->frame()->findChild<QMdiArea*>()->activeSubWindow());
        } else {
            p = open("browse");
        }
        auto* browse = dynamic_cast<BrowseProcedure*>(p.data());
        QVERIFY(browse && browse->browse());
        // A browse in the frame is sized through its subwindow, one on its own through its window.
        QWidget* placed = p->subWindow() ? static_cast<QWidget*>(p->subWindow()) : p->window();
        QTableView* view = browse->browse()->view();
        if (saved) {
            // A saved size below the window's minimum gives way to it: with a minimum of 300×200,
            // 260×150 expects 300×200.
            QCOMPARE(placed->size(), chosen.expandedTo(placed->minimumSize()));
        } else {
            // The list shows at least ten rows at the default row height.
            QVERIFY2(view->viewport()->height() >=
                         10 * view->verticalHeader()->defaultSectionSize(),
                     qPrintable(QString::number(view->viewport()->height())));
            QHeaderView* header = view->horizontalHeader();
            QFont bold = header->font();
            bold.setBold(true);
            for (int section = 0; section < header->count(); ++section) {
                const QString text =
                    header->model()->headerData(section, Qt::Horizontal).toString();
                // Measured in bold, so a heading drawn bold still fits its column.
                QVERIFY(header->sectionSize(section) >= QFontMetrics(bold).horizontalAdvance(text));
                // Every column but the last must end inside the viewport; only the last may reach
                // past it.
                if (section + 1 < header->count())
                    QVERIFY2(header->sectionViewportPosition(section) +
                                     header->sectionSize(section) <=
                                 view->viewport()->width(),
                             qPrintable(text));
            }
        }
        if (frame) {
            messages_->answers = {ButtonNo};
            test::closeFrame(frame);
        }
    }

    // The date picker opens next to the field it was opened from, inside the frame, and cannot
    // be maximised.
    void pickerOpensBesideItsField() {
        QPointer<Main> frame = test::openFrame();
        QVERIFY(frame);
        frame->frame()->resize(900, 640);
        QPointer<WindowProcedure> form = formInFrame(frame);
        QVERIFY(form);
        QWidget* field = control<QWidget>(form, "?PRO:STARTDATE");
        QVERIFY(field);
        // A double click in the date field opens the picker, which the form calls.
        QTest::mouseDClick(field, Qt::LeftButton);
        QPointer<WindowProcedure> picker = form->innermost();
        QVERIFY(picker && picker != form && picker->subWindow());
        QMdiSubWindow* sub = picker->subWindow();
        // Both rectangles in screen coordinates, since the picker and the form are separate
        // subwindows.
        const QRect fieldRect(field->mapToGlobal(QPoint(0, 0)), field->size());
        const QRect pickerRect(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        QVERIFY2(!pickerRect.intersects(fieldRect),
                 qPrintable(QString("picker %1,%2 %3x%4, field %5,%6 %7x%8")
                                .arg(pickerRect.x())
                                .arg(pickerRect.y())
                                .arg(pickerRect.width())
                                .arg(pickerRect.height())
                                .arg(fieldRect.x())
                                .arg(fieldRect.y())
                                .arg(fieldRect.width())
                                .arg(fieldRect.height())));
        // Smallest gap to the field, below it, above it or to its right; the picker must touch
        // none of the field and be at most 8 pixels away.
        const int apart = std::min({std::abs(pickerRect.top() - fieldRect.bottom()),
                                    std::abs(fieldRect.top() - pickerRect.bottom()),
                                    std::abs(pickerRect.left() - fieldRect.right())});
        QVERIFY2(apart <= 8, qPrintable(QString::number(apart)));
        QWidget* viewport = sub->mdiArea()->viewport();
        QVERIFY(viewport->rect().contains(sub->geometry()));
        // No maximise button, and asking for maximised anyway must leave it unmaximised.
        QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
        sub->showMaximized();
        QTRY_VERIFY(!sub->isMaximized());
        QTest::keyClick(picker->window(), Qt::Key_Escape);
        QTRY_VERIFY(!picker);
        // No for each question the closing windows ask.
        messages_->answers = {ButtonNo, ButtonNo};
        test::closeFrame(frame);
    }

    // A maximised form keeps its fields at their own widths, at the window's left.
    void maximisedFormKeepsFieldWidths() {
        QPointer<Main> frame = test::openFrame();
        QVERIFY(frame);
        frame->frame()->resize(1200, 800);
        QPointer<WindowProcedure> form = formInFrame(frame);
        QVERIFY(form && form->subWindow());
        auto* title = control<QLineEdit>(form, "?PRO:TITLE");
        // Width before maximising, which must stay the same afterwards.
        const int width = title->width();
        form->subWindow()->showMaximized();
        QTRY_VERIFY(form->window()->width() > 1000);
        QCOMPARE(title->width(), width);
        // The field stays in the left third of the widened window rather than spread across it.
        QVERIFY(title->mapTo(form->window(), QPoint(0, 0)).x() < form->window()->width() / 3);
        messages_->answers = {ButtonNo, ButtonNo};
        test::closeFrame(frame);
    }

    // Every control of a declared form is found by name: a field by its prompt, a button by its
    // text, the list by the window's title; a tip is the description.
    void accessibleNames_data() {
        QTest::addColumn<QString>("useLabel");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        // The title field has a prompt but no tip, so its description is empty.
        QTest::newRow("entry") << "?PRO:TITLE"
                               << "Title"
                               << "";
        // Here the name comes from the prompt and the description from the tip.
        QTest::newRow("drop-down list") << "?EMP:LASTNAME"
                                        << "Project leader"
                                        << "Last Name";
        QTest::newRow("date") << "?PRO:STARTDATE"
                              << "Start date"
                              << "Double click for calendar...";
        QTest::newRow("date after a string") << "?PRO:COMPLETIONDATE"
                                             << "Completion date"
                                             << "Double click for calendar...";
        QTest::newRow("memo on its tab") << "?PRO:DESCRIPTION"
                                         << "Description"
                                         << "";
        // A list has no prompt, so it is named by the window's title.
        QTest::newRow("list") << "?TASKLIST"
                              << "Change a project record..."
                              << "";
        QTest::newRow("button") << "?OK"
                                << "OK"
                                << "";
    }
    void accessibleNames() {
        QFETCH(QString, useLabel);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QPointer<WindowProcedure> form = open("form");
        QVERIFY(form && form->isOpen());
        QWidget* w = form->controls().widget(form->controls().find(useLabel));
        QVERIFY(w);
        // What a screen reader gets for the control, through Qt's accessibility interface.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), name);
        QCOMPARE(a->text(QAccessible::Description), description);
        // A list's item view takes the focus, so a screen reader meets the name there.
        for (auto* view : w->findChildren<QAbstractItemView*>())
            QCOMPARE(QAccessible::queryAccessibleInterface(view)->text(QAccessible::Name), name);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
