/*
 * Reads and writes the drag-full-windows profile entry, and can switch it off for a while. When it
 * does, it keeps the exact stored text so restore can put the profile back as it was.
 */
#include "runtime/DragSetting.h"

#include "runtime/Paths.h"

namespace orvalis {

namespace {

const QString section = QStringLiteral("Desktop");
const QString key = QStringLiteral("DragFullWindows");

} // namespace

DragSetting::DragSetting(IniFile profile) : m_profile(std::move(profile)) {}

DragSetting::DragSetting() : DragSetting(IniFile(Paths::userProfile())) {}

qint32 DragSetting::value() const {
    return m_profile.readInt(section, key, 1);
}

bool DragSetting::set(bool on) {
    return m_profile.writeInt(section, key, on ? 1 : 0);
}

bool DragSetting::suspend() {
    if (m_saved) {
        return true; // already off on our account
    }
    if (!isOn()) {
        return true; // off before we came: never touched
    }
    // The key's presence and raw text are read before writing. m_saved is set only after the write
    // succeeds, so a failed suspend leaves nothing to restore.
    const Found before{m_profile.hasKey(section, key), m_profile.readString(section, key)};
    if (!set(false)) {
        return false;
    }
    m_saved = before;
    return true;
}

bool DragSetting::restore() {
    if (!m_saved) {
        return true;
    }
    const bool written = m_saved->hadKey ? m_profile.writeString(section, key, m_saved->text)
                                         : m_profile.removeKey(section, key);
    // On failure m_saved is kept, so a later restore can try again.
    if (written) {
        m_saved.reset();
    }
    return written;
}

} // namespace orvalis
