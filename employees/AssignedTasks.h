#pragma once

#include "data/Records.h"

#include <QString>

#include <memory>

namespace orvalis {

class BrowseList;

// The tasks an employee is assigned to, as a list over the Assigned table in ASS:ByEmployeeId
// order, limited to the employee in the Employee buffer. Each row shows fields of its task, read
// by TAS:BYTASKID; a row whose task is missing shows blank cells. Tasks must be open in the
// list's Context; the Tasks buffer and position are put back after each row.
class AssignedTasks {
public:
    explicit AssignedTasks(BrowseList& list);

    // A column showing `field` of the row's task.
    void addColumn(const QString& header, TasksField field, int width, const QString& picture);

private:
    struct Join;
    BrowseList& list_;
    std::shared_ptr<Join> join_;
};

} // namespace orvalis
