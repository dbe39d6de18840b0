#include "employees/BrowseEmployeeTasks.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/AssignedTasks.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

BrowseEmployeeTasks::BrowseEmployeeTasks(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployeeTasks"), CategoryBrowse) {}

BrowseEmployeeTasks::~BrowseEmployeeTasks() = default;

bool BrowseEmployeeTasks::openTables() {
    if (!relation::Assigned.open(ctx()))
        return false;
    if (table::Tasks.open(ctx()))
        return true;
    relation::Assigned.close(ctx());
    return false;
}

void BrowseEmployeeTasks::closeTables() {
    table::Tasks.close(ctx());
    relation::Assigned.close(ctx());
}

void BrowseEmployeeTasks::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Tasks for employee..."));
    w->setProperty("helpTopic", QStringLiteral("~TasksForEmployee"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Assigned, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->setStatusTip(QStringLiteral("Browsing Records"));
    assigned_ = std::make_unique<AssignedTasks>(*list);
    assigned_->addColumn(QStringLiteral("Title"), TasksField::TITLE, 72, QStringLiteral("s40"));
    assigned_->addColumn(QStringLiteral("Start Date"), TasksField::STARTDATE, 48,
                         QStringLiteral("D2B"));
    assigned_->addColumn(QStringLiteral("Completion Date"), TasksField::COMPLETIONDATE, 48,
                         QStringLiteral("D2b"));
    assigned_->addColumn(QStringLiteral("Status"), TasksField::STATUS, 60, QStringLiteral("s15"));
    assigned_->addColumn(QStringLiteral("Level"), TasksField::LEVEL, 29, QStringLiteral("N_6B"));
    assigned_->addColumn(QStringLiteral("Description"), TasksField::DESCRIPTION, 1020,
                         QStringLiteral("s255"));

    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    // The tab is as wide as its text in bold, as the styles draw the tab shown.
    QFont bold = sheet->tabBar()->font();
    bold.setBold(true);
    sheet->tabBar()->setFont(bold);
    sheet->tabBar()->setElideMode(Qt::ElideNone);
    QWidget* page =
        c.addTab(c.number(sheet), QStringLiteral("?TAB1"), QStringLiteral("Tasks for employee..."));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(list);
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    auto* outer = new QVBoxLayout(w);
    outer->addWidget(sheet, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addWidget(help);
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 300), dialogUnitsY(w, 180));
    w->resize(dialogUnitsX(w, 340), dialogUnitsY(w, 190));

    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    setBrowse(list);
}

void BrowseEmployeeTasks::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(QStringLiteral("~TasksForEmployee"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

bool BrowseEmployeeTasks::closing() {
    // The caller's Assigned buffer is as it was before the list read its rows.
    browse()->restoreBuffer();
    return BrowseProcedure::closing();
}

} // namespace orvalis
