#pragma once

#include "components/BrowseProcedure.h"
#include "components/UpdateHook.h"

namespace orvalis {

// The tasks of the project in the Project buffer, in level order (level, then start date), with
// a locator on the level. Tasks are added, changed and deleted through the task form, which the
// list calls through the window's update hook (a new task already belongs to the project); the
// list is read again afterwards, so dates that the form's level pass moved show at once. "Print
// Task" prints the task list once the program has it.
class BrowseTasks : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseTasks(Context& ctx);

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;

private:
    std::unique_ptr<WindowProcedure> makeUpdate(int number);
    void enablePrint();
    void printTasks();

    UpdateHook hook_;
    bool tablesOpen_ = false;
    int print_ = 0;
    int close_ = 0;
    int help_ = 0;
};

} // namespace orvalis
