/*
 * Runs the main frame: a QMainWindow with an MDI area for child windows, plus a menu bar and a
 * toolbar whose items are registered in the window's controls. Each menu item and toolbar button
 * reports its number to takeAccepted. takeAccepted forwards navigation buttons to the active
 * child, handles frame commands itself (styling, editing, arranging, help, exit), or starts the
 * procedure kStarted names for the item. Procedure items are enabled only while the catalog
 * contains their procedure, checked when the window is built and on every catalog change. Opening
 * may start a splash on a Context of its own; closing shuts the child windows first and the splash
 * last.
 */
#include "app/Main.h"

#include "app/Glyphs.h"
#include "app/InformationWindow.h"
#include "components/Help.h"
#include "components/PrinterSetup.h"
#include "components/ProcedureCatalog.h"
#include "data/Context.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleFile.h"
#include "styling/StyleSettings.h"
#include "styling/WindowStyler.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace orvalis {

QString basicStyleSet(int colorDepth) {
    // For example, depth 2 gives "Basic2", and depth 0 gives "Basic0".
    return QStringLiteral("Basic") + QString::number(colorDepth);
}

namespace {

// The procedures the menu starts, by item.
struct Started {
    int item;
    const char* procedure;
};
// Both procedureOf and updateProcedureItems read this table. A row therefore decides both which
// procedure an item starts and whether the item is enabled.
constexpr Started kStarted[] = {
    {Main::BrowseProjects, "BrowseProject"},
    {Main::BrowseEmployees, "BrowseEmployee"},
    {Main::BrowseResources, "TreeBrowseProjects"},
    {Main::BrowseStatus, "BrowseStatus"},
    {Main::BrowseStates, "SelectState"},
    {Main::EmployeeTasks, "TasksForEmployee"},
    {Main::ProjectSummary, "ProjectSummary"},
    {Main::ProjectDateRange, "ProjectForDateRange"},
    {Main::About, "AboutOrvalis"},
};

// A linear search returning the first match. An unlisted item gives an empty string, which
// takeAccepted treats as nothing to start.
QString procedureOf(int item) {
    for (const Started& s : kStarted)
        if (s.item == item)
            return QString::fromLatin1(s.procedure);
    return QString();
}

// One menu item: its text, use label and tip (empty: none).
struct MenuEntry {
    const char* text;
    const char* useLabel;
    const char* tip;
};

struct Button {
    // The control number the button is registered under and reports to takeAccepted.
    int number;
    const char* useLabel;
    // A glyph name as accepted by glyphIcon.
    const char* icon;
    const char* tip;
};
// Listed in toolbar order. The three edit buttons have empty tips, so buildToolBar names them from
// their icon.
constexpr Button kNavigation[] = {
    {ToolFirst, "?TOOLBAR:TOP", "VCRFIRST.ICO", "Go to the first page"},
    {ToolPageUp, "?TOOLBAR:PAGEUP", "VCRPRIOR.ICO", "Go to the previous page"},
    {ToolPrevious, "?TOOLBAR:UP", "VCRUP.ICO", "Go to the previous record"},
    {ToolLocate, "?TOOLBAR:LOCATE", "LOCATE", "Locate record"},
    {ToolNext, "?TOOLBAR:DOWN", "VCRDOWN.ICO", "Go to the next record"},
    {ToolPageDown, "?TOOLBAR:PAGEDOWN", "VCRNEXT.ICO", "Go to the next page"},
    {ToolLast, "?TOOLBAR:BOTTOM", "VCRLAST.ICO", "Go to the last page"},
    {ToolSelect, "?TOOLBAR:SELECT", "MARK.ICO", "Select this record"},
    {ToolInsert, "?TOOLBAR:INSERT", "INSERT.ICO", "Insert a new record"},
    {ToolChange, "?TOOLBAR:CHANGE", "EDIT.ICO", "Edit this record"},
    {ToolDelete, "?TOOLBAR:DELETE", "DELETE.ICO", "Delete this record"},
    {ToolHistory, "?TOOLBAR:HISTORY", "DITTO.ICO", "Previous value"},
    {ToolHelp, "?TOOLBAR:HELP", "HELP.ICO", "Get help"},
    {Main::CutButton, "?BUTTON14", "CUT", ""},
    {Main::CopyButton, "?BUTTON15", "COPY", ""},
    {Main::PasteButton, "?BUTTON16", "PASTE", ""},
};
// Where the toolbar puts a gap between groups of buttons: before these.
constexpr int kGroupStarts[] = {ToolLocate, ToolSelect, ToolInsert, ToolHistory, ToolCut};

void askForStyleFile(QWidget* parent, const QString& current,
                     std::function<void(const QString&)> chosen) {
    // The filter names three spellings of the extension so that case-sensitive matching finds each
    // of them.
    auto* dialog = new QFileDialog(parent, QStringLiteral("Select Style File"), current,
                                   QStringLiteral("Style Files (*.Ini *.ini *.INI)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // WA_DeleteOnClose frees the dialog when it closes. open() returns at once, so the caller
    // learns the choice only through `chosen`.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!current.isEmpty())
        dialog->selectFile(current);
    // chosen is called once the dialog finishes: with the first selected file if accepted, or an
    // empty string if cancelled. The dialog is the connection's context, so the connection ends
    // with it.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) {
        chosen(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    dialog->open();
}

} // namespace

Main::Main(Context& ctx)
    : WindowProcedure(ctx, QStringLiteral("Main"), CategoryFrame),
      chooseStyleFile_(askForStyleFile) {
    // The catalog can change while the frame is open, so the enabled state of procedure items is
    // refreshed on each change.
    connect(&ProcedureCatalog::instance(), &ProcedureCatalog::changed, this,
            &Main::updateProcedureItems);
}

QMainWindow* Main::frame() const {
    // Null if the window is not a QMainWindow; createWindow always makes one.
    return qobject_cast<QMainWindow*>(window());
}

SplashWindow* Main::splash() const {
    return splash_;
}

QWidget* Main::createWindow() {
    return new QMainWindow;
}

QMdiArea* Main::childArea() const {
    return area_;
}

void Main::buildWindow() {
    QMainWindow* f = frame();
    f->setWindowTitle(QStringLiteral("Project manager..."));
    f->setWindowIcon(glyphIcon(QStringLiteral("ATIME.ICO")));
    // Until a placement is stored: most of the screen, centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // At most 1200 by 780 and at most nine tenths of the free area. On a 1280 by 720 free
        // area, that is min(1200, 1152) = 1152 by min(780, 648) = 648.
        QRect r(0, 0, std::min(1200, free.width() * 9 / 10), std::min(780, free.height() * 9 / 10));
        r.moveCenter(free.center());
        f->setGeometry(r);
    } else {
        f->resize(1200, 780);
    }

    area_ = new QMdiArea(f);
    area_->setObjectName(QStringLiteral("?MDICLIENT"));
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->setBackground(QColor(0x8a, 0x95, 0xa3));
    f->setCentralWidget(area_);

    // Menus come before updateProcedureItems, which looks up the actions buildMenus registers.
    buildMenus();
    buildToolBar();
    f->setStatusBar(new QStatusBar(f));
    updateProcedureItems();
}

void Main::buildMenus() {
    QMenuBar* bar = frame()->menuBar();
    WindowControls& c = controls();
    const auto fill = [&](QMenu* menu, std::initializer_list<MenuEntry> items) {
        for (const MenuEntry& i : items) {
            QAction* action = menu->addAction(QString::fromLatin1(i.text));
            action->setStatusTip(QString::fromLatin1(i.tip));
            // The number addMenuItem returns is the one this action later reports to takeAccepted.
            const int number = c.addMenuItem(action, QString::fromLatin1(i.useLabel));
            connect(action, &QAction::triggered, this, [this, number] { takeAccepted(number); });
        }
    };
    const auto menu = [&](const char* title, const char* tip) {
        QMenu* m = bar->addMenu(QString::fromLatin1(title));
        m->menuAction()->setStatusTip(QString::fromLatin1(tip));
        return m;
    };

    QMenu* file = menu("&File", "");
    fill(file, {{"&Print setup...", "?PRINTSETUP", "Setup printer"},
                {"Disable Vestoria", "?FILEDISABLEVESTORIA", ""},
                {"Re-Enable Vestoria", "?FILEREENABLEVESTORIA", ""},
                {"Select Style", "?FILESELECTSTYLE", ""},
                {"E&xit", "?EXIT", "Exit this application"}});
    // insertSeparator puts the line before the given action, splitting off the styling items and
    // Exit.
    file->insertSeparator(c.action(DisableVestoria));
    file->insertSeparator(c.action(Exit));

    QMenu* edit = menu("&Edit", "");
    fill(edit, {{"Cu&t", "?CUT", "Remove item to Windows Clipboard"},
                {"&Copy", "?COPY", "Copy item to Windows Clipboard"},
                {"&Paste", "?PASTE", "Paste contents of Windows Clipboard"}});
    c.action(Cut)->setIcon(glyphIcon(QStringLiteral("CUT")));
    c.action(Copy)->setIcon(glyphIcon(QStringLiteral("COPY")));
    c.action(Paste)->setIcon(glyphIcon(QStringLiteral("PASTE")));

    QMenu* browse = menu("&Browse", "Browse projects, status, state and employee...");
    fill(browse, {{"Projects ", "?BROWSEPROJECT", "Browse the project file..."},
                  {"Employees", "?BROWSEEMPLOYEE", "Browse the employee file..."},
                  {"Resources", "?BROWSETREEBROWSE", "Tree browse - assign resources..."},
                  {"Status", "?BROWSESTATUS", "Browse the status file..."},
                  {"States", "?BROWSESTATE", "Browse the state file..."}});

    QMenu* reports = menu("&Reports", "Report data");
    // The menu's own action is registered so it can be found by its use label; it gets no
    // triggered connection.
    c.addMenuItem(reports->menuAction(), QStringLiteral("?REPORTMENU"));
    fill(reports, {{"Employee tasks", "?EMPLOYEETASKS", "Tasks for employee..."},
                   {"Project summary", "?PROJECTSUMMARY", "Project summary..."},
                   {"Project date range", "?PROJECTDATERANGE", "Project for date range..."}});

    windowMenu_ = menu("&Window", "Create and arrange windows...");
    fill(windowMenu_, {{"T&ile", "?TILE", "Make all open windows visible..."},
                       {"&Cascade", "?CASCADE", "Stack all open windows..."},
                       {"&Arrange icons", "?ARRANGE", "Align all window icons..."}});
    // The list of open windows is rebuilt each time the menu is about to show.
    connect(windowMenu_, &QMenu::aboutToShow, this, &Main::fillWindowMenu);

    QMenu* help = menu("&Help", "Windows Help");
    fill(help, {{"&Contents", "?HELPINDEX", "View the contents of the help file..."},
                {"&Search for help on...", "?HELPSEARCH", "Search for help on a subject..."},
                {"&How to use help", "?HELPONHELP", "How to use Windows Help..."},
                {"About Orvalis...", "?HELPABOUTORVALIS", ""}});
    help->insertSeparator(c.action(About));
    c.action(HelpContents)->setIcon(glyphIcon(QStringLiteral("HELP.ICO")));
}

void Main::buildToolBar() {
    WindowControls& c = controls();
    toolBar_ = new QToolBar(QStringLiteral("Toolbar"), frame());
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(22, 22));
    frame()->addToolBar(toolBar_);
    // The toolbar's number is passed as the parent when each button and the prompt are registered
    // below.
    const int bar = c.add(ControlKind::Toolbar, toolBar_, QStringLiteral("?TOOLBAR1"));

    for (const Button& b : kNavigation) {
        // A separator goes before each button whose number starts a group.
        if (std::find(std::begin(kGroupStarts), std::end(kGroupStarts), b.number) !=
            std::end(kGroupStarts))
            toolBar_->addSeparator();
        auto* button = new QToolButton(toolBar_);
        button->setIcon(glyphIcon(QString::fromLatin1(b.icon)));
        button->setToolTip(QString::fromLatin1(b.tip));
        button->setStatusTip(QString::fromLatin1(b.tip));
        // A picture alone says nothing to a screen reader; the tip names the button, or its
        // picture's name where it has no tip (Cut, Copy, Paste).
        const QString icon = QString::fromLatin1(b.icon).toLower();
        button->setAccessibleName(*b.tip ? QString::fromLatin1(b.tip)
                                         : icon.left(1).toUpper() + icon.mid(1));
        button->setAutoRaise(true);
        // The focus stays in the child window the button acts on.
        button->setFocusPolicy(Qt::NoFocus);
        toolBar_->addWidget(button);
        const int number = b.number;
        // Registered under the fixed number from kNavigation, the same one the click reports.
        c.addAt(number, ControlKind::Button, button, QString::fromLatin1(b.useLabel), bar);
        connect(button, &QToolButton::clicked, this, [this, number] { takeAccepted(number); });
    }
    toolBar_->addSeparator();
    auto* prompt = new QLabel(QStringLiteral("Try out the browse and form, then go to the File "
                                             "Menu and try some of the options there."),
                              toolBar_);
    prompt->setContentsMargins(8, 0, 8, 0);
    toolBar_->addWidget(prompt);
    c.addAt(PromptControl, ControlKind::Prompt, prompt, QStringLiteral("?PROMPT1"), bar);
    // The button that shows the buttons a narrow frame has no room for.
    if (auto* more = toolBar_->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More toolbar buttons"));
}

void Main::updateProcedureItems() {
    // Items whose action is not registered are skipped, as controls().action then gives null.
    const ProcedureCatalog& catalog = ProcedureCatalog::instance();
    for (const Started& s : kStarted)
        if (QAction* action = controls().action(s.item))
            action->setEnabled(catalog.contains(QString::fromLatin1(s.procedure)));
}

void Main::fillWindowMenu() {
    // The three commands stay; below them, one entry per open child window.
    const QList<QAction*> actions = windowMenu_->actions();
    // The first three actions (Tile, Cascade, Arrange icons) stay. Everything after them,
    // including the separator added last time, is removed and deleted later.
    for (int i = 3; i < actions.size(); ++i) {
        windowMenu_->removeAction(actions[i]);
        actions[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> windows = area_->subWindowList();
    if (windows.isEmpty())
        return;
    windowMenu_->addSeparator();
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        ++n;
        QString title = sub->windowTitle();
        if (title.isEmpty())
            title = sub->widget() ? sub->widget()->windowTitle() : QString();
        if (title.isEmpty())
            if (WindowProcedure* p = WindowProcedure::of(sub))
                title = p->name();
        QAction* action = windowMenu_->addAction(
            (n < 10 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + title);
        action->setCheckable(true);
        action->setChecked(sub == area_->activeSubWindow());
        // The QPointer turns an entry for a window closed since the menu was built into a no-op.
        QPointer<QMdiSubWindow> target(sub);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                area_->setActiveSubWindow(target);
            }
        });
    }
}

void Main::opened() {
    // Through glyphIcon's matching, "~atime.ico" names the same glyph as "ATIME.ICO".
    QApplication::setWindowIcon(glyphIcon(QStringLiteral("~atime.ico")));
    if (!showsSplash_)
        return;
    // Started once the frame's own opening is through, so the splash comes up on top of it.
    QTimer::singleShot(0, this, [this] {
        // The frame may have closed before this deferred call runs.
        if (!isOpen())
            return;
        auto ctx = std::make_unique<Context>(this->ctx().reg());
        // The reference is taken before ctx is moved. The order in which the call's arguments are
        // initialised is unspecified, so reading through ctx itself there could find it already
        // emptied.
        Context& c = *ctx;
        splash_ = static_cast<SplashWindow*>(WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<SplashWindow>(c, frame()), nullptr));
    });
}

