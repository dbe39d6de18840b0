/*
 * Implements the project form and the rule that derives a project's dates from its tasks.
 * CompleteProjectDates reads the project's tasks through ALT in ALT_BYDATE order and writes the
 * dates into the Project buffer. UpdateProject runs it through completeProjectDates when a record
 * opens for any request except insert, and again when the General tab is shown, after first taking
 * in what the user typed. The leader, status and task lists are built when the window creates
 * those controls. The date fields stay disabled while the dates come from tasks, and the Tasks
 * buffer is restored when the form closes.
 */
#include "projects/UpdateProject.h"

#include "components/BrowseList.h"
#include "components/DropList.h"
#include "components/WindowDeclaration.h"
#include "data/TableObject.h"
#include "projects/StatusLists.h"
#include "runtime/DayNumber.h"
#include "runtime/window/WindowEngine.h"

#include <QLabel>
#include <QTabWidget>

namespace orvalis {

namespace {

// Day numbers below this count as no date: a start or completion date under it is treated as
// missing.
constexpr qint32 kFirstValidDay = 4;

const QString kCalculated = QStringLiteral("Dates calculated from task dates...");
const QString kComplete = QStringLiteral("Complete project dates...");

} // namespace

// Sets ALT's buffer to the project's id with start date 0 before positioning, so the first read is
// the project's first record in ALT_BYDATE order, if it has one.
bool CompleteProjectDates(Context& ctx) {
    auto& PRO = ctx.PRO;
    auto& ALT = ctx.ALT;
    // ALT's buffer and position are saved here and restored at the end, so the caller's ALT state
    // survives the scan on every path.
    const store::Snapshot saved = table::ALT.save(ctx);
    ALT.PROJECTID = PRO.PROJECTID;
    ALT.STARTDATE = 0;
    table::ALT.setPosition(ctx, ALT_BYDATE);
    // found requires a successful read, the same project, and valid start and completion dates. A
    // first task with either date missing counts as not found, even if later tasks have dates.
    const bool found = table::ALT.next(ctx).ok() && ALT.PROJECTID == PRO.PROJECTID &&
                       ALT.STARTDATE >= kFirstValidDay && ALT.COMPLETIONDATE >= kFirstValidDay;
    if (!found) {
        // Without dated tasks the project keeps the dates it has (stored, or typed on this
        // form): putting today over them would lose a planned date each time the project is
        // opened or the tab changes. Only a missing date becomes today, for the user to complete.
        if (PRO.STARTDATE < kFirstValidDay)
            PRO.STARTDATE = todayDayNumber();
        if (PRO.COMPLETIONDATE < kFirstValidDay)
            PRO.COMPLETIONDATE = todayDayNumber();
    } else {
        // The start comes from the first task only, while the completion is the latest across all
        // of the project's tasks. For tasks (start 100, done 120), (110, 150) and (130, 140) the
        // result is 100 and 150.
        PRO.STARTDATE = ALT.STARTDATE;
        PRO.COMPLETIONDATE = ALT.COMPLETIONDATE;
        // The loop stops at the first record of another project or when a read fails, such as at
        // the end of the file.
        while (table::ALT.next(ctx) && ALT.PROJECTID == PRO.PROJECTID)
            if (ALT.COMPLETIONDATE > PRO.COMPLETIONDATE)
                PRO.COMPLETIONDATE = ALT.COMPLETIONDATE;
    }
    table::ALT.restore(ctx, saved);
    return found;
}

UpdateProject::UpdateProject(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateProject"), TableId::Project),
      lookupHook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          if (number == 1)
              return std::make_unique<SelectStatus>(this->ctx());
          return nullptr;
      }) {
    const auto field = [](ProjectField f) { return int(f); };
    // Use label of the first tab; it also serves as .tab to place the General controls on that
    // tab, which tabChanged sees as index 0.
    const QString general = QStringLiteral("?GENERALTAB");
    const QString forCalendar = QStringLiteral("Double click for calendar...");
    WindowDeclaration d;
    d.title = QStringLiteral("Update the project file...");
    d.insertTitle = QStringLiteral("Add a project record...");
    d.changeTitle = QStringLiteral("Change a project record...");
    d.viewTitle = QStringLiteral("View Record");
    // ALT and Tasks open with the form because CompleteProjectDates reads ALT and the task list
    // reads Tasks.
    d.tables = {TableId::Project, TableId::ALT, TableId::Tasks};
    d.helpTopic = QStringLiteral("~UpdateProject");
    d.font = QStringLiteral("MS Sans Serif");
    d.width = 260;
    d.height = 150;
    // clang-format off
    d.controls = {
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = general, .kind = ControlKind::Tab, .text = "General..."},
        {.useLabel = "?PRO:TITLE:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Title:"},
        {.useLabel = "?PRO:TITLE", .kind = ControlKind::Entry, .tab = general,
         .field = field(ProjectField::TITLE), .picture = "s40", .flags = Required,
         .status = "Project Title", .width = 160},
        {.useLabel = "?PROJECTLEADERPROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Project leader:"},
        {.useLabel = "?EMP:LASTNAME", .kind = ControlKind::Combo, .tab = general,
         .field = field(ProjectField::PROJECTLEADER), .tip = "Last Name", .width = 80,
         .make = [this](QWidget* parent) { return makeLeaderList(parent); }},
        {.useLabel = "?PRO:STARTDATE:PROMPT", .kind = ControlKind::Prompt, .tab = general,
         .text = "Start date:"},
        {.useLabel = "?PRO:STARTDATE", .kind = ControlKind::Spin, .tab = general,
         .field = field(ProjectField::STARTDATE), .picture = "d2b",
         .status = "Enter the project start date..", .tip = forCalendar, .width = 60,
         .calendar = "Select start date"},
        {.useLabel = "?STRING2", .kind = ControlKind::String, .tab = general,
         .text = "Completion date:", .flags = Beside},
        {.useLabel = "?PRO:COMPLETIONDATE", .kind = ControlKind::Spin, .tab = general,
         .field = field(ProjectField::COMPLETIONDATE), .picture = "d2b",
         .status = "Enter the project start date...", .tip = forCalendar, .width = 60,
         .calendar = "Select start date"},
        {.useLabel = "?STATUS", .kind = ControlKind::Prompt, .tab = general, .text = "Status:"},
        {.useLabel = "?PRO:STATUS", .kind = ControlKind::Combo, .tab = general,
         .field = field(ProjectField::STATUS), .tip = "Select Project Status", .width = 60,
         .make = [this](QWidget* parent) { return makeStatusList(parent); }},
        {.useLabel = "?CALCMESSAGE", .kind = ControlKind::String, .tab = general,
         .text = "Calc Message"},
        {.useLabel = "?DESCRIPTIONTAB", .kind = ControlKind::Tab, .text = "Description..."},
        {.useLabel = "?PRO:DESCRIPTION", .kind = ControlKind::Text, .tab = "?DESCRIPTIONTAB",
         .field = field(ProjectField::DESCRIPTION)},
        {.useLabel = "?TASKSTAB", .kind = ControlKind::Tab, .text = "Tasks"},
        {.useLabel = "?TASKLIST", .kind = ControlKind::List, .tab = "?TASKSTAB",
         .make = [this](QWidget* parent) { return makeTaskList(parent); }},
        {.useLabel = "?OK", .kind = ControlKind::Button, .text = "OK",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CANCEL", .kind = ControlKind::Button, .text = "Cancel",
         .icon = QStyle::SP_DialogCancelButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
    };
    // clang-format on
    declare(std::move(d));
}

