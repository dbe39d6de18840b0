/*
 * Declares and runs the employee form with four tabs: General, built from the kGeneral rows with a
 * lookup button beside the state code; More, with marital status radios, two date spins and the
 * job title; Tasks, listing assigned tasks; and Phones, whose list opens the phone form.
 * lookupHook_ makes the called procedures by number. buildWindow, run after the base has made the
 * controls, records the control numbers that opened, the state checks and the radio handlers use.
 * A state code is checked on leaving its field through acceptControl and checkState, and an
 * unknown one opens the state lookup, whose answer arrives in stateChosen.
 */
#include "employees/UpdateEmployee.h"

#include "components/BrowseList.h"
#include "components/DialogUnits.h"
#include "components/WindowDeclaration.h"
#include "data/RelationObject.h"
#include "employees/AssignedTasks.h"
#include "employees/BrowseEmployeePhones.h"
#include "employees/EntryCase.h"
#include "employees/SelectState.h"
#include "employees/UpdateEmployeePhones.h"
#include "runtime/window/WindowEngine.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

namespace orvalis {

namespace {

// Procedure numbers for lookupHook_: the factory below makes SelectState for 1 and
// UpdateEmployeePhones for 2, and nothing for any other number.
enum Lookup { StateLookup = 1, PhoneUpdate = 2 };

// One entry of the General tab: its prompt, the field it edits and how.
struct EntryRow {
    const char* prompt;
    const char* promptText;
    const char* useLabel;
    EmployeeField field;
    const char* picture;
    bool required;
    std::optional<EntryCase> entryCase;
    const char* status;
    int width; // dialog units
};

// One row per General entry, in screen order. The constructor declares a prompt and an entry for
// each row, and buildWindow walks the same rows to set the typing case and to find the social
// security and state controls.
const EntryRow kGeneral[] = {
    {"?EMP:SOCIALSECURITYNUMBER:PROMPT", "Social Security Number:", "?EMP:SOCIALSECURITYNUMBER",
     EmployeeField::SOCIALSECURITYNUMBER, "P###-##-####P", true, std::nullopt,
     "Enter the employee's social security number", 50},
    {"?EMP:FIRSTNAME:PROMPT", "First Name:", "?EMP:FIRSTNAME", EmployeeField::FIRSTNAME, "s20",
     true, EntryCase::Capitalised, "Enter the employee's first name", 84},
    {"?EMP:MIDDLEINITIAL:PROMPT", "Middle Initial:", "?EMP:MIDDLEINITIAL",
     EmployeeField::MIDDLEINITIAL, "s1", false, EntryCase::Upper,
     "Enter the employee's middle inital", 14},
    {"?EMP:LASTNAME:PROMPT", " Last Name:", "?EMP:LASTNAME", EmployeeField::LASTNAME, "s20", true,
     EntryCase::Capitalised, "Enter the employee's last name", 84},
    {"?EMP:STREET", "Street:", "?EMP:ADDRESS", EmployeeField::ADDRESS, "s35", false, std::nullopt,
     "Enter the employee's address", 140},
    {"?EMP:SUITEPROMPT", "Suite:", "?EMP:ADDRESS2", EmployeeField::ADDRESS2, "s35", false,
     std::nullopt, "Enter the employee's address (suite#, apt#, etc.)", 140},
    {"?EMP:CITY:PROMPT", "City:", "?EMP:CITY", EmployeeField::CITY, "s20", false,
     EntryCase::Capitalised, "Enter the city name", 84},
    {"?EMP:STATECODE:PROMPT", "State:", "?EMP:STATECODE", EmployeeField::STATECODE, "s2", false,
     EntryCase::Upper, "State two letter abbreviation", 16},
    {"?EMP:ZIP:PROMPT", "Zip:", "?EMP:ZIP", EmployeeField::ZIP, "s10", false, std::nullopt,
     "Enter the five or ten digit zip code", 44},
};

struct MaritalStatus {
    const char* code;
    const char* meaning;
};
// Array order is radio order: RADIO1 is S, RADIO2 is M, and so on. showMaritalStatus matches
// marital_[i] to the i-th code, so the i-th radio always stands for the i-th entry here.
const MaritalStatus kMaritalStatuses[] = {
    {"S", "Single"}, {"M", "Married"}, {"D", "Divorced"}, {"W", "Widowed"}};

} // namespace

UpdateEmployee::UpdateEmployee(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateEmployee"), TableId::Employee),
      lookupHook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          if (number == StateLookup)
              return std::make_unique<SelectState>(this->ctx());
          if (number == PhoneUpdate)
              return std::make_unique<UpdateEmployeePhones>(this->ctx());
          return nullptr;
      }) {
    // Entry declarations take the field as a plain int.
    const auto field = [](EmployeeField f) { return int(f); };
    const QString general = QStringLiteral("?GENERALTAB");
    const QString more = QStringLiteral("?MORETAB");
    const QString phones = QStringLiteral("?PHONETAB");
    WindowDeclaration d;
    d.insertTitle = QStringLiteral("Insert an employee record...");
    d.changeTitle = QStringLiteral("Change an employee record...");
    d.viewTitle = QStringLiteral("View Record");
    d.helpTopic = QStringLiteral("~UpdateEmployee");
    std::vector<ControlDeclaration>& c = d.controls;
    c.push_back({.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet});
    c.push_back({.useLabel = general, .kind = ControlKind::Tab, .text = "General..."});
    for (const EntryRow& e : kGeneral) {
        c.push_back({.useLabel = QString::fromLatin1(e.prompt),
                     .kind = ControlKind::Prompt,
                     .tab = general,
                     .text = QString::fromLatin1(e.promptText)});
        c.push_back({.useLabel = QString::fromLatin1(e.useLabel),
                     .kind = ControlKind::Entry,
                     .tab = general,
                     .field = field(e.field),
                     .picture = QString::fromLatin1(e.picture),
                     .flags = e.required ? Required : NoFlags,
                     .status = QString::fromLatin1(e.status),
                     .width = e.width});
        // The lookup button is declared right after the state entry and placed beside it;
        // takeAccepted routes its accept to callStateLookup.
        if (e.field == EmployeeField::STATECODE)
            c.push_back({.useLabel = "?CALLLOOKUP",
                         .kind = ControlKind::Button,
                         .tab = general,
                         .flags = Beside,
                         .tip = "Select state...",
                         .icon = QStyle::SP_FileDialogContentsView});
    }
    // clang-format off
    c.insert(c.end(), {
        {.useLabel = more, .kind = ControlKind::Tab, .text = "More..."},
        {.useLabel = "?MARIATLSTATUSPROMPT", .kind = ControlKind::Prompt, .tab = more,
         .text = "&Marital status:"},
        {.useLabel = "?EMP:MARITALSTATUS", .kind = ControlKind::Option, .tab = more,
         .make = [](QWidget* parent) {
             auto* group = new QGroupBox(QStringLiteral("Marital status"), parent);
             // The row starts empty: the radios are SelfPlaced, and buildWindow adds them to this
             // layout.
             new QHBoxLayout(group);
             return group;
         }},
    });
    int n = 0;
    // This produces the labels RADIO1 to RADIO4, one per status; buildWindow rebuilds the same
    // labels by counting from 1.
    for (const MaritalStatus& m : kMaritalStatuses)
        c.push_back({.useLabel = QStringLiteral("?EMP:MARITALSTATUS:RADIO%1").arg(++n),
                     .kind = ControlKind::Radio, .tab = "?EMP:MARITALSTATUS",
                     .flags = SelfPlaced, .tip = QString::fromLatin1(m.meaning),
                     .make = [code = QString::fromLatin1(m.code)](QWidget* parent) {
                         // The button's text is the code itself, for example M. The click handler
                         // in buildWindow stores radio->text() into MARITALSTATUS, so the text
                         // must stay the bare code.
                         return new QRadioButton(code, parent);
                     }});
    // Both date fields open the picker with the one caption.
    const QString forCalendar = QStringLiteral("Double click for calendar...");
    const QString calendar = QStringLiteral("Select birth date...");
    c.insert(c.end(), {
        {.useLabel = "?EMP:BIRTHDATE:PROMPT", .kind = ControlKind::Prompt, .tab = more,
         .text = "Birth Date:"},
        {.useLabel = "?EMP:BIRTHDATE", .kind = ControlKind::Spin, .tab = more,
         .field = field(EmployeeField::BIRTHDATE), .picture = "d2",
         .status = "Enter the employee's birth date...", .tip = forCalendar, .width = 60,
         .calendar = calendar},
        {.useLabel = "?EMP:DATEHIRED:PROMPT", .kind = ControlKind::Prompt, .tab = more,
         .text = "Date Hired:"},
        {.useLabel = "?EMP:DATEHIRED", .kind = ControlKind::Spin, .tab = more,
         .field = field(EmployeeField::DATEHIRED), .picture = "d2",
         .status = "Enter the date hired...", .tip = forCalendar, .width = 60,
         .calendar = calendar},
        {.useLabel = "?EMP:JOBTITLE:PROMPT", .kind = ControlKind::Prompt, .tab = more,
         .text = "Job Title:"},
        {.useLabel = "?EMP:JOBTITLE", .kind = ControlKind::Entry, .tab = more,
         .field = field(EmployeeField::JOBTITLE), .picture = "s35",
         .status = "Enter the employee's job title", .width = 140},
        {.useLabel = "?TASKTAB", .kind = ControlKind::Tab, .text = "Tasks..."},
        {.useLabel = "?LIST:2", .kind = ControlKind::List, .tab = "?TASKTAB",
         .status = "Browsing Records",
         .make = [this](QWidget* parent) { return makeTaskList(parent); }},
        {.useLabel = phones, .kind = ControlKind::Tab, .text = "Phones..."},
        {.useLabel = "?PHONELIST", .kind = ControlKind::List, .tab = phones,
         .status = "Browsing Records",
         .make = [this](QWidget* parent) {
             // phones_ stays null until this make runs as the controls are built; buildWindow and
             // opened use it afterwards.
             phones_ = new BrowseList(*this, TableId::Phone, parent);
             addPhoneColumns(*phones_, false);
             return phones_;
         }},
        {.useLabel = "?INSERT", .kind = ControlKind::Button, .tab = phones, .text = "&Insert",
         .flags = SelfPlaced, .icon = QStyle::SP_FileDialogNewFolder},
        {.useLabel = "?CHANGE", .kind = ControlKind::Button, .tab = phones, .text = "&Change",
         .flags = SelfPlaced, .icon = QStyle::SP_FileDialogContentsView},
        {.useLabel = "?DELETE", .kind = ControlKind::Button, .tab = phones, .text = "&Delete",
         .flags = SelfPlaced, .icon = QStyle::SP_TrashIcon},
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

// Defined here, where AssignedTasks is a complete type, so the unique_ptr can delete it.
UpdateEmployee::~UpdateEmployee() = default;

bool UpdateEmployee::openTables() {
    if (!FormProcedure::openTables())
        return false;
    // If the Tasks table cannot be opened, the tables the base opened are closed again, so a
    // failure leaves none of them open.
    if (table::Tasks.open(ctx()))
        return true;
    FormProcedure::closeTables();
    return false;
}

void UpdateEmployee::closeTables() {
    // A new employee that is not saved goes again with the numbers already added for it.
    QString& reserved = ctx().reservedPosition(TableId::Employee);
    if (request() == InsertRecord && response() != RequestCompleted && !reserved.isEmpty()) {
        // The Employee buffer is saved and restored around the fetch and the remove, so the record
        // at the reserved position never stays in it. The remove's result is ignored.
        const store::Snapshot saved = table::Employee.save(ctx());
        if (table::Employee.fetchAt(ctx(), reserved))
            (void)relation::Employee.remove(ctx());
        table::Employee.restore(ctx(), saved);
    }
    // Tasks is closed only when it is open, and before the base tables.
    if (table::Tasks.isOpen(ctx()))
        table::Tasks.close(ctx());
    FormProcedure::closeTables();
}

QWidget* UpdateEmployee::makeTaskList(QWidget* parent) {
    // The list reads the Assigned table. AssignedTasks, owned by assigned_, wraps the list and
    // adds the columns from Tasks fields.
    tasks_ = new BrowseList(*this, TableId::Assigned, parent);
    assigned_ = std::make_unique<AssignedTasks>(*tasks_);
    assigned_->addColumn(QStringLiteral("Title"), TasksField::TITLE, 53, QStringLiteral("s40"));
    assigned_->addColumn(QStringLiteral("Start date"), TasksField::STARTDATE, 48,
                         QStringLiteral("D2B"));
    assigned_->addColumn(QStringLiteral("Completion date"), TasksField::COMPLETIONDATE, 57,
                         QStringLiteral("D2B"));
    assigned_->addColumn(QStringLiteral("Status"), TasksField::STATUS, 60, QStringLiteral("s15"));
    assigned_->addColumn(QStringLiteral("Duration"), TasksField::DURATION, 24,
                         QStringLiteral("N_3B"));
    assigned_->addColumn(QStringLiteral("Level"), TasksField::LEVEL, 24, QStringLiteral("N_6B"));
    assigned_->addColumn(QStringLiteral("Description"), TasksField::DESCRIPTION, 1020,
                         QStringLiteral("s255"));
    return tasks_;
}

void UpdateEmployee::buildWindow() {
    FormProcedure::buildWindow();
    WindowControls& c = controls();
    for (const EntryRow& e : kGeneral) {
        const int number = declared(QString::fromLatin1(e.useLabel));
        if (e.entryCase)
            setEntryCase(c.widget<QLineEdit>(number), *e.entryCase);
        // state_ stays 0 until it is set here, and eventFilter ignores focus events while it is 0.
        if (e.field == EmployeeField::SOCIALSECURITYNUMBER)
            ssn_ = number;
        if (e.field == EmployeeField::STATECODE)
            state_ = number;
    }
    setEntryCase(c.widget<QLineEdit>(declared(QStringLiteral("?EMP:JOBTITLE"))),
                 EntryCase::Capitalised);
    // Leaving the state field always checks it, even when nothing was typed.
    c.widget(state_)->installEventFilter(this);
    lookup_ = declared(QStringLiteral("?CALLLOOKUP"));
    QWidget* lookup = c.widget(lookup_);
    // The icon-only button is held to at least 14 by 12 dialog units.
    lookup->setMinimumSize(dialogUnitsX(lookup, 14), dialogUnitsY(lookup, 12));

    // The marital status buttons in their group's row, the prompt's accelerator on the first.
    QLayout* radios = c.widget(declared(QStringLiteral("?EMP:MARITALSTATUS")))->layout();
    for (int n = 1; n <= int(std::size(kMaritalStatuses)); ++n) {
        auto* radio =
            c.widget<QRadioButton>(declared(QStringLiteral("?EMP:MARITALSTATUS:RADIO%1").arg(n)));
        radios->addWidget(radio);
        // marital_ gets the control numbers in array order, which showMaritalStatus relies on. A
        // click writes the button's text straight into the Employee buffer.
        marital_ << c.number(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, code = radio->text()] { ctx().EMP.MARITALSTATUS = code; });
    }
    // The prompt's &M accelerator then moves focus to the first radio.
    c.widget<QLabel>(declared(QStringLiteral("?MARIATLSTATUSPROMPT")))
        ->setBuddy(c.widget(marital_.first()));

    // The phone list's buttons in a row below it.
    QLayout* page = c.widget(declared(QStringLiteral("?PHONETAB")))->layout();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const int insert = declared(QStringLiteral("?INSERT"));
    const int change = declared(QStringLiteral("?CHANGE"));
    const int remove = declared(QStringLiteral("?DELETE"));
    for (int button : {insert, change, remove})
        buttons->addWidget(c.widget(button));
    // The row is added only when the page's layout is a box layout; otherwise the buttons are not
    // placed.
    if (auto* box = qobject_cast<QBoxLayout*>(page))
        box->addLayout(buttons);
    phones_->setUpdateButtons(insert, change, remove);
    // Insert and change on the phone list run procedure 2 of lookupHook_, the phone form.
    phones_->setUpdateProcedure(&lookupHook_, PhoneUpdate);

    // Not resizable by the user.
    QWidget* w = window();
    // Each dimension is the larger of the size hint and 300 by 190 dialog units.
    w->setFixedSize(w->sizeHint().expandedTo(QSize(dialogUnitsX(w, 300), dialogUnitsY(w, 190))));
}

void UpdateEmployee::opened() {
    // The lists are opened before the base form opens. Afterwards the State buffer and the radios
    // are filled from the Employee buffer the base has shown.
    phones_->open();
    tasks_->open();
    FormProcedure::opened();
    fetchState();
    showMaritalStatus();
    focusControl(ssn_);
    // The number the form opens on is typed over, as a field reached with Tab is.
    controls().widget<QLineEdit>(ssn_)->selectAll();
}

bool UpdateEmployee::closing() {
    // The caller's Phone, Assigned and State buffers are as they were before the lists read.
    phones_->restoreBuffer();
    tasks_->restoreBuffer();
    // The base closing decides whether the form closes, and its result is passed on.
    return FormProcedure::closing();
}

void UpdateEmployee::showMaritalStatus() {
    for (int i = 0; i < marital_.size(); ++i) {
        auto* radio = controls().widget<QRadioButton>(marital_[i]);
        // Exclusivity is switched off while setting because Qt does not let an auto-exclusive
        // button be unchecked. With it off, a status that matches no code, such as an empty one,
        // leaves every radio unchecked.
        radio->setAutoExclusive(false);
        radio->setChecked(ctx().EMP.MARITALSTATUS == QString::fromLatin1(kMaritalStatuses[i].code));
        radio->setAutoExclusive(true);
    }
}

void UpdateEmployee::fetchState() {
    auto& STA = ctx().STA;
    STA.STATECODE = ctx().EMP.STATECODE;
    // On a miss the name is cleared but the code stays, so a code not in the table shows no name.
    if (!table::State.fetch(ctx(), STA_STATECODEKEY))
        STA.STATENAME.clear();
}

bool UpdateEmployee::acceptControl(int control) {
    // The check runs only when this field alone is accepted, not while acceptingAll() is true. The
    // result is always true, so this override never refuses a control.
    if (control == state_ && !acceptingAll())
        checkState();
    return true;
}

void UpdateEmployee::checkState() {
    // A blank code, for example spaces only, opens no lookup: fetchState just loads the State
    // buffer for it.
    if (ctx().EMP.STATECODE.trimmed().isEmpty()) {
        fetchState();
        return;
    }
    auto& STA = ctx().STA;
    STA.STATECODE = ctx().EMP.STATECODE;
    // A known code ends here, with the State buffer filled.
    if (table::State.fetch(ctx(), STA_STATECODEKEY))
        return;
    STA.STATENAME.clear();
    // The QPointer makes the callback do nothing if the form has been deleted by the time it runs.
    QPointer<UpdateEmployee> self(this);
    lookupHook_.run(StateLookup, SelectRecord, [self](int response) {
        if (self)
            self->stateChosen(response);
    });
}

void UpdateEmployee::callStateLookup() {
    // What was typed is taken first, so a code just entered reaches the Employee buffer before
    // fetchState copies it. The lookup then opens even for a known code, on that state.
    acceptTouched();
    fetchState();
    QPointer<UpdateEmployee> self(this);
    lookupHook_.run(StateLookup, SelectRecord, [self](int response) {
        if (self)
            self->stateChosen(response);
    });
}

void UpdateEmployee::stateChosen(int response) {
    // Only a completed choice changes the employee's code. The fetchState call afterwards brings
    // the State buffer back in line with that code, however the list closed.
    if (response == RequestCompleted)
        ctx().EMP.STATECODE = ctx().STA.STATECODE;
    display();
    fetchState();
    if (response != RequestCompleted) {
        // The code stays as typed, and leaving the field checks it again.
        focusControl(state_);
        controls().widget(state_)->setProperty("touched", true);
    }
}

bool UpdateEmployee::eventFilter(QObject* watched, QEvent* event) {
    // Focus-in marks the state entry touched, so leaving it accepts and checks it again. state_ is
    // 0 until buildWindow sets it.
    if (event->type() == QEvent::FocusIn && state_ && watched == controls().widget(state_))
        controls().widget(state_)->setProperty("touched", true);
    return FormProcedure::eventFilter(watched, event);
}

void UpdateEmployee::takeAccepted(int control) {
    // Accepting the lookup button opens the state list; every other control goes to the base.
    if (control == lookup_ && lookup_)
        callStateLookup();
    else
        FormProcedure::takeAccepted(control);
}

} // namespace orvalis
