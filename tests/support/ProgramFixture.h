#pragma once

// The whole program in the test's process, as a person meets it: start-up on a private home (its
// own register, project.INI and profile), the frame open and active, message boxes answered by
// the script. Windows are reached through the frame's menus with the mouse and the keyboard
// (support/UserInput.h), and what a case has done is read back from the register.

#include "app/InformationWindow.h"
#include "app/Main.h"
#include "app/Program.h"
#include "data/ErrorReporter.h"
#include "data/TableObject.h"
#include "runtime/window/ScreenMessages.h"
#include "support/PrivateHome.h"
#include "support/RegisterRows.h"
#include "support/ScriptedMessages.h"
#include "support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <memory>

namespace orvalis::test {

class ProgramFixture {
public:
    // How the program finds the user's register: there and empty (the test puts in what it
    // needs), or not there at all, as on the very first start.
    enum class Start { EmptyRegister, FirstStart };

    explicit ProgramFixture(Start start = Start::EmptyRegister) {
        if (!home_.isValid())
            qFatal("no temporary directory");
        if (start == Start::EmptyRegister) {
            setRegisterLocation(defaultRegisterLocation());
            if (!theRegister().ensureOpen())
                qFatal("cannot make the test's register");
            setRegisterLocation(QString());
        }
        ErrorReporter::instance().setFatalHandler([this](RecordMessage m) { fatal << m; });
        // As the program sets them up: the boxes a test puts on the screen (messages.onScreen).
        useScreenMessages();
        program_ = std::make_unique<Program>();
        program_->startUp();
    }
    ~ProgramFixture() {
        // Whatever asks on the way out is answered from the script, not left waiting on screen.
        messages.onScreen = false;
        // A window left with unsaved typing asks "Save changes?" as it closes: not kept.
        messages.answers = QList<MessageButton>(8, ButtonNo);
        if (frame_)
            frame_->closeWindow();
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        program_.reset();
        ErrorReporter::instance().setFatalHandler({});
    }
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    // Opens the frame (after the test has put its records in) and waits until it has the
    // keyboard.
    Main* openFrame() {
        frame_ = program_->openFrame();
        if (frame_ && frame_->window()) {
            // The splash comes up over the frame once the frame is open and takes the
            // activation; a case starts once it has gone, with the frame active.
            if (QTest::qWaitFor([this] { return frame_->splash() != nullptr; }, 1000))
                frame_->splash()->closeWindow();
            (void)QTest::qWaitFor([this] { return frame_->splash() == nullptr; }, 1000);
            QWidget* w = frame_->window();
            w->show();
            // The splash comes up over the frame once the frame has opened, and takes the
            // keyboard: a click puts it away, as it does for a person who does not wait.
            if (QTest::qWaitFor([&] { return splashShown(); }, 1000))
                user::click(frame_->splash()->window());
            (void)QTest::qWaitFor([&] { return !frame_->splash(); }, 2000);
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w);
        }
        return frame_;
    }
    Main* frame() const { return frame_; }

    // Chooses `item` of the frame's menu `menu` (their texts without '&') with the mouse: the
    // menu opens from the menu bar, the item is clicked where it is drawn.
    bool choose(const QString& menu, const QString& item) {
        auto* main = qobject_cast<QMainWindow*>(frame_ ? frame_->window() : nullptr);
        if (!main)
            return false;
        QMenuBar* bar = main->menuBar();
        for (QAction* top : bar->actions()) {
            if (top->text().remove(QLatin1Char('&')) != menu || !top->menu())
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                              bar->actionGeometry(top).center());
            QMenu* popup = top->menu();
            if (!QTest::qWaitFor([&] { return popup->isVisible(); }, 2000))
                return false;
            for (QAction* a : popup->actions())
                if (a->text().remove(QLatin1Char('&')).split(QLatin1Char('\t')).first() == item) {
                    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier,
                                      popup->actionGeometry(a).center());
                    QCoreApplication::processEvents();
                    // The menu has closed: the keyboard goes back to the frame, as a window
                    // manager gives it back (the offscreen platform leaves it with the menu).
                    if (QApplication::activeWindow() != main &&
                        !QApplication::activeModalWidget()) {
                        main->activateWindow();
                        if (!QTest::qWaitForWindowActive(main))
                            QApplication::setActiveWindow(main);
                    }
                    return true;
                }
            popup->close();
        }
        return false;
    }

    QString homePath() const { return home_.path(); }

    ScriptedMessages messages;
    QList<RecordMessage> fatal;

private:
    bool splashShown() const {
        return frame_ && frame_->splash() && frame_->splash()->window() &&
               frame_->splash()->window()->isVisible();
    }

    PrivateHome home_;
    std::unique_ptr<Program> program_;
    QPointer<Main> frame_;
};

} // namespace orvalis::test
