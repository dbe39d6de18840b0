#include "employees/UpdateEmployeePhones.h"

#include "components/DialogUnits.h"
#include "components/WindowButton.h"
#include "employees/PhoneTypes.h"
#include "runtime/window/WindowEngine.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

UpdateEmployeePhones::UpdateEmployeePhones(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateEmployeePhones"), TableId::Phone) {
    // The list that calls the form has set the employee the number belongs to.
    keepOnInsert({int(PhoneField::EMPLOYEEID)});
}

void UpdateEmployeePhones::buildWindow() {
    QWidget* w = window();
    w->setProperty("helpTopic", QStringLiteral("~UpdatePhone"));
    WindowControls& c = controls();
    auto* outer = new QVBoxLayout(w);
    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    outer->addWidget(sheet, 1);
    QWidget* general =
        c.addTab(c.number(sheet), QStringLiteral("?TAB1"), QStringLiteral("General..."));
    const int tab = c.number(general);
    auto* grid = new QGridLayout(general);

    auto* group = c.create<QGroupBox>(ControlKind::Option, QStringLiteral("?PHO:PHONETYPE"), tab);
    group->setTitle(QStringLiteral("Phone type"));
    group_ = c.number(group);
    auto* radioRow = new QHBoxLayout(group);
    int n = 0;
    for (const PhoneType& type : phoneTypes()) {
        auto* radio = c.create<QRadioButton>(
            ControlKind::Radio, QStringLiteral("?PHO:PHONETYPE:RADIO%1").arg(++n), group_);
        radio->setText(type.shown);
        radioRow->addWidget(radio);
        radios_ << c.number(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, code = type.code] { chooseType(code); });
    }
    grid->addWidget(group, 0, 0, 1, 2);

    struct Entry {
        const char* prompt;
        const char* promptText;
        const char* useLabel;
        PhoneField field;
        const char* picture;
        const char* status;
        int width;
    };
    const Entry entries[] = {
        {"?PHO:PHONENUMBER:PROMPT", "&Phone Number:", "?PHO:PHONENUMBER", PhoneField::PHONENUMBER,
         "P(###) ###-####PB", "Employee's phone number", 64},
        {"?PHO:EXTENTION:PROMPT", "Extension:", "?PHO:EXTENSION", PhoneField::EXTENSION, "n_6B",
         "Employee's Phone Extention", 30},
        {"?PHO:OTHERDESCRIPTION:PROMPT", "Other Description:", "?PHO:OTHERDESCRIPTION",
         PhoneField::OTHERDESCRIPTION, "s25", "Enter Descripton of Special Note", 110},
    };
    int row = 1;
    for (const Entry& e : entries) {
        auto* prompt = c.create<QLabel>(ControlKind::Prompt, QString::fromLatin1(e.prompt), tab);
        prompt->setText(QString::fromLatin1(e.promptText));
        auto* entry = c.create<QLineEdit>(ControlKind::Entry, QString::fromLatin1(e.useLabel), tab);
        entry->setStatusTip(QString::fromLatin1(e.status));
        entry->setMinimumWidth(dialogUnitsX(entry, e.width));
        if (e.field == PhoneField::PHONENUMBER)
            entry->setAlignment(Qt::AlignRight);
        prompt->setBuddy(entry);
        grid->addWidget(prompt, row, 0);
        grid->addWidget(entry, row, 1, Qt::AlignLeft);
        ++row;
        bindField(c.number(entry), int(e.field), QString::fromLatin1(e.picture));
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    QPushButton* ok = addWindowButton(c, QStringLiteral("?OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogApplyButton);
    QPushButton* cancel = addWindowButton(c, QStringLiteral("?CANCEL"), QStringLiteral("Cancel"),
                                          QStyle::SP_DialogCancelButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {ok, cancel, help})
        buttons->addWidget(b);
    outer->addLayout(buttons);

    setRequestTitles(QStringLiteral("Add a telephone record..."),
                     QStringLiteral("Change a telephone record..."), QStringLiteral("View Record"));
    setButtons(c.number(ok), c.number(cancel), c.number(help), QStringLiteral("~UpdatePhone"));
    w->setFixedSize(w->sizeHint().expandedTo(QSize(dialogUnitsX(w, 200), dialogUnitsY(w, 110))));
}

void UpdateEmployeePhones::primeRecord() {
    auto& PHO = ctx().PHO;
    PHO.PHONETYPE = QStringLiteral("H");
    PHO.OTHERDESCRIPTION = QStringLiteral("Home telephone");
}

void UpdateEmployeePhones::opened() {
    FormProcedure::opened();
    showType();
    controls().widget(radios_.first())->setFocus(Qt::OtherFocusReason);
}

void UpdateEmployeePhones::chooseType(const QString& code) {
    if (!phoneType(code))
        return;
    acceptTouched();
    ctx().PHO.PHONETYPE = code;
    describe();
}

bool UpdateEmployeePhones::acceptControl(int control) {
    if (control == group_)
        describe();
    return true;
}

void UpdateEmployeePhones::describe() {
    // What was typed elsewhere is taken first: the window is shown again from the buffer.
    acceptTouched();
    auto& PHO = ctx().PHO;
    PHO.OTHERDESCRIPTION = describedPhone(PHO.PHONETYPE, PHO.OTHERDESCRIPTION);
    display();
    showType();
}

void UpdateEmployeePhones::showType() {
    const int at = phoneTypeCodes().indexOf(ctx().PHO.PHONETYPE);
    for (int i = 0; i < radios_.size(); ++i) {
        auto* radio = controls().widget<QRadioButton>(radios_[i]);
        radio->setAutoExclusive(false);
        radio->setChecked(i == at);
        radio->setAutoExclusive(true);
    }
}

} // namespace orvalis
