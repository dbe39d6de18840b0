#pragma once

#include "components/Form.h"
#include "components/UpdateHook.h"

namespace orvalis {

// The assignment form: adds, changes, views or deletes the assignment of one employee to one
// task, the Assigned record in the caller's buffer (for an insert, a new record whose ASS:TASKID
// the caller has set). It shows the task's title and the employee's last name, read into the
// Tasks and Employee buffers, and picks the employee from the employee selection list
// ("SelectEmployee", reached through the procedure catalog). The pair of task and employee is
// unique: a second assignment of the same employee to the same task is refused as a duplicate
// and the form stays open. An assignment must name an employee who exists: OK without one opens
// the selection list instead of saving.
class UpdateAssignedTasks : public FormProcedure {
    Q_OBJECT
public:
    explicit UpdateAssignedTasks(Context& ctx);
    ~UpdateAssignedTasks() override;

    // The lookup of procedure 1, SelectEmployee.
    UpdateHook& lookupHook() { return lookupHook_; }
    // Opens the employee selection on the assigned employee, as the lookup button does.
    void chooseEmployee();

protected:
    bool takeRequest() override;
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool readyToSave() override;

private:
    // Reads the assignment's task and employee into their buffers (a buffer whose record is not
    // found is cleared) and shows them; nothing during the OK button's accept-all pass.
    void showRelated();
    bool fetchEmployee();
    void employeeChosen(int response);

    UpdateHook lookupHook_;
    int title_ = 0, lastName_ = 0, lookup_ = 0;
};

} // namespace orvalis
