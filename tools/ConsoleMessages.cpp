/*
 * Answers the record layer's messages without a screen: each message is counted, handed to the
 * sink if one is set, and answered with No, else Cancel, else its default button; the service that
 * was current before is put back when this one is destroyed.
 */
#include "tools/ConsoleMessages.h"

namespace orvalis::tools {

ConsoleMessages::ConsoleMessages(Sink sink)
    : sink_(std::move(sink)), previous_(&MessageService::current()) {
    MessageService::install(this);
}

ConsoleMessages::~ConsoleMessages() {
    MessageService::install(previous_);
}

MessageButton ConsoleMessages::show(const Message& message) {
    ++count_;
    if (sink_)
        sink_(message);
    // When a message offers both, No wins over Cancel.
    if (message.buttons & ButtonNo)
        return ButtonNo;
    if (message.buttons & ButtonCancel)
        return ButtonCancel;
    return message.defaultButton;
}

QString ConsoleMessages::line(const Message& message) {
    // A command does not end the program it runs in; only its own work stops.
    QString text = message.text;
    const QLatin1StringView ending("  Press OK to end this application");
    if (text.endsWith(ending))
        text.chop(ending.size());
    return message.title + QStringLiteral(": ") + text;
}

} // namespace orvalis::tools
