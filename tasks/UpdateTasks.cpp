#include "tasks/UpdateTasks.h"

#include "components/BrowseList.h"
#include "components/DropList.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowDeclaration.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"
#include "tasks/ScheduleWrite.h"
#include "tasks/TaskDates.h"

#include <QApplication>
#include <QStyle>

#include <functional>

namespace orvalis {

namespace {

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
    const auto field = [](TasksField f) { return int(f); };
    const QString general = QStringLiteral("?GENERALTAB");
    const QString forCalendar = QStringLiteral("Double click for calendar...");
    const QString calendar = QStringLiteral("Select start date");
    WindowDeclaration d;
    d.title = QStringLiteral("Update the tasks file...");
    d.insertTitle = QStringLiteral("Add a task record...");
    d.changeTitle = QStringLiteral("Change a task record...");
    d.viewTitle = QStringLiteral("View Record");
    d.tables = {TableId::Tasks, TableId::ALT, TableId::Status, TableId::Assigned};
    d.helpTopic = QStringLiteral("~UpdateTasks");
    d.font = QStringLiteral("MS Sans Serif");
    d.width = 250;
    d.height = 140;
    // clang-format off
    d.controls = {
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = general, .kind = ControlKind::Tab, .text = "General..."},
        {.useLabel = "?TAS:TITLE:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Title:"},
        {.useLabel = "?TAS:TITLE", .kind = ControlKind::Entry, .tab = general,
         .field = field(TasksField::TITLE), .picture = "s40", .width = 160},
        {.useLabel = "?TAS:LEVEL:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Level:"},
        {.useLabel = "?TAS:LEVEL", .kind = ControlKind::Spin, .tab = general,
         .field = field(TasksField::LEVEL), .picture = "N_6", .status = "Completion Level",
         .tip = "Enter a value representing the order level for completion of this task.",
         .width = 40, .make = [this](QWidget* parent) { return makeSpin("N_6", 0, 10, parent); }},
        {.useLabel = "?STATUSPROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Status", .flags = Beside},
        {.useLabel = "?TAS:STATUS", .kind = ControlKind::Combo, .tab = general,
         .field = field(TasksField::STATUS), .width = 60,
         .make = [this](QWidget* parent) { return makeStatusList(parent); }},
        {.useLabel = "?TAS:DURATION:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Duration:"},
        {.useLabel = "?TAS:DURATION", .kind = ControlKind::Spin, .tab = general,
         .field = field(TasksField::DURATION), .picture = "N_6B",
         .status = "Task Duration (days)", .tip = "Enter expected time to complete task. (days)",
         .width = 40, .make = [this](QWidget* parent) { return makeSpin("N_6B", 1, 500, parent); }},
        {.useLabel = "?TAS:STARTDATE:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Start Date:"},
        {.useLabel = "?TAS:STARTDATE", .kind = ControlKind::Spin, .tab = general,
         .field = field(TasksField::STARTDATE), .picture = "d2b", .tip = forCalendar,
         .width = 60, .calendar = calendar,
         .make = [this](QWidget* parent) { return makeSpin("d2b", 0, 0, parent); }},
        {.useLabel = "?TAS:COMPLETIONDATE:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Completion Date:", .flags = Beside},
        {.useLabel = "?TAS:COMPLETIONDATE", .kind = ControlKind::Spin, .tab = general,
         .field = field(TasksField::COMPLETIONDATE), .picture = "d2b", .tip = forCalendar,
         .width = 60, .calendar = calendar},
        {.useLabel = "?DESCRIPTIONTAB", .kind = ControlKind::Tab, .text = "Description..."},
        {.useLabel = "?TAS:DESCRIPTION", .kind = ControlKind::Text, .tab = "?DESCRIPTIONTAB",
         .field = field(TasksField::DESCRIPTION)},
        {.useLabel = "?RESOURCESTAB", .kind = ControlKind::Tab, .text = "Resources..."},
        {.useLabel = "?LIST", .kind = ControlKind::List, .tab = "?RESOURCESTAB",
         .make = [this](QWidget* parent) { return makeResourceList(parent); }},
        {.useLabel = "?OK", .kind = ControlKind::Button, .text = "OK",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CANCEL", .kind = ControlKind::Button, .text = "Cancel",
         .icon = QStyle::SP_DialogCancelButton},
        // Help comes from the frame's toolbar.
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help", .flags = Hidden,
         .icon = QStyle::SP_DialogHelpButton},
    };
    // clang-format on
    declare(std::move(d));
}

