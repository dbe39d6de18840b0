#pragma once

// The user at the keyboard and the mouse: every key goes to whatever has the focus at that moment
// and every click to the widget under the pointer, through the application's real event path
// (focus changes, selection, validators and pictures applied keystroke by keystroke, the order of
// a focus-out and a button press). Nothing here sets a widget's text or calls a slot.

#include <QAbstractButton>
#include <QApplication>
#include <QMdiSubWindow>
#include <QString>
#include <QTest>
#include <QWidget>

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

// The visible top-level window or MDI child whose title is `title` (a trailing "[*]" and the
// modified mark ignored), or null.
inline QWidget* windowTitled(const QString& title) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->windowTitle().remove(QStringLiteral("[*]")) == title)
            return top;
        for (QMdiSubWindow* sub : top->findChildren<QMdiSubWindow*>())
            if (sub->isVisible() && sub->windowTitle().remove(QStringLiteral("[*]")) == title)
                return sub->widget() ? sub->widget() : sub;
    }
    return nullptr;
}

// Waits until a window with this title is shown and has the keyboard (its own focus or a
// control of it focused); null when it does not come within `ms`.
inline QWidget* waitForWindow(const QString& title, int ms = 3000) {
    QWidget* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            found = windowTitled(title);
            if (!found)
                return false;
            QWidget* f = focused();
            return f && (f == found || found->isAncestorOf(f));
        },
        ms);
    return found;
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

// Types `text` character by character, each key to whatever has the focus when it is typed (a
// '\t' is the Tab key, a '\n' the Enter key), as a person types without looking.
inline void type(const QString& text) {
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\t')) {
            press(Qt::Key_Tab);
            continue;
        }
        if (ch == QLatin1Char('\n')) {
            press(Qt::Key_Return);
            continue;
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
    QCoreApplication::processEvents();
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
