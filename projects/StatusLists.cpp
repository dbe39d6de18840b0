/*
 * Declares two small windows over the status table. They share one base declaration, one list
 * builder, and the Close and Help buttons. BrowseStatus edits statuses in its list in place
 * through hidden Insert, Change and Delete buttons. SelectStatus returns the chosen row through a
 * Select button. Each constructor only declares its window; buildWindow runs after the base builds
 * the controls, finds them by use label and hands the list to setBrowse.
 */
#include "projects/StatusLists.h"

#include "components/WindowDeclaration.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

namespace orvalis {

namespace {

// Both status windows show the one column of statuses in STS:KEYSTATUS order with a locator.
QWidget* makeStatusList(BrowseProcedure& procedure, QWidget* parent) {
    // The list has a single column and a single order, so there is no order to switch between.
    auto* list = new BrowseList(procedure, TableId::Status, parent);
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

// Title and help topic are taken by value and moved in. Both windows share the size, font and
// table set here, and each caller adds its own controls.
WindowDeclaration statusWindow(QString title, QString helpTopic) {
    WindowDeclaration d;
    d.title = std::move(title);
    d.helpTopic = std::move(helpTopic);
    d.tables = {TableId::Status};
    d.font = QStringLiteral("MS Sans Serif");
    d.width = 150;
    d.height = 170;
    return d;
}

// The lambda keeps a reference to procedure and runs only later, when the window builds its
// controls, so procedure must still exist then. Each caller passes itself.
ControlDeclaration listRow(BrowseProcedure& procedure) {
    return {.useLabel = "?BROWSE:1",
            .kind = ControlKind::List,
            .make = [&procedure](QWidget* parent) { return makeStatusList(procedure, parent); }};
}

// Declared once and copied into the control list of each window.
const ControlDeclaration kClose{.useLabel = "?CLOSE",
                                .kind = ControlKind::Button,
                                .text = "Close",
                                .icon = QStyle::SP_DialogCloseButton};
const ControlDeclaration kHelp{.useLabel = "?HELP",
                               .kind = ControlKind::Button,
                               .text = "Help",
                               .icon = QStyle::SP_DialogHelpButton};

} // namespace

// ---- BrowseStatus ----

BrowseStatus::BrowseStatus(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseStatus"), CategoryLookup) {
    WindowDeclaration d =
        statusWindow(QStringLiteral("Browse the status file..."), QStringLiteral("~BrowseStatus"));
    // clang-format off
    d.controls = {
        {.useLabel = "?INSERT:2", .kind = ControlKind::Button, .text = "&Insert", .flags = Hidden},
        {.useLabel = "?CHANGE:2", .kind = ControlKind::Button, .text = "&Change", .flags = Hidden},
        {.useLabel = "?DELETE:2", .kind = ControlKind::Button, .text = "&Delete", .flags = Hidden},
        listRow(*this),
        kClose,
        kHelp,
    };
    // clang-format on
    declare(std::move(d));
}

// The Insert, Change and Delete buttons are wired to the list even though they are declared
// Hidden. No update procedure is registered, and setEditInPlace(true) makes the list edit the row
// itself.
void BrowseStatus::buildWindow() {
    BrowseProcedure::buildWindow();
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    close_ = declared(QStringLiteral("?CLOSE"));
    help_ = declared(QStringLiteral("?HELP"));
    list->setUpdateButtons(declared(QStringLiteral("?INSERT:2")),
                           declared(QStringLiteral("?CHANGE:2")),
                           declared(QStringLiteral("?DELETE:2")));
    list->setEditInPlace(true);
    setBrowse(list);
}

// ---- SelectStatus ----

SelectStatus::SelectStatus(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectStatus"), CategoryLookup) {
    WindowDeclaration d =
        statusWindow(QStringLiteral("Select a status record..."), QStringLiteral("~SelectStatus"));
    // clang-format off
    d.controls = {
        listRow(*this),
        {.useLabel = "?SELECT:2", .kind = ControlKind::Button, .text = "&Select",
         .icon = QStyle::SP_DialogApplyButton},
        kClose,
        kHelp,
    };
    // clang-format on
    declare(std::move(d));
}

// Only a Select button is wired; no update buttons are declared, so this list cannot add, change
// or delete statuses.
void SelectStatus::buildWindow() {
    BrowseProcedure::buildWindow();
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    close_ = declared(QStringLiteral("?CLOSE"));
    help_ = declared(QStringLiteral("?HELP"));
    list->setSelectButton(declared(QStringLiteral("?SELECT:2")));
    setBrowse(list);
}

} // namespace orvalis
