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
    bool closing() override;

private:
    // The list of the employee's tasks, its columns read from each row's task.
    QWidget* makeTaskList(QWidget* parent);

    std::unique_ptr<AssignedTasks> assigned_;
};

} // namespace orvalis
