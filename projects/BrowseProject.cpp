/*
 * Builds the project register window: one list of projects that sits on the current tab and reads
 * that tab's order, with buttons that open the task list and the time line for the highlighted
 * project. The constructor only declares the window. buildWindow runs after the base has built the
 * controls; it finds them by use label and wires the tab switch, the update buttons and the update
 * hook. Inserts, changes and deletes go through hook_, which gives the list an UpdateProject form
 * for procedure number 1. The two call buttons are enabled only when the list has rows and
 * ProcedureCatalog holds the named procedure.
 */
#include "projects/BrowseProject.h"

#include "components/ProcedureCatalog.h"
#include "components/WindowDeclaration.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

namespace {

// Catalog names passed to ProcedureCatalog; whether the last two are present decides if the Tasks
// and Time line buttons are enabled.
const QString kUpdateProject = QStringLiteral("UpdateProject");
const QString kBrowseTasks = QStringLiteral("BrowseTasks");
const QString kViewTimeLine = QStringLiteral("ViewTimeLine");

// Builds one list column whose header takes the cell alignment. Left-aligned columns get an indent
// of 2 and centred ones none, so "Title" is indented by 2 and "Start Date" by 0.
BrowseColumn column(const QString& header, ProjectField field, int width, const QString& picture,
                    Qt::Alignment alignment = Qt::AlignLeft) {
    BrowseColumn c;
    c.header = header;
    c.field = int(field);
    c.width = width;
    c.picture = picture;
    c.alignment = alignment;
    c.headerAlignment = alignment;
    c.indent = alignment == Qt::AlignLeft ? 2 : 0;
    return c;
}

} // namespace

