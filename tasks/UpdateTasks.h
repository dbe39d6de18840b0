#pragma once

#include "components/Form.h"
#include "components/UpdateHook.h"

#include <memory>

namespace orvalis {

class BrowseList;
class DropList;
class PictureSpinBox;

// The task form: adds, changes, views or deletes the task in the Tasks buffer, whose project is
// in the Project buffer. It applies the scheduling rules while the task is edited (the start
// date follows from the level, the completion date from the working days, see ComputeTaskDates)
// and, when the level or the duration of a task in the chain changes and the user confirms
// "Task changed...", or when a task is deleted, saves the task and recalculates the dates of
// the project's chain in one transaction (WriteWithLevelPass). Whatever the outcome, the
// project's dates in the Project buffer follow its tasks when the form ends (RecalcProjectDates).
class UpdateTasks : public FormProcedure {
    Q_OBJECT
public:
    explicit UpdateTasks(Context& ctx);
    ~UpdateTasks() override;

    // The start and completion dates follow the level, as the form derives them while the task
    // is edited (nothing during the OK button's accept-all pass). The start date can be typed
    // only where the rule leaves it to the user.
    void computeTaskDates();

    // Set when the task is deleted, or when the user confirms "Task changed...": the save
    // recalculates the project's chain.
    bool levelPassDue() const { return levelPass_; }

    BrowseList* resourceList() const { return resources_; }
    DropList* statusList() const { return status_; }
    // The lookup of procedure 1, SelectStatus.
    UpdateHook& lookupHook() { return lookupHook_; }

protected:
    bool openTables() override;
    void closeTables() override;
    bool takeRequest() override;
    void buildWindow() override;
    void primeRecord() override;
    void opened() override;
    bool closing() override;
    bool acceptControl(int control) override;
    bool readyToSave() override;
    store::Status storeRecord() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureSpinBox* makeSpin(const char* picture, int min, int max, QWidget* parent);
    QWidget* makeStatusList(QWidget* parent);
    QWidget* makeResourceList(QWidget* parent);
    // Shows the buffer, with the Status buffer on the task's status.
    void refresh();
    bool schedules(int control) const;
    // The dates follow the field `control` has just been accepted or left.
    void computeTaskDatesAfter(int control);

    UpdateHook lookupHook_;
    std::unique_ptr<Context> lookup_; // reads the assigned employees' names
    bool tablesOpen_ = false;
    bool levelPass_ = false;
    qint16 openedLevel_ = 0;
    qint16 openedDuration_ = 0;
    BrowseList* resources_ = nullptr;
    DropList* status_ = nullptr;
    int title_ = 0, level_ = 0, duration_ = 0;
    int startPrompt_ = 0, startDate_ = 0, completionDate_ = 0;
    int cancel_ = 0;
};

} // namespace orvalis
