#pragma once

#include <QString>

namespace orvalis {

// Shows a help topic ("~BrowseStatus") of the program's help file. Until the help window is
// part of the program, asking for help says that the help file is not there.
void showHelp(const QString& topic);

} // namespace orvalis
