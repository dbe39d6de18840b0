/*
 * Shows the register as one tree: a root row, then projects, their tasks, and the employees
 * assigned to each task. Beside it is a list of the employees not yet on the selected task.
 * ResourceTree holds the rows, and this window keeps the selection, the Resources list and the
 * buttons in step with them. Insert, change and delete call the form for the selected row's depth;
 * when the form completes, the tree is rebuilt and a target record is reselected, and reactivating
 * the window rebuilds it the same way. The rebuilding_ flag mutes selection handling while rows
 * are replaced. Expand all runs in timer steps so it can be cancelled.
 */
#include "tasks/TreeBrowseProjects.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "data/TableObject.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "tasks/ResourceList.h"
#include "tasks/ResourceTree.h"
#include "tasks/ResourceTreeView.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

namespace orvalis {

namespace {

const QString kHelpTopic = QStringLiteral("~TreeViewOfProjects");
// Projects read per step of Expand all: small enough for the window to answer between steps.
constexpr int kExpandStep = 20;

// The form that inserts, changes and deletes the records of a depth.
QString formOf(int depth) {
    // Depth 1 is a project, 2 a task, 3 an assignment; act never asks for depth 0, the root row.
    switch (depth) {
    case 1:
        return QStringLiteral("UpdateProject");
    case 2:
        return QStringLiteral("UpdateTasks");
    case 3:
        return QStringLiteral("UpdateAssignedTasks");
    default:
        return {};
    }
}

// Every depth other than 1 and 2 falls to Assigned; act only asks for the depth of a new record, 1
// to 3.
TableObject& tableOf(int depth) {
    return depth == 1 ? table::Project : depth == 2 ? table::Tasks : table::Assigned;
}

} // namespace

// Only declares the controls; every one is SelfPlaced and is put in place by layOut. The tree and
// the Resources list are made through their make lambdas when the window is built, so tree_,
// view_, resources_ and resourceView_ exist only from then on.
TreeBrowseProjects::TreeBrowseProjects(Context& ctx)
    : WindowProcedure(ctx, QStringLiteral("TreeBrowseProjects"), CategoryWindow) {
    WindowDeclaration d;
    d.title = QStringLiteral("Tree view of projects...");
    d.helpTopic = kHelpTopic;
    d.font = QStringLiteral("Arial");
    d.width = 380;
    d.height = 220;
    d.minWidth = 290;
    d.minHeight = 140;
    // clang-format off
    d.controls = {
        {.useLabel = "?RELTREE", .kind = ControlKind::List, .flags = SelfPlaced,
         .tip = "Projects, their tasks and the employees assigned to them",
         .make = [this](QWidget* parent) { return makeTree(parent); }},
        {.useLabel = "?PANEL2", .kind = ControlKind::Panel, .flags = SelfPlaced,
         .make = [](QWidget* parent) {
             auto* panel = new QFrame(parent);
             panel->setFrameShape(QFrame::StyledPanel);
             return panel;
         }},
        {.useLabel = "?STRING1", .kind = ControlKind::String, .text = "Resources",
         .flags = SelfPlaced},
        {.useLabel = "?LIST2", .kind = ControlKind::List, .flags = SelfPlaced,
         .tip = "Employees not yet on the selected task: drag one onto the tree to assign",
         .make = [this](QWidget* parent) { return makeResourceList(parent); }},
        {.useLabel = "?ADDEMPLOYEE", .kind = ControlKind::Button, .flags = SelfPlaced,
         .tip = "Assign the selected employee to the task", .icon = QStyle::SP_ArrowLeft},
        {.useLabel = "?CLOSEBUTTON", .kind = ControlKind::Button, .text = " Close ",
         .flags = SelfPlaced, .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?EXPANDALL", .kind = ControlKind::Button, .text = "&Expand all...",
         .flags = SelfPlaced},
        {.useLabel = "?CONTRACTALL", .kind = ControlKind::Button, .text = "Co&ntract all...",
         .flags = SelfPlaced},
        {.useLabel = "?INSERT", .kind = ControlKind::Button, .text = "&Insert",
         .flags = SelfPlaced, .icon = QStyle::SP_FileDialogNewFolder},
        {.useLabel = "?CHANGE", .kind = ControlKind::Button, .text = "&Change",
         .flags = SelfPlaced, .icon = QStyle::SP_FileDialogContentsView},
        {.useLabel = "?DELETE", .kind = ControlKind::Button, .text = "&Delete",
         .flags = SelfPlaced, .icon = QStyle::SP_TrashIcon},
        {.useLabel = "?EXPANDPROGRESS", .kind = ControlKind::Progress, .flags = SelfPlaced,
         .make = [](QWidget* parent) { return new QProgressBar(parent); }},
        {.useLabel = "?CANCELEXPAND", .kind = ControlKind::Button, .text = "Cancel",
         .flags = SelfPlaced, .tip = "Stop expanding; what is open so far stays open",
         .icon = QStyle::SP_DialogCancelButton},
    };
    // clang-format on
    declare(std::move(d));
}

TreeBrowseProjects::~TreeBrowseProjects() = default;

bool TreeBrowseProjects::openTables() {
    // Tables opened so far; if a later open fails, these are closed, so a failed call leaves none
    // of the four open.
    std::vector<TableObject*> opened;
    for (TableObject* t : {&table::Employee, &table::Project, &table::Tasks, &table::Assigned}) {
        if (!t->open(ctx())) {
            for (TableObject* o : opened)
                o->close(ctx());
            return false;
        }
        opened.push_back(t);
    }
    tablesOpen_ = true;
    return true;
}

// tablesOpen_ makes a second call do nothing. The Resources list is closed before the tables,
// which are closed in the reverse order of opening.
void TreeBrowseProjects::closeTables() {
    if (!tablesOpen_)
        return;
    tablesOpen_ = false;
    if (resources_)
        resources_->close();
    for (TableObject* t : {&table::Assigned, &table::Tasks, &table::Project, &table::Employee})
        t->close(ctx());
}

QWidget* TreeBrowseProjects::makeTree(QWidget* parent) {
    // The model is parented to this window, while the view goes under the builder's parent.
    tree_ = new ResourceTree(ctx(), this);
    view_ = new ResourceTreeView(parent);
    view_->setTree(tree_);
    return view_;
}

QWidget* TreeBrowseProjects::makeResourceList(QWidget* parent) {
    resources_ = new ResourceList(this);
    resourceView_ = new QTreeView(parent);
    resourceView_->setModel(resources_);
    resourceView_->setRootIsDecorated(false);
    resourceView_->setUniformRowHeights(true);
    resourceView_->setItemsExpandable(false);
    resourceView_->setSelectionMode(QAbstractItemView::SingleSelection);
    resourceView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drag only, with copy as the default action: a dropped employee reaches the tree as
    // employeeDropped, and the list itself is changed only by assign.
    resourceView_->setDragEnabled(true);
    resourceView_->setDragDropMode(QAbstractItemView::DragOnly);
    resourceView_->setDefaultDropAction(Qt::CopyAction);
    resourceView_->header()->setStretchLastSection(true);
    return resourceView_;
}

void TreeBrowseProjects::buildWindow() {
    // The base build makes the widgets, running makeTree and makeResourceList, before view_, tree_
    // and the control ids are used below.
    WindowProcedure::buildWindow();
    add_ = declared(QStringLiteral("?ADDEMPLOYEE"));
    close_ = declared(QStringLiteral("?CLOSEBUTTON"));
    expandAll_ = declared(QStringLiteral("?EXPANDALL"));
    contractAll_ = declared(QStringLiteral("?CONTRACTALL"));
    insert_ = declared(QStringLiteral("?INSERT"));
    change_ = declared(QStringLiteral("?CHANGE"));
    delete_ = declared(QStringLiteral("?DELETE"));
    progress_ = controls().widget<QProgressBar>(declared(QStringLiteral("?EXPANDPROGRESS")));
    cancelExpand_ = controls().widget<QPushButton>(declared(QStringLiteral("?CANCELEXPAND")));
    // Our own pictures, registered so that the styling keeps them.
    controls().setIcon(expandAll_, ResourceTree::icon(ResourceTree::FileIcon));
    controls().setIcon(contractAll_, ResourceTree::icon(ResourceTree::FolderIcon));
    auto* add = controls().widget<QPushButton>(add_);
    add->setAccessibleName(QStringLiteral("Assign"));
    add->setMinimumWidth(dialogUnitsX(add, 16));
    add->setMaximumWidth(dialogUnitsX(add, 20));
    // The 0 to 1000 range matches expandAllStep, which scales expandAllProgress by 1000.
    progress_->setRange(0, 1000);
    progress_->setAccessibleName(QStringLiteral("Expanding"));
    progress_->hide();
    cancelExpand_->hide();
    layOut();

    connect(view_, &ResourceTreeView::expandRequested, this, &TreeBrowseProjects::expand);
    connect(view_, &ResourceTreeView::contractRequested, this, &TreeBrowseProjects::contract);
    connect(view_, &ResourceTreeView::changeRequested, this, [this] { run(Action::Change); });
    connect(view_, &ResourceTreeView::insertRequested, this, [this] { run(Action::Insert); });
    connect(view_, &ResourceTreeView::deleteRequested, this, [this] { run(Action::Delete); });
    connect(view_, &ResourceTreeView::contextMenuRequested, this, &TreeBrowseProjects::showMenu);
    // Home reloads from the start and selects the root with selection handling muted, then calls
    // currentChanged once so the list and buttons follow the new rows.
    connect(view_, &ResourceTreeView::homeRequested, this, [this] {
        rebuilding_ = true;
        tree_->refreshFromStart();
        selectRow(0);
        rebuilding_ = false;
        currentChanged();
    });
    connect(view_, &ResourceTreeView::employeeDropped, this,
            [this](int row, qint32 employee) { assign(employee, row); });
    // Each move of the current row refreshes the Resources list and buttons, except while
    // rebuilding_ is set.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TreeBrowseProjects::currentChanged);
    connect(tree_, &ResourceTree::readFailed, this, [this] {
        // The register could not be read: the window closes rather than show part of it.
        QTimer::singleShot(0, this, [this] {
            if (isOpen())
                closeWindow();
        });
    });
    view_->setAccessibleName(QStringLiteral("Tree view of projects"));
    resourceView_->setAccessibleName(QStringLiteral("Resources"));
    controls().widget<QLabel>(declared(QStringLiteral("?STRING1")))->setBuddy(resourceView_);
}

void TreeBrowseProjects::layOut() {
    QWidget* w = window();
    // The builder's own rows are empty: every control here is placed below.
    auto* outer = qobject_cast<QBoxLayout*>(w->layout());
    if (!outer)
        outer = new QVBoxLayout(w);
    // Deleting a layout item never deletes its widget: the widgets stay children of the window and
    // are placed again below.
    while (QLayoutItem* item = outer->takeAt(0)) {
        if (QLayout* inner = item->layout())
            delete inner; // a layout is its own item
        else
            delete item;
    }
    auto* panel = controls().widget(declared(QStringLiteral("?PANEL2")));
    auto* panelBox = new QVBoxLayout(panel);
    panelBox->setContentsMargins(4, 4, 4, 4);
    panelBox->addWidget(controls().widget(declared(QStringLiteral("?STRING1"))));
    panelBox->addWidget(resourceView_, 1);

    auto* top = new QHBoxLayout;
    // The tree gets three parts of the width and the Resources panel two; the Assign arrow between
    // them does not stretch.
    top->addWidget(view_, 3);
    top->addWidget(controls().widget(add_), 0, Qt::AlignVCenter);
    top->addWidget(panel, 2);
    outer->addLayout(top, 1);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(cancelExpand_);
    outer->addLayout(progressRow);

    auto* buttons = new QHBoxLayout;
    for (int b : {expandAll_, contractAll_})
        buttons->addWidget(controls().widget(b));
    buttons->addStretch();
    for (int b : {insert_, change_, delete_, close_})
        buttons->addWidget(controls().widget(b));
    outer->addLayout(buttons);

    // Tab order as the controls are seen: tree, Resources list, then the buttons in their row.
    QWidget::setTabOrder(view_, resourceView_);
    QWidget::setTabOrder(resourceView_, controls().widget(add_));
    QWidget* previous = controls().widget(add_);
    // Chains the buttons in their on-screen order after Assign.
    for (int b : {expandAll_, contractAll_, insert_, change_, delete_, close_}) {
        QWidget::setTabOrder(previous, controls().widget(b));
        previous = controls().widget(b);
    }
}

// Opens the list and watches the sub-window become active, so that returning to it rebuilds the
// tree. It then starts with everything contracted and the root selected. shown_ is set last, so
// scheduleRegain does nothing before this point.
void TreeBrowseProjects::opened() {
    resources_->open();
    if (subWindow())
        connect(subWindow(), &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates before, Qt::WindowStates now) {
                    // Only a change from inactive to active counts; other state changes, such as
                    // maximizing, leave the tree alone.
                    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                        scheduleRegain();
                });
    contractAll();
    view_->setFocus();
    shown_ = true;
}

