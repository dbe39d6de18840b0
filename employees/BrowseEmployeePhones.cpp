/*
 * Holds addPhoneColumns, which both this window and the employee form's phone tab use, and the
 * stand-alone phone list window. The window declares hidden update buttons, a one-tab sheet, and a
 * list over Phone whose columns and employee-limited order come from addPhoneColumns. buildWindow
 * widens the tab to fit its bold text, gives the list its update buttons and turns on editing
 * within the list.
 */
#include "employees/BrowseEmployeePhones.h"

#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/ListColumns.h"
#include "employees/PhoneTypes.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QLayout>
#include <QTabBar>
#include <QTabWidget>

namespace orvalis {

// `standAlone` picks headers, widths and alignments. For example, the type column is 47 wide under
// "Phone Type" when stand-alone, and 29 wide under "Type" in the form's tab.
void addPhoneColumns(BrowseList& list, bool standAlone) {
    BrowseColumn type =
        listColumn(standAlone ? QStringLiteral("Phone Type") : QStringLiteral("Type"),
                   PhoneField::PHONETYPE, standAlone ? 47 : 29, QStringLiteral("S1"));
    // The shown names and the stored letters are built from the same phoneTypes() list in the same
    // order, so choosing "Home" stores "H".
    type.dropItems = phoneTypeItems();
    type.dropValues = phoneTypeCodes();
    list.addColumn(type);
    // The three later columns get an indent of 2 when stand-alone and 1 in the tab. The type
    // column keeps listColumn's default indent of 2.
    const int indent = standAlone ? 2 : 1;
    list.addColumn(listColumn(QStringLiteral("Phone Number"), PhoneField::PHONENUMBER,
                              standAlone ? 64 : 63, QStringLiteral("P(###) ###-####P"),
                              Qt::AlignLeft, indent, Qt::AlignLeft));
    // The extension is right aligned under a centred header when stand-alone, and left aligned in
    // both places in the tab.
    list.addColumn(listColumn(QStringLiteral("Extension"), PhoneField::EXTENSION,
                              standAlone ? 43 : 41, QStringLiteral("n_6B"),
                              standAlone ? Qt::AlignRight : Qt::AlignLeft, indent,
                              standAlone ? Qt::AlignHCenter : Qt::AlignLeft));
    list.addColumn(listColumn(QStringLiteral("Other Description"), PhoneField::OTHERDESCRIPTION,
                              standAlone ? 80 : 100, QStringLiteral("s25"), Qt::AlignLeft, indent,
                              Qt::AlignLeft));
    // The employee ID key is given one leading value, the EMPLOYEEID the lambda reads from the
    // Employee buffer each time. This keeps the rows to that employee. PHONETYPE is the locator
    // field.
    list.addOrder({PHO_EMPLOYEEIDKEY, int(PhoneField::PHONETYPE), 1,
                   [](const Context& ctx) { return store::Values{qint64(ctx.EMP.EMPLOYEEID)}; }});
}

BrowseEmployeePhones::BrowseEmployeePhones(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployeePhones"), CategoryBrowse) {
    WindowDeclaration d;
    d.title = QStringLiteral("Browse employee phone numbers...");
    d.helpTopic = QStringLiteral("~BrowsePhoneNumbersForEmployee");
    d.width = 300;
    d.height = 150;
    d.minWidth = 257;
    d.minHeight = 120;
    // clang-format off
    d.controls = {
        {.useLabel = "?INSERT:2", .kind = ControlKind::Button, .text = "&Insert", .flags = Hidden},
        {.useLabel = "?CHANGE:2", .kind = ControlKind::Button, .text = "&Change", .flags = Hidden},
        {.useLabel = "?DELETE:2", .kind = ControlKind::Button, .text = "&Delete", .flags = Hidden},
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = "?TAB1", .kind = ControlKind::Tab, .text = "Employee contact numbers..."},
        {.useLabel = "?BROWSE:1", .kind = ControlKind::List, .tab = "?TAB1",
         .status = "Browsing Records",
         .make = [this](QWidget* parent) {
             // This is the stand-alone variant, with the wider columns.
             auto* list = new BrowseList(*this, TableId::Phone, parent);
             addPhoneColumns(*list, true);
             return list;
         }},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    };
    // clang-format on
    declare(std::move(d));
}

bool BrowseEmployeePhones::openTables() {
    return relation::Employee.open(ctx());
}

void BrowseEmployeePhones::closeTables() {
    relation::Employee.close(ctx());
}

void BrowseEmployeePhones::buildWindow() {
    BrowseProcedure::buildWindow();
    // The sheet is looked up only after the base build has made it.
    auto* sheet = controls().widget<QTabWidget>(declared(QStringLiteral("?CURRENTTAB")));
    // The tab is as wide as its text in bold, as the styles draw the tab shown.
    QFont bold = sheet->tabBar()->font();
    bold.setBold(true);
    sheet->tabBar()->setFont(bold);
    // No eliding, so the tab's full text is shown at the bold width.
    sheet->tabBar()->setElideMode(Qt::ElideNone);
    // The margins are set only when the tab page already has a layout; a page without one is left
    // alone.
    if (QLayout* page = controls().widget(declared(QStringLiteral("?TAB1")))->layout())
        page->setContentsMargins(2, 2, 2, 2);
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    list->setUpdateButtons(declared(QStringLiteral("?INSERT:2")),
                           declared(QStringLiteral("?CHANGE:2")),
                           declared(QStringLiteral("?DELETE:2")));
    // Rows are edited within the list itself. The hidden update buttons are still handed over
    // first.
    list->setEditInPlace(true);
    setBrowse(list);
}

} // namespace orvalis
