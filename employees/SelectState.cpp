/*
 * Shows the State table as a two-column list sorted by name, both for maintaining states and for
 * picking one. The constructor declares the list and its buttons; buildWindow finds them again by
 * their use labels, ties the hidden insert, change and delete buttons and the select button to the
 * list, and makes the list the procedure's browse. opened runs the base opening, then, only when
 * selecting, puts the caller's state back into the State buffer and positions the list on it. Only
 * the State relation is opened and closed.
 */
#include "employees/SelectState.h"

#include "components/DialogUnits.h"
#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/ListColumns.h"
#include "employees/ListPosition.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

namespace orvalis {

namespace {

// The two columns of states, by name, with a locator.
QWidget* makeStateList(BrowseProcedure& procedure, QWidget* parent) {
    auto* list = new BrowseList(procedure, TableId::State, parent);
    list->addColumn(
        listColumn(QStringLiteral("State Code"), StateField::STATECODE, 44, QStringLiteral("s2")));
    list->addColumn(
        listColumn(QStringLiteral("State Name"), StateField::STATENAME, 80, QStringLiteral("s20")));
    // The list's only order is on the name key, and opened positions on this same key, so the two
    // must stay in step.
    list->addOrder({STA_STATENAMEKEY, int(StateField::STATENAME), 0, {}});
    return list;
}

} // namespace

SelectState::SelectState(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectState"), CategoryLookup) {
    WindowDeclaration d;
    d.title = QStringLiteral("Select state...");
    d.helpTopic = QStringLiteral("~BrowseState");
    // The same 190 by 170 that buildWindow sets as the fixed size in dialog units.
    d.width = 190;
    d.height = 170;
    // clang-format off
    d.controls = {
        {.useLabel = "?BROWSE:1", .kind = ControlKind::List, .status = "Browsing Records",
         .make = [this](QWidget* parent) { return makeStateList(*this, parent); }},
        {.useLabel = "?INSERT:2", .kind = ControlKind::Button, .text = "&Insert", .flags = Hidden},
        {.useLabel = "?CHANGE:2", .kind = ControlKind::Button, .text = "&Change", .flags = Hidden},
        {.useLabel = "?DELETE:2", .kind = ControlKind::Button, .text = "&Delete", .flags = Hidden},
        {.useLabel = "?SELECT", .kind = ControlKind::Button, .text = "&Select",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    };
    // clang-format on
    declare(std::move(d));
}

bool SelectState::openTables() {
    return relation::State.open(ctx());
}

void SelectState::closeTables() {
    relation::State.close(ctx());
}

void SelectState::buildWindow() {
    BrowseProcedure::buildWindow();
    QWidget* w = window();
    // Not resizable by the user: the window keeps the size its list of two columns needs.
    w->setFixedSize(dialogUnitsX(w, 190), dialogUnitsY(w, 170));
    // declared() turns a use label from the constructor into its control number, so these labels
    // must match the declaration exactly.
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    list->setUpdateButtons(declared(QStringLiteral("?INSERT:2")),
                           declared(QStringLiteral("?CHANGE:2")),
                           declared(QStringLiteral("?DELETE:2")));
    list->setSelectButton(declared(QStringLiteral("?SELECT")));
    list->setEditInPlace(true);
    setBrowse(list);
}

void SelectState::opened() {
    // The caller's state, as the buffer holds it before the list reads its first page.
    const StateRecord wanted = ctx().STA;
    BrowseProcedure::opened();
    // From the maintenance list, the list stays where the base opening left it. When selecting,
    // both code and name are put back because positioning by the name key reads the name.
    if (browse()->selecting()) {
        ctx().STA.STATECODE = wanted.STATECODE;
        ctx().STA.STATENAME = wanted.STATENAME;
        positionAtBuffer(*browse(), STA_STATENAMEKEY);
    }
}

} // namespace orvalis
