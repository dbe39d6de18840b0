#pragma once

#include <QString>

class QLineEdit;

namespace orvalis {

// How an entry changes the letters as they are typed.
enum class EntryCase {
    Capitalised, // the first letter of each word upper case, the others as typed
    Upper,       // every letter upper case
};

// The text as the entry shows it. A letter whose upper case is more than one character (ß) is
// kept as typed, so the text never grows beyond what the field holds.
QString casedText(const QString& text, EntryCase entryCase);

// Applies `entryCase` to everything typed or pasted into `entry`, keeping the cursor in place.
void setEntryCase(QLineEdit* entry, EntryCase entryCase);

} // namespace orvalis
