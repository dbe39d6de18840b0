#pragma once

#include "runtime/IniFile.h"

#include <optional>

namespace orvalis {

// Whether windows are dragged with their full contents: a user-wide setting kept in the user
// profile (section "Desktop", key "DragFullWindows", 0 off, anything else on; missing means on).
//
// The program switches it off while it runs and puts it back afterwards: suspend() at start-up,
// restore() at shutdown. restore() leaves the profile exactly as suspend() found it, including a
// key that was not there at all. The destructor does not restore; the program decides when.
class DragSetting {
public:
    explicit DragSetting(IniFile profile);
    DragSetting(); // the user profile in the user's config directory

    qint32 value() const;
    bool isOn() const { return value() != 0; }
    // Stores 1 or 0. False when the profile could not be written.
    bool set(bool on);

    // Remembers the setting and, when it is on, switches it off. True when the setting is off
    // afterwards.
    bool suspend();
    // When suspend() switched the setting off, puts back what it found; otherwise does nothing.
    // Safe to call more than once. False when the profile could not be written.
    bool restore();
    // Whether suspend() switched the setting off and restore() has not yet put it back.
    bool suspended() const { return m_saved.has_value(); }

private:
    struct Found {
        bool hadKey = false; // when false, restoring removes the key again
        QString text;        // the value exactly as it was stored
    };
    IniFile m_profile;
    std::optional<Found> m_saved;
};

} // namespace orvalis
