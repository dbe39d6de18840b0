#pragma once

#include "runtime/MessageService.h"

#include <QString>

#include <functional>

namespace orvalis {

// The record-layer messages, by the numbers the program has always shown them under.
enum class RecordMessage {
    AccessDenied = 2,
    RecordInsertError = 4,
    FileCreationError = 10,
    RecordNotDeleted = 11,
    DuplicateKey = 13,
    FieldContentsError = 14,
    TransactionCancelled = 21,
    FileAccessError = 23,
    RecordNotUpdated = 25,
    KeyNotBuilt = 26,
    InvalidKey = 27,
    RIDeleteError = 30,
    RIUpdateError = 31,
    AutoIncrementError = 32,
    // Ours: another station holds the register's write lock longer than the lock wait.
    RegisterBusy = 90,
    // Ours: the register's server cannot be reached (down, restarting, refusing).
    ServerUnreachable = 91,
    // Ours: a record lacks a value without which no list could show it.
    RequiredValue = 92,
};

// Notice: OK; Fatal: OK, then the program ends; Question: Yes / No; Retry: Retry / Cancel.
enum class MessageKind { Notice, Fatal, Question, Retry };

// What fills the placeholders %File, %Field, %Message and %ErrorText of a message's text.
struct MessageFill {
    QString file;
    QString field;
    QString message;
    QString errorText;
    // Field contents error: the value that was not found, named in the message's detail so that
    // a record left with a code that has since been deleted says which one.
    QString missing;
};

// Shows the numbered record-layer messages through the message service, naming the window
// procedure that was running. A fatal message tells the user the program will end and, once the
// box is closed, hands over to the fatal handler, which ends the program.
class ErrorReporter {
public:
    using FatalHandler = std::function<void(RecordMessage)>;

    static ErrorReporter& instance();

    void setProcedureName(const QString& name) { procedureName_ = name; }
    const QString& procedureName() const { return procedureName_; }

    // Shows the message. A question returns ButtonYes or ButtonNo, a retry ButtonRetry or
    // ButtonCancel; a notice returns ButtonOk.
    // A fatal message calls the fatal handler after the user has closed it; the default handler
    // ends the process at once. Returns ButtonOk if the handler returns (tests).
    MessageButton report(RecordMessage number, const MessageFill& fill = {});

    static QString title(RecordMessage number);
    static MessageKind kind(RecordMessage number);
    // The text with its placeholders filled in, and the fatal suffix where it applies.
    static QString text(RecordMessage number, const MessageFill& fill);

    // Replaces what happens after a fatal message; an empty handler restores the default.
    void setFatalHandler(FatalHandler handler);

private:
    ErrorReporter();
    QString procedureName_;
    FatalHandler fatal_;
};

} // namespace orvalis
