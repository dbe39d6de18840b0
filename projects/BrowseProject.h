#pragma once

#include "components/BrowseProcedure.h"
#include "components/UpdateHook.h"

class QTabWidget;

namespace orvalis {

// The register of all projects: one list in three orders (title, start date, status), chosen by
// the tab. Projects are added, changed and deleted only through the project form, which the list
// calls through the window's update hook; the window writes nothing itself. For the highlighted
// project it opens the task list and the time line, when the program has them.
class BrowseProject : public BrowseProcedure {
    Q_OBJECT
public:
    explicit BrowseProject(Context& ctx);

    // The orders, in tab order.
    enum Order { ByTitle, ByDate, ByStatus };

protected:
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;

private:
    std::unique_ptr<WindowProcedure> makeUpdate(int number);
    QWidget* makeList(QWidget* parent);
    // Calls `name` for the highlighted project, then reads the list again.
    void callForProject(const QString& name);
    void enableCalls();

    UpdateHook hook_;
    QTabWidget* sheet_ = nullptr;
    int tasks_ = 0;
    int timeLine_ = 0;
};

} // namespace orvalis