bool TreeBrowseProjects::closing() {
    // A running Expand all stops at its next step; returning true lets the close go ahead.
    cancelRequested_ = true;
    return true;
}

// ---- selection and the Resources list ----

int TreeBrowseProjects::selectedRow() const {
    const QModelIndex current = view_->currentIndex();
    // -1 when nothing is current.
    return current.isValid() ? current.row() : -1;
}

void TreeBrowseProjects::selectRow(int row) {
    // Rows outside the model are ignored.
    if (row < 0 || row >= tree_->count())
        return;
    const QModelIndex index = tree_->index(row);
    view_->setCurrentIndex(index);
    view_->scrollTo(index);
    // currentChanged is called even when the row was already current and setCurrentIndex sent no
    // signal.
    if (row == selectedRow())
        currentChanged();
}

void TreeBrowseProjects::currentChanged() {
    // Muted while rows are replaced, so the list and buttons are set once after the rows settle.
    if (rebuilding_)
        return;
    const int row = selectedRow();
    // The list belongs to a task shown expanded or without assignments.
    showResources(row >= 0 && tree_->row(row).level == 2 ? tree_->row(row).id : 0);
    updateButtons();
}

void TreeBrowseProjects::showResources(qint32 task) {
    // Task 0 stands for no task, and the Assign button is then hidden.
    resources_->setTask(task);
    controls().setHidden(add_, task == 0);
    // The first free employee is made current, so Assign has one to take without a click.
    if (resources_->count() > 0)
        resourceView_->setCurrentIndex(resources_->index(0));
}

