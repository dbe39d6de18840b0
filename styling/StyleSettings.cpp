/*
 * Holds the program's one StyleSettings object and the category names; styleSettings() registers
 * the carried-image resource once before handing out the settings.
 */
#include "styling/StyleSettings.h"

#include <QStringList>

// The carried images live in this library's resource; a static library registers it by hand.
static void registerCarriedImages() {
    Q_INIT_RESOURCE(vestoria);
}

namespace orvalis {

void ensureCarriedImages() {
    // The comma expression registers during the static's one-time initialization, so only the
    // first call does any work.
    static const bool registered = (registerCarriedImages(), true);
    (void)registered;
}

QString categoryName(int c) {
    static const QStringList names{
        QStringLiteral("Browse"),  QStringLiteral("Form"),   QStringLiteral("Frame"),
        QStringLiteral("Window"),  QStringLiteral("Lookup"), QStringLiteral("Wizard"),
        QStringLiteral("Process"), QStringLiteral("Report"), QStringLiteral("Background"),
        QStringLiteral("About"),   QStringLiteral("Splash"), QStringLiteral("Viewer"),
        QStringLiteral("Other1"),  QStringLiteral("Other2"), QStringLiteral("Other3"),
        QStringLiteral("Toolbox")};
    // Categories start at 1: Browse (1) is names.at(0), Toolbox (16) is names.at(15).
    return isCategory(c) ? names.at(c - 1) : QString();
}

StyleSettings& styleSettings() {
    ensureCarriedImages();
    static StyleSettings settings;
    return settings;
}

} // namespace orvalis
