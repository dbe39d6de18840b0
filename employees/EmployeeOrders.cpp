#include "employees/EmployeeOrders.h"

#include "components/BrowseList.h"
#include "runtime/window/WindowEngine.h"

#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

void addEmployeeOrders(BrowseList& list) {
    list.addOrder({EMP_LASTNAMEKEY, int(EmployeeField::LASTNAME), 0, {}});
    list.addOrder({EMP_SOCIALSECURITYNUMBERKEY, int(EmployeeField::SOCIALSECURITYNUMBER), 0, {}});
}

QTabWidget* addEmployeeOrderSheet(WindowControls& controls, BrowseList& list) {
    auto* sheet = controls.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    const QString tabs[] = {QStringLiteral("Name..."), QStringLiteral("Social security number...")};
    for (int i = 0; i < 2; ++i) {
        QWidget* page =
            controls.addTab(controls.number(sheet), QStringLiteral("?TAB%1").arg(i + 1), tabs[i]);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(2, 2, 2, 2);
    }
    sheet->widget(0)->layout()->addWidget(&list);
    QObject::connect(sheet, &QTabWidget::currentChanged, &list, [sheet, &list](int index) {
        if (index < 0)
            return;
        sheet->widget(index)->layout()->addWidget(&list);
        list.setOrder(index == 1 ? 1 : 0);
        list.setFocus();
    });
    return sheet;
}

} // namespace orvalis
