/*
 * Helpers shared by BrowseEmployee and SelectEmployee. addEmployeeOrders gives the list its
 * orders, employeeOrderSheet declares the sheet around it, and followEmployeeOrders moves the
 * single list to the page shown and switches its order.
 */
#include "employees/EmployeeOrders.h"

#include "components/BrowseList.h"
#include "runtime/window/WindowEngine.h"

#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

// Order 0 is by last name and order 1 is by social security number. These indexes match the tab
// indexes followEmployeeOrders maps.
void addEmployeeOrders(BrowseList& list) {
    list.addOrder({EMP_LASTNAMEKEY, int(EmployeeField::LASTNAME), 0, {}});
    list.addOrder({EMP_SOCIALSECURITYNUMBERKEY, int(EmployeeField::SOCIALSECURITYNUMBER), 0, {}});
}

std::vector<ControlDeclaration> employeeOrderSheet(std::function<QWidget*(QWidget*)> makeList) {
    // clang-format off
    return {
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = "?TAB1", .kind = ControlKind::Tab, .text = "Name..."},
        {.useLabel = "?TAB2", .kind = ControlKind::Tab, .text = "Social security number..."},
        {.useLabel = "?BROWSE:1", .kind = ControlKind::List, .tab = "?TAB1",
         .status = "Browsing Records", .make = std::move(makeList)},
    };
    // clang-format on
}

// Must run after the window is built from employeeOrderSheet, since it looks up the built sheet
// and list.
QTabWidget* followEmployeeOrders(WindowControls& controls) {
    auto* sheet = controls.widget<QTabWidget>(controls.find(QStringLiteral("?CURRENTTAB")));
    auto* list = controls.widget<BrowseList>(controls.find(QStringLiteral("?BROWSE:1")));
    // Every page can take the list: the second has no controls of its own.
    for (int i = 0; i < sheet->count(); ++i) {
        QWidget* page = sheet->widget(i);
        // A page without a layout gets a new vertical layout, so that it can hold the list later.
        QLayout* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
    }
    QObject::connect(sheet, &QTabWidget::currentChanged, list, [sheet, list](int index) {
        if (index < 0)
            return;
        // Adding the list to the shown page's layout moves it there from the previous page.
        sheet->widget(index)->layout()->addWidget(list);
        // Tab 1 maps to order 1 (social security number); every other tab maps to order 0 (name).
        list->setOrder(index == 1 ? 1 : 0);
        list->setFocus();
    });
    return sheet;
}

} // namespace orvalis
