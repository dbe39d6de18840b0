#pragma once

#include "components/BrowseList.h"
#include "components/WindowProcedure.h"

namespace orvalis {

// A window procedure whose window is built around one browse list: the frame toolbar's buttons
// go to the list, the list reads its first page once the window is open, and a selection that
// ends without a choice puts the table's buffer and position back as they were.
class BrowseProcedure : public WindowProcedure {
    Q_OBJECT
public:
    using WindowProcedure::WindowProcedure;

    BrowseList* browse() const { return browse_; }

protected:
    // Names the list the window is built around; call it in buildWindow().
    void setBrowse(BrowseList* list) { browse_ = list; }

    void opened() override;
    // A declared window's Close and Help first, then the list's toolbar buttons.
    void takeAccepted(int control) override;
    bool closing() override;
    // Esc closes a declared window (Close in a selection list, which selects nothing).
    bool takeEvent(QEvent* event) override;

private:
    BrowseList* browse_ = nullptr;
};

} // namespace orvalis
