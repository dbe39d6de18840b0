#include "employees/BrowseEmployeePhones.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/ListColumns.h"
#include "employees/PhoneTypes.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

void addPhoneColumns(BrowseList& list, bool standAlone) {
    BrowseColumn type =
        listColumn(standAlone ? QStringLiteral("Phone Type") : QStringLiteral("Type"),
                   PhoneField::PHONETYPE, standAlone ? 47 : 29, QStringLiteral("S1"));
    type.dropItems = phoneTypeItems();
    type.dropValues = phoneTypeCodes();
    list.addColumn(type);
    const int indent = standAlone ? 2 : 1;
    list.addColumn(listColumn(QStringLiteral("Phone Number"), PhoneField::PHONENUMBER,
                              standAlone ? 64 : 63, QStringLiteral("P(###) ###-####P"),
                              Qt::AlignLeft, indent, Qt::AlignLeft));
    list.addColumn(listColumn(QStringLiteral("Extension"), PhoneField::EXTENSION,
                              standAlone ? 43 : 41, QStringLiteral("n_6B"),
                              standAlone ? Qt::AlignRight : Qt::AlignLeft, indent,
                              standAlone ? Qt::AlignHCenter : Qt::AlignLeft));
    list.addColumn(listColumn(QStringLiteral("Other Description"), PhoneField::OTHERDESCRIPTION,
                              standAlone ? 80 : 100, QStringLiteral("s25"), Qt::AlignLeft, indent,
                              Qt::AlignLeft));
    list.addOrder({PHO_EMPLOYEEIDKEY, int(PhoneField::PHONETYPE), 1,
                   [](const Context& ctx) { return store::Values{qint64(ctx.EMP.EMPLOYEEID)}; }});
}

BrowseEmployeePhones::BrowseEmployeePhones(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseEmployeePhones"), CategoryBrowse) {}

bool BrowseEmployeePhones::openTables() {
    return relation::Employee.open(ctx());
}

void BrowseEmployeePhones::closeTables() {
    relation::Employee.close(ctx());
}

void BrowseEmployeePhones::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Browse employee phone numbers..."));
    w->setProperty("helpTopic", QStringLiteral("~BrowsePhoneNumbersForEmployee"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Phone, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->setStatusTip(QStringLiteral("Browsing Records"));
    addPhoneColumns(*list, true);

    QPushButton* insert =
        addWindowButton(c, QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"));
    QPushButton* change =
        addWindowButton(c, QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"));
    QPushButton* remove =
        addWindowButton(c, QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"));
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();
    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    // The tab is as wide as its text in bold, as the styles draw the tab shown.
    QFont bold = sheet->tabBar()->font();
    bold.setBold(true);
    sheet->tabBar()->setFont(bold);
    sheet->tabBar()->setElideMode(Qt::ElideNone);
    QWidget* page = c.addTab(c.number(sheet), QStringLiteral("?TAB1"),
                             QStringLiteral("Employee contact numbers..."));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(list);
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);

    auto* outer = new QVBoxLayout(w);
    outer->addWidget(sheet, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    row->addWidget(help);
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 257), dialogUnitsY(w, 120));
    w->resize(dialogUnitsX(w, 300), dialogUnitsY(w, 150));

    close_ = c.number(close);
    help_ = c.number(help);
    acceptOnClick(close_);
    acceptOnClick(help_);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setEditInPlace(true);
    setBrowse(list);
}

void BrowseEmployeePhones::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(QStringLiteral("~BrowsePhoneNumbersForEmployee"));
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

} // namespace orvalis
