#include "projects/BrowseProject.h"

#include "components/DialogUnits.h"
#include "components/Help.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowButton.h"
#include "data/TableObject.h"
#include "runtime/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvalis {

namespace {

const QString kUpdateProject = QStringLiteral("UpdateProject");
const QString kBrowseTasks = QStringLiteral("BrowseTasks");
const QString kViewTimeLine = QStringLiteral("ViewTimeLine");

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

BrowseProject::BrowseProject(Context& ctx)
    : BrowseProcedure(ctx, QStringLiteral("BrowseProject"), CategoryBrowse),
      hook_(*this, [this](int number) { return makeUpdate(number); }) {}

std::unique_ptr<WindowProcedure> BrowseProject::makeUpdate(int number) {
    // The project form is the window's only update procedure.
    if (number != 1)
        return nullptr;
    return ProcedureCatalog::instance().make(kUpdateProject, ctx());
}

bool BrowseProject::openTables() {
    if (!table::Project.open(ctx()))
        return false;
    if (!table::Status.open(ctx())) {
        table::Project.close(ctx());
        return false;
    }
    return true;
}

void BrowseProject::closeTables() {
    table::Status.close(ctx());
    table::Project.close(ctx());
}

void BrowseProject::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Browse the project file..."));
    w->setProperty("helpTopic", QStringLiteral("~BrowseProject"));
    WindowControls& c = controls();

    auto* list = new BrowseList(*this, TableId::Project, w);
    c.add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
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

    QPushButton* insert = addWindowButton(c, QStringLiteral("?INSERT:2"), QStringLiteral("&Insert"),
                                          QStyle::SP_FileDialogNewFolder);
    QPushButton* change = addWindowButton(c, QStringLiteral("?CHANGE:2"), QStringLiteral("&Change"),
                                          QStyle::SP_FileDialogContentsView);
    QPushButton* remove = addWindowButton(c, QStringLiteral("?DELETE:2"), QStringLiteral("&Delete"),
                                          QStyle::SP_TrashIcon);
    for (QPushButton* hidden : {insert, change, remove})
        hidden->hide();

    sheet_ = c.create<QTabWidget>(ControlKind::Sheet, QStringLiteral("?CURRENTTAB"));
    const int sheet = c.number(sheet_);
    const QString tabs[] = {QStringLiteral("Title..."), QStringLiteral("Date..."),
                            QStringLiteral("Status...")};
    for (int i = 0; i < 3; ++i) {
        QWidget* page = c.addTab(sheet, QStringLiteral("?TAB%1").arg(i + 1), tabs[i]);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(2, 2, 2, 2);
    }
    // One list serves every tab: it moves onto the page shown and reads that tab's order.
    sheet_->widget(0)->layout()->addWidget(list);
    connect(sheet_, &QTabWidget::currentChanged, this, [this, list](int index) {
        if (index < 0)
            return;
        sheet_->widget(index)->layout()->addWidget(list);
        list->setOrder(index);
        list->setFocus();
    });

    QPushButton* tasks =
        addWindowButton(c, QStringLiteral("?BROWSETASKS"), QStringLiteral(" Tasks"),
                        QStyle::SP_FileDialogDetailedView);
    QPushButton* close = addWindowButton(c, QStringLiteral("?CLOSE"), QStringLiteral("Close"),
                                         QStyle::SP_DialogCloseButton);
    QPushButton* help = addWindowButton(c, QStringLiteral("?HELP"), QStringLiteral("Help"),
                                        QStyle::SP_DialogHelpButton);
    QPushButton* timeLine =
        addWindowButton(c, QStringLiteral("?VIEWTIMELINEBUTTON"), QStringLiteral("Time line"),
                        QStyle::SP_FileDialogInfoView);

    auto* outer = new QVBoxLayout(w);
    outer->addWidget(sheet_, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(tasks);
    row->addWidget(timeLine);
    row->addStretch();
    row->addWidget(close);
    row->addWidget(help);
    outer->addLayout(row);
    w->setMinimumSize(dialogUnitsX(w, 357), dialogUnitsY(w, 187));
    w->resize(dialogUnitsX(w, 400), dialogUnitsY(w, 210));

    close_ = c.number(close);
    help_ = c.number(help);
    tasks_ = c.number(tasks);
    timeLine_ = c.number(timeLine);
    for (int button : {close_, help_, tasks_, timeLine_})
        acceptOnClick(button);
    list->setUpdateButtons(c.number(insert), c.number(change), c.number(remove));
    list->setUpdateProcedure(&hook_, 1);
    setBrowse(list);

    // The task list and the time line come with other parts of the program; their buttons work
    // once those are there.
    connect(&ProcedureCatalog::instance(), &ProcedureCatalog::changed, this,
            &BrowseProject::enableCalls);
    connect(list, &BrowseList::listRead, this, &BrowseProject::enableCalls);
    enableCalls();
}

void BrowseProject::opened() {
    BrowseProcedure::opened();
    enableCalls();
}

void BrowseProject::enableCalls() {
    if (!isOpen())
        return;
    const ProcedureCatalog& catalog = ProcedureCatalog::instance();
    const bool any = browse() && browse()->rows() > 0;
    controls().setDisabled(tasks_, !(any && catalog.contains(kBrowseTasks)));
    controls().setDisabled(timeLine_, !(any && catalog.contains(kViewTimeLine)));
}

void BrowseProject::takeAccepted(int control) {
    if (control == close_) {
        setResponse(RequestCancelled);
        closeWindow();
    } else if (control == help_ || control == ToolHelp) {
        showHelp(QStringLiteral("~BrowseProject"));
    } else if (control == tasks_) {
        callForProject(kBrowseTasks);
    } else if (control == timeLine_) {
        callForProject(kViewTimeLine);
    } else {
        BrowseProcedure::takeAccepted(control);
    }
}

void BrowseProject::callForProject(const QString& name) {
    BrowseList* list = browse();
    if (!list || !list->updateBuffer())
        return;
    auto callee = ProcedureCatalog::instance().make(name, ctx());
    if (!callee)
        return;
    QPointer<BrowseList> target(list);
    call(std::move(callee), NoRequest, [target](int) {
        if (!target)
            return;
        target->resetList();
        target->setFocus();
    });
}

} // namespace orvalis
