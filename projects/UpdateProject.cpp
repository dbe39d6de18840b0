#include "projects/UpdateProject.h"

#include "components/BrowseList.h"
#include "components/DialogUnits.h"
#include "components/DropList.h"
#include "components/PictureSpinBox.h"
#include "components/WindowButton.h"
#include "data/TableObject.h"
#include "projects/StatusLists.h"
#include "runtime/DayNumber.h"
#include "runtime/window/WindowEngine.h"
#include "views/Calendar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

namespace {

constexpr qint32 kFirstValidDay = 4;

const QString kCalculated = QStringLiteral("Dates calculated from task dates...");
const QString kComplete = QStringLiteral("Complete project dates...");

} // namespace

bool CompleteProjectDates(Context& ctx) {
    auto& PRO = ctx.PRO;
    auto& ALT = ctx.ALT;
    const store::Snapshot saved = table::ALT.save(ctx);
    ALT.PROJECTID = PRO.PROJECTID;
    ALT.STARTDATE = 0;
    table::ALT.setPosition(ctx, ALT_BYDATE);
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
        PRO.STARTDATE = ALT.STARTDATE;
        PRO.COMPLETIONDATE = ALT.COMPLETIONDATE;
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
      }) {}

UpdateProject::~UpdateProject() = default;

bool UpdateProject::openTables() {
    if (!FormProcedure::openTables())
        return false;
    if (table::ALT.open(ctx()) && table::Tasks.open(ctx()))
        return true;
    FormProcedure::closeTables();
    return false;
}

void UpdateProject::closeTables() {
    if (table::Tasks.isOpen(ctx()))
        table::Tasks.close(ctx());
    if (table::ALT.isOpen(ctx()))
        table::ALT.close(ctx());
    FormProcedure::closeTables();
}

