#include "employees/SelectState.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/ListPosition.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvalis {

namespace {

BrowseColumn stateColumn(const QString& header, StateField field, int width,
                         const QString& picture) {
    BrowseColumn c;
    c.header = header;
    c.field = int(field);
    c.width = width;
    c.alignment = Qt::AlignLeft;
    c.headerAlignment = Qt::AlignLeft;
    c.indent = 2;
    c.picture = picture;
    return c;
}

} // namespace

SelectState::SelectState(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectState"), CategoryLookup) {}

bool SelectState::openTables() {
    return relation::State.open(ctx());
}

void SelectState::closeTables() {
    relation::State.close(ctx());
}

void SelectState::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Select state..."));
    w->setProperty("helpTopic", QStringLiteral("~BrowseState"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::State, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->setStatusTip(QStringLiteral("Browsing Records"));
    list->addColumn(
        stateColumn(QStringLiteral("State Code"), StateField::STATECODE, 44, QStringLiteral("s2")));
    list->addColumn(stateColumn(QStringLiteral("State Name"), StateField::STATENAME, 80,
                                QStringLiteral("s20")));
    list->addOrder({STA_STATENAMEKEY, int(StateField::STATENAME), 0, {}});

    QPushButton* insert =
        addWindowButton(c, QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"));
    QPushButton* change =
        addWindowButton(c, QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"));
    QPushButton* remove =
        addWindowButton(c, QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"));
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    QPushButton* select = addWindowButton(c, QStringLiteral("?SELECT"), QStringLiteral("&Select"),
                                          QStyle::SP_DialogApplyButton);

    auto* outer = new QVBoxLayout(w);
    outer->addWidget(list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : {select, close, help})
        row->addWidget(b);
    outer->addLayout(row);
    // Not resizable by the user: the window keeps the size its list of two columns needs.
    w->setFixedSize(dialogUnitsX(w, 190), dialogUnitsY(w, 170));

    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setSelectButton(c.number(select));
    list->setEditInPlace(true);
    setBrowse(list);
}

void SelectState::opened() {
    // The caller's state, as the buffer holds it before the list reads its first page.
    const StateRecord wanted = ctx().STA;
    BrowseProcedure::opened();
    if (browse()->selecting()) {
        ctx().STA.STATECODE = wanted.STATECODE;
        ctx().STA.STATENAME = wanted.STATENAME;
        positionAtBuffer(*browse(), STA_STATENAMEKEY);
    }
}

void SelectState::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(QStringLiteral("~BrowseState"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

} // namespace orvalis
