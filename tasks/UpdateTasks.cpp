#include "tasks/UpdateTasks.h"

#include "components/BrowseList.h"
#include "components/DialogUnits.h"
#include "components/DropList.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowButton.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "runtime/WindowEngine.h"
#include "tasks/ScheduleWrite.h"
#include "tasks/TaskDates.h"
#include "views/Calendar.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>

namespace orvalis {

namespace {

const char* const kTouched = "touched";

// A spin box that tells the form of every step of its arrows or Up/Down keys, on which the
// task's dates follow at once.
class SteppingSpinBox : public PictureSpinBox {
public:
    SteppingSpinBox(const Picture& picture, QWidget* parent, std::function<void()> stepped)
        : PictureSpinBox(picture, parent), stepped_(std::move(stepped)) {}
    void stepBy(int steps) override {
        PictureSpinBox::stepBy(steps);
        if (stepped_)
            stepped_();
    }

private:
    std::function<void()> stepped_;
};

} // namespace

UpdateTasks::UpdateTasks(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateTasks"), TableId::Tasks),
      lookupHook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          if (number != 1)
              return nullptr;
          return ProcedureCatalog::instance().make(QStringLiteral("SelectStatus"), this->ctx());
      }) {
    keepOnInsert({int(TasksField::PROJECTID)});
}

UpdateTasks::~UpdateTasks() = default;

bool UpdateTasks::openTables() {
    if (!FormProcedure::openTables())
        return false;
    if (!table::ALT.open(ctx())) {
        FormProcedure::closeTables();
        return false;
    }
    lookup_ = std::make_unique<Context>();
    if (!table::Employee.open(*lookup_)) {
        table::ALT.close(ctx());
        FormProcedure::closeTables();
        return false;
    }
    tablesOpen_ = true;
    return true;
}

void UpdateTasks::closeTables() {
    if (!tablesOpen_)
        return;
    tablesOpen_ = false;
    // Later forms and passes started from the same list take the project's dates from here.
    RecalcProjectDates(ctx());
    table::Employee.close(*lookup_);
    table::ALT.close(ctx());
    FormProcedure::closeTables();
}

bool UpdateTasks::takeRequest() {
    // A deleted task leaves a gap in the chain that the tasks above it close up.
    if (request() == DeleteRecord)
        levelPass_ = true;
    return FormProcedure::takeRequest();
}