void TreeBrowseProjects::updateButtons() {
    const int row = selectedRow();
    // Row 0 is the root and never counts as a record; Change and Delete need a record.
    const bool onRecord = row > 0 && tree_->row(row).depth() > 0;
    // While Expand all runs, every button that changes the tree is disabled.
    for (int b : {insert_, expandAll_, contractAll_})
        controls().setDisabled(b, expanding_);
    controls().setDisabled(change_, expanding_ || !onRecord);
    controls().setDisabled(delete_, expanding_ || !onRecord);
}

// ---- rebuilding ----

void TreeBrowseProjects::refresh() {
    const int before = selectedRow();
    // The record selected now: without a target the selection stays on it, which after a rebuild
    // need not be the same row number (the rows may begin elsewhere).
    const int depth = before > 0 ? tree_->row(before).depth() : 0;
    const QString position = before > 0 ? tree_->row(before).position : QString();
    rebuilding_ = true;
    tree_->refresh();
    // A target set by an insert, change, assign or regainFocus wins over the old record; for
    // example, after a task insert, targetDepth_ 2 and the new task's position find its new row.
    int row = targetDepth_ != 0 ? tree_->find(targetDepth_, targetPosition_) : -1;
    if (row < 0 && depth > 0)
        row = tree_->find(depth, position);
    if (row < 0) {
        // Gone (deleted): the row that takes its place, among those read before.
        while (before >= tree_->count() && tree_->canFetchMore({}))
            tree_->fetchMore({});
        // std::max turns -1 (nothing selected) into the root.
        row = std::min(std::max(before, 0), tree_->count() - 1);
    }
    selectRow(row);
    view_->fillAbove();
    rebuilding_ = false;
    // Run after the flag is cleared, so the list and buttons are set from the final selection.
    afterRebuild();
}

