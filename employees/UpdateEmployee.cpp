#include "employees/UpdateEmployee.h"

#include "components/BrowseList.h"
#include "components/DialogUnits.h"
#include "components/PictureSpinBox.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "employees/AssignedTasks.h"
#include "employees/BrowseEmployeePhones.h"
#include "employees/EntryCase.h"
#include "employees/SelectState.h"
#include "employees/UpdateEmployeePhones.h"
#include "runtime/window/WindowEngine.h"

#include <QFocusEvent>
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

#include <optional>

namespace orvalis {

namespace {

enum Lookup { StateLookup = 1, PhoneUpdate = 2 };

// One entry of the form: its prompt, the field it edits and how.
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
      }) {}

UpdateEmployee::~UpdateEmployee() = default;

bool UpdateEmployee::openTables() {
    if (!FormProcedure::openTables())
        return false;
    if (table::Tasks.open(ctx()))
        return true;
    FormProcedure::closeTables();
    return false;
}

void UpdateEmployee::closeTables() {
    // A new employee that is not saved goes again with the numbers already added for it.
    QString& reserved = ctx().reservedPosition(TableId::Employee);
    if (request() == InsertRecord && response() != RequestCompleted && !reserved.isEmpty()) {
        const store::Snapshot saved = table::Employee.save(ctx());
        if (table::Employee.fetchAt(ctx(), reserved))
            (void)relation::Employee.remove(ctx());
        table::Employee.restore(ctx(), saved);
    }
    if (table::Tasks.isOpen(ctx()))
        table::Tasks.close(ctx());
    FormProcedure::closeTables();
}

