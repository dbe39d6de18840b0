/*
 * Read-only window listing the tasks assigned to the employee in the Employee buffer. It has a
 * one-tab sheet whose list reads Assigned rows and shows, through AssignedTasks, the fields of
 * each row's task. Tables open in the order Assigned relation, then Tasks; they close in the
 * reverse order. On closing, the list puts the Assigned buffer back before the base closes.
 */
#include "employees/BrowseEmployeeTasks.h"

#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/AssignedTasks.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

namespace orvalis {

// No update buttons are declared and none are set on the list, so the list offers no insert,
// change or delete.
BrowseEmployeeTasks::BrowseEmployeeTasks(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployeeTasks"), CategoryBrowse) {
    WindowDeclaration d;
    d.title = QStringLiteral("Tasks for employee...");
    d.helpTopic = QStringLiteral("~TasksForEmployee");
    d.width = 340;
    d.height = 190;
    d.minWidth = 300;
    d.minHeight = 180;
    // clang-format off
    d.controls = {
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = "?TAB1", .kind = ControlKind::Tab, .text = "Tasks for employee..."},
        {.useLabel = "?BROWSE:1", .kind = ControlKind::List, .tab = "?TAB1",
         .status = "Browsing Records",
         .make = [this](QWidget* parent) { return makeTaskList(parent); }},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    };
    // clang-format on
    declare(std::move(d));
}

// The destructor is defined here, where AssignedTasks is a complete type, so that the unique_ptr
// can delete it.
BrowseEmployeeTasks::~BrowseEmployeeTasks() = default;

// If Tasks fails to open, Assigned is closed again, so a failed open leaves neither table open.
bool BrowseEmployeeTasks::openTables() {
    if (!relation::Assigned.open(ctx()))
        return false;
    if (table::Tasks.open(ctx()))
        return true;
    relation::Assigned.close(ctx());
    return false;
}

// Closes in the reverse order of openTables.
void BrowseEmployeeTasks::closeTables() {
    table::Tasks.close(ctx());
    relation::Assigned.close(ctx());
}

// AssignedTasks must exist before any column is added: its constructor adds the list's
// employee-limited order and connects the join reset. Every column is computed and read-only.
QWidget* BrowseEmployeeTasks::makeTaskList(QWidget* parent) {
    auto* list = new BrowseList(*this, TableId::Assigned, parent);
    assigned_ = std::make_unique<AssignedTasks>(*list);
    assigned_->addColumn(QStringLiteral("Title"), TasksField::TITLE, 72, QStringLiteral("s40"));
    assigned_->addColumn(QStringLiteral("Start Date"), TasksField::STARTDATE, 48,
                         QStringLiteral("D2B"));
    assigned_->addColumn(QStringLiteral("Completion Date"), TasksField::COMPLETIONDATE, 48,
                         QStringLiteral("D2b"));
    assigned_->addColumn(QStringLiteral("Status"), TasksField::STATUS, 60, QStringLiteral("s15"));
    assigned_->addColumn(QStringLiteral("Level"), TasksField::LEVEL, 29, QStringLiteral("N_6B"));
    // Description is 1020 wide, far wider than the window, so it is reached by scrolling.
    assigned_->addColumn(QStringLiteral("Description"), TasksField::DESCRIPTION, 1020,
                         QStringLiteral("s255"));
    return list;
}

void BrowseEmployeeTasks::buildWindow() {
    BrowseProcedure::buildWindow();
    auto* sheet = controls().widget<QTabWidget>(declared(QStringLiteral("?CURRENTTAB")));
    // The tab is as wide as its text in bold, as the styles draw the tab shown.
    QFont bold = sheet->tabBar()->font();
    bold.setBold(true);
    sheet->tabBar()->setFont(bold);
    sheet->tabBar()->setElideMode(Qt::ElideNone);
    if (QLayout* page = controls().widget(declared(QStringLiteral("?TAB1")))->layout())
        page->setContentsMargins(2, 2, 2, 2);
    setBrowse(controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1"))));
}

// This assumes buildWindow has already set the browse list.
bool BrowseEmployeeTasks::closing() {
    // The caller's Assigned buffer is as it was before the list read its rows.
    browse()->restoreBuffer();
    return BrowseProcedure::closing();
}

} // namespace orvalis
