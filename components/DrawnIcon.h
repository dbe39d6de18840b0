#pragma once

#include <QIcon>

#include <functional>

class QPainter;

namespace orvalis {

// An icon the program draws itself: `draw` paints on a 32 x 32 canvas, which is scaled to
// whatever size the icon is shown at (so it stays sharp on any screen) and faded when the
// control is disabled.
QIcon drawnIcon(std::function<void(QPainter&)> draw);

} // namespace orvalis
