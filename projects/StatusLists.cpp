#include "projects/StatusLists.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/TableObject.h"
#include "runtime/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Both status windows show the one column of statuses in STS:KEYSTATUS order with a locator.
BrowseList* addStatusList(WindowProcedure& procedure, QWidget* window) {
    auto* list = new BrowseList(procedure, TableId::Status, window);
    procedure.controls().add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    BrowseColumn status;
    status.header = QStringLiteral("Status");
    status.field = int(StatusField::STATUS);
    status.width = 64;
    status.alignment = Qt::AlignLeft;
    status.indent = 2;
    status.headerAlignment = Qt::AlignLeft;
    status.picture = QStringLiteral("s15");
    list->addColumn(status);
    list->addOrder({STS_KEYSTATUS, int(StatusField::STATUS), 0, {}});
    return list;
}

void layOut(QWidget* window, BrowseList* list, const QList<QPushButton*>& buttons) {
    QFont font = window->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    window->setFont(font);
    auto* outer = new QVBoxLayout(window);
    outer->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    outer->addLayout(row);
    window->resize(dialogUnitsX(window, 150), dialogUnitsY(window, 170));
}

} // namespace

// ---- BrowseStatus ----

BrowseStatus::BrowseStatus(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseStatus"), CategoryLookup) {}

bool BrowseStatus::openTables() {
    return table::Status.open(ctx());
}

void BrowseStatus::closeTables() {
    table::Status.close(ctx());
}

void BrowseStatus::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Browse the status file..."));
    w->setProperty("helpTopic", QStringLiteral("~BrowseStatus"));
    QPushButton* insert =
        addWindowButton(controls(), QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"));
    QPushButton* change =
        addWindowButton(controls(), QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"));
    QPushButton* remove =
        addWindowButton(controls(), QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"));
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();
    BrowseList* list = addStatusList(*this, w);
    QPushButton* close = addWindowButton(controls(), QStringLiteral("?CLOSE"),
                                         QStringLiteral("Close"), QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(controls(), QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    layOut(w, list, {close, help});

    WindowControls& c = controls();
    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setEditInPlace(true);
    setBrowse(list);
}

void BrowseStatus::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == ToolHelp) {
        showHelp(QStringLiteral("~BrowseStatus"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

// ---- SelectStatus ----

SelectStatus::SelectStatus(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectStatus"), CategoryLookup) {}

bool SelectStatus::openTables() {
    return table::Status.open(ctx());
}

void SelectStatus::closeTables() {
    table::Status.close(ctx());
}

void SelectStatus::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Select a status record..."));
    w->setProperty("helpTopic", QStringLiteral("~SelectStatus"));
    BrowseList* list = addStatusList(*this, w);
    QPushButton* select = addWindowButton(controls(), QStringLiteral("?SELECT:2"),
                                          QStringLiteral("&Select"), QStyle::SP_DialogApplyButton);
    QPushButton* close = addWindowButton(controls(), QStringLiteral("?CLOSE"),
                                         QStringLiteral("Close"), QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(controls(), QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    layOut(w, list, {select, close, help});

    WindowControls& c = controls();
    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    list->setSelectButton(c.number(select));
    setBrowse(list);
}

void SelectStatus::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == ToolHelp) {
        showHelp(QStringLiteral("~SelectStatus"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

} // namespace orvalis
