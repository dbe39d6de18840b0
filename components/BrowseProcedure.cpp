#include "components/BrowseProcedure.h"

#include "data/Context.h"
#include "runtime/window/WindowEngine.h"
#include "styling/WindowStyle.h"

namespace orvalis {

void BrowseProcedure::opened() {
    if (!browse_)
        return;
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