void UpdateTasks::buildWindow() {
    QWidget* w = window();
    QFont font = w->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    w->setFont(font);
    w->setWindowTitle(QStringLiteral("Update the tasks file..."));
    w->setProperty("helpTopic", QStringLiteral("~UpdateTasks"));
    WindowControls& c = controls();

    auto* outer = new QVBoxLayout(w);
    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    const int sheetNo = c.number(sheet);
    outer->addWidget(sheet, 1);

    // "General..."
    QWidget* general =
        c.addTab(sheetNo, QStringLiteral("?GENERALTAB"), QStringLiteral("General..."));
    const int generalTab = c.number(general);
    auto* grid = new QGridLayout(general);
    const auto prompt = [&](const QString& useLabel, const QString& text) {
        auto* label = c.create<QLabel>(ControlKind::Prompt, useLabel, generalTab);
        label->setText(text);
        return label;
    };
    const auto spin = [&](const QString& picture, const QString& useLabel) {
        auto* box = new SteppingSpinBox(*Picture::fromText(picture), general, [this] {
            // Each step is taken at once and the dates follow it.
            acceptTouched();
            computeTaskDates();
        });
        c.add(ControlKind::Spin, box, useLabel, generalTab);
        box->installEventFilter(this);
        return box;
    };

    QLabel* titlePrompt = prompt(QStringLiteral("?TAS:TITLE:PROMPT"), QStringLiteral("Title:"));
    auto* title = c.create<QLineEdit>(ControlKind::Entry, QStringLiteral("?TAS:TITLE"), generalTab);
    title->setMinimumWidth(dialogUnitsX(title, 160));
    titlePrompt->setBuddy(title);
    title_ = c.number(title);

    QLabel* levelPrompt = prompt(QStringLiteral("?TAS:LEVEL:PROMPT"), QStringLiteral("Level:"));
    PictureSpinBox* level = spin(QStringLiteral("N_6"), QStringLiteral("?TAS:LEVEL"));
    level->setRange(0, 10);
    level->setStatusTip(QStringLiteral("Completion Level"));
    level->setToolTip(
        QStringLiteral("Enter a value representing the order level for completion of this task."));
    level->setMinimumWidth(dialogUnitsX(level, 40));
    levelPrompt->setBuddy(level);
    level_ = c.number(level);

    QLabel* statusPrompt = prompt(QStringLiteral("?STATUSPROMPT"), QStringLiteral("Status"));
    status_ = new DropList(*this, TableId::Status, general);
    c.add(ControlKind::Combo, status_, QStringLiteral("?TAS:STATUS"), generalTab);
    // No order: the statuses as they were stored.
    status_->setShownField(int(StatusField::STATUS), QStringLiteral("s15"));
    status_->setChoice(int(StatusField::STATUS), TableId::Tasks, int(TasksField::STATUS));
    status_->setMinimumWidth(dialogUnitsX(status_, 60));
    status_->installEventFilter(this);
    statusPrompt->setBuddy(status_);

    QLabel* durationPrompt =
        prompt(QStringLiteral("?TAS:DURATION:PROMPT"), QStringLiteral("Duration:"));
    PictureSpinBox* duration = spin(QStringLiteral("N_6B"), QStringLiteral("?TAS:DURATION"));
    duration->setRange(1, 500);
    duration->setStatusTip(QStringLiteral("Task Duration (days)"));
    duration->setToolTip(QStringLiteral("Enter expected time to complete task. (days)"));
    duration->setMinimumWidth(dialogUnitsX(duration, 40));
    durationPrompt->setBuddy(duration);
    duration_ = c.number(duration);

    QLabel* startPrompt =
        prompt(QStringLiteral("?TAS:STARTDATE:PROMPT"), QStringLiteral("Start Date:"));
    PictureSpinBox* start = spin(QStringLiteral("d2b"), QStringLiteral("?TAS:STARTDATE"));
    start->setToolTip(QStringLiteral("Double click for calendar..."));
    start->setMinimumWidth(dialogUnitsX(start, 60));
    startPrompt->setBuddy(start);
    startPrompt_ = c.number(startPrompt);
    startDate_ = c.number(start);
    // The level decides whether the start date is typed; until the form knows, it is not.
    c.setDisabled(startPrompt_, true);
    c.setDisabled(startDate_, true);

    QLabel* completionPrompt =
        prompt(QStringLiteral("?TAS:COMPLETIONDATE:PROMPT"), QStringLiteral("Completion Date:"));
    auto* completion = new PictureSpinBox(*Picture::fromText(QStringLiteral("d2b")), general);
    c.add(ControlKind::Spin, completion, QStringLiteral("?TAS:COMPLETIONDATE"), generalTab);
    completion->setToolTip(QStringLiteral("Double click for calendar..."));
    completion->setMinimumWidth(dialogUnitsX(completion, 60));
    completionPrompt->setBuddy(completion);
    completionDate_ = c.number(completion);

    grid->addWidget(titlePrompt, 0, 0);
    grid->addWidget(title, 0, 1, 1, 3);
    grid->addWidget(levelPrompt, 1, 0);
    grid->addWidget(level, 1, 1);
    grid->addWidget(statusPrompt, 1, 2);
    grid->addWidget(status_, 1, 3);
    grid->addWidget(durationPrompt, 2, 0);
    grid->addWidget(duration, 2, 1);
    grid->addWidget(startPrompt, 3, 0);
    grid->addWidget(start, 3, 1);
    grid->addWidget(completionPrompt, 3, 2);
    grid->addWidget(completion, 3, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(4, 1);

    // "Description..."
    QWidget* description =
        c.addTab(sheetNo, QStringLiteral("?DESCRIPTIONTAB"), QStringLiteral("Description..."));
    auto* descriptionLayout = new QVBoxLayout(description);
    auto* memo = c.create<QPlainTextEdit>(ControlKind::Text, QStringLiteral("?TAS:DESCRIPTION"),
                                          c.number(description));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    descriptionLayout->addWidget(memo);

    // "Resources...": the employees assigned to the task, to look at only.
    QWidget* resourcesTab =
        c.addTab(sheetNo, QStringLiteral("?RESOURCESTAB"), QStringLiteral("Resources..."));
    auto* resourcesLayout = new QVBoxLayout(resourcesTab);
    resources_ = new BrowseList(*this, TableId::Assigned, resourcesTab);
    c.add(ControlKind::List, resources_, QStringLiteral("?LIST"), c.number(resourcesTab));
    const auto name = [this](const QString& header, EmployeeField field) {
        BrowseColumn col;
        col.header = header;
        col.width = 80;
        col.indent = 2;
        col.picture = QStringLiteral("s20");
        col.editable = false;
        col.compute = [this, field](const Context& row) -> store::Value {
            Context& lookup = *lookup_;
            lookup.EMP.EMPLOYEEID = row.ASS.EMPLOYEEID;
            if (!table::Employee.fetch(lookup, EMP_EmployeeIdKey))
                return QString();
            return lookup.EMP.value(int(field));
        };
        return col;
    };
    resources_->addColumn(name(QStringLiteral("First Name"), EmployeeField::FIRSTNAME));
    resources_->addColumn(name(QStringLiteral("Last Name"), EmployeeField::LASTNAME));
    resources_->addOrder({ASS_ByTaskId, int(AssignedField::EMPLOYEEID), 1, [](const Context& ctx) {
                              return store::Values{qint64(ctx.TAS.TASKID)};
                          }});
    resourcesLayout->addWidget(resources_);

    // Buttons.
    QPushButton* ok = addWindowButton(c, QStringLiteral("?OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogApplyButton);
    QPushButton* cancel = addWindowButton(c, QStringLiteral("?CANCEL"), QStringLiteral("Cancel"),
                                          QStyle::SP_DialogCancelButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    c.setHidden(c.number(help), true); // help comes from the frame's toolbar and F1
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    outer->addLayout(row);
    cancel_ = c.number(cancel);

    bindField(title_, int(TasksField::TITLE), QStringLiteral("s40"));
    bindField(level_, int(TasksField::LEVEL), QStringLiteral("N_6"));
    bindField(duration_, int(TasksField::DURATION), QStringLiteral("N_6B"));
    bindField(startDate_, int(TasksField::STARTDATE), QStringLiteral("d2b"));
    bindField(completionDate_, int(TasksField::COMPLETIONDATE), QStringLiteral("d2b"));
    bindField(c.number(memo), int(TasksField::DESCRIPTION));
    addDropList(status_);
    addCalendar(startDate_, QStringLiteral("Select start date"), ctx().TAS.STARTDATE);
    addCalendar(completionDate_, QStringLiteral("Select start date"), ctx().TAS.COMPLETIONDATE);
    setRequestTitles(QStringLiteral("Add a task record..."),
                     QStringLiteral("Change a task record..."), QStringLiteral("View Record"));
    setButtons(c.number(ok), cancel_, c.number(help), QStringLiteral("~UpdateTasks"));

    w->resize(dialogUnitsX(w, 250), dialogUnitsY(w, 140));
}

void UpdateTasks::primeRecord() {
    auto& TAS = ctx().TAS;
    const qint32 today = todayDayNumber();
    TAS.TITLE = QStringLiteral("New project...");
    TAS.STARTDATE = today;
    TAS.DURATION = 1;
    // One calendar day on, before any working day is counted: the dates follow the rules once
    // the level or the duration is accepted.
    TAS.COMPLETIONDATE = today + TAS.DURATION;
}

void UpdateTasks::opened() {
    resources_->open();
    FormProcedure::opened();
    openedLevel_ = ctx().TAS.LEVEL;
    openedDuration_ = ctx().TAS.DURATION;
    const bool typed = ctx().TAS.LEVEL == 0;
    controls().setDisabled(startPrompt_, !typed);
    controls().setDisabled(startDate_, !typed);
    refresh();
    focusControl(title_);
}

bool UpdateTasks::closing() {
    // The caller's Assigned buffer is as it was before the list read its rows.
    resources_->restoreBuffer();
    return FormProcedure::closing();
}

bool UpdateTasks::schedules(int control) const {
    return control != 0 && (control == level_ || control == duration_ || control == startDate_);
}

bool UpdateTasks::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the level, status, duration or start date always counts as accepting it, so the
    // dates are derived again even when the value was not changed.
    if (event->type() == QEvent::FocusIn && isOpen()) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int control = w ? controls().number(w) : 0;
        if (schedules(control) || (control != 0 && w == status_)) {
            w->setProperty(kTouched, true);
            if (auto* edit = w->findChild<QLineEdit*>())
                edit->setProperty(kTouched, true);
        }
    }
    return FormProcedure::eventFilter(watched, event);
}

bool UpdateTasks::acceptControl(int control) {
    if (schedules(control))
        computeTaskDates();
    return true;
}

void UpdateTasks::computeTaskDates() {
    if (acceptingAll() || !isOpen())
        return;
    const bool typed = ComputeTaskDates(ctx(), todayDayNumber());
    controls().setDisabled(startPrompt_, !typed);
    controls().setDisabled(startDate_, !typed);
    refresh();
}

void UpdateTasks::refresh() {
    // The Status buffer follows the task's status.
    ctx().STS.STATUS = ctx().TAS.STATUS;
    if (!table::Status.fetch(ctx(), STS_KEYSTATUS))
        ctx().STS.STATUS = ctx().TAS.STATUS;
    display();
}

// What OK (or a toolbar save) checks before the record is written.
bool UpdateTasks::readyToSave() {
    // What is typed in the field that has the focus counts as accepted, as leaving it would;
    // a start date blanked there is not replaced by today before it is checked.
    bool recompute = false;
    for (int control : {level_, duration_, startDate_})
        recompute = recompute || touched(control);
    acceptTouched();
    const auto& TAS = ctx().TAS;
    if (TAS.LEVEL == 0 && TAS.STARTDATE == 0) {
        QApplication::beep();
        showMessage(QStringLiteral("Level 0 Requires a Task Start Date"),
                    QStringLiteral("Missing Information"), MessageIcon::Warning, ButtonOk,
                    ButtonOk);
        focusControl(startDate_);
        return false;
    }
    if (recompute)
        computeTaskDates();
    const bool inChain = TAS.LEVEL != 0 || openedLevel_ != 0;
    const bool moved = TAS.DURATION != openedDuration_ || TAS.LEVEL != openedLevel_;
    if (inChain && moved && !levelPass_) {
        const MessageButton answer =
            showMessage(QStringLiteral("Level or duration of this task has changed.\n"
                                       "Upper level start dates will be\n"
                                       "recalculated."),
                        QStringLiteral("Task changed..."), MessageIcon::Warning,
                        ButtonOk | ButtonCancel, ButtonOk);
        if (answer != ButtonOk) {
            focusControl(cancel_);
            return false;
        }
        levelPass_ = true;
    }
    return true;
}

store::Status UpdateTasks::storeRecord() {
    if (!levelPass_)
        return FormProcedure::storeRecord();
    const QString what =
        request() == DeleteRecord ? QStringLiteral("deleted") : QStringLiteral("saved");
    return WriteWithLevelPass(ctx(), what, [this] { return FormProcedure::storeRecord(); });
}

std::unique_ptr<WindowProcedure> UpdateTasks::makeCalendar(const QString& caption, qint32& date) {
    return std::make_unique<Calendar>(ctx(), caption, date);
}

} // namespace orvalis
