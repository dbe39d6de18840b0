#pragma once

#include "components/Form.h"
#include "components/UpdateHook.h"

#include <memory>

namespace orvalis {

class AssignedTasks;
class BrowseList;

// The employee form: adds, changes, views or deletes the employee in the Employee buffer. Names
// and the city are capitalised and the middle initial and state upper-cased as they are typed.
// A state code that is not in the State table opens the state list when the field is left (an
// empty one is left alone). The employee's telephone numbers are kept on their tab through the
// phone form, also before a new employee is saved; the tasks the employee is assigned to are
// shown on theirs. A delete is refused while the employee is assigned to a task and otherwise
// takes the employee's telephone numbers with it.
class UpdateEmployee : public FormProcedure {
    Q_OBJECT
public:
    explicit UpdateEmployee(Context& ctx);
    ~UpdateEmployee() override;

    BrowseList* phoneList() const { return phones_; }
    BrowseList* taskList() const { return tasks_; }
    // Procedure 1 SelectState (lookup), procedure 2 UpdateEmployeePhones (the phone list).
    UpdateHook& lookupHook() { return lookupHook_; }

    // The state lookup button's action.
    void callStateLookup();

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;
    bool closing() override;
    bool acceptControl(int control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void takeAccepted(int control) override;

private:
    // The list of the tasks the employee is assigned to, its columns read from each task.
    QWidget* makeTaskList(QWidget* parent);
    // The State buffer holds the employee's state (or nothing, for a code not in the table).
    void fetchState();
    void checkState();
    void stateChosen(int response);
    void showMaritalStatus();

    UpdateHook lookupHook_;
    BrowseList* phones_ = nullptr;
    BrowseList* tasks_ = nullptr;
    std::unique_ptr<AssignedTasks> assigned_;
    int ssn_ = 0;
    int state_ = 0;
    int lookup_ = 0;
    QList<int> marital_;
};

} // namespace orvalis
