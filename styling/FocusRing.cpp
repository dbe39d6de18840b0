#include "styling/FocusRing.h"

#include "runtime/window/WindowEngine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

namespace orvalis {

FocusRing::FocusRing(WindowControls& window) : QWidget(window.window()), controls_(window) {
    setObjectName(QStringLiteral("orvalis-focus-ring"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

bool FocusRing::frames(const QWidget* w) const {
    if (!w || !controls_.window()->isAncestorOf(w))
        return false;
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTabBar*>(w))
        return true;
    // A button made transparent over its picture has lost the frame its style draws, and a
    // default button's own thick frame hides the style's focus mark: every push button has the
    // ring, so they all look alike.
    return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w);
}

void FocusRing::follow(QWidget* focused) {
    aim(focused);
    // An editor laid over a list hands the focus on while it goes, in steps that may end after
    // the last change was reported: look again once they are through.
    if (!settling_) {
        settling_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                settling_ = false;
                if (QWidget* now = QApplication::focusWidget(); now && now->window() == window())
                    aim(now);
            },
            Qt::QueuedConnection);
    }
}

void FocusRing::aim(QWidget* focused) {
    if (!frames(focused))
        focused = nullptr;
    if (focused == target_) {
        place();
        return;
    }
    if (target_)
        target_->removeEventFilter(this);
    target_ = focused;
    if (target_)
        target_->installEventFilter(this);
    place();
}

void FocusRing::place() {
    if (!target_ || !target_->isVisible() || !target_->hasFocus() || !target_->parentWidget()) {
        hide();
        return;
    }
    QRect r = target_->rect();
    if (auto* bar = qobject_cast<QTabBar*>(target_.data()); bar && bar->currentIndex() >= 0)
        r = bar->tabRect(bar->currentIndex());
    if (parentWidget() != target_->parentWidget())
        setParent(target_->parentWidget());
    setGeometry(QRect(target_->mapTo(target_->parentWidget(), r.topLeft()), r.size()));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusOut:
        case QEvent::ParentChange:
            place();
            break;
        case QEvent::Paint:
            // A tab bar repaints when its selected tab changes: the ring goes along.
            if (qobject_cast<QTabBar*>(target_.data()))
                place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::Active, QPalette::Highlight);
    painter.setPen(QPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
}

} // namespace orvalis
