#include "components/BrowseProcedure.h"

#include "components/FirstOpening.h"
#include "data/Context.h"
#include "runtime/window/WindowEngine.h"
#include "styling/WindowStyle.h"

#include <QMdiSubWindow>

namespace orvalis {

namespace {

// A list opening for the first time shows at least this many rows.
constexpr int kFirstRows = 10;

} // namespace

void BrowseProcedure::opened() {
    if (!browse_)
        return;
    // Every heading but an open-ended last one shows whole.
    if (!hasSavedPlacement(name()) && !(subWindow() && subWindow()->isMaximized()))
        fitFirstOpening(subWindow() ? static_cast<QWidget*>(subWindow()) : window(), window(),
                        browse_->view(), kFirstRows, true);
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
