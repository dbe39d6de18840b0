#pragma once

#include "components/Form.h"
#include "components/UpdateHook.h"

namespace orvalis {

class BrowseList;
class DropList;

// Derives a project's dates from its tasks: PRO:STARTDATE becomes the earliest task start of the
// project (the first in ALT:BYDATE order) and PRO:COMPLETIONDATE the latest completion date of
// its tasks. When the project has no task, or its first task lacks a valid start or completion
// date, both dates become today instead. Only the Project buffer changes; the alias's buffer and
// position are put back. ALT must be open in the context. True when the dates came from tasks.
bool CompleteProjectDates(Context& ctx);

// The project form: adds, changes, views or deletes the project in the Project buffer. It shows
// the project's tasks (read only), lets the leader and status be picked from drop-down lists,
// and derives the project's dates from its tasks whenever it has dated tasks, keeping the date
// fields disabled then.
class UpdateProject : public FormProcedure {
    Q_OBJECT
public:
    explicit UpdateProject(Context& ctx);
    ~UpdateProject() override;

    // Runs CompleteProjectDates and shows its outcome: the date fields disabled and "Dates
    // calculated from task dates..." when the tasks gave the dates, else enabled and "Complete
    // project dates...".
    void completeProjectDates();

    BrowseList* taskList() const { return tasks_; }
    DropList* leaderList() const { return leader_; }
    DropList* statusList() const { return status_; }
    // The lookup of procedure 1, SelectStatus.
    UpdateHook& lookupHook() { return lookupHook_; }

protected:
    void buildWindow() override;
    void primeRecord() override;
    void opened() override;
    bool closing() override;

private:
    QWidget* makeLeaderList(QWidget* parent);
    QWidget* makeStatusList(QWidget* parent);
    QWidget* makeTaskList(QWidget* parent);
    void tabChanged(int index);

    UpdateHook lookupHook_;
    BrowseList* tasks_ = nullptr;
    DropList* leader_ = nullptr;
    DropList* status_ = nullptr;
    int startDate_ = 0;
    int completionDate_ = 0;
    int calcMessage_ = 0;
};

} // namespace orvalis