UpdateProject::~UpdateProject() = default;

// The leader list shows employees by last name but stores the chosen employee's EMPLOYEEID in
// PRO:PROJECTLEADER.
QWidget* UpdateProject::makeLeaderList(QWidget* parent) {
    leader_ = new DropList(*this, TableId::Employee, parent);
    leader_->setShownField(int(EmployeeField::LASTNAME), QStringLiteral("s20"));
    leader_->setChoice(int(EmployeeField::EMPLOYEEID), TableId::Project,
                       int(ProjectField::PROJECTLEADER));
    return leader_;
}

// Statuses are listed in STS_KEYSTATUS order, and the chosen status text itself is stored in
// PRO:STATUS.
QWidget* UpdateProject::makeStatusList(QWidget* parent) {
    status_ = new DropList(*this, TableId::Status, parent);
    status_->setOrder(STS_KEYSTATUS);
    status_->setShownField(int(StatusField::STATUS), QStringLiteral("s15"));
    status_->setChoice(int(StatusField::STATUS), TableId::Project, int(ProjectField::STATUS));
    return status_;
}

// The project's tasks, to look at only.
QWidget* UpdateProject::makeTaskList(QWidget* parent) {
    tasks_ = new BrowseList(*this, TableId::Tasks, parent);
    const auto column = [](const QString& header, TasksField field, int width,
                           const QString& picture) {
        BrowseColumn col;
        col.header = header;
        col.field = int(field);
        col.width = width;
        col.alignment = Qt::AlignLeft;
        col.indent = 2;
        col.picture = picture;
        col.resizable = true;
        col.editable = false;
        return col;
    };
    tasks_->addColumn(
        column(QStringLiteral("Start Date"), TasksField::STARTDATE, 55, QStringLiteral("D02B")));
    tasks_->addColumn(column(QStringLiteral("Completion Date"), TasksField::COMPLETIONDATE, 60,
                             QStringLiteral("D2B")));
    tasks_->addColumn(column(QStringLiteral("Description"), TasksField::DESCRIPTION, 1020,
                             QStringLiteral("s255")));
    // The range lambda returns the Project buffer's PROJECTID. This limits the list to the project
    // on the form, with its tasks shown in level order.
    tasks_->addOrder({TAS_ByProjectIdLevel, int(TasksField::LEVEL), 1,
                      [](const Context& ctx) { return store::Values{qint64(ctx.PRO.PROJECTID)}; }});
    return tasks_;
}

