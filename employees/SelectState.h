#pragma once

#include "components/BrowseProcedure.h"

namespace orvalis {

// The list of postal states, by name. From the frame it is the maintenance list: states are
// added, changed and deleted in place. With the select request it is the employee form's lookup:
// it opens on the state in the State buffer, and the chosen state comes back in that buffer
// (closing without a choice puts the buffer back). Updates are offered in both uses, never with
// the view request.
class SelectState : public BrowseProcedure {
    Q_OBJECT
public:
    explicit SelectState(Context& ctx);

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;
};

} // namespace orvalis
