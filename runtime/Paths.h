#pragma once

#include <QString>

namespace orvalis {

// Where the program finds its files. Directories come without a trailing separator.
class Paths {
public:
    // The register: $ORVALIS_DATA when set and not empty (returned as given: a file name, or later
    // an address of a shared server), else orvalis.db in the user's data directory
    // ($XDG_DATA_HOME/orvalis, else ~/.local/share/orvalis).
    static QString registerFile();
    // The user's own data directory, where the register is unless $ORVALIS_DATA says otherwise:
    // $XDG_DATA_HOME/orvalis, else ~/.local/share/orvalis. A relative $XDG_DATA_HOME is ignored.
    static QString dataDirectory();

    // $XDG_CONFIG_HOME/orvalis, else ~/.config/orvalis.
    static QString configDirectory();
    // "project.INI" in the config directory: every window's position and size.
    static QString projectIni();
    // "profile.ini" in the config directory: the user's own settings (styling switch, colour-depth
    // override, full-window dragging).
    static QString userProfile();

    // The directory of the running executable, wherever the program was started from: the style
    // file and its images sit there. Falls back to the current directory when it cannot be found.
    static QString programDirectory();
};

} // namespace orvalis
