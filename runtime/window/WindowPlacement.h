#pragma once

#include "runtime/IniFile.h"

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace orvalis {

// A window's position and size kept in the program's INI file, in a section named after the
// window's procedure: "Maximize" ("Yes"/"No"), "XPos", "YPos", "Width", "Height".
//
// The window may be a top-level window or an MDI child (the QMdiSubWindow itself, or the widget
// it holds). Positions of a top-level window are in screen coordinates, of an MDI child in the
// coordinates of its MDI area; the size is that of the window's geometry().
class WindowPlacement {
public:
    // Restores the placement only when the section has a "Maximize" entry; returns whether it
    // did. Missing or unreadable numbers keep the window's current value; a size of 0 or less
    // keeps the current size, a size larger than the screen (or MDI area) shrinks to it, and a
    // window that is not wholly on a screen (or inside its MDI area) is moved onto it.
    static bool restore(const IniFile& ini, const QString& section, QWidget* window);

    // Saves the placement; a maximised window keeps its normal placement beside "Maximize=Yes"
    // (an MDI child, whose normal placement Qt does not report, leaves the stored one as it is).
    // False when the file could not be written.
    static bool save(IniFile& ini, const QString& section, const QWidget* window);

    // `wanted` moved and shrunk to lie wholly in one of `areas` (the first is the primary one):
    // the area it overlaps most, else the first. Never smaller than `minimum` unless the area is.
    // Without areas, `wanted` is returned unchanged.
    static QRect fitted(const QRect& wanted, const QList<QRect>& areas, const QSize& minimum = {});
};

} // namespace orvalis
