/*
 * Reads the styling switch and the colour-depth override from the user's profile file through the
 * inherited integer reader, each with its own default.
 */
#include "runtime/UserProfile.h"

#include "runtime/Paths.h"

namespace orvalis {

UserProfile::UserProfile() : IniFile(Paths::userProfile()) {}

UserProfile::UserProfile(QString path) : IniFile(std::move(path)) {}

bool UserProfile::stylingEnabled() const {
    return readInt(QString::fromLatin1(ProjectSection), QStringLiteral("Enabled"), 1) != 0;
}

qint32 UserProfile::colorDepthOverride() const {
    return readInt(QString::fromLatin1(StylingSection), QStringLiteral("ColorDepth"), 0);
}

} // namespace orvalis
