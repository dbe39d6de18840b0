#pragma once

#include "components/WindowProcedure.h"

#include <functional>

class QProgressBar;
class QPushButton;
class QTreeView;

namespace orvalis {

class ResourceList;
class ResourceTree;
class ResourceTreeView;

// The resource tree: every project, its tasks and the employees assigned to them as one tree,
// with the Resources list of the employees not yet on the selected task beside it. Projects,
// tasks and assignments are inserted, changed and deleted from the tree through their forms
// ("UpdateProject", "UpdateTasks", "UpdateAssignedTasks", reached through the procedure catalog),
// by the depth of the selected row; while a form is open the frame toolbar's navigation buttons
// save it and move the tree on (the form loop). An employee is assigned by the arrow button or by
// dragging the name from the Resources list onto the tree. The tree is rebuilt after every
// completed form and whenever the window regains focus, so changes made elsewhere appear; the
// expanded nodes and the record just edited survive every rebuild.
class TreeBrowseProjects : public WindowProcedure {
    Q_OBJECT
public:
    enum class Action { Insert, Change, Delete };

    explicit TreeBrowseProjects(Context& ctx);
    ~TreeBrowseProjects() override;

    ResourceTree* tree() const { return tree_; }
    ResourceTreeView* treeView() const { return view_; }
    ResourceList* resources() const { return resources_; }
    QTreeView* resourceView() const { return resourceView_; }

    int selectedRow() const;
    // Selects the row as the user would (the Resources list follows).
    void selectRow(int row);

    // Runs the action on the selected row through the form of its depth, in the form loop.
    void run(Action action);
    void expand(int row);
    void contract(int row);
    void expandAll();
    void cancelExpandAll();
    bool expandingAll() const { return expanding_; }
    void contractAll();
    // Assigns the employee to the task of `dropRow` (a task or an assignment row), else to the
    // selected row's task.
    void assign(qint32 employee, int dropRow = -1);
    // What regaining focus does: the tree rebuilt, the selected row selected again.
    void regainFocus();
    // A frame toolbar navigation button's tree move.
    void move(int toolbarButton);

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool takeEvent(QEvent* event) override;
    bool closing() override;

private:
    QWidget* makeTree(QWidget* parent);
    QWidget* makeResourceList(QWidget* parent);
    void layOut();
    // Calls the form for the action on the selected row; `then` runs when it has closed (at once
    // when no form was called) with whether it completed.
    void act(Action action, std::function<void(bool completed)> then);
    void callForm(const QString& name, int request, std::function<void(bool completed)> then);
    void refresh();
    void afterRebuild();
    void showResources(qint32 task);
    void currentChanged();
    void updateButtons();
    void expandAllStep();
    void finishExpandAll();
    void showMenu(const QPoint& at);
    void scheduleRegain();

    ResourceTree* tree_ = nullptr;
    ResourceTreeView* view_ = nullptr;
    ResourceList* resources_ = nullptr;
    QTreeView* resourceView_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancelExpand_ = nullptr;
    bool tablesOpen_ = false;
    bool rebuilding_ = false;
    bool expanding_ = false;
    bool cancelRequested_ = false;
    bool regainPending_ = false;
    bool shown_ = false;
    int targetDepth_ = 0; // the row to select after the next rebuild; 0: none
    QString targetPosition_;
    int add_ = 0, close_ = 0, expandAll_ = 0, contractAll_ = 0;
    int insert_ = 0, change_ = 0, delete_ = 0;
};

} // namespace orvalis