void UpdateEmployee::buildWindow() {
    QWidget* w = window();
    w->setProperty("helpTopic", QStringLiteral("~UpdateEmployee"));
    WindowControls& c = controls();
    auto* outer = new QVBoxLayout(w);
    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    outer->addWidget(sheet, 1);
    const int sheetNo = c.number(sheet);
    buildGeneral(sheetNo);
    buildMore(sheetNo);
    buildTasks(sheetNo);
    buildPhones(sheetNo);

    QPushButton* ok = addWindowButton(c, QStringLiteral("?OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogApplyButton);
    QPushButton* cancel = addWindowButton(c, QStringLiteral("?CANCEL"), QStringLiteral("Cancel"),
                                          QStyle::SP_DialogCancelButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : {ok, cancel, help})
        row->addWidget(b);
    outer->addLayout(row);

    setRequestTitles(QStringLiteral("Insert an employee record..."),
                     QStringLiteral("Change an employee record..."), QStringLiteral("View Record"));
    setButtons(c.number(ok), c.number(cancel), c.number(help), QStringLiteral("~UpdateEmployee"));
    // Not resizable by the user.
    w->setFixedSize(w->sizeHint().expandedTo(QSize(dialogUnitsX(w, 300), dialogUnitsY(w, 190))));
}

void UpdateEmployee::buildGeneral(int sheet) {
    WindowControls& c = controls();
    QWidget* page = c.addTab(sheet, QStringLiteral("?GENERALTAB"), QStringLiteral("General..."));
    const int tab = c.number(page);
    auto* grid = new QGridLayout(page);
    int row = 0;
    for (const EntryRow& e : kGeneral) {
        auto* prompt = c.create<QLabel>(ControlKind::Prompt, QString::fromLatin1(e.prompt), tab);
        prompt->setText(QString::fromLatin1(e.promptText));
        auto* entry = c.create<QLineEdit>(ControlKind::Entry, QString::fromLatin1(e.useLabel), tab);
        entry->setStatusTip(QString::fromLatin1(e.status));
        // Short codes get an entry of their own size; the others may grow with the window.
        if (e.width < 30)
            entry->setFixedWidth(dialogUnitsX(entry, e.width));
        else
            entry->setMinimumWidth(dialogUnitsX(entry, e.width));
        prompt->setBuddy(entry);
        const int number = c.number(entry);
        c.setRequired(number, e.required);
        if (e.entryCase)
            setEntryCase(entry, *e.entryCase);
        bindField(number, int(e.field), QString::fromLatin1(e.picture));
        grid->addWidget(prompt, row, 0);
        if (e.field == EmployeeField::STATECODE) {
            state_ = number;
            // Leaving the state field always checks it, even when nothing was typed.
            entry->installEventFilter(this);
            auto* lookup = addWindowButton(c, QStringLiteral("?CALLLOOKUP"), QString(),
                                           QStyle::SP_FileDialogContentsView);
            lookup->setMinimumSize(dialogUnitsX(lookup, 14), dialogUnitsY(lookup, 12));
            lookup->setToolTip(QStringLiteral("Select state..."));
            lookup->setAccessibleName(QStringLiteral("Select state"));
            lookup_ = c.number(lookup);
            acceptOnClick(lookup_);
            auto* line = new QHBoxLayout;
            line->addWidget(entry);
            line->addWidget(lookup);
            line->addStretch();
            grid->addLayout(line, row, 1);
        } else {
            grid->addWidget(entry, row, 1, Qt::AlignLeft);
        }
        if (e.field == EmployeeField::SOCIALSECURITYNUMBER)
            ssn_ = number;
        ++row;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void UpdateEmployee::buildMore(int sheet) {
    WindowControls& c = controls();
    QWidget* page = c.addTab(sheet, QStringLiteral("?MORETAB"), QStringLiteral("More..."));
    const int tab = c.number(page);
    auto* grid = new QGridLayout(page);

    auto* maritalPrompt =
        c.create<QLabel>(ControlKind::Prompt, QStringLiteral("?MARIATLSTATUSPROMPT"), tab);
    maritalPrompt->setText(QStringLiteral("&Marital status:"));
    auto* group =
        c.create<QGroupBox>(ControlKind::Option, QStringLiteral("?EMP:MARITALSTATUS"), tab);
    group->setTitle(QStringLiteral("Marital status"));
    auto* radios = new QHBoxLayout(group);
    int n = 0;
    for (const MaritalStatus& m : kMaritalStatuses) {
        auto* radio = c.create<QRadioButton>(ControlKind::Radio,
                                             QStringLiteral("?EMP:MARITALSTATUS:RADIO%1").arg(++n),
                                             c.number(group));
        radio->setText(QString::fromLatin1(m.code));
        radio->setToolTip(QString::fromLatin1(m.meaning));
        radio->setAccessibleDescription(QString::fromLatin1(m.meaning));
        radios->addWidget(radio);
        marital_ << c.number(radio);
        connect(radio, &QRadioButton::clicked, this,
                [this, code = QString::fromLatin1(m.code)] { ctx().EMP.MARITALSTATUS = code; });
        if (n == 1)
            maritalPrompt->setBuddy(radio);
    }
    grid->addWidget(maritalPrompt, 0, 0);
    grid->addWidget(group, 0, 1);

    const Picture datePicture = *Picture::fromText(QStringLiteral("d2"));
    const struct {
        const char* prompt;
        const char* promptText;
        const char* useLabel;
        EmployeeField field;
        const char* status;
    } dates[] = {
        {"?EMP:BIRTHDATE:PROMPT", "Birth Date:", "?EMP:BIRTHDATE", EmployeeField::BIRTHDATE,
         "Enter the employee's birth date..."},
        {"?EMP:DATEHIRED:PROMPT", "Date Hired:", "?EMP:DATEHIRED", EmployeeField::DATEHIRED,
         "Enter the date hired..."},
    };
    int row = 1;
    for (const auto& d : dates) {
        auto* prompt = c.create<QLabel>(ControlKind::Prompt, QString::fromLatin1(d.prompt), tab);
        prompt->setText(QString::fromLatin1(d.promptText));
        auto* spin = new PictureSpinBox(datePicture, page);
        c.add(ControlKind::Spin, spin, QString::fromLatin1(d.useLabel), tab);
        spin->setStatusTip(QString::fromLatin1(d.status));
        spin->setToolTip(QStringLiteral("Double click for calendar..."));
        spin->setMinimumWidth(dialogUnitsX(spin, 60));
        prompt->setBuddy(spin);
        bindField(c.number(spin), int(d.field), QStringLiteral("d2"));
        // Both date fields open the picker with the one caption.
        addCalendar(c.number(spin), QStringLiteral("Select birth date..."), int(d.field));
        grid->addWidget(prompt, row, 0);
        grid->addWidget(spin, row, 1, Qt::AlignLeft);
        ++row;
    }

    auto* jobPrompt =
        c.create<QLabel>(ControlKind::Prompt, QStringLiteral("?EMP:JOBTITLE:PROMPT"), tab);
    jobPrompt->setText(QStringLiteral("Job Title:"));
    auto* job = c.create<QLineEdit>(ControlKind::Entry, QStringLiteral("?EMP:JOBTITLE"), tab);
    job->setStatusTip(QStringLiteral("Enter the employee's job title"));
    job->setMinimumWidth(dialogUnitsX(job, 140));
    jobPrompt->setBuddy(job);
    setEntryCase(job, EntryCase::Capitalised);
    bindField(c.number(job), int(EmployeeField::JOBTITLE), QStringLiteral("s35"));
    grid->addWidget(jobPrompt, row, 0);
    grid->addWidget(job, row, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row + 1, 1);
}

void UpdateEmployee::buildTasks(int sheet) {
    WindowControls& c = controls();
    QWidget* page = c.addTab(sheet, QStringLiteral("?TASKTAB"), QStringLiteral("Tasks..."));
    auto* layout = new QVBoxLayout(page);
    tasks_ = new BrowseList(*this, TableId::Assigned, page);
    c.add(ControlKind::List, tasks_, QStringLiteral("?LIST:2"), c.number(page));
    tasks_->setStatusTip(QStringLiteral("Browsing Records"));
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
    layout->addWidget(tasks_);
}

void UpdateEmployee::buildPhones(int sheet) {
    WindowControls& c = controls();
    QWidget* page = c.addTab(sheet, QStringLiteral("?PHONETAB"), QStringLiteral("Phones..."));
    const int tab = c.number(page);
    auto* layout = new QVBoxLayout(page);
    phones_ = new BrowseList(*this, TableId::Phone, page);
    c.add(ControlKind::List, phones_, QStringLiteral("?PHONELIST"), tab);
    phones_->setStatusTip(QStringLiteral("Browsing Records"));
    addPhoneColumns(*phones_, false);
    layout->addWidget(phones_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* insert = addWindowButton(c, QStringLiteral("?INSERT"), QStringLiteral("&Insert"),
                                          QStyle::SP_FileDialogNewFolder);
    QPushButton* change = addWindowButton(c, QStringLiteral("?CHANGE"), QStringLiteral("&Change"),
                                          QStyle::SP_FileDialogContentsView);
    QPushButton* remove = addWindowButton(c, QStringLiteral("?DELETE"), QStringLiteral("&Delete"),
                                          QStyle::SP_TrashIcon);
    for (QPushButton* b : {insert, change, remove}) {
        b->setParent(page);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    phones_->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    phones_->setUpdateProcedure(&lookupHook_, PhoneUpdate);
}

void UpdateEmployee::opened() {
    phones_->open();
    tasks_->open();
    FormProcedure::opened();
    fetchState();
    showMaritalStatus();
    focusControl(ssn_);
}

bool UpdateEmployee::closing() {
    // The caller's Phone, Assigned and State buffers are as they were before the lists read.
    phones_->restoreBuffer();
    tasks_->restoreBuffer();
    return FormProcedure::closing();
}

void UpdateEmployee::showMaritalStatus() {
    for (int i = 0; i < marital_.size(); ++i) {
        auto* radio = controls().widget<QRadioButton>(marital_[i]);
        radio->setAutoExclusive(false);
        radio->setChecked(ctx().EMP.MARITALSTATUS == QString::fromLatin1(kMaritalStatuses[i].code));
        radio->setAutoExclusive(true);
    }
}

void UpdateEmployee::fetchState() {
    auto& STA = ctx().STA;
    STA.STATECODE = ctx().EMP.STATECODE;
    if (!table::State.fetch(ctx(), STA_STATECODEKEY))
        STA.STATENAME.clear();
}

bool UpdateEmployee::acceptControl(int control) {
    if (control == state_ && !acceptingAll())
        checkState();
    return true;
}

void UpdateEmployee::checkState() {
    if (ctx().EMP.STATECODE.trimmed().isEmpty()) {
        fetchState();
        return;
    }
    auto& STA = ctx().STA;
    STA.STATECODE = ctx().EMP.STATECODE;
    if (table::State.fetch(ctx(), STA_STATECODEKEY))
        return;
    STA.STATENAME.clear();
    QPointer<UpdateEmployee> self(this);
    lookupHook_.run(StateLookup, SelectRecord, [self](int response) {
        if (self)
            self->stateChosen(response);
    });
}

void UpdateEmployee::callStateLookup() {
    acceptTouched();
    fetchState();
    QPointer<UpdateEmployee> self(this);
    lookupHook_.run(StateLookup, SelectRecord, [self](int response) {
        if (self)
            self->stateChosen(response);
    });
}

void UpdateEmployee::stateChosen(int response) {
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
    if (event->type() == QEvent::FocusIn && state_ && watched == controls().widget(state_))
        controls().widget(state_)->setProperty("touched", true);
    return FormProcedure::eventFilter(watched, event);
}

void UpdateEmployee::takeAccepted(int control) {
    if (control == lookup_ && lookup_)
        callStateLookup();
    else
        FormProcedure::takeAccepted(control);
}

} // namespace orvalis
