#pragma once

#include "runtime/MessageService.h"

#include <QList>

#include <functional>

namespace orvalis::tools {

// The message boxes of the record layer, for a program without a screen: every message is handed
// to a sink (the command prints it on standard error, or keeps it to report with the line of the
// input it belongs to) and answered without asking anyone. A question is answered with No, so
// that a failure that offers to try again ("Auto Increment Error", "Record Delete Error") fails
// instead of repeating. Installs itself while it lives (the service before it comes back
// afterwards) and counts the messages it was given.
class ConsoleMessages final : public MessageService {
public:
    using Sink = std::function<void(const Message&)>;

    explicit ConsoleMessages(Sink sink);
    ~ConsoleMessages() override;
    ConsoleMessages(const ConsoleMessages&) = delete;
    ConsoleMessages& operator=(const ConsoleMessages&) = delete;

    MessageButton show(const Message& message) override;

    // Sends the messages that follow to another sink.
    void setSink(Sink sink) { sink_ = std::move(sink); }
    const Sink& sink() const { return sink_; }
    int count() const { return count_; }

    // "Title: text", the form in which a message is printed.
    static QString line(const Message& message);

private:
    Sink sink_;
    MessageService* previous_; // put back when this one ends
    int count_ = 0;
};

} // namespace orvalis::tools
