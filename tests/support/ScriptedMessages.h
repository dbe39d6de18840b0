#pragma once

#include "runtime/MessageService.h"

#include <QList>

namespace orvalis::test {

// Stands in for the user at message boxes: records every message and answers each with the next
// scripted button, or with the message's default button when the script has run out.
// Installs itself while it lives.
class ScriptedMessages final : public MessageService {
public:
    ScriptedMessages() { MessageService::install(this); }
    ~ScriptedMessages() override { MessageService::install(nullptr); }
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    MessageButton show(const Message& message) override {
        shown.append(message);
        if (onScreen) {
            // The program's own box, answered by the keys and clicks that reach it.
            MessageService::install(nullptr);
            const MessageButton answer = MessageService::current().show(message);
            MessageService::install(this);
            return answer;
        }
        return answers.isEmpty() ? message.defaultButton : answers.takeFirst();
    }

    QList<Message> shown;
    QList<MessageButton> answers;
    // Each message is still recorded, then shown in a real box on the screen (where the program
    // has set one up) instead of being answered from the script.
    bool onScreen = false;

    QStringList titles() const {
        QStringList out;
        for (const auto& m : shown)
            out << m.title;
        return out;
    }
};

} // namespace orvalis::test
