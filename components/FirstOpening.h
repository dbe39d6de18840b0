#pragma once

#include <QString>

class QTableView;
class QWidget;

namespace orvalis {

// Whether project.INI holds a placement the user's last session left for the procedure `name`.
bool hasSavedPlacement(const QString& name);

// Grows a window opening without a saved placement until `view` shows `rows` rows and its
// columns whole, as far as the frame (or the screen) allows, and keeps it inside. `placed` is
// the window as placed (its MDI sub-window, or the window itself). With `openEndedLast`, the
// last column counts only as wide as its contents need. Never shrinks the window.
void fitFirstOpening(QWidget* placed, QWidget* window, QTableView* view, int rows,
                     bool openEndedLast);

} // namespace orvalis