WindowProcedure* Main::startProcedure(const QString& name) {
    // The child goes into the MDI area on a Context made from the frame's registry.
    return ProcedureCatalog::instance().startOnNewContext(name, area_, ctx().reg());
}

void Main::takeAccepted(int control) {
    // Every number in the navigation range is sent to the active child, never handled by the
    // frame.
    if (control >= FirstNavigationButton && control <= LastNavigationButton) {
        forwardToActiveChild(control);
        return;
    }
    switch (control) {
    case DisableVestoria:
        // Depth 0 has no text in colorDepthText, so depth lines built afterwards are blank.
        styleSettings().COLORDEPTH = 0;
        styler()->restyle();
        return;
    case ReEnableVestoria:
        // The depth is detected again before the matching "Basic" set is loaded.
        detectColorDepth();
        reloadStyle();
        return;
    case SelectStyle:
        selectStyle();
        return;
    case PrintSetup:
        showPrinterSetup(frame());
        return;
    case Exit:
        closeWindow();
        return;
    case Cut:
    case Copy:
    case Paste:
    case CutButton:
    case CopyButton:
    case PasteButton:
        editFocused(control);
        return;
    case Tile:
        area_->tileSubWindows();
        return;
    case Cascade:
        area_->cascadeSubWindows();
        return;
    case ArrangeIcons:
        arrangeIcons();
        return;
    case HelpContents:
        Help::showContents();
        return;
    case HelpSearch:
        Help::showSearch();
        return;
    case HelpOnHelp:
        Help::showHowToUse();
        return;
    case ProjectDateRange:
        // Runs on the frame's own Context; the frame takes no command until it returns.
        if (auto procedure = ProcedureCatalog::instance().make(procedureOf(control), ctx()))
            call(std::move(procedure), NoRequest);
        return;
    default:
        break;
    }
    // Whatever is left starts the procedure kStarted names. A number with no row there does
    // nothing.
    const QString procedure = procedureOf(control);
    if (!procedure.isEmpty())
        startProcedure(procedure);
}