void UpdateProject::buildWindow() {
    QWidget* w = window();
    QFont font = w->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    w->setFont(font);
    w->setWindowTitle(QStringLiteral("Update the project file..."));
    w->setProperty("helpTopic", QStringLiteral("~UpdateProject"));
    WindowControls& c = controls();

    auto* outer = new QVBoxLayout(w);
    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    sheet_ = c.number(sheet);
    outer->addWidget(sheet, 1);

    // "General..."
    QWidget* general =
        c.addTab(sheet_, QStringLiteral("?GENERALTAB"), QStringLiteral("General..."));
    const int generalTab = c.number(general);
    auto* grid = new QGridLayout(general);
    const auto prompt = [&](ControlKind kind, const QString& useLabel, const QString& text) {
        auto* label = c.create<QLabel>(kind, useLabel, generalTab);
        label->setText(text);
        return label;
    };

    QLabel* titlePrompt =
        prompt(ControlKind::Prompt, QStringLiteral("?PRO:TITLE:PROMPT"), QStringLiteral("Title:"));
    auto* title = c.create<QLineEdit>(ControlKind::Entry, QStringLiteral("?PRO:TITLE"), generalTab);
    title->setStatusTip(QStringLiteral("Project Title"));
    title->setMinimumWidth(dialogUnitsX(title, 160));
    titlePrompt->setBuddy(title);
    const int titleNo = c.number(title);
    c.setRequired(titleNo, true);

    QLabel* leaderPrompt = prompt(ControlKind::Prompt, QStringLiteral("?PROJECTLEADERPROMPT"),
                                  QStringLiteral("Project leader:"));
    leader_ = new DropList(*this, TableId::Employee, general);
    c.add(ControlKind::Combo, leader_, QStringLiteral("?EMP:LASTNAME"), generalTab);
    leader_->setShownField(int(EmployeeField::LASTNAME), QStringLiteral("s20"));
    leader_->setChoice(int(EmployeeField::EMPLOYEEID), TableId::Project,
                       int(ProjectField::PROJECTLEADER));
    leader_->setToolTip(QStringLiteral("Last Name"));
    leader_->setMinimumWidth(dialogUnitsX(leader_, 80));
    leaderPrompt->setBuddy(leader_);

    QLabel* startPrompt = prompt(ControlKind::Prompt, QStringLiteral("?PRO:STARTDATE:PROMPT"),
                                 QStringLiteral("Start date:"));
    const Picture datePicture = *Picture::fromText(QStringLiteral("d2b"));
    auto* start = new PictureSpinBox(datePicture, general);
    c.add(ControlKind::Spin, start, QStringLiteral("?PRO:STARTDATE"), generalTab);
    start->setStatusTip(QStringLiteral("Enter the project start date.."));
    start->setToolTip(QStringLiteral("Double click for calendar..."));
    start->setMinimumWidth(dialogUnitsX(start, 60));
    startPrompt->setBuddy(start);
    startDate_ = c.number(start);

    QLabel* completionPrompt =
        prompt(ControlKind::String, QStringLiteral("?STRING2"), QStringLiteral("Completion date:"));
    auto* completion = new PictureSpinBox(datePicture, general);
    c.add(ControlKind::Spin, completion, QStringLiteral("?PRO:COMPLETIONDATE"), generalTab);
    completion->setStatusTip(QStringLiteral("Enter the project start date..."));
    completion->setToolTip(QStringLiteral("Double click for calendar..."));
    completion->setMinimumWidth(dialogUnitsX(completion, 60));
    completionDate_ = c.number(completion);

    QLabel* statusPrompt =
        prompt(ControlKind::Prompt, QStringLiteral("?STATUS"), QStringLiteral("Status:"));
    status_ = new DropList(*this, TableId::Status, general);
    c.add(ControlKind::Combo, status_, QStringLiteral("?PRO:STATUS"), generalTab);
    status_->setOrder(STS_KEYSTATUS);
    status_->setShownField(int(StatusField::STATUS), QStringLiteral("s15"));
    status_->setChoice(int(StatusField::STATUS), TableId::Project, int(ProjectField::STATUS));
    status_->setToolTip(QStringLiteral("Select Project Status"));
    status_->setMinimumWidth(dialogUnitsX(status_, 60));
    statusPrompt->setBuddy(status_);

    QLabel* calc =
        prompt(ControlKind::String, QStringLiteral("?CALCMESSAGE"), QStringLiteral("Calc Message"));
    calcMessage_ = c.number(calc);

    grid->addWidget(titlePrompt, 0, 0);
    grid->addWidget(title, 0, 1, 1, 3);
    grid->addWidget(leaderPrompt, 1, 0);
    grid->addWidget(leader_, 1, 1);
    grid->addWidget(startPrompt, 2, 0);
    grid->addWidget(start, 2, 1);
    grid->addWidget(completionPrompt, 2, 2);
    grid->addWidget(completion, 2, 3);
    grid->addWidget(statusPrompt, 3, 0);
    grid->addWidget(status_, 3, 1);
    grid->addWidget(calc, 4, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    // "Description..."
    QWidget* description =
        c.addTab(sheet_, QStringLiteral("?DESCRIPTIONTAB"), QStringLiteral("Description..."));
    auto* descriptionLayout = new QVBoxLayout(description);
    auto* memo = c.create<QPlainTextEdit>(ControlKind::Text, QStringLiteral("?PRO:DESCRIPTION"),
                                          c.number(description));
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    descriptionLayout->addWidget(memo);

    // "Tasks": the project's tasks, to look at only.
    QWidget* tasksTab = c.addTab(sheet_, QStringLiteral("?TASKSTAB"), QStringLiteral("Tasks"));
    auto* tasksLayout = new QVBoxLayout(tasksTab);
    tasks_ = new BrowseList(*this, TableId::Tasks, tasksTab);
    c.add(ControlKind::List, tasks_, QStringLiteral("?TASKLIST"), c.number(tasksTab));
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
    tasks_->addOrder({TAS_ByProjectIdLevel, int(TasksField::LEVEL), 1,
                      [](const Context& ctx) { return store::Values{qint64(ctx.PRO.PROJECTID)}; }});
    tasksLayout->addWidget(tasks_);

    // Buttons.
    QPushButton* ok = addWindowButton(c, QStringLiteral("?OK"), QStringLiteral("OK"),
                                      QStyle::SP_DialogApplyButton);
    QPushButton* cancel = addWindowButton(c, QStringLiteral("?CANCEL"), QStringLiteral("Cancel"),
                                          QStyle::SP_DialogCancelButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    outer->addLayout(row);

    bindField(titleNo, int(ProjectField::TITLE), QStringLiteral("s40"));
    checkField(c.number(leader_), int(ProjectField::PROJECTLEADER));
    bindField(startDate_, int(ProjectField::STARTDATE), QStringLiteral("d2b"));
    bindField(completionDate_, int(ProjectField::COMPLETIONDATE), QStringLiteral("d2b"));
    checkField(c.number(status_), int(ProjectField::STATUS));
    bindField(c.number(memo), int(ProjectField::DESCRIPTION));
    addDropList(leader_);
    addDropList(status_);
    addCalendar(startDate_, QStringLiteral("Select start date"), ctx().PRO.STARTDATE);
    addCalendar(completionDate_, QStringLiteral("Select start date"), ctx().PRO.COMPLETIONDATE);
    setRequestTitles(QStringLiteral("Add a project record..."),
                     QStringLiteral("Change a project record..."), QStringLiteral("View Record"));
    setButtons(c.number(ok), c.number(cancel), c.number(help), QStringLiteral("~UpdateProject"));
    connect(sheet, &QTabWidget::currentChanged, this, &UpdateProject::tabChanged);

    w->resize(dialogUnitsX(w, 260), dialogUnitsY(w, 150));
}

void UpdateProject::primeRecord() {
    auto& PRO = ctx().PRO;
    PRO.STARTDATE = todayDayNumber();
    PRO.TITLE = QStringLiteral("New project...");
    PRO.COMPLETIONDATE = todayDayNumber();
}

void UpdateProject::opened() {
    tasks_->open();
    FormProcedure::opened();
    controls().widget<QLabel>(calcMessage_)->clear();
    if (request() != InsertRecord)
        completeProjectDates();
    focusControl(controls().find(QStringLiteral("?PRO:TITLE")));
}

bool UpdateProject::closing() {
    // The caller's Tasks buffer is as it was before the task list read its rows.
    tasks_->restoreBuffer();
    return FormProcedure::closing();
}

void UpdateProject::completeProjectDates() {
    acceptTouched();
    const bool fromTasks = CompleteProjectDates(ctx());
    controls().setDisabled(startDate_, fromTasks);
    controls().setDisabled(completionDate_, fromTasks);
    controls().widget<QLabel>(calcMessage_)->setText(fromTasks ? kCalculated : kComplete);
    display();
}

void UpdateProject::tabChanged(int index) {
    if (index == 0)
        completeProjectDates();
}

std::unique_ptr<WindowProcedure> UpdateProject::makeCalendar(const QString& caption, qint32& date) {
    return std::make_unique<Calendar>(ctx(), caption, date);
}

} // namespace orvalis
