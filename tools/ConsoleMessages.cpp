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
    if (message.buttons & ButtonNo)
        return ButtonNo;
    if (message.buttons & ButtonCancel)
        return ButtonCancel;
    return message.defaultButton;
}

QString ConsoleMessages::line(const Message& message) {
    return message.title + QStringLiteral(": ") + message.text;
}

} // namespace orvalis::tools
