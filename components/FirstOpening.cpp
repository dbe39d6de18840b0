/*
 * Reads whether the project INI file holds a Maximize key for a window. It also enlarges a window
 * on its first opening until a table view's rows and visible columns fit. The growth is the
 * shortfall between the view's content size and its viewport, added to the placed window's size.
 * That size is then bounded by the MDI area's viewport or the screen's available area.
 */
#include "components/FirstOpening.h"

#include "runtime/IniFile.h"
#include "runtime/Paths.h"

#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include <algorithm>

namespace orvalis {

bool hasSavedPlacement(const QString& name) {
    return IniFile(Paths::projectIni()).hasKey(name, QStringLiteral("Maximize"));
}

void fitFirstOpening(QWidget* placed, QWidget* window, QTableView* view, int rows,
                     bool openEndedLast) {
    // The layout is settled first so the viewport's size reflects the window as it now stands.
    if (QLayout* layout = window->layout())
        layout->activate();
    QHeaderView* header = view->horizontalHeader();
    const int height = view->verticalHeader()->defaultSectionSize() * rows;
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        columns += openEndedLast && section + 1 == header->count()
                       ? std::min(header->sectionSize(section), header->sectionSizeHint(section))
                       : header->sectionSize(section);
    }
    // For columns summing to 600 in a 500-wide viewport, and 10 rows of 20 in a 250-high one, more
    // is 100 x 0, so only the width grows.
    const QSize more(std::max(0, columns - view->viewport()->width()),
                     std::max(0, height - view->viewport()->height()));
    if (more.isNull())
        return;
    QRect room;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(placed); sub && sub->mdiArea())
        room = sub->mdiArea()->viewport()->rect();
    else if (QScreen* screen = placed->screen())
        room = screen->availableGeometry();
    QRect wanted(placed->pos(), placed->size() + more);
    if (room.isValid()) {
        wanted.setSize(wanted.size().boundedTo(room.size()));
        wanted.moveLeft(std::clamp(wanted.left(), room.left(), room.right() + 1 - wanted.width()));
        wanted.moveTop(std::clamp(wanted.top(), room.top(), room.bottom() + 1 - wanted.height()));
    }
    placed->setGeometry(wanted);
}

} // namespace orvalis
