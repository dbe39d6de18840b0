/*
 * Shows the current project's tasks in a browse list. openTables and closeTables pair the Project
 * relation; buildWindow creates and registers the list, the buttons and a one-tab sheet;
 * takeAccepted routes the window's own buttons and leaves the rest to BrowseProcedure. Insert,
 * Change and Delete are hidden buttons handed to the list, whose update procedure 1 is built by
 * makeUpdate as an UpdateTasks form. The Print Task button is enabled only while the procedure
 * catalog holds "PrintTask".
 */
#include "tasks/BrowseTasks.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowButton.h"
#include "data/RelationObject.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"
#include "tasks/UpdateTasks.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

namespace {

const QString kPrintTask = QStringLiteral("PrintTask");
const QString kHelpTopic = QStringLiteral("~BrowseTasksForProject");

// Left-aligned columns get an indent of 2, others 0; the header follows the cell alignment and no
// column is editable.
BrowseColumn column(const QString& header, TasksField field, int width, const QString& picture,
                    Qt::Alignment alignment = Qt::AlignLeft) {
    BrowseColumn c;
    c.header = header;
    c.field = int(field);
    c.width = width;
    c.picture = picture;
    c.alignment = alignment;
    c.headerAlignment = alignment;
    c.indent = alignment == Qt::AlignLeft ? 2 : 0;
    c.editable = false;
    return c;
}

} // namespace

// hook_ forwards the list's update requests to makeUpdate.
BrowseTasks::BrowseTasks(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseTasks"), CategoryBrowse),
      hook_(*this, [this](int number) { return makeUpdate(number); }) {}

std::unique_ptr<WindowProcedure> BrowseTasks::makeUpdate(int number) {
    // The task form is the window's only update procedure.
    if (number != 1)
        return nullptr;
    return std::make_unique<UpdateTasks>(ctx());
}

// tablesOpen_ records whether the open succeeded, so closeTables closes only what was opened.
bool BrowseTasks::openTables() {
    tablesOpen_ = relation::Project.open(ctx());
    return tablesOpen_;
}

void BrowseTasks::closeTables() {
    if (tablesOpen_)
        relation::Project.close(ctx());
    tablesOpen_ = false;
}

void BrowseTasks::buildWindow() {
    QWidget* w = window();
    QFont font = w->font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    w->setFont(font);
    w->setWindowTitle(QStringLiteral("Browse tasks for project..."));
    w->setProperty("helpTopic", kHelpTopic);
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Tasks, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
    list->addColumn(column(QStringLiteral("Title"), TasksField::TITLE, 80, QStringLiteral("s40")));
    list->addColumn(column(QStringLiteral("Level"), TasksField::LEVEL, 24, QStringLiteral("n-6")));
    list->addColumn(column(QStringLiteral("Start Date"), TasksField::STARTDATE, 55,
                           QStringLiteral("d2b"), Qt::AlignHCenter));
    list->addColumn(column(QStringLiteral("Completion Date"), TasksField::COMPLETIONDATE, 60,
                           QStringLiteral("d2b"), Qt::AlignHCenter));
    list->addColumn(
        column(QStringLiteral("Status"), TasksField::STATUS, 64, QStringLiteral("s15")));
    // The project's tasks only: a new task belongs to it from the start.
    list->addOrder({TAS_ByProjectIdLevel, int(TasksField::LEVEL), 1,
                    [](const Context& ctx) { return store::Values{qint64(ctx.PRO.PROJECTID)}; }});

    // The three update buttons are created and registered but hidden; the list is given their
    // numbers below.
    QPushButton* insert = addWindowButton(c, QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"),
                                          QStyle::SP_FileDialogNewFolder);
    QPushButton* change = addWindowButton(c, QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"),
                                          QStyle::SP_FileDialogContentsView);
    QPushButton* remove = addWindowButton(c, QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"),
                                          QStyle::SP_TrashIcon);
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();
    QPushButton* print =
        addWindowButton(c, QStringLiteral("?PRINTTASKBUTTON"), QStringLiteral("Print Task"));

    auto* sheet = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    QWidget* page =
        c.addTab(c.number(sheet), QStringLiteral("?TAB1"), QStringLiteral("Tasks in project..."));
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
    row->addWidget(print);
    row->addStretch();
    row->addWidget(close);
    row->addWidget(help);
    outer->addLayout(row);
    // Sizes are in dialog units, so they scale with the window's font.
    w->setMinimumSize(dialogUnitsX(w, 300), dialogUnitsY(w, 150));
    w->resize(dialogUnitsX(w, 320), dialogUnitsY(w, 180));

    print_ = c.number(print);
    close_ = c.number(close);
    help_ = c.number(help);
    // Clicks on these three reach takeAccepted.
    for (int button : {print_, close_, help_})
        acceptOnClick(button);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setUpdateProcedure(&hook_, 1);
    setBrowse(list);

    // The task list report comes with another part of the program: its button works once that
    // is there, and shows until then that it will.
    connect(&ProcedureCatalog::instance(), &ProcedureCatalog::changed, this,
            &BrowseTasks::enablePrint);
    connect(list, &BrowseList::listRead, this, &BrowseTasks::enablePrint);
}

void BrowseTasks::opened() {
    BrowseProcedure::opened();
    enablePrint();
}

// Signals can arrive while the window is not open; the guard makes those calls do nothing.
void BrowseTasks::enablePrint() {
    if (!isOpen())
        return;
    controls().setDisabled(print_, !ProcedureCatalog::instance().contains(kPrintTask));
}

// Close cancels and closes; the Help button and control 3013 show the help topic; any other
// control goes to the base class.
void BrowseTasks::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == 3013) {
        showHelp(kHelpTopic);
    } else if (control == print_) {
        printTasks();
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

// The list's buffer is updated before the report is made; with no report in the catalog nothing
// happens. The list is held through a QPointer because it can be destroyed while the report runs;
// if it survives, the completion callback reloads it and gives it the focus.
void BrowseTasks::printTasks() {
    BrowseList* list = browse();
    if (!list)
        return;
    list->updateBuffer();
    auto report = ProcedureCatalog::instance().make(kPrintTask, ctx());
    if (!report)
        return;
    QPointer<BrowseList> target(list);
    call(std::move(report), NoRequest, [target](int) {
        if (!target)
            return;
        target->resetList();
        target->setFocus();
    });
}

} // namespace orvalis
