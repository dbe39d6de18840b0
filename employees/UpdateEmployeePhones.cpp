/*
 * Declares and runs the phone form: one tab with a group of radio buttons, one per entry of
 * phoneTypes(), followed by the number, extension and description entries. buildWindow places the
 * radios in the group's row and binds each click to chooseType with that type's code. A new record
 * is primed as type H with a home description, and opened shows the buffer's type and focuses the
 * first radio. Choosing a type, or accepting the group, goes through describe, which takes the
 * typed entries, replaces the description through describedPhone and shows the buffer again.
 */
#include "employees/UpdateEmployeePhones.h"

#include "components/DialogUnits.h"
#include "components/WindowDeclaration.h"
#include "employees/PhoneTypes.h"
#include "runtime/window/WindowEngine.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace orvalis {

namespace {

// Use label of the group. It is also the tab the radios are declared on, and buildWindow finds the
// group by it.
const QString kTypes = QStringLiteral("?PHO:PHONETYPE");

QString radioLabel(int n) {
    // Labels are numbered from 1 in phoneTypes() order, by the constructor and buildWindow alike.
    return QStringLiteral("?PHO:PHONETYPE:RADIO%1").arg(n);
}

} // namespace

UpdateEmployeePhones::UpdateEmployeePhones(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateEmployeePhones"), TableId::Phone) {
    // The list that calls the form has set the employee the number belongs to.
    keepOnInsert({int(PhoneField::EMPLOYEEID)});

    const auto field = [](PhoneField f) { return int(f); };
    const QString general = QStringLiteral("?TAB1");
    WindowDeclaration d;
    d.insertTitle = QStringLiteral("Add a telephone record...");
    d.changeTitle = QStringLiteral("Change a telephone record...");
    d.viewTitle = QStringLiteral("View Record");
    d.helpTopic = QStringLiteral("~UpdatePhone");
    // clang-format off
    d.controls = {
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = general, .kind = ControlKind::Tab, .text = "General..."},
        {.useLabel = kTypes, .kind = ControlKind::Option, .tab = general,
         .make = [](QWidget* parent) {
             auto* group = new QGroupBox(QStringLiteral("Phone type"), parent);
             new QHBoxLayout(group);
             return group;
         }},
    };
    // One radio button a type, in the group's row; each chooses its type.
    int n = 0;
    for (const PhoneType& type : phoneTypes())
        d.controls.push_back(
            {.useLabel = radioLabel(++n), .kind = ControlKind::Radio, .tab = kTypes,
             .flags = SelfPlaced,
             .make = [shown = type.shown](QWidget* parent) {
                 // The button shows the type's shown text; its code is bound separately in
                 // buildWindow.
                 return new QRadioButton(shown, parent);
             }});
    d.controls.insert(d.controls.end(), {
        {.useLabel = "?PHO:PHONENUMBER:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "&Phone Number:"},
        {.useLabel = "?PHO:PHONENUMBER", .kind = ControlKind::Entry, .tab = general,
         .field = field(PhoneField::PHONENUMBER), .picture = "P(###) ###-####PB",
         .status = "Employee's phone number", .width = 64},
        {.useLabel = "?PHO:EXTENTION:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Extension:"},
        {.useLabel = "?PHO:EXTENSION", .kind = ControlKind::Entry, .tab = general,
         .field = field(PhoneField::EXTENSION), .picture = "n_6B",
         .status = "Employee's Phone Extention", .width = 30},
        {.useLabel = "?PHO:OTHERDESCRIPTION:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Other Description:"},
        {.useLabel = "?PHO:OTHERDESCRIPTION", .kind = ControlKind::Entry, .tab = general,
         .field = field(PhoneField::OTHERDESCRIPTION), .picture = "s25",
         .status = "Enter Descripton of Special Note", .width = 110},
        {.useLabel = "?OK", .kind = ControlKind::Button, .text = "OK",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CANCEL", .kind = ControlKind::Button, .text = "Cancel",
         .icon = QStyle::SP_DialogCancelButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    });
    // clang-format on
    declare(std::move(d));
}

void UpdateEmployeePhones::buildWindow() {
    FormProcedure::buildWindow();
    WindowControls& c = controls();
    group_ = declared(kTypes);
    QLayout* row = c.widget(group_)->layout();
    // The n-th radio is bound to the n-th type's code, so phoneTypes() must give the same list
    // here as in the constructor.
    const QList<PhoneType> types = phoneTypes();
    for (int n = 1; n <= int(types.size()); ++n) {
        auto* radio = c.widget<QRadioButton>(declared(radioLabel(n)));
        row->addWidget(radio);
        radios_ << c.number(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, code = types[n - 1].code] { chooseType(code); });
    }
    c.widget<QLineEdit>(declared(QStringLiteral("?PHO:PHONENUMBER")))->setAlignment(Qt::AlignRight);
    QWidget* w = window();
    // Each dimension is the larger of the size hint and 200 by 110 dialog units.
    w->setFixedSize(w->sizeHint().expandedTo(QSize(dialogUnitsX(w, 200), dialogUnitsY(w, 110))));
}

void UpdateEmployeePhones::primeRecord() {
    auto& PHO = ctx().PHO;
    // A new number starts as type H, with a description to match.
    PHO.PHONETYPE = QStringLiteral("H");
    PHO.OTHERDESCRIPTION = QStringLiteral("Home telephone");
}

void UpdateEmployeePhones::opened() {
    FormProcedure::opened();
    showType();
    controls().widget(radios_.first())->setFocus(Qt::OtherFocusReason);
}

void UpdateEmployeePhones::chooseType(const QString& code) {
    // phoneType is false for an unknown code, which leaves the buffer as it was.
    if (!phoneType(code))
        return;
    acceptTouched();
    ctx().PHO.PHONETYPE = code;
    describe();
}

bool UpdateEmployeePhones::acceptControl(int control) {
    // Accepting the group works out the description again for the type it holds.
    if (control == group_)
        describe();
    return true;
}

void UpdateEmployeePhones::describe() {
    // What was typed elsewhere is taken first: the window is shown again from the buffer.
    acceptTouched();
    auto& PHO = ctx().PHO;
    // describedPhone receives the type and the current description; its result replaces the
    // description before display() shows the buffer.
    PHO.OTHERDESCRIPTION = describedPhone(PHO.PHONETYPE, PHO.OTHERDESCRIPTION);
    display();
    showType();
}

void UpdateEmployeePhones::showType() {
    // indexOf gives -1 for a code not in the list, so no radio is checked. Exclusivity is off
    // while setting so that a checked button can be cleared.
    const qsizetype at = phoneTypeCodes().indexOf(ctx().PHO.PHONETYPE);
    for (int i = 0; i < radios_.size(); ++i) {
        auto* radio = controls().widget<QRadioButton>(radios_[i]);
        radio->setAutoExclusive(false);
        radio->setChecked(i == at);
        radio->setAutoExclusive(true);
    }
}

} // namespace orvalis
