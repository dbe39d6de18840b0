/*
 * Ties the styling functions to a live window: the constructor styles it once, event filters on
 * the window and its buttons keep the button pictures aligned, and application focus changes and
 * window activation drive focusHook. The per-window state those functions need (highlighted
 * picture, last focus, each sheet's current tab) lives in the members and is passed by reference.
 */
#include "styling/WindowStyler.h"

#include <QApplication>
#include <QEvent>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>

namespace orvalis {

WindowStyler::WindowStyler(QWidget* window, int category)
    // A child of the registry, so it goes before the controls it watches do.
    : QObject(&controlsOf(window)), controls_(controlsOf(window)), category_(category) {
    window->installEventFilter(this);
    // A window inside an MDI sub-window is not a top-level window, so the filter ignores its
    // activation events; the sub-window's WindowActive state is used instead.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates, Qt::WindowStates now) {
                    activationChanged(now.testFlag(Qt::WindowActive));
                });
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { focusChanged(now); });
    ring_ = new FocusRing(controls_);
    restyle();
    // A window already active gets no activation event, so the default button is highlighted here;
    // active_ starts false, so the call goes through.
    if (window->isActiveWindow())
        activationChanged(true);
}

int WindowStyler::currentTab(int sheet) const {
    auto it = currentTabs_.find(sheet);
    return it == currentTabs_.end() ? 0 : it->second;
}

void WindowStyler::restyle() {
    applyStyle(controls_, category_);
    watchControls();
    for (int n : controls_.numbers())
        if (controls_.kind(n) == ControlKind::Sheet)
            colourSheet(n);
    realignButtonImages(controls_);
}

// watched_ keeps a restyle from connecting or filtering a control twice; a control still without a
// widget is tried again at the next restyle.
void WindowStyler::watchControls() {
    for (int n : controls_.numbers()) {
        const ControlKind kind = controls_.kind(n);
        QWidget* w = controls_.widget(n);
        if (!w || watched_.count(n))
            continue;
        if (kind == ControlKind::Sheet) {
            if (auto* sheet = qobject_cast<QTabWidget*>(w))
                connect(sheet, &QTabWidget::currentChanged, this, [this, n] { colourSheet(n); });
            watched_[n] = w;
        } else if (kind == ControlKind::Button || kind == ControlKind::Check ||
                   kind == ControlKind::Radio) {
            // A button that moves, resizes, hides, shows or is disabled takes its picture along.
            w->installEventFilter(this);
            watched_[n] = w;
        }
    }
}

void WindowStyler::colourSheet(int sheet) {
    currentTabs_[sheet] = colourTabs(controls_, category_, currentTab(sheet), sheet);
}

// The focus ring follows every focus change, the hook only changes inside this window. The window
// itself has number 0 and is passed on as focused 0.
void WindowStyler::focusChanged(QWidget* now) {
    if (ring_)
        ring_->follow(now);
    if (!now || now->window() != controls_.window()->window())
        return;
    const int focused = controls_.number(now);
    if (focused == 0 && now != controls_.window())
        return; // a widget of another window sharing the top level
    focusHook(controls_, category_, FocusEvent::FocusGained, focused, highlighted_, lastFocused_);
}

void WindowStyler::activationChanged(bool active) {
    // The sub-window signal and activation events can report the same state; repeats are dropped.
    if (active == active_)
        return;
    active_ = active;
    focusHook(controls_, category_, active ? FocusEvent::Activated : FocusEvent::Deactivated, 0,
              highlighted_, lastFocused_);
}

bool WindowStyler::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched == controls_.window() && controls_.window()->isWindow())
            activationChanged(event->type() == QEvent::WindowActivate);
        break;
    case QEvent::Resize:
        if (watched == controls_.window())
            // Layouts place the controls once the resize is through.
            QTimer::singleShot(0, this, [this] { realignButtonImages(controls_); });
        else
            realignButtonImages(controls_);
        break;
    case QEvent::Move:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
        if (watched != controls_.window())
            realignButtonImages(controls_);
        break;
    default:
        break;
    }
    // Never consumes an event.
    return false;
}

} // namespace orvalis
