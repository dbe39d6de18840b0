#include "employees/BrowseEmployee.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/EmployeeOrders.h"
#include "employees/ListColumns.h"
#include "employees/UpdateEmployee.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

BrowseEmployee::BrowseEmployee(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployee"), CategoryBrowse),
      hook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          // The employee form is the window's only update procedure.
          if (number != 1)
              return nullptr;
          return std::make_unique<UpdateEmployee>(this->ctx());
      }) {}

bool BrowseEmployee::openTables() {
    return relation::Employee.open(ctx());
}

void BrowseEmployee::closeTables() {
    relation::Employee.close(ctx());
}

void BrowseEmployee::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Browse the employee file..."));
    w->setProperty("helpTopic", QStringLiteral("~BrowseEmployee"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Employee, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->setStatusTip(QStringLiteral("Browsing Records"));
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

    QPushButton* insert =
        addWindowButton(c, QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"));
    QPushButton* change =
        addWindowButton(c, QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"));
    QPushButton* remove =
        addWindowButton(c, QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"));
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();
    sheet_ = addEmployeeOrderSheet(c, *list);
    QPushButton* phones = addWindowButton(c, QStringLiteral("?BROWSEPHONE"),
                                          QStringLiteral("Phones"), QStyle::SP_DriveNetIcon);
    phones->setToolTip(QStringLiteral("Browse phones..."));
    QPushButton* tasks =
        addWindowButton(c, QStringLiteral("?BROWSEASSIGNEDTASKS"), QStringLiteral("Tasks"),
                        QStyle::SP_FileDialogDetailedView);
    tasks->setToolTip(QStringLiteral("Browse tasks..."));
    QPushButton* select = addWindowButton(c, QStringLiteral("?SELECT"), QStringLiteral("&Select"));
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);

    auto* outer = new QVBoxLayout(w);
    outer->addWidget(sheet_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(phones);
    row->addWidget(tasks);
    row->addStretch();
    for (QPushButton* b : {select, close, help})
        row->addWidget(b);
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 357), dialogUnitsY(w, 187));
    w->resize(dialogUnitsX(w, 420), dialogUnitsY(w, 210));

    close_ = c.number(close);
    help_ = c.number(help);
    phones_ = c.number(phones);
    tasks_ = c.number(tasks);
    for (int button : {close_, help_, phones_, tasks_})
        acceptOnClick(button);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setSelectButton(c.number(select));
    list->setUpdateProcedure(&hook_, 1);
    setBrowse(list);
}

void BrowseEmployee::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(QStringLiteral("~BrowseEmployee"));
    } else if (control == phones_) {
        callForEmployee(QStringLiteral("BrowseEmployeePhones"));
    } else if (control == tasks_) {
        callForEmployee(QStringLiteral("BrowseEmployeeTasks"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

void BrowseEmployee::callForEmployee(const QString& name) {
    BrowseList* list = browse();
    if (!list)
        return;
    // An empty list leaves the buffer as it is: the called list shows that employee's rows.
    list->updateBuffer();
    auto callee = ProcedureCatalog::instance().make(name, ctx());
    if (!callee)
        return;
    QPointer<BrowseList> target(list);
    call(std::move(callee), NoRequest, [target](int) {
        if (!target)
            return;
        target->resetList();
        target->setFocus();
    });
}

} // namespace orvalis
