#include "employees/SelectEmployee.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/EmployeeOrders.h"
#include "employees/ListColumns.h"
#include "employees/ListPosition.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

SelectEmployee::SelectEmployee(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("SelectEmployee"), CategoryLookup) {}

bool SelectEmployee::openTables() {
    return relation::Employee.open(ctx());
}

void SelectEmployee::closeTables() {
    relation::Employee.close(ctx());
}

void SelectEmployee::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Select employee record..."));
    w->setProperty("helpTopic", QStringLiteral("~SelectEmployee"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Employee, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->setStatusTip(QStringLiteral("Browsing Records"));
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

    QPushButton* select = addWindowButton(c, QStringLiteral("?SELECT:2"), QStringLiteral("&Select"),
                                          QStyle::SP_DialogApplyButton);
    sheet_ = addEmployeeOrderSheet(c, *list);
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    auto* outer = new QVBoxLayout(w);
    outer->addWidget(sheet_, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : {select, close, help})
        row->addWidget(b);
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 300), dialogUnitsY(w, 180));
    w->resize(dialogUnitsX(w, 380), dialogUnitsY(w, 200));

    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    list->setSelectButton(c.number(select));
    setBrowse(list);
}

void SelectEmployee::opened() {
    // The caller's employee, as the buffer holds it before the list reads its first page.
    const EmployeeRecord wanted = ctx().EMP;
    BrowseProcedure::opened();
    if (!browse()->selecting())
        return;
    BrowseList& list = *browse();
    ctx().EMP = wanted;
    if (wanted.EMPLOYEEID != 0 && table::Employee.fetch(ctx(), EMP_EmployeeIdKey)) {
        list.positionOn(table::Employee.position(ctx()));
        return;
    }
    ctx().EMP = wanted;
    positionAtBuffer(list, EMP_LASTNAMEKEY);
}

void SelectEmployee::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(QStringLiteral("~SelectEmployee"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

} // namespace orvalis
