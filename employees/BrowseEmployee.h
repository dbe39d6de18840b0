#pragma once

#include "components/BrowseProcedure.h"
#include "components/UpdateHook.h"

class QTabWidget;

namespace orvalis {

// The register of all employees, by name or by social security number. Employees are added,
// changed and deleted through the employee form, which the list calls through the window's
// update hook; the Phones and Tasks buttons open the telephone numbers and the tasks of the
// highlighted employee.
class BrowseEmployee : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseEmployee(Context& ctx);

    QTabWidget* sheet() const { return sheet_; }

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void takeAccepted(int control) override;

private:
    // Calls `name` for the highlighted employee, then reads the list again.
    void callForEmployee(const QString& name);

    UpdateHook hook_;
    QTabWidget* sheet_ = nullptr;
    int phones_ = 0;
    int tasks_ = 0;
};

} // namespace orvalis
