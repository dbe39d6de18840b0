#include "runtime/MessageService.h"

#include <QtGlobal>

namespace orvalis {
namespace {

// Without a screen (the command-line tool, a test that scripts no answers) a message goes to the
// log and is answered with its default button.
class LoggedMessageService final : public MessageService {
public:
    MessageButton show(const Message& message) override {
        qWarning("%s: %s", qPrintable(message.title), qPrintable(message.text));
        return message.defaultButton;
    }
};

MessageService* installed = nullptr;
MessageService* screen = nullptr;

} // namespace

MessageService& MessageService::current() {
    static LoggedMessageService logged;
    if (installed)
        return *installed;
    return screen ? *screen : logged;
}

void MessageService::install(MessageService* service) {
    installed = service;
}

void MessageService::setScreenService(MessageService* service) {
    screen = service;
}

MessageButton showMessage(const QString& text, const QString& title, MessageIcon icon,
                          unsigned buttons, MessageButton defaultButton) {
    return MessageService::current().show(Message{title, text, icon, buttons, defaultButton});
}

} // namespace orvalis
