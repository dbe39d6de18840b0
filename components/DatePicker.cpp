#include "components/DatePicker.h"

#include "components/ProcedureCatalog.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace orvalis {

DatePicker::DatePicker(Context& ctx, QString name, int category)
    : WindowProcedure(ctx, std::move(name), category), field_(QApplication::focusWidget()) {}

void DatePicker::placeBesideField() {
    QWidget* placed = subWindow() ? static_cast<QWidget*>(subWindow()) : window();
    if (!placed)
        return;
    // A small fixed window gains nothing from filling the frame.
    const Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (QMdiSubWindow* sub = subWindow())
        sub->setWindowFlags(Qt::SubWindow | flags);
    else
        placed->setWindowFlags(Qt::Dialog | flags);
    placed->installEventFilter(this);
    // New flags hide the window; it comes back as the active one.
    placed->show();
    if (QMdiSubWindow* sub = subWindow(); sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        placed->activateWindow();
    if (!field_ || !field_->isVisible())
        return;

    // The room and the field in the coordinates the window is placed in.
    QRect room;
    QRect field(field_->mapToGlobal(QPoint(0, 0)), field_->size());
    if (subWindow() && subWindow()->mdiArea()) {
        QWidget* viewport = subWindow()->mdiArea()->viewport();
        room = viewport->rect();
        field.moveTopLeft(viewport->mapFromGlobal(field.topLeft()));
    } else {
        QScreen* screen = field_->screen();
        room = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), placed->size());
    }
    const QSize size = placed->frameGeometry().size();
    const int gap = 2;
    QPoint at(field.left(), field.bottom() + 1 + gap);
    if (at.y() + size.height() > room.bottom() + 1) {
        if (field.top() - gap - size.height() >= room.top())
            at.setY(field.top() - gap - size.height());
        else
            at = QPoint(field.right() + 1 + gap, field.top());
        if (at.x() + size.width() > room.right() + 1 && at.y() == field.top())
            at.setX(field.left() - gap - size.width());
    }
    at.setX(
        std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - size.width())));
    at.setY(
        std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height())));
    placed->move(at);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
    // The event's type first: while the window is being taken down its frame is no longer a
    // sub-window, and must not be looked at as one.
    if (event->type() != QEvent::WindowStateChange || watched == nullptr)
        return WindowProcedure::eventFilter(watched, event);
    QWidget* placed = subWindow() ? static_cast<QWidget*>(subWindow()) : window();
    if (watched == placed && placed->isMaximized()) {
        // Refused: the window goes back to its own size once Qt has finished maximising it.
        QPointer<QWidget> target(placed);
        QTimer::singleShot(0, this, [target] {
            if (target)
                target->setWindowState(target->windowState() & ~Qt::WindowMaximized);
        });
        return false;
    }
    return WindowProcedure::eventFilter(watched, event);
}

std::unique_ptr<DatePicker> makeDatePicker(Context& ctx, const QString& caption, qint32& date) {
    std::unique_ptr<WindowProcedure> made = ProcedureCatalog::instance().make(kDatePickerName, ctx);
    auto* picker = qobject_cast<DatePicker*>(made.get());
    if (!picker)
        return nullptr;
    picker->setTarget(caption, date);
    // The catalogue made a DatePicker; hand its ownership over as one.
    return std::unique_ptr<DatePicker>(static_cast<DatePicker*>(made.release()));
}

} // namespace orvalis