void TreeBrowseProjects::afterRebuild() {
    const int row = selectedRow();
    const qint32 listed = resources_->task();
    // A task row shows its own free employees; any other row keeps the current list only when that
    // row lies under the listed task.
    if (row >= 0 && tree_->row(row).level == 2) {
        showResources(tree_->row(row).id);
    } else {
        // An assignment just made keeps the list of its task, without the employee.
        const int task = row >= 0 ? tree_->taskRowOf(row) : -1;
        showResources(listed != 0 && task >= 0 && tree_->row(task).id == listed ? listed : 0);
    }
    updateButtons();
}

void TreeBrowseProjects::regainFocus() {
    // Skipped while a form called from here is over the window (innermost is not this) or while
    // Expand all runs.
    if (!isOpen() || innermost() != this || expanding_)
        return;
    const int row = selectedRow();
    if (row >= 0) {
        // The selected record becomes the target, so the rebuild returns to it even when the rows
        // before it have changed.
        targetDepth_ = tree_->row(row).depth();
        targetPosition_ = tree_->row(row).position;
    }
    refresh();
}

void TreeBrowseProjects::scheduleRegain() {
    // One pending rebuild at a time: the activation event and the sub-window signal of the same
    // return fold into a single deferred refresh.
    if (regainPending_ || !shown_)
        return;
    regainPending_ = true;
    QTimer::singleShot(0, this, [this] {
        regainPending_ = false;
        regainFocus();
    });
}

