/*
 * Shows the numbered record-layer messages. A table gives each number a title, a text pattern and
 * a kind. text() fills the pattern's placeholders from a MessageFill. report() builds a Message
 * with detail, icon and buttons, shows it through the current MessageService and folds the answer
 * onto the buttons that kind offers. There is one reporter for the program. It keeps the name of
 * the running procedure, which goes into each message's detail, and the handler called after a
 * fatal message; without that handler a fatal message ends the process once its box is closed.
 */
#include "data/ErrorReporter.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace orvalis {
namespace {

// One row of the message table: the number it answers to, the title, the text pattern with its
// placeholders, and the kind that decides the icon, the buttons and what follows the box.
struct MessageDef {
    RecordMessage number;
    const char* title;
    const char* text;
    MessageKind kind;
};

// Searched from the top by definition(), so a number listed twice would only ever find its first
// row.
constexpr MessageDef kMessages[] = {
    {RecordMessage::AccessDenied, "Access Denied",
     "Could not get write access to %File so trying read-only.", MessageKind::Notice},
    {RecordMessage::RecordInsertError, "Record Insert Error",
     "An error was experienced during the creation of a record in %File. Error: %ErrorText.",
     MessageKind::Notice},
    {RecordMessage::FileCreationError, "File Creation Error", "Error: (%ErrorText) creating %File.",
     MessageKind::Fatal},
    {RecordMessage::RecordNotDeleted, "Record was not deleted",
     "An error (%ErrorText) was experienced when deleting a record from the %File file.",
     MessageKind::Notice},
    {RecordMessage::DuplicateKey, "Duplicate Key Error",
     "Adding this record creates a duplicate entry for the key: %Message", MessageKind::Notice},
    {RecordMessage::FieldContentsError, "Field contents error",
     "The value of %Field must be found in the %Message file.", MessageKind::Notice},
    {RecordMessage::TransactionCancelled, "Transaction cancelled",
     "Error: (%ErrorText) attempting to frame the transaction on %File.", MessageKind::Fatal},
    {RecordMessage::FileAccessError, "File Access Error",
     "File (%File) could not be opened.  Error: %ErrorText.", MessageKind::Fatal},
    {RecordMessage::RecordNotUpdated, "Record was not updated",
     "An error (%ErrorText) was experienced when making changes to the %File file.",
     MessageKind::Notice},
    {RecordMessage::KeyNotBuilt, "Key was not built",
     "Error: (%ErrorText) repairing key for %File.", MessageKind::Fatal},
    {RecordMessage::InvalidKey, "Invalid Key", "%File key file is invalid. Key must be rebuilt.",
     MessageKind::Notice},
    {RecordMessage::RIDeleteError, "Referential Integrity Delete Error",
     "This record is referenced from the file %File. This record cannot be deleted while these "
     "references exist.",
     MessageKind::Notice},
    {RecordMessage::RIUpdateError, "Referential Integrity Update Error",
     "This record is referenced from the file %File. Linking field(s) have been restricted from "
     "change and have been reset to original values.",
     MessageKind::Notice},
    {RecordMessage::AutoIncrementError, "Auto Increment Error",
     "Attempts to automatically number this record have failed.  Error: %ErrorText. Try Again?",
     MessageKind::Question},
    {RecordMessage::RegisterBusy, "Register Busy",
     "Another station is writing to the register and has held %File longer than the wait "
     "allows. Error: %ErrorText. Nothing has been saved yet: Retry tries again, Cancel goes back "
     "to the window.",
     MessageKind::Retry},
    {RecordMessage::ServerUnreachable, "Register Server Unreachable",
     "The register's server cannot be reached for %File. Error: %ErrorText. Nothing has been "
     "saved yet: Retry tries again, Cancel goes back.",
     MessageKind::Retry},
    {RecordMessage::RequiredValue, "Value Required",
     "A %File record needs %Field. Without it the record would appear in no list, so it was not "
     "saved.",
     MessageKind::Notice},
};

// A linear scan of the message rows; a number with no row falls back to the first row,
// AccessDenied.
const MessageDef& definition(RecordMessage number) {
    for (const auto& def : kMessages)
        if (def.number == number)
            return def;
    return kMessages[0]; // unreachable: every enumerator has a row
}

// The default end after a fatal message. It flushes every C stream first, because std::_Exit runs
// no exit handlers and flushes nothing, then exits with a failure status.
[[noreturn]] void endProgram(RecordMessage number) {
    std::fprintf(stderr, "orvalis: ended after record-layer message %d\n", int(number));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

} // namespace

ErrorReporter::ErrorReporter() = default;

// A function-local static, created on the first call and kept for the program's life; the
// constructor is private, so this is the only reporter.
ErrorReporter& ErrorReporter::instance() {
    static ErrorReporter reporter;
    return reporter;
}

QString ErrorReporter::title(RecordMessage number) {
    return QString::fromLatin1(definition(number).title);
}

MessageKind ErrorReporter::kind(RecordMessage number) {
    return definition(number).kind;
}

// Example: FileAccessError with file "Tasks" and errorText "E" gives "File (Tasks) could not be
// opened.  Error: E.  Press OK to end this application".
QString ErrorReporter::text(RecordMessage number, const MessageFill& fill) {
    const MessageDef& def = definition(number);
    // Filled in one pass, so a value that itself contains "%Field" is never expanded again.
    const QString pattern = QString::fromLatin1(def.text);
    QString out;
    out.reserve(pattern.size() + 64);
    // Each placeholder is paired with the MessageFill member it takes its value from. None is a
    // prefix of another, so the first match is the only possible one.
    static const struct {
        QLatin1StringView name;
        const QString MessageFill::*value;
    } kPlaceholders[] = {{QLatin1StringView("%File"), &MessageFill::file},
                         {QLatin1StringView("%Field"), &MessageFill::field},
                         {QLatin1StringView("%Message"), &MessageFill::message},
                         {QLatin1StringView("%ErrorText"), &MessageFill::errorText}};
    for (qsizetype i = 0; i < pattern.size();) {
        bool replaced = false;
        if (pattern[i] == u'%') {
            for (const auto& p : kPlaceholders) {
                if (QStringView(pattern).mid(i).startsWith(p.name)) {
                    out += fill.*(p.value);
                    i += p.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' that starts no placeholder is copied as it stands, like any other character.
        if (!replaced)
            out += pattern[i++];
    }
    // The suffix is added after filling, so no fill value can change or expand it.
    if (def.kind == MessageKind::Fatal)
        out += QStringLiteral("  Press OK to end this application");
    return out;
}

void ErrorReporter::setFatalHandler(FatalHandler handler) {
    fatal_ = std::move(handler);
}

// The title and filled text come from text(), and the detail comes from the fill and the procedure
// name. The kind picks the icon and buttons, and then decides what the answer becomes.
MessageButton ErrorReporter::report(RecordMessage number, const MessageFill& fill) {
    const MessageDef& def = definition(number);
    Message message;
    message.title = title(number);
    message.text = text(number, fill);
    // Example: missing "X7" with message "Status" and procedure "Main" gives the detail "X7 is not
    // in the Status file.\nProcedure: Main".
    if (!fill.missing.isEmpty())
        message.detail =
            QStringLiteral("%1 is not in the %2 file.\n").arg(fill.missing, fill.message);
    if (!procedureName_.isEmpty())
        message.detail += QStringLiteral("Procedure: %1").arg(procedureName_);
    // With no procedure name the detail would end in the missing line's newline, which is dropped
    // here.
    if (message.detail.endsWith(u'\n'))
        message.detail.chop(1);
    // Only Question and Retry set buttons and a default button; Notice and Fatal keep the
    // Message's own.
    switch (def.kind) {
    case MessageKind::Notice:
        message.icon = MessageIcon::Warning;
        break;
    case MessageKind::Fatal:
        message.icon = MessageIcon::Critical;
        break;
    case MessageKind::Question:
        message.icon = MessageIcon::Question;
        message.buttons = ButtonYes | ButtonNo;
        message.defaultButton = ButtonYes;
        break;
    case MessageKind::Retry:
        message.icon = MessageIcon::Warning;
        message.buttons = ButtonRetry | ButtonCancel;
        message.defaultButton = ButtonRetry;
        break;
    }
    // The box is shown for every kind, a fatal one included, before anything ends.
    const MessageButton answer = MessageService::current().show(message);
    // A fatal message never returns the user's answer; if the handler returns, the result is
    // ButtonOk.
    if (def.kind == MessageKind::Fatal) {
        if (fatal_)
            fatal_(number);
        else
            endProgram(number);
        return ButtonOk;
    }
    // Any answer other than Yes counts as No, and any answer other than Retry counts as Cancel.
    if (def.kind == MessageKind::Question)
        return answer == ButtonYes ? ButtonYes : ButtonNo;
    if (def.kind == MessageKind::Retry)
        return answer == ButtonRetry ? ButtonRetry : ButtonCancel;
    return ButtonOk;
}

} // namespace orvalis
