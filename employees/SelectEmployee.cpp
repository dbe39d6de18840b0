/*
 * Lookup window for choosing an employee. It uses the same order sheet and orders as
 * BrowseEmployee, with no middle initial column and a narrower social security column, a Select
 * button, and no update buttons. When opened for selecting, it highlights the caller's employee if
 * that employee can be fetched by ID. Otherwise it highlights the first row at or after the
 * caller's last name.
 */
#include "employees/SelectEmployee.h"

#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/EmployeeOrders.h"
#include "employees/ListColumns.h"
#include "employees/ListPosition.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

namespace orvalis {

namespace {

// Same layout as BrowseEmployee's list without the middle initial, and with the social security
// column 59 wide instead of 80.
QWidget* makeEmployeeList(BrowseProcedure& procedure, QWidget* parent) {
    auto* list = new BrowseList(procedure, TableId::Employee, parent);
    list->addColumn(
        listColumn(QStringLiteral("Social Security"), EmployeeField::SOCIALSECURITYNUMBER, 59,
                   QStringLiteral("P###-##-####P"), Qt::AlignRight, 8, Qt::AlignHCenter));
    list->addColumn(listColumn(QStringLiteral("First Name"), EmployeeField::FIRSTNAME, 80,
                               QStringLiteral("s20")));
    list->addColumn(listColumn(QStringLiteral("Last Name"), EmployeeField::LASTNAME, 80,
                               QStringLiteral("s20")));
    list->addColumn(
        listColumn(QStringLiteral("Address"), EmployeeField::ADDRESS, 80, QStringLiteral("s35")));
    list->addColumn(listColumn(QStringLiteral("Address 2"), EmployeeField::ADDRESS2, 80,
                               QStringLiteral("s35")));
    list->addColumn(
        listColumn(QStringLiteral("City"), EmployeeField::CITY, 80, QStringLiteral("s20")));
    list->addColumn(listColumn(QStringLiteral("State Code"), EmployeeField::STATECODE, 44,
                               QStringLiteral("s2")));
    list->addColumn(
        listColumn(QStringLiteral("Zip"), EmployeeField::ZIP, 44, QStringLiteral("s10")));
    addEmployeeOrders(*list);
    return list;
}

} // namespace

SelectEmployee::SelectEmployee(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectEmployee"), CategoryLookup) {
    WindowDeclaration d;
    d.title = QStringLiteral("Select employee record...");
    d.helpTopic = QStringLiteral("~SelectEmployee");
    d.width = 380;
    d.height = 200;
    d.minWidth = 300;
    d.minHeight = 180;
    d.controls =
        employeeOrderSheet([this](QWidget* parent) { return makeEmployeeList(*this, parent); });
    // clang-format off
    d.controls.insert(d.controls.end(), {
        {.useLabel = "?SELECT:2", .kind = ControlKind::Button, .text = "&Select",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    });
    // clang-format on
    declare(std::move(d));
}

bool SelectEmployee::openTables() {
    return relation::Employee.open(ctx());
}

void SelectEmployee::closeTables() {
    relation::Employee.close(ctx());
}

void SelectEmployee::buildWindow() {
    BrowseProcedure::buildWindow();
    sheet_ = followEmployeeOrders(controls());
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    list->setSelectButton(declared(QStringLiteral("?SELECT:2")));
    setBrowse(list);
}

// The base opened() may change the Employee buffer, so the caller's record is copied first and
// restored before each positioning step.
void SelectEmployee::opened() {
    // The caller's employee, as the buffer holds it before the list reads its first page.
    const EmployeeRecord wanted = ctx().EMP;
    BrowseProcedure::opened();
    // Outside selection, the list keeps the base class's positioning.
    if (!browse()->selecting())
        return;
    BrowseList& list = *browse();
    ctx().EMP = wanted;
    // An ID of 0 skips the fetch. On success, the list highlights the fetched record.
    if (wanted.EMPLOYEEID != 0 && table::Employee.fetch(ctx(), EMP_EmployeeIdKey)) {
        list.positionOn(table::Employee.position(ctx()));
        return;
    }
    // The buffer is restored again because a failed fetch may have altered it. For example, with
    // the last name "Smith" and no matching ID, the first row at or after Smith in name order is
    // highlighted.
    ctx().EMP = wanted;
    positionAtBuffer(list, EMP_LASTNAMEKEY);
}

} // namespace orvalis