// Activation schedules a rebuild and lets the event go on. Escape with no modifiers stops Expand
// all if it is running, else closes the window, and is consumed either way.
bool TreeBrowseProjects::takeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        scheduleRegain();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            if (expanding_)
                cancelExpandAll();
            else
                closeWindow();
            return true;
        }
    }
    return false;
}

// ---- expanding ----

void TreeBrowseProjects::expand(int row) {
    if (row < 0 || row >= tree_->count())
        return;
    // Only the model changes, so the viewport is repainted by hand.
    tree_->expand(row);
    view_->viewport()->update();
}

void TreeBrowseProjects::contract(int row) {
    if (row < 0 || row >= tree_->count())
        return;
    tree_->contract(row);
    view_->viewport()->update();
    // When contracting leaves no current row, the contracted row itself is selected.
    if (selectedRow() < 0)
        selectRow(row);
}

void TreeBrowseProjects::contractAll() {
    if (expanding_)
        return;
    rebuilding_ = true;
    tree_->contractAll();
    selectRow(0);
    rebuilding_ = false;
    currentChanged();
}

void TreeBrowseProjects::expandAll() {
    // Refused while a form is over the window.
    if (expanding_ || innermost() != this)
        return;
    expanding_ = true;
    cancelRequested_ = false;
    rebuilding_ = true;
    tree_->beginExpandAll();
    selectRow(0);
    rebuilding_ = false;
    currentChanged();
    progress_->setValue(0);
    progress_->show();
    cancelExpand_->show();
    updateButtons();
    // Steps run from the event loop, each queued after the last, so input and Cancel are handled
    // between them.
    QTimer::singleShot(0, this, &TreeBrowseProjects::expandAllStep);
}

void TreeBrowseProjects::expandAllStep() {
    if (!expanding_)
        return;
    // A cancel or a closed window ends the walk at a step boundary, never part-way through a step.
    if (cancelRequested_ || !isOpen()) {
        finishExpandAll();
        return;
    }
    const bool more = tree_->expandAllStep(kExpandStep);
    // expandAllProgress is scaled to the bar's 1000; for example, 0.25 gives 250.
    progress_->setValue(int(tree_->expandAllProgress() * 1000));
    if (more)
        QTimer::singleShot(0, this, &TreeBrowseProjects::expandAllStep);
    else
        finishExpandAll();
}

void TreeBrowseProjects::cancelExpandAll() {
    cancelRequested_ = true;
}

void TreeBrowseProjects::finishExpandAll() {
    // The model always leaves its expanding state; the widgets are touched only while the window
    // is still open.
    tree_->endExpandAll();
    expanding_ = false;
    if (!isOpen())
        return;
    progress_->hide();
    cancelExpand_->hide();
    updateButtons();
}

// ---- insert, change and delete ----