// Keeps the ids of the date and message controls for completeProjectDates, and makes tab switches
// recompute the dates.
void UpdateProject::buildWindow() {
    FormProcedure::buildWindow();
    startDate_ = declared(QStringLiteral("?PRO:STARTDATE"));
    completionDate_ = declared(QStringLiteral("?PRO:COMPLETIONDATE"));
    calcMessage_ = declared(QStringLiteral("?CALCMESSAGE"));
    connect(controls().widget<QTabWidget>(declared(QStringLiteral("?CURRENTTAB"))),
            &QTabWidget::currentChanged, this, &UpdateProject::tabChanged);
}

// A new record starts with today for both dates and a placeholder title. opened skips the date
// calculation for inserts, so these values stay until the user changes them.
void UpdateProject::primeRecord() {
    auto& PRO = ctx().PRO;
    PRO.STARTDATE = todayDayNumber();
    PRO.TITLE = QStringLiteral("New project...");
    PRO.COMPLETIONDATE = todayDayNumber();
}

void UpdateProject::opened() {
    tasks_->open();
    FormProcedure::opened();
    // The message is cleared here and then set by completeProjectDates for every request except
    // insert, so an insert form shows no message.
    controls().widget<QLabel>(calcMessage_)->clear();
    if (request() != InsertRecord)
        completeProjectDates();
    rememberShown();
    focusControl(controls().find(QStringLiteral("?PRO:TITLE")));
}

bool UpdateProject::closing() {
    // The caller's Tasks buffer is as it was before the task list read its rows.
    tasks_->restoreBuffer();
    return FormProcedure::closing();
}

// acceptTouched runs first so that dates typed on the form are in the buffer before the
// calculation, which keeps them when the project has no dated tasks. display then shows the
// buffer's new values.
void UpdateProject::completeProjectDates() {
    acceptTouched();
    const bool fromTasks = CompleteProjectDates(ctx());
    // The date fields are disabled exactly when the tasks supplied the dates, so derived dates
    // cannot be typed over.
    controls().setDisabled(startDate_, fromTasks);
    controls().setDisabled(completionDate_, fromTasks);
    controls().widget<QLabel>(calcMessage_)->setText(fromTasks ? kCalculated : kComplete);
    display();
}

// Only a switch to the General tab, index 0, which holds the date fields, recalculates the dates.
void UpdateProject::tabChanged(int index) {
    if (index == 0)
        completeProjectDates();
}

} // namespace orvalis
