/*
 * casedText recases text one whole code point at a time. setEntryCase applies it to an entry
 * whenever the user edits the text.
 */
#include "employees/EntryCase.h"

#include <QLineEdit>

namespace orvalis {

QString casedText(const QString& text, EntryCase entryCase) {
    QString out;
    out.reserve(text.size());
    bool wordStart = true;
    for (qsizetype i = 0; i < text.size();) {
        // Whole code points, so that letters beyond the basic plane keep their pairs.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : char32_t(text.at(i).unicode());
        // A code point above 0xFFFF takes two UTF-16 units, so the index steps past both.
        const qsizetype units = c > 0xFFFF ? 2 : 1;
        const bool letter = QChar::isLetter(c);
        // For example, "o'neil" becomes "O'Neil", because the apostrophe is neither a letter,
        // digit nor mark, so the next letter starts a word.
        const bool upper = entryCase == EntryCase::Upper || (wordStart && letter);
        const char32_t shown = upper ? QChar::toUpper(c) : c;
        out += QString::fromUcs4(&shown, 1);
        // Digits and combining marks continue a word, so "2nd" keeps its lower-case n, and an
        // accent mark does not start a new word.
        wordStart = !(letter || QChar::isDigit(c) || QChar::isMark(c));
        i += units;
    }
    return out;
}

void setEntryCase(QLineEdit* entry, EntryCase entryCase) {
    QObject::connect(entry, &QLineEdit::textEdited, entry,
                     [entry, entryCase](const QString& typed) {
                         const QString shown = casedText(typed, entryCase);
                         if (shown == typed)
                             return;
                         // setText moves the cursor to the end. The cased text has the same number
                         // of code points, so the saved position is put back. setText does not
                         // emit textEdited, so this connection does not trigger itself.
                         const int cursor = entry->cursorPosition();
                         entry->setText(shown);
                         entry->setCursorPosition(cursor);
                     });
}

} // namespace orvalis
