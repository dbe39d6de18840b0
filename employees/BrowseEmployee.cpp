/*
 * Declares the employee register window: a tabbed sheet holding one employee list, three hidden
 * insert/change/delete buttons that the list drives, and Phones, Tasks, Select, Close and Help
 * buttons. The window engine calls makeEmployeeList when it makes the "?BROWSE:1" control.
 * buildWindow then links the sheet's tabs to the list's orders and hands the list its buttons and
 * the update hook. Accepting Phones or Tasks calls another catalogued procedure for the
 * highlighted employee and reads the list again when that procedure returns. Every other control
 * goes to BrowseProcedure.
 */
#include "employees/BrowseEmployee.h"

#include "components/ProcedureCatalog.h"
#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/EmployeeOrders.h"
#include "employees/ListColumns.h"
#include "employees/UpdateEmployee.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

namespace orvalis {

namespace {

// Builds the list for the order sheet: nine Employee columns in the order they appear, then the
// two employee orders. The social security column is right aligned with an indent of 8 and a
// centred header.
QWidget* makeEmployeeList(BrowseProcedure& procedure, QWidget* parent) {
    auto* list = new BrowseList(procedure, TableId::Employee, parent);
    list->addColumn(
        listColumn(QStringLiteral("Social Security Number"), EmployeeField::SOCIALSECURITYNUMBER,
                   80, QStringLiteral("P###-##-####P"), Qt::AlignRight, 8, Qt::AlignHCenter));
    list->addColumn(listColumn(QStringLiteral("First Name"), EmployeeField::FIRSTNAME, 80,
                               QStringLiteral("s20")));
    list->addColumn(listColumn(QStringLiteral("Middle Initial"), EmployeeField::MIDDLEINITIAL, 60,
                               QStringLiteral("s1")));
    list->addColumn(listColumn(QStringLiteral("Last Name"), EmployeeField::LASTNAME, 80,
                               QStringLiteral("s20")));
    list->addColumn(
        listColumn(QStringLiteral("Street"), EmployeeField::ADDRESS, 80, QStringLiteral("s35")));
    list->addColumn(
        listColumn(QStringLiteral("Suite"), EmployeeField::ADDRESS2, 80, QStringLiteral("s35")));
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

// The hook's factory maps an update procedure number to a procedure. Only number 1 yields one,
// matching the number buildWindow passes to setUpdateProcedure; any other number yields nullptr.
BrowseEmployee::BrowseEmployee(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployee"), CategoryBrowse),
      hook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          // The employee form is the window's only update procedure.
          if (number != 1)
              return nullptr;
          // The form is made on this procedure's Context, so it works on the same Employee buffer
          // as the list.
          return std::make_unique<UpdateEmployee>(this->ctx());
      }) {
    WindowDeclaration d;
    d.title = QStringLiteral("Browse the employee file...");
    d.helpTopic = QStringLiteral("~BrowseEmployee");
    d.width = 420;
    d.height = 210;
    d.minWidth = 357;
    d.minHeight = 187;
    // clang-format off
    d.controls = {
        {.useLabel = "?INSERT:2", .kind = ControlKind::Button, .text = "&Insert", .flags = Hidden},
        {.useLabel = "?CHANGE:2", .kind = ControlKind::Button, .text = "&Change", .flags = Hidden},
        {.useLabel = "?DELETE:2", .kind = ControlKind::Button, .text = "&Delete", .flags = Hidden},
    };
    // The sheet, its two tabs and the list come after the three hidden buttons. The lambda
    // captures this, so the list is made for this procedure.
    for (ControlDeclaration& row :
         employeeOrderSheet([this](QWidget* parent) { return makeEmployeeList(*this, parent); }))
        d.controls.push_back(std::move(row));
    // The remaining buttons are appended after the sheet's declarations, keeping their declared
    // order.
    d.controls.insert(d.controls.end(), {
        {.useLabel = "?BROWSEPHONE", .kind = ControlKind::Button, .text = "Phones",
         .flags = Leading, .tip = "Browse phones...", .icon = QStyle::SP_DriveNetIcon},
        {.useLabel = "?BROWSEASSIGNEDTASKS", .kind = ControlKind::Button, .text = "Tasks",
         .flags = Leading, .tip = "Browse tasks...", .icon = QStyle::SP_FileDialogDetailedView},
        {.useLabel = "?SELECT", .kind = ControlKind::Button, .text = "&Select"},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    });
    // clang-format on
    declare(std::move(d));
}

bool BrowseEmployee::openTables() {
    return relation::Employee.open(ctx());
}

void BrowseEmployee::closeTables() {
    relation::Employee.close(ctx());
}

// The base build comes first because controls() and declared() can only find widgets once they
// exist, and followEmployeeOrders needs the finished sheet.
void BrowseEmployee::buildWindow() {
    BrowseProcedure::buildWindow();
    sheet_ = followEmployeeOrders(controls());
    // The Phones and Tasks control numbers are kept so that takeAccepted can recognise them.
    phones_ = declared(QStringLiteral("?BROWSEPHONE"));
    tasks_ = declared(QStringLiteral("?BROWSEASSIGNEDTASKS"));
    auto* list = controls().widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    list->setUpdateButtons(declared(QStringLiteral("?INSERT:2")),
                           declared(QStringLiteral("?CHANGE:2")),
                           declared(QStringLiteral("?DELETE:2")));
    list->setSelectButton(declared(QStringLiteral("?SELECT")));
    // Number 1 is the only number the hook's factory answers.
    list->setUpdateProcedure(&hook_, 1);
    setBrowse(list);
}

// Compares the accepted control against the numbers stored by buildWindow; anything else is left
// to BrowseProcedure.
void BrowseEmployee::takeAccepted(int control) {
    if (control == phones_) {
        callForEmployee(QStringLiteral("BrowseEmployeePhones"));
    } else if (control == tasks_) {
        callForEmployee(QStringLiteral("BrowseEmployeeTasks"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

// Does nothing when there is no list, or when the catalog cannot make `name`.
void BrowseEmployee::callForEmployee(const QString& name) {
    BrowseList* list = browse();
    if (!list)
        return;
    // An empty list leaves the buffer as it is: the called list shows that employee's rows.
    list->updateBuffer();
    // The procedure is found by name, so it must have been registered, as
    // registerEmployeeProcedures does for both names used here.
    auto callee = ProcedureCatalog::instance().make(name, ctx());
    if (!callee)
        return;
    // If the list is destroyed while the called procedure runs, the guarded pointer becomes null
    // and the return callback does nothing.
    QPointer<BrowseList> target(list);
    // When the callee returns, its result is ignored. The list is reset, because the callee may
    // have changed rows, and focus goes back to the list.
    call(std::move(callee), NoRequest, [target](int) {
        if (!target)
            return;
        target->resetList();
        target->setFocus();
    });
}

} // namespace orvalis