// hook_ is what the list calls for inserts, changes and deletes; it passes the procedure number on
// to makeUpdate.
BrowseProject::BrowseProject(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseProject"), CategoryBrowse),
      hook_(*this, [this](int number) { return makeUpdate(number); }) {
    // The List control is built by makeList and flagged SelfPlaced, because buildWindow places it
    // into a tab page itself.
    WindowDeclaration d;
    d.title = QStringLiteral("Browse the project file...");
    d.helpTopic = QStringLiteral("~BrowseProject");
    d.tables = {TableId::Project, TableId::Status};
    d.width = 400;
    d.height = 210;
    d.minWidth = 357;
    d.minHeight = 187;
    // clang-format off
    d.controls = {
        {.useLabel = "?BROWSE:1", .kind = ControlKind::List, .flags = SelfPlaced,
         .make = [this](QWidget* parent) { return makeList(parent); }},
        {.useLabel = "?INSERT:2", .kind = ControlKind::Button, .text = "&Insert", .flags = Hidden,
         .icon = QStyle::SP_FileDialogNewFolder},
        {.useLabel = "?CHANGE:2", .kind = ControlKind::Button, .text = "&Change", .flags = Hidden,
         .icon = QStyle::SP_FileDialogContentsView},
        {.useLabel = "?DELETE:2", .kind = ControlKind::Button, .text = "&Delete", .flags = Hidden,
         .icon = QStyle::SP_TrashIcon},
        {.useLabel = "?CURRENTTAB", .kind = ControlKind::Sheet},
        {.useLabel = "?TAB1", .kind = ControlKind::Tab, .text = "Title..."},
        {.useLabel = "?TAB2", .kind = ControlKind::Tab, .text = "Date..."},
        {.useLabel = "?TAB3", .kind = ControlKind::Tab, .text = "Status..."},
        {.useLabel = "?BROWSETASKS", .kind = ControlKind::Button, .text = " Tasks",
         .flags = Leading, .icon = QStyle::SP_FileDialogDetailedView},
        {.useLabel = "?CLOSE", .kind = ControlKind::Button, .text = "Close",
         .icon = QStyle::SP_DialogCloseButton},
        {.useLabel = "?HELP", .kind = ControlKind::Button, .text = "Help",
         .icon = QStyle::SP_DialogHelpButton},
        {.useLabel = "?VIEWTIMELINEBUTTON", .kind = ControlKind::Button, .text = "Time line",
         .flags = Leading, .icon = QStyle::SP_FileDialogInfoView},
    };
    // clang-format on
    declare(std::move(d));
}

// Only number 1, the number buildWindow registers with the list, yields a form; the form is made
// by name from the catalog.
std::unique_ptr<WindowProcedure> BrowseProject::makeUpdate(int number) {
    // The project form is the window's only update procedure.
    if (number != 1)
        return nullptr;
    return ProcedureCatalog::instance().make(kUpdateProject, ctx());
}

// The three orders are added in the same sequence as the Order enum and the tabs. The tab handler
// passes the tab index straight to setOrder, so tab 1, "Date...", selects order 1, PRO_BYDATE on
// the start date.
QWidget* BrowseProject::makeList(QWidget* parent) {
    auto* list = new BrowseList(*this, TableId::Project, parent);
    list->addColumn(
        column(QStringLiteral("Title"), ProjectField::TITLE, 115, QStringLiteral("s40")));
    list->addColumn(column(QStringLiteral("Start Date"), ProjectField::STARTDATE, 58,
                           QStringLiteral("d2b"), Qt::AlignHCenter));
    list->addColumn(column(QStringLiteral("Completion Date"), ProjectField::COMPLETIONDATE, 63,
                           QStringLiteral("d2b"), Qt::AlignHCenter));
    list->addColumn(
        column(QStringLiteral("Status"), ProjectField::STATUS, 64, QStringLiteral("s15")));
    // The memo on one line: its first 255 characters, line breaks shown as blanks.
    list->addColumn(column(QStringLiteral("Description"), ProjectField::DESCRIPTION, 1020,
                           QStringLiteral("s255")));
    list->addOrder({PRO_BYTITLE, int(ProjectField::TITLE), 0, {}});
    list->addOrder({PRO_BYDATE, int(ProjectField::STARTDATE), 0, {}});
    list->addOrder({PRO_BYSTATUS, int(ProjectField::STATUS), 0, {}});
    return list;
}

// The base build must run first, because the controls are looked up by use label only after it.
void BrowseProject::buildWindow() {
    BrowseProcedure::buildWindow();
    WindowControls& c = controls();
    auto* list = c.widget<BrowseList>(declared(QStringLiteral("?BROWSE:1")));
    sheet_ = c.widget<QTabWidget>(declared(QStringLiteral("?CURRENTTAB")));
    // Each tab page gets a vertical layout with 2-pixel margins, so the shared list can be moved
    // between the pages with addWidget.
    for (int i = 0; i < sheet_->count(); ++i) {
        auto* pageLayout = new QVBoxLayout(sheet_->widget(i));
        pageLayout->setContentsMargins(2, 2, 2, 2);
    }
    // One list serves every tab: it moves onto the page shown and reads that tab's order.
    sheet_->widget(0)->layout()->addWidget(list);
    // Calling addWidget on another page's layout reparents the list and takes it off the page it
    // was on. An index of -1 arrives when the sheet has no current tab, and it is ignored.
    connect(sheet_, &QTabWidget::currentChanged, this, [this, list](int index) {
        if (index < 0)
            return;
        sheet_->widget(index)->layout()->addWidget(list);
        list->setOrder(index);
        list->setFocus();
    });

    // These control ids are kept so that enableCalls and takeAccepted can recognise the two call
    // buttons.
    tasks_ = declared(QStringLiteral("?BROWSETASKS"));
    timeLine_ = declared(QStringLiteral("?VIEWTIMELINEBUTTON"));
    list->setUpdateButtons(declared(QStringLiteral("?INSERT:2")),
                           declared(QStringLiteral("?CHANGE:2")),
                           declared(QStringLiteral("?DELETE:2")));
    // Registers hook_ as update procedure 1, the only number makeUpdate answers.
    list->setUpdateProcedure(&hook_, 1);
    setBrowse(list);

    // The task list and the time line come with other parts of the program; their buttons work
    // once those are there.
    connect(&ProcedureCatalog::instance(), &ProcedureCatalog::changed, this,
            &BrowseProject::enableCalls);
    // The button state is recomputed when the catalog changes and after the list reads its rows,
    // since both decide it.
    connect(list, &BrowseList::listRead, this, &BrowseProject::enableCalls);
    enableCalls();
}

// enableCalls does nothing while the window is not open, so the state is set again once the base
// has finished opening.
void BrowseProject::opened() {
    BrowseProcedure::opened();
    enableCalls();
}

// A call button is enabled only when the list holds at least one row and the catalog has the
// procedure. With an empty list both buttons are disabled, because there is no project to call
// them for.
void BrowseProject::enableCalls() {
    if (!isOpen())
        return;
    const ProcedureCatalog& catalog = ProcedureCatalog::instance();
    const bool any = browse() && browse()->rows() > 0;
    controls().setDisabled(tasks_, !(any && catalog.contains(kBrowseTasks)));
    controls().setDisabled(timeLine_, !(any && catalog.contains(kViewTimeLine)));
}

// The two call buttons are handled here; every other control goes to the base.
void BrowseProject::takeAccepted(int control) {
    if (control == tasks_) {
        callForProject(kBrowseTasks);
    } else if (control == timeLine_) {
        callForProject(kViewTimeLine);
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

// Nothing is called when there is no list, when updateBuffer reports false, or when the catalog
// makes no procedure.
void BrowseProject::callForProject(const QString& name) {
    BrowseList* list = browse();
    if (!list || !list->updateBuffer())
        return;
    auto callee = ProcedureCatalog::instance().make(name, ctx());
    if (!callee)
        return;
    // The list is held through a QPointer because the completion runs later, when the call
    // completes. If the list is gone by then, the completion is skipped; otherwise the list is
    // read again so the callee's changes show, and focus returns to it.
    QPointer<BrowseList> target(list);
    call(std::move(callee), NoRequest, [target](int) {
        if (!target)
            return;
        target->resetList();
        target->setFocus();
    });
}

} // namespace orvalis