void Main::forwardToActiveChild(int button) {
    // currentSubWindow still returns the last active child while the application itself is
    // inactive.
    QMdiSubWindow* active = area_->currentSubWindow();
    if (!active)
        return;
    WindowProcedure* child = WindowProcedure::of(active->widget());
    // A window the frame runs itself is no other thread's: the button does nothing there.
    if (!child || &child->ctx() == &ctx())
        return;
    // The number is posted to the child's innermost() window, not to the child itself.
    child->innermost()->post(button);
}

void Main::editFocused(int control) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return;
    // Paste is the default, so any number other than the Cut and Copy variants pastes.
    enum class Op { Cut, Copy, Paste } op = Op::Paste;
    if (control == Cut || control == CutButton)
        op = Op::Cut;
    else if (control == Copy || control == CopyButton)
        op = Op::Copy;

    // A generic lambda, made once for each editor type it is given, since the three share no base
    // with cut/copy/paste.
    const auto apply = [op](auto* editor) {
        switch (op) {
        case Op::Cut:
            editor->cut();
            break;
        case Op::Copy:
            editor->copy();
            break;
        case Op::Paste:
            editor->paste();
            break;
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(focused))
        apply(line);
    else if (auto* text = qobject_cast<QTextEdit*>(focused))
        apply(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        apply(plain);
    else if (qobject_cast<QAbstractSpinBox*>(focused) || qobject_cast<QComboBox*>(focused)) {
        // Spin boxes and editable combo boxes edit through a line edit of their own.
        if (auto* inner = focused->findChild<QLineEdit*>())
            apply(inner);
    }
}

void Main::arrangeIcons() {
    // Minimised windows in a row along the bottom of the area, from the left.
    int x = 0;
    for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        const QSize size = sub->size();
        // Windows wrap back to x 0 on the same bottom row rather than opening a new row. With a
        // 500-wide viewport and 160-wide icons, the fourth one (at 480) goes back to 0. The x > 0
        // test places a window wider than the viewport at 0 instead.
        if (x > 0 && x + size.width() > area_->viewport()->width())
            x = 0;
        sub->move(x, area_->viewport()->height() - size.height());
        x += size.width();
    }
}

