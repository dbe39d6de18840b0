#include "components/BrowseProcedure.h"

#include "data/Context.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"
#include "styling/WindowStyle.h"

#include <QHeaderView>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTableView>

#include <algorithm>

namespace orvalis {

namespace {

// A list opening for the first time shows at least this many rows.
constexpr int kFirstRows = 10;

// Grows a window opening without a saved placement until its list shows kFirstRows rows and
// every heading but an open-ended last one whole, as far as the frame (or the screen) allows,
// and keeps it inside. A size the user chose and the program saved is left as it is.
void fitFirstOpening(QWidget* placed, QWidget* window, BrowseList* list) {
    if (QLayout* layout = window->layout())
        layout->activate();
    QTableView* view = list->view();
    QHeaderView* header = view->horizontalHeader();
    const int rows = view->verticalHeader()->defaultSectionSize() * kFirstRows;
    int columns = 0;
    for (int section = 0; section < header->count(); ++section)
        columns += section + 1 < header->count()
                       ? header->sectionSize(section)
                       : std::min(header->sectionSize(section), header->sectionSizeHint(section));
    const QSize more(std::max(0, columns - view->viewport()->width()),
                     std::max(0, rows - view->viewport()->height()));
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

} // namespace

void BrowseProcedure::opened() {
    if (!browse_)
        return;
    if (!IniFile(Paths::projectIni()).hasKey(name(), QStringLiteral("Maximize")) &&
        !(subWindow() && subWindow()->isMaximized()))
        fitFirstOpening(subWindow() ? static_cast<QWidget*>(subWindow()) : window(), window(),
                        browse_);
    browse_->open();
    browse_->setFocus();
    realignButtonImages(controls());
}

void BrowseProcedure::takeAccepted(int control) {
    if (takeDeclaredButton(control))
        return;
    if (browse_)
        browse_->takeAccepted(control);
}

bool BrowseProcedure::takeEvent(QEvent* event) {
    return takeDeclaredKey(event);
}

bool BrowseProcedure::closing() {
    if (browse_ && browse_->selecting() && response() != RequestCompleted)
        browse_->restoreBuffer();
    return true;
}

} // namespace orvalis
