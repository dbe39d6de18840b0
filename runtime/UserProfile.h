#pragma once

#include "runtime/IniFile.h"

namespace orvalis {

// The user's own settings, kept apart from the program's window positions: whether styling is
// switched on at start, the colour-depth override and the full-window dragging flag. A plain
// IniFile on profile.ini, with the values the program reads from it by name.
class UserProfile : public IniFile {
public:
    static constexpr const char* ProjectSection = "project";
    static constexpr const char* StylingSection = "Vestoria";

    UserProfile(); // profile.ini in the user's config directory
    explicit UserProfile(QString path);

    // Section "project", key "Enabled", default 1: only the value 0 switches styling off.
    bool stylingEnabled() const;
    // Section "Vestoria", key "ColorDepth", default 0 (no override).
    qint32 colorDepthOverride() const;
};

} // namespace orvalis