void TreeBrowseProjects::run(Action action) {
    // Ignored when a form is already over the window or Expand all runs.
    if (!isOpen() || innermost() != this || expanding_)
        return;
    const int button = action == Action::Insert   ? insert_
                       : action == Action::Change ? change_
                                                  : delete_;
    // A key or menu item cannot do what the disabled button does not allow.
    if (controls().disabled(button))
        return;
    // Cleared so that only a navigation request set by this form is read afterwards.
    ctx().glo.NavRequest = 0;
    QPointer<TreeBrowseProjects> self(this);
    // QPointer lets the callback see that the window has gone while the form was open.
    act(action, [self, action](bool) {
        if (!self || !self->isOpen())
            return;
        TreeBrowseProjects& t = *self;
        const qint32 nav = t.ctx().glo.NavRequest;
        t.ctx().glo.NavRequest = 0;
        // A form that ends without a navigation request ends the loop; otherwise the action runs
        // again on the new row.
        if (nav == 0)
            return;
        Action next = action;
        int row = t.selectedRow();
        if (nav == ToolInsert) {
            // Saved, and a new record of the same kind next to it: a new project from a
            // project, else a new record under the parent.
            row = t.tree_->row(row).depth() == 1 ? 0 : t.tree_->parentRow(row);
            next = Action::Insert;
        } else {
            t.move(nav);
            row = t.selectedRow();
        }
        t.selectRow(row);
        t.run(next);
    });
}

// Maps the form's toolbar to tree moves: Next and Previous step one row, PageDown and PageUp go to
// the neighbouring row of the same depth, First goes to the parent, and Last goes to the next row
// at the parent's depth. Any other button keeps the row.
void TreeBrowseProjects::move(int button) {
    const int row = selectedRow();
    if (row < 0)
        return;
    int to = row;
    switch (button) {
    case ToolNext:
        to = tree_->nextRow(row);
        break;
    case ToolPrevious:
        to = tree_->previousRow(row);
        break;
    case ToolPageDown:
        to = tree_->nextAtDepth(row);
        break;
    case ToolPageUp:
        to = tree_->previousAtDepth(row);
        break;
    case ToolFirst:
        to = tree_->parentRow(row);
        break;
    case ToolLast:
        to = tree_->nextAtParentDepth(row);
        break;
    default:
        break;
    }
    selectRow(to);
}

void TreeBrowseProjects::callForm(const QString& name, int request,
                                  std::function<void(bool completed)> then) {
    auto form = ProcedureCatalog::instance().make(name, ctx());
    // A name the catalog cannot make reports false at once; otherwise the result is true only for
    // RequestCompleted.
    if (!form) {
        then(false);
        return;
    }
    call(std::move(form), request,
         [then = std::move(then)](int response) { then(response == RequestCompleted); });
}

void TreeBrowseProjects::act(Action action, std::function<void(bool completed)> then) {
    const int row = selectedRow();
    if (row < 0) {
        then(false);
        return;
    }
    const TreeRow at = tree_->row(row);
    const int depth = at.depth();
    QPointer<TreeBrowseProjects> self(this);
    if (action == Action::Insert) {
        int newDepth = 1;
        // The root inserts a project. A project row, or the task above an assignment, is read into
        // its buffer so the new child can take its key: PROJECTID for a task, TASKID for an
        // assignment.
        if (depth == 0) {
            table::Project.clear(ctx());
        } else if (depth == 1) {
            // A record that cannot be read has gone: the tree is rebuilt and no form is called.
            if (!tree_->readRecord(row)) {
                refresh();
                then(false);
                return;
            }
            table::Tasks.clear(ctx());
            ctx().TAS.PROJECTID = ctx().PRO.PROJECTID;
            newDepth = 2;
        } else {
            const int task = tree_->taskRowOf(row);
            if (task < 0 || !tree_->readRecord(task)) {
                refresh();
                then(false);
                return;
            }
            table::Assigned.clear(ctx());
            ctx().ASS.TASKID = ctx().TAS.TASKID;
            newDepth = 3;
        }
        callForm(formOf(newDepth), InsertRecord, [self, newDepth, then](bool completed) {
            if (self && completed) {
                self->targetDepth_ = newDepth;
                // The saved record's position, read once the form has finished, is the row the
                // rebuild selects.
                self->targetPosition_ = tableOf(newDepth).position(self->ctx());
                self->refresh();
            }
            then(completed);
        });
        return;
    }
    if (depth == 0) { // the root has nothing to change or delete
        then(false);
        return;
    }
    if (!tree_->readRecord(row)) {
        // Gone meanwhile (another window or station): the tree shows what is there now.
        refresh();
        then(false);
        return;
    }
    if (depth == 2) {
        // The task form works on the task's project in the Project buffer.
        ctx().PRO.PROJECTID = ctx().TAS.PROJECTID;
        if (!table::Project.fetch(ctx(), PRO_ByProjectId))
            table::Project.clear(ctx());
    }
    const bool change = action == Action::Change;
    callForm(formOf(depth), change ? ChangeRecord : DeleteRecord,
             [self, change, depth, position = at.position, then](bool completed) {
                 if (self && completed) {
                     if (change) {
                         self->targetDepth_ = depth;
                         self->targetPosition_ = position;
                     }
                     self->refresh();
                 }
                 then(completed);
             });
}

