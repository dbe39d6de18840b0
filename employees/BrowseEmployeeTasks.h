#pragma once

#include "components/BrowseProcedure.h"

#include <memory>

namespace orvalis {

class AssignedTasks;

// The tasks the employee in the Employee buffer is assigned to, read only.
class BrowseEmployeeTasks : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseEmployeeTasks(Context& ctx);
    ~BrowseEmployeeTasks() override;

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void takeAccepted(int control) override;
    bool closing() override;

private:
    std::unique_ptr<AssignedTasks> assigned_;
    int close_ = 0;
    int help_ = 0;
};

} // namespace orvalis
