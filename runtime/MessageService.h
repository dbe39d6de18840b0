#pragma once

#include <QString>

namespace orvalis {

// Every message box of the program goes through one service, so that tests can read what the
// user would have been told and answer with the button the test chooses.

enum class MessageIcon { None, Information, Warning, Critical, Question };

enum MessageButton : unsigned {
    ButtonNone = 0,
    ButtonOk = 1u << 0,
    ButtonYes = 1u << 1,
    ButtonNo = 1u << 2,
    ButtonCancel = 1u << 3,
    ButtonAbort = 1u << 4,
    ButtonRetry = 1u << 5,
    ButtonIgnore = 1u << 6,
};

struct Message {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    unsigned buttons = ButtonOk; // a set of MessageButton
    MessageButton defaultButton = ButtonOk;
    QString detail; // secondary text, e.g. which window was running when a record failed
};

class MessageService {
public:
    virtual ~MessageService() = default;

    // Shows the message and returns the button the user pressed (a single MessageButton).
    virtual MessageButton show(const Message& message) = 0;

    // The service in force: the one installed last, else the screen's message boxes once the
    // program has set them up (runtime/window/ScreenMessages.h), else the log, where each message
    // is answered with its default button.
    static MessageService& current();

    // Installs a service (a test double); nullptr goes back to the screen (or the log).
    // The caller keeps ownership and must uninstall before destroying it.
    static void install(MessageService* service);

    // The service that shows messages on the screen; it lives for the rest of the run.
    static void setScreenService(MessageService* service);
};

// Shorthand for the common case.
MessageButton showMessage(const QString& text, const QString& title,
                          MessageIcon icon = MessageIcon::None, unsigned buttons = ButtonOk,
                          MessageButton defaultButton = ButtonOk);

} // namespace orvalis