// ---- assigning ----

void TreeBrowseProjects::assign(qint32 employee, int dropRow) {
    if (!isOpen() || innermost() != this || expanding_ || employee == 0)
        return;
    // A drop on a task row, or on an assignment row under a task, picks that task; without one,
    // the selected row's task is used, as for the Assign button.
    int task = dropRow >= 0 && dropRow < tree_->count() ? tree_->taskRowOf(dropRow) : -1;
    if (task < 0 && selectedRow() >= 0)
        task = tree_->taskRowOf(selectedRow());
    if (task < 0)
        return; // no task to assign to
    // The task is read into TAS, whose TASKID the new assignment takes.
    if (!tree_->readRecord(task)) {
        refresh();
        return;
    }
    auto& ASS = ctx().ASS;
    table::Assigned.clear(ctx());
    ASS.TASKID = ctx().TAS.TASKID;
    ASS.EMPLOYEEID = employee;
    if (!relation::Assigned.insert(ctx()))
        return; // the record layer has said why (an employee already on the task)
    // Kept so the check below compares with the task just assigned to, after refresh has
    // reselected rows.
    const qint32 assignedTo = ASS.TASKID;
    targetDepth_ = 3;
    targetPosition_ = table::Assigned.position(ctx());
    refresh();
    // The list may belong to another task than the one dropped on: there the employee is still
    // free and stays listed.
    if (resources_->task() == assignedTo)
        resources_->remove(employee);
}

// ---- commands ----

void TreeBrowseProjects::showMenu(const QPoint& at) {
    QMenu menu(view_);
    // A null text marks a separator; each entry takes its enabled state from the button it stands
    // for.
    const std::pair<const char*, int> items[] = {
        {"&Insert", insert_}, {"&Change", change_},           {"&Delete", delete_},
        {nullptr, 0},         {"&Expand all...", expandAll_}, {"Co&ntract all...", contractAll_}};
    for (const auto& [text, control] : items) {
        if (!text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(text));
        action->setEnabled(!controls().disabled(control));
        connect(action, &QAction::triggered, this, [this, control = control] {
            // After the menu has gone, as a press of the button.
            QTimer::singleShot(0, this, [this, control] { takeAccepted(control); });
        });
    }
    menu.exec(at);
}

void TreeBrowseProjects::takeAccepted(int control) {
    // Serves both the window's own buttons and the tool ids; 0 means no control.
    if (control == 0)
        return;
    if (control == close_) {
        // Close answers RequestCancelled to the caller.
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == insert_ || control == ToolInsert) {
        run(Action::Insert);
    } else if (control == change_ || control == ToolChange) {
        run(Action::Change);
    } else if (control == delete_ || control == ToolDelete) {
        run(Action::Delete);
    } else if (control == expandAll_) {
        expandAll();
    } else if (control == contractAll_) {
        contractAll();
    } else if (control == declared(QStringLiteral("?CANCELEXPAND"))) {
        cancelExpandAll();
    } else if (control == add_) {
        const QModelIndex current = resourceView_->currentIndex();
        // The row is checked against the list's count before the entry is read.
        if (current.isValid() && current.row() < resources_->count())
            assign(resources_->entry(current.row()).employee);
    } else if (control >= ToolLast && control <= ToolPrevious) {
        if (!expanding_)
            move(control);
    } else if (control == ToolHelp) {
        showHelp(kHelpTopic);
    }
}

} // namespace orvalis
