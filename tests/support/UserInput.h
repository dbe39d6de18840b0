#pragma once

// The user at the keyboard and the mouse: every key goes to whatever has the focus at that moment
// and every click to the widget under the pointer, through the application's real event path
// (focus changes, selection, validators and pictures applied keystroke by keystroke, the order of
// a focus-out and a button press). Nothing here sets a widget's text or calls a slot.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMdiSubWindow>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace orvalis::test::user {

// The control that has the keyboard now (null when no window of the program is active).
inline QWidget* focused() {
    return QApplication::focusWidget();
}

// The use label (object name) of the control that has the keyboard; empty when none has.
inline QString focusedLabel() {
    QWidget* w = focused();
    // An editor inside a composite control (a spin box's line edit) speaks for its control.
    while (w && w->objectName().isEmpty() && w->parentWidget())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// The visible top-level windows and MDI children whose title is `title` (a trailing "[*]" and
// the modified mark ignored), the frontmost first.
inline QList<QWidget*> windowsTitled(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->windowTitle().remove(QStringLiteral("[*]")) == title)
            found << top;
        for (QMdiSubWindow* sub : top->findChildren<QMdiSubWindow*>())
            if (sub->isVisible() && sub->windowTitle().remove(QStringLiteral("[*]")) == title)
                found << (sub->widget() ? sub->widget() : sub);
    }
    return found;
}

// The window titled `title` that has the keyboard, else the first such window, or null.
inline QWidget* windowTitled(const QString& title) {
    const QList<QWidget*> found = windowsTitled(title);
    QWidget* f = QApplication::focusWidget();
    for (QWidget* w : found)
        if (f && (f == w || w->isAncestorOf(f)))
            return w;
    return found.value(0);
}

// Waits until a window with this title is shown and has the keyboard (its own focus or a
// control of it focused); null when it does not come within `ms`. A window of the same title
// left over elsewhere (one that refused to close) does not count.
inline QWidget* waitForWindow(const QString& title, int ms = 3000) {
    QWidget* found = nullptr;
    const bool came = QTest::qWaitFor(
        [&] {
            found = windowTitled(title);
            if (!found)
                return false;
            QWidget* f = focused();
            return f && (f == found || found->isAncestorOf(f));
        },
        ms);
    return came ? found : nullptr;
}

// Makes the window of `w` the active one, as a click on its title bar does, and waits until the
// keyboard is in it.
inline bool activate(QWidget* w) {
    QWidget* top = w->window();
    top->activateWindow();
    top->raise();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->setFocus(Qt::ActiveWindowFocusReason);
    return QTest::qWaitFor([&] { return focused() && top->isAncestorOf(focused()); }, 3000) ||
           QApplication::activeWindow() == top;
}

// One key, pressed and released, to whatever has the focus.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = focused();
    QVERIFY2(target, "no control has the keyboard");
    QTest::keyClick(target, key, modifiers);
    QCoreApplication::processEvents();
}

inline void tab(int times = 1) {
    for (int i = 0; i < times; ++i)
        press(Qt::Key_Tab);
}

inline void backtab(int times = 1) {
    for (int i = 0; i < times; ++i)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
}

// One character typed to whatever has the focus: a '\t' is the Tab key, a '\n' the Enter key, a
// '\b' the Backspace key.
inline void typeKey(QChar ch) {
    if (ch == QLatin1Char('\t')) {
        press(Qt::Key_Tab);
        return;
    }
    if (ch == QLatin1Char('\n')) {
        press(Qt::Key_Return);
        return;
    }
    if (ch == QLatin1Char('\b')) {
        press(Qt::Key_Backspace);
        return;
    }
    QWidget* target = focused();
    QVERIFY2(target, "no control has the keyboard");
    // The key code of a Latin letter or digit (as a keyboard sends it) with its text, which
    // also carries letters beyond Latin-1.
    const char16_t u = ch.toUpper().unicode();
    const int key = (u >= 0x20 && u < 0x7f) ? int(u) : int(Qt::Key_unknown);
    QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, target, Qt::Key(key), QString(ch), Qt::NoModifier);
}

// Types `text` character by character, each key to whatever has the focus when it is typed, as a
// person types without looking.
inline void type(const QString& text) {
    for (const QChar ch : text)
        typeKey(ch);
    QCoreApplication::processEvents();
}

// Types `text` as a person who keeps typing without looking up: each key goes, a moment after the
// one before, to whatever has the focus then, also while a message box that came up meanwhile
// waits for its answer (the keys then go to the box, as they do on a screen). Returns the titles
// of the boxes still open when the typing is done, which are then closed unanswered; needs the
// boxes on the screen (ScriptedMessages::onScreen).
inline QStringList typeAhead(const QString& text) {
    struct State {
        QString text;
        qsizetype next = 0;
        bool done = false;
        QStringList leftOpen;
        std::function<void()> step, closer;
    };
    auto state = std::make_shared<State>();
    state->text = text;
    const std::weak_ptr<State> weak = state;
    // A box still waiting when the keys are done holds up the call that brought it up, so it is
    // closed from inside its own event loop, after its title is noted.
    state->closer = [weak] {
        auto s = weak.lock();
        if (!s)
            return;
        if (QWidget* modal = QApplication::activeModalWidget()) {
            s->leftOpen << modal->windowTitle();
            QTimer::singleShot(20, [weak] {
                if (auto again = weak.lock())
                    again->closer();
            });
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        s->done = true;
    };
    state->step = [weak] {
        auto s = weak.lock();
        if (!s || s->next >= s->text.size())
            return;
        const QChar ch = s->text.at(s->next++);
        // What comes next is on its way before this key is typed: the key may bring up a box
        // whose own event loop then takes the keys that follow.
        const bool last = s->next >= s->text.size();
        QTimer::singleShot(last ? 50 : 5, [weak, last] {
            if (auto again = weak.lock())
                last ? again->closer() : again->step();
        });
        typeKey(ch);
    };
    if (text.isEmpty())
        return {};
    QTimer::singleShot(0, [weak] {
        if (auto s = weak.lock())
            s->step();
    });
    (void)QTest::qWaitFor([&] { return state->done; }, 3000 + 50 * int(text.size()));
    return state->leftOpen;
}

// Selects what the focused control holds and types over it.
inline void typeOver(const QString& text) {
    press(Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        press(Qt::Key_Delete);
    else
        type(text);
}

// A left click in the middle of `w` (or at `at`), as the pointer gives it.
inline void click(QWidget* w, QPoint at = {}) {
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.isNull() ? w->rect().center() : at);
    QCoreApplication::processEvents();
}

inline void doubleClick(QWidget* w, QPoint at = {}) {
    QVERIFY(w);
    const QPoint p = at.isNull() ? w->rect().center() : at;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QCoreApplication::processEvents();
}

// The visible, enabled button labelled `label` (its text without the accelerator's '&') in
// `window`, else in the active window.
inline QAbstractButton* button(const QString& label, QWidget* window = nullptr) {
    QWidget* in = window ? window : QApplication::activeWindow();
    if (!in)
        return nullptr;
    for (QAbstractButton* b : in->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == label)
            return b;
    return nullptr;
}

// Clicks the button labelled `label`, as the mouse does: the control being left sees its
// focus-out first (where the button takes the focus), then the button its press.
inline void clickButton(const QString& label, QWidget* window = nullptr) {
    QAbstractButton* b = button(label, window);
    QVERIFY2(b, qPrintable(QStringLiteral("no button \"%1\" to click").arg(label)));
    click(b);
}

} // namespace orvalis::test::user
