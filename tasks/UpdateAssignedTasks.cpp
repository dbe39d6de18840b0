#include "tasks/UpdateAssignedTasks.h"

#include "components/DialogUnits.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowDeclaration.h"
#include "data/TableObject.h"
#include "runtime/window/WindowEngine.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace orvalis {

namespace {

constexpr int kEmployeeLookup = 1;

} // namespace

UpdateAssignedTasks::UpdateAssignedTasks(Context& ctx)
    : FormProcedure(ctx, QStringLiteral("UpdateAssignedTasks"), TableId::Assigned),
      lookupHook_(*this, [this](int number) -> std::unique_ptr<WindowProcedure> {
          if (number != kEmployeeLookup)
              return nullptr;
          return ProcedureCatalog::instance().make(QStringLiteral("SelectEmployee"), this->ctx());
      }) {
    // A new assignment is exactly what the caller primed: its task, and no employee yet.
    keepOnInsert({int(AssignedField::TASKID), int(AssignedField::EMPLOYEEID)});
    WindowDeclaration d;
    d.title = QStringLiteral("Update task...");
    d.insertTitle = QStringLiteral("Insert task...");
    d.changeTitle = QStringLiteral("Change task...");
    d.viewTitle = QStringLiteral("View Record");
    d.tables = {TableId::Assigned, TableId::Tasks, TableId::Employee};
    d.helpTopic = QStringLiteral("~UpdateAssignedTasks");
    d.font = QStringLiteral("MS Sans Serif");
    d.width = 200;
    d.height = 70;
    // clang-format off
    d.controls = {
        {.useLabel = "?PROJECTPROMPT", .kind = ControlKind::Prompt, .text = "Project:"},
        {.useLabel = "?TAS:TITLE", .kind = ControlKind::Entry, .picture = "s40",
         .flags = ReadOnly, .tip = "The task the employee is assigned to", .width = 160},
        {.useLabel = "?EMPLOYEEPROMPT", .kind = ControlKind::Prompt, .text = "Employee:"},
        {.useLabel = "?EMP:LASTNAME", .kind = ControlKind::Entry, .picture = "s20",
         .flags = ReadOnly, .tip = "Last name of the assigned employee", .width = 80},
        {.useLabel = "?SELECT", .kind = ControlKind::Prompt, .text = "Select:",
         .flags = SelfPlaced},
        {.useLabel = "?CALLLOOKUP", .kind = ControlKind::Button, .flags = SelfPlaced,
         .tip = "Select the employee...", .icon = QStyle::SP_FileDialogContentsView},
        {.useLabel = "?OK", .kind = ControlKind::Button, .text = "OK",
         .icon = QStyle::SP_DialogApplyButton},
        {.useLabel = "?CANCEL", .kind = ControlKind::Button, .text = "Cancel",
         .icon = QStyle::SP_DialogCancelButton},
        {.useLabel = "?ASS:EMPLOYEEID", .kind = ControlKind::Entry,
         .field = int(AssignedField::EMPLOYEEID), .picture = "n6", .flags = Hidden | SelfPlaced},
    };
    // clang-format on
    declare(std::move(d));
}

UpdateAssignedTasks::~UpdateAssignedTasks() = default;

bool UpdateAssignedTasks::takeRequest() {
    // The task and the employee are known before the request is taken, so that a delete's
    // confirmation is asked with the buffers on the record it names.
    auto& TAS = ctx().TAS;
    TAS.TASKID = ctx().ASS.TASKID;
    if (!table::Tasks.fetch(ctx(), TAS_BYTASKID))
        table::Tasks.clear(ctx());
    fetchEmployee();
    return FormProcedure::takeRequest();
}

void UpdateAssignedTasks::buildWindow() {
    FormProcedure::buildWindow();
    title_ = declared(QStringLiteral("?TAS:TITLE"));
    lastName_ = declared(QStringLiteral("?EMP:LASTNAME"));
    lookup_ = declared(QStringLiteral("?CALLLOOKUP"));
    // The lookup button sits on its prompt's row below the names, not among OK and Cancel.
    QWidget* lookup = controls().widget(lookup_);
    lookup->setMinimumSize(dialogUnitsX(lookup, 14), dialogUnitsY(lookup, 12));
    auto* prompt = controls().widget<QLabel>(declared(QStringLiteral("?SELECT")));
    prompt->setBuddy(lookup);
    QLayoutItem* first = window()->layout() ? window()->layout()->itemAt(0) : nullptr;
    if (auto* grid = first ? qobject_cast<QGridLayout*>(first->layout()) : nullptr) {
        // The grid's last row is its stretch; the button goes on a row of its own above it.
        const int row = grid->rowCount() - 1;
        grid->setRowStretch(row, 0);
        grid->addWidget(prompt, row, 0);
        grid->addWidget(lookup, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        grid->setRowStretch(row + 1, 1);
    }
}

void UpdateAssignedTasks::opened() {
    FormProcedure::opened();
    showRelated();
    rememberShown();
    controls().widget(lookup_)->setFocus();
}

bool UpdateAssignedTasks::fetchEmployee() {
    auto& EMP = ctx().EMP;
    EMP.EMPLOYEEID = ctx().ASS.EMPLOYEEID;
    if (EMP.EMPLOYEEID != 0 && table::Employee.fetch(ctx(), EMP_EmployeeIdKey))
        return true;
    table::Employee.clear(ctx());
    return false;
}

void UpdateAssignedTasks::showRelated() {
    if (acceptingAll() || !isOpen())
        return;
    auto& TAS = ctx().TAS;
    TAS.TASKID = ctx().ASS.TASKID;
    if (!table::Tasks.fetch(ctx(), TAS_BYTASKID))
        table::Tasks.clear(ctx());
    fetchEmployee();
    display();
    controls().widget<QLineEdit>(title_)->setText(TAS.TITLE);
    controls().widget<QLineEdit>(lastName_)->setText(ctx().EMP.LASTNAME);
}

void UpdateAssignedTasks::chooseEmployee() {
    acceptTouched();
    ctx().EMP.EMPLOYEEID = ctx().ASS.EMPLOYEEID;
    QPointer<UpdateAssignedTasks> self(this);
    lookupHook_.run(kEmployeeLookup, SelectRecord, [self](int response) {
        if (self)
            self->employeeChosen(response);
    });
}

void UpdateAssignedTasks::employeeChosen(int response) {
    // A list closed without a choice keeps the employee the form had.
    if (response == RequestCompleted)
        ctx().ASS.EMPLOYEEID = ctx().EMP.EMPLOYEEID;
    showRelated();
    if (isOpen())
        controls().widget(lookup_)->setFocus();
}

void UpdateAssignedTasks::takeAccepted(int control) {
    if (control == lookup_ && lookup_)
        chooseEmployee();
    else
        FormProcedure::takeAccepted(control);
}

bool UpdateAssignedTasks::readyToSave() {
    acceptTouched();
    // An assignment of nobody would stand in the tree as an empty name that no employee's
    // removal ever clears: the employee is chosen first.
    if (!viewOnly() && !fetchEmployee()) {
        showRelated();
        chooseEmployee();
        return false;
    }
    return true;
}

} // namespace orvalis