UpdateTasks::~UpdateTasks() = default;

bool UpdateTasks::openTables() {
    if (!FormProcedure::openTables())
        return false;
    if (!table::ALT.open(ctx())) {
        FormProcedure::closeTables();
        return false;
    }
    lookup_ = std::make_unique<Context>(ctx().reg());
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

PictureSpinBox* UpdateTasks::makeSpin(const char* picture, int min, int max, QWidget* parent) {
    auto* box =
        new SteppingSpinBox(*Picture::fromText(QString::fromLatin1(picture)), parent, [this] {
            // Each step is taken at once and the dates follow it.
            acceptTouched();
            computeTaskDates();
        });
    if (min < max)
        box->setRange(min, max);
    box->installEventFilter(this);
    return box;
}

QWidget* UpdateTasks::makeStatusList(QWidget* parent) {
    status_ = new DropList(*this, TableId::Status, parent);
    // No order: the statuses as they were stored.
    status_->setShownField(int(StatusField::STATUS), QStringLiteral("s15"));
    status_->setChoice(int(StatusField::STATUS), TableId::Tasks, int(TasksField::STATUS));
    return status_;
}

// The employees assigned to the task, to look at only.
QWidget* UpdateTasks::makeResourceList(QWidget* parent) {
    resources_ = new BrowseList(*this, TableId::Assigned, parent);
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
    return resources_;
}

void UpdateTasks::buildWindow() {
    FormProcedure::buildWindow();
    title_ = declared(QStringLiteral("?TAS:TITLE"));
    level_ = declared(QStringLiteral("?TAS:LEVEL"));
    duration_ = declared(QStringLiteral("?TAS:DURATION"));
    startPrompt_ = declared(QStringLiteral("?TAS:STARTDATE:PROMPT"));
    startDate_ = declared(QStringLiteral("?TAS:STARTDATE"));
    completionDate_ = declared(QStringLiteral("?TAS:COMPLETIONDATE"));
    cancel_ = declared(QStringLiteral("?CANCEL"));
    // The level decides whether the start date is typed; until the form knows, it is not.
    controls().setDisabled(startPrompt_, true);
    controls().setDisabled(startDate_, true);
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
    // Leaving the level, duration or start date always counts as accepting it, so the dates are
    // derived again even when the value was not changed. (An edited field is accepted by the
    // form as it is left.)
    if (event->type() == QEvent::FocusOut && isOpen()) {
        auto* w = qobject_cast<QWidget*>(watched);
        const int control = w ? controls().number(w) : 0;
        if (schedules(control) && !touched(control))
            computeTaskDatesAfter(control);
    }
    return FormProcedure::eventFilter(watched, event);
}

bool UpdateTasks::acceptControl(int control) {
    if (schedules(control))
        computeTaskDatesAfter(control);
    return true;
}

void UpdateTasks::computeTaskDatesAfter(int control) {
    // A start date the user has just blanked on a level-0 task stays blank, for OK to ask for:
    // putting today in its place would save a date nobody gave.
    if (control == startDate_ && ctx().TAS.LEVEL == 0 && ctx().TAS.STARTDATE == 0)
        return;
    computeTaskDates();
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
    // The Status buffer follows the task's status (a status no record has stays as it is).
    ctx().STS.STATUS = ctx().TAS.STATUS;
    table::Status.fetch(ctx(), STS_KEYSTATUS).ok();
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
    // A field still marked as edited could not be read; its message has been shown.
    for (int control : {title_, level_, duration_, startDate_, completionDate_})
        if (touched(control)) {
            focusControl(control);
            return false;
        }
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
    // A completion typed or picked before the start is no schedule the level pass or the
    // timeline can show.
    if (TAS.STARTDATE != 0 && TAS.COMPLETIONDATE != 0 && TAS.COMPLETIONDATE < TAS.STARTDATE) {
        showMessage(QStringLiteral("The completion date cannot be before the start date."),
                    window()->windowTitle(), MessageIcon::Warning, ButtonOk, ButtonOk);
        focusControl(completionDate_);
        return false;
    }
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

} // namespace orvalis
