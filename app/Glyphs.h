#pragma once

#include <QIcon>
#include <QString>

namespace orvalis {

// The program's own icons, drawn at whatever size they are shown. Names are those the windows
// ask for: "ATIME.ICO" (the program), "VCRFIRST.ICO", "VCRPRIOR.ICO", "VCRUP.ICO", "VCRDOWN.ICO",
// "VCRNEXT.ICO", "VCRLAST.ICO", "MARK.ICO", "INSERT.ICO", "EDIT.ICO", "DELETE.ICO", "DITTO.ICO",
// "HELP.ICO", and the built-in "LOCATE", "CUT", "COPY" and "PASTE"; matched without regard to
// case, with or without a leading "~". An unknown name gives a null icon.
QIcon glyphIcon(const QString& name);

} // namespace orvalis
