#pragma once

#include "components/BrowseProcedure.h"

namespace orvalis {

// The list of status texts, kept in place: statuses are added, changed and deleted directly in
// the list. Started from the frame; with the view request the list can only be looked at.
class BrowseStatus : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseStatus(Context& ctx);

    int closeButton() const { return close_; }

protected:
    void buildWindow() override;

private:
    int close_ = 0;
    int help_ = 0;
};

// The selection list of the statuses, the lookup of the project and task forms. With the select
// request the chosen status comes back in the Status buffer and the outcome is completed; with
// any other request the list is only looked at.
class SelectStatus : public BrowseProcedure {
    Q_OBJECT
public:
    explicit SelectStatus(Context& ctx);

protected:
    void buildWindow() override;

private:
    int close_ = 0;
    int help_ = 0;
};

} // namespace orvalis
