#pragma once

#include "runtime/window/DisplayInfo.h"
#include "styling/StyleSettings.h"

#include <QStringList>

#include <functional>

namespace orvalis {

// Loading the styling's settings: the display's colour depth, a style set from the style file,
// and the application manifest beside the program.

// "/DebugVestoria", anywhere on the command line, in any case.
bool hasDebugSwitch(const QStringList& arguments);
bool debugSwitchOn(); // on the running program's command line

// Sets COLORDEPTH from the display, then from the key "ColorDepth" of section "Vestoria" of the
// user profile when that is greater than 0. With `debug`, shows the colour-depth stop box; when
// the user aborts there, the abort handler ends the program.
void detectColorDepth(StyleSettings& settings, const DisplayInfo& display,
                      const QString& profilePath, bool debug);
void detectColorDepth(); // the global settings, display, profile and command line

// Called when the user aborts in the debug stop box; ends the program unless a test replaces it.
// Returns the handler it replaces.
std::function<void()> setAbortHandler(std::function<void()> handler);

// Image names: "~name" is carried by the program; "\...", "/...", ".…" and "X:..." are used as
// they are; anything else is relative to the graphics path. Empty stays empty.
QString resolveImageName(const QString& value, const QString& graphicsPath);
// Cursor names: anything not starting with "~", "!" or a blank is carried by the program.
QString resolveCursorName(const QString& value);

// Reads every value of the style set `setName` from ININAME into `settings`; absent sections and
// keys give the defaults, and nothing of the previous set survives. With `debug`, first shows
// the three trace messages.
// The largest style file read; a larger one is refused with a message and the defaults used.
inline constexpr qint64 kMaxStyleFileBytes = qint64{1024} * 1024;
void loadStyleSet(StyleSettings& settings, const QString& setName, bool debug);
void loadStyleSet(const QString& setName); // the global settings and command line

// The manifest file for the program `programFile`: its name followed by ".manifest".
QString manifestPath(const QString& programFile);
// The manifest text: 22 lines, each ending with CR LF.
QByteArray manifestText();
// Sets XP: 1 when the manifest exists; else, with `create`, writes it and sets 1 whether the
// write succeeded or not; else 0.
void writeManifest(StyleSettings& settings, const QString& programFile, bool create);
void writeManifest(bool create); // the global settings and the running program

} // namespace orvalis