void Main::reloadStyle() {
    // The set is chosen by colour depth alone, for example "Basic3", whatever style file is
    // selected.
    loadStyleSet(basicStyleSet(styleSettings().COLORDEPTH));
    styler()->restyle();
}

void Main::selectStyle() {
    // The chooser returns before the user chooses; the QPointer and isOpen check catch a frame
    // closed in the meantime.
    QPointer<Main> self(this);
    chooseStyleFile_(frame(), styleSettings().ININAME, [self](const QString& file) {
        if (!self || !self->isOpen())
            return;
        // A cancelled choice keeps the style file; the set is read again in any case.
        if (!file.isEmpty())
            styleSettings().ININAME = file;
        self->reloadStyle();
    });
}

bool Main::closing() {
    // Every child window closes before the frame. A window that has called another closes once
    // its callee has, so the area is gone over until nothing more closes.
    const auto open = [this] {
        int n = 0;
        for (QMdiSubWindow* sub : area_->subWindowList())
            if (!sub->isHidden())
                ++n;
        return n;
    };
    // The loop repeats while windows remain and the last pass closed at least one. For example,
    // the count goes 3, then 1, then 0, and the loop stops; a count that does not drop stops it
    // too.
    for (int before = -1, now = open(); now > 0 && now != before; before = now, now = open())
        area_->closeAllSubWindows();
    // Hidden sub-windows are not counted, here or in the loop.
    if (open() > 0)
        return false; // a window would not close (the user kept it open)
    // The splash is closed only once every child window has closed.
    if (splash_)
        splash_->closeWindow();
    return true;
}

void Main::setWaiting(bool waiting) {
    // Child windows on their own Contexts go on working; only the frame's commands wait.
    frame()->menuBar()->setEnabled(!waiting);
    toolBar_->setEnabled(!waiting);
}

} // namespace orvalis
