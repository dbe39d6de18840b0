#include "runtime/window/ScreenMessages.h"

#include "runtime/MessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace orvalis {
namespace {

struct ButtonPair {
    MessageButton ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonPair kButtons[] = {
    {ButtonOk, QMessageBox::Ok},         {ButtonYes, QMessageBox::Yes},
    {ButtonNo, QMessageBox::No},         {ButtonCancel, QMessageBox::Cancel},
    {ButtonAbort, QMessageBox::Abort},   {ButtonRetry, QMessageBox::Retry},
    {ButtonIgnore, QMessageBox::Ignore},
};

// Shows real message boxes, application-modal, as the user expects of a database program.
class ScreenMessageService final : public MessageService {
public:
    MessageButton show(const Message& message) override {
        QMessageBox box;
        box.setWindowTitle(message.title);
        box.setText(message.text);
        box.setInformativeText(message.detail);
        box.setIcon(qtIcon(message.icon));
        QMessageBox::StandardButtons buttons;
        for (const auto& pair : kButtons)
            if (message.buttons & pair.ours)
                buttons |= pair.qt;
        box.setStandardButtons(buttons ? buttons : QMessageBox::Ok);
        for (const auto& pair : kButtons)
            if (pair.ours == message.defaultButton)
                box.setDefaultButton(pair.qt);
        // The box takes the keyboard while it shows; the window the user was in gets it back,
        // on the control that had it, even where no window manager hands it back.
        const QPointer<QWidget> active = QApplication::activeWindow();
        const QPointer<QWidget> focus = QApplication::focusWidget();
        const int answer = box.exec();
        if (active && active->isVisible() && QApplication::activeWindow() != active)
            active->activateWindow();
        if (focus && focus->isVisible() && focus->isEnabled() &&
            focus != QApplication::focusWidget())
            focus->setFocus(Qt::ActiveWindowFocusReason);
        for (const auto& pair : kButtons)
            if (answer == pair.qt)
                return pair.ours;
        // Closed with Esc or the close box: the box's escape button, else its default.
        return (message.buttons & ButtonCancel) ? ButtonCancel
               : (message.buttons & ButtonNo)   ? ButtonNo
                                                : message.defaultButton;
    }

private:
    static QMessageBox::Icon qtIcon(MessageIcon icon) {
        switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
        }
        return QMessageBox::NoIcon;
    }
};

} // namespace

void useScreenMessages() {
    static ScreenMessageService service;
    MessageService::setScreenService(&service);
}

} // namespace orvalis
