/*
 * Qt Test cases that drive a TreeBrowseProjects window over a small register of projects, tasks,
 * employees and assignments. init() builds a fresh RegisterFixture and register, then opens the
 * window through WindowProcedure::startOnNewContext. cleanup() closes every top-level widget and
 * flushes deferred deletes, so the QPointer w_ is null before the fixture is dropped. step() turns
 * short strings such as "click Project: Bridge" into mouse or key input on the tree, and
 * shownRows() turns the tree back into strings the tests can compare. main() also serves as a
 * second process that adds a task, so one test can see a write made by another copy of the
 * program.
 */
#include "employees/EmployeeFixture.h"

#include "components/ProcedureCatalog.h"
#include "projects/UpdateProject.h"
#include "tasks/ResourceList.h"
#include "tasks/ResourceTree.h"
#include "tasks/ResourceTreeView.h"
#include "tasks/TaskProcedures.h"
#include "tasks/TreeBrowseProjects.h"

#include <QApplication>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QTreeView>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Bridge has Survey (Ann and Bob on it) and Walls (no one); Canal has no tasks; Dam has Pour
// (Cid on it).
void addRegister() {
    // One Status row "Open"; every project and task added below carries that same status text.
    addRow(TableId::Status, {QString("Open")});
    // Fills a Project row from an id and a title; the remaining fields are the same for every
    // project added here.
    const auto project = [](qint64 id, const char* title) {
        addRow(TableId::Project, {id, QString::fromLatin1(title), qint64(1), qint64(73851),
                                  qint64(73900), QString("Open")});
    };
    project(1, "Bridge");
    project(2, "Canal");
    project(3, "Dam");
    // Fills a Tasks row; the project id links the task to its parent, and level is the fourth
    // field.
    const auto task = [](qint64 id, qint64 project, const char* title, qint64 level) {
        addRow(TableId::Tasks, {id, project, QString::fromLatin1(title), level, qint64(73851),
                                qint64(1), qint64(73851), QString("Open"), QString()});
    };
    task(11, 1, "Survey", 1);
    task(12, 1, "Walls", 2);
    task(31, 3, "Pour", 1);
    // Employees 1, 2 and 3 are Ann Archer, Bob Baker and Cid Cole, the names the tree shows in its
    // "Assigned to:" rows.
    addEmployee(1, 111111111, "Ann", "Archer");
    addEmployee(2, 222222222, "Bob", "Baker");
    addEmployee(3, 333333333, "Cid", "Cole");
    // Assigned rows are (employee id, task id), the order assignments() reads back as
    // "employee>task": Ann and Bob on Survey (11), Cid on Pour (31).
    addRow(TableId::Assigned, {qint64(1), qint64(11)});
    addRow(TableId::Assigned, {qint64(2), qint64(11)});
    addRow(TableId::Assigned, {qint64(3), qint64(31)});
}

// The tree as the user sees it, one row a line: the level, the box ("+" expand, "-" contract,
// "." none) and the text.
QStringList shownRows(TreeBrowseProjects* w) {
    // The box character depends only on whether boxRect is non-empty, and the level keeps its
    // sign. A collapsed project at level 1 therefore reads "+-1 Project: Bridge", an expanded one
    // "-1 Project: Bridge", and a row with no box ".0 Projects".
    QStringList out;
    const ResourceTree& tree = *w->tree();
    for (int r = 0; r < tree.count(); ++r) {
        const TreeRow& row = tree.row(r);
        const bool box = !w->treeView()->boxRect(r).isEmpty();
        out << QString("%1%2 %3")
                   .arg(box ? (row.level < 0 ? "+" : "-") : ".")
                   .arg(row.level)
                   .arg(row.display);
    }
    return out;
}

// Returns the first row whose display text matches, or -1. step() relies on every row text in
// these registers being unique.
int rowOf(TreeBrowseProjects* w, const QString& text) {
    for (int r = 0; r < w->tree()->count(); ++r)
        if (w->tree()->row(r).display == text)
            return r;
    return -1;
}

// An empty string stands for "no row selected", which happens when selectedRow() is negative.
QString selectedText(TreeBrowseProjects* w) {
    const int r = w->selectedRow();
    return r >= 0 ? w->tree()->row(r).display : QString();
}

// Fetches every remaining page before reading, so the result is the whole list rather than only
// its first page; resourcesPageWithoutRepeats counts on this.
QStringList listed(TreeBrowseProjects* w) {
    QStringList out;
    ResourceList* list = w->resources();
    while (list->canFetchMore({}))
        list->fetchMore({});
    for (int r = 0; r < list->count(); ++r)
        out << list->entry(r).name;
    return out;
}

// The assignments as stored, "employee>task", in task order.
QStringList assignments() {
    // Each stored row comes back as '|'-joined fields; only the first two, employee and task, are
    // kept.
    QStringList out;
    for (const QString& row : rowsOf(TableId::Assigned, ASS_ByTaskId)) {
        const QStringList v = row.split('|');
        out << v.at(0) + '>' + v.at(1);
    }
    return out;
}

// The tree right after opening: the root has no box, Bridge and Dam are collapsed with a box
// because they have tasks, and Canal has no box because it has none.
const QStringList kOpened{".0 Projects", "+-1 Project: Bridge", ".1 Project: Canal",
                          "+-1 Project: Dam"};

} // namespace

class TestTreeBrowseProjects : public QObject {
    Q_OBJECT
private:
    // Holds the register for one test; reset only after the window is gone.
    std::unique_ptr<RegisterFixture> f_;
    // The Context the window runs on; open() replaces it, destroying the previous one.
    std::unique_ptr<Context> ctx_;
    // A QPointer, so cleanup() and openingReadsAPage can tell when the window has been deleted.
    QPointer<TreeBrowseProjects> w_;

    // Ownership of the window passes to startOnNewContext, and only the QPointer stays here.
    // Calling open() again after closeAndFinish gives the new window a fresh Context.
    TreeBrowseProjects* open() {
        ctx_ = std::make_unique<Context>();
        auto w = std::make_unique<TreeBrowseProjects>(*ctx_);
        w_ = w.get();
        WindowProcedure::startOnNewContext(nullptr, std::move(w), nullptr);
        return w_;
    }

    // A step of the user's, on the row with this text.
    void step(const QString& what) {
        // The verb is the first word; the rest is the row's display text, spaces included.
        const QString verb = what.section(' ', 0, 0);
        const QString text = what.section(' ', 1);
        // The row is looked up before the verb is known, because "expandall" and "contractall"
        // return before it is checked and need no text.
        const int row = rowOf(w_, text);
        ResourceTreeView* view = w_->treeView();
        if (verb == "expandall") {
            w_->expandAll();
            // Expand all proceeds over time, so the step waits until expandingAll() reports it has
            // finished.
            QTRY_VERIFY(!w_->expandingAll());
            return;
        }
        if (verb == "contractall") {
            QTest::mouseClick(buttonOf(w_, "?CONTRACTALL"), Qt::LeftButton);
            return;
        }
        // Every other verb needs an existing row; the failure message names the missing text.
        QVERIFY2(row >= 0, qPrintable(text));
        if (verb == "click") { // on the expand box
            // The click lands on the centre of the expand box, so it toggles the node without
            // going through selection or keys.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->boxRect(row).center());
            return;
        }
        // Selecting the row and focusing the view first makes the Ctrl+arrow key act on that row;
        // "select" stops after this.
        w_->selectRow(row);
        view->setFocus();
        if (verb == "ctrl+right")
            QTest::keyClick(view, Qt::Key_Right, Qt::ControlModifier);
        else if (verb == "ctrl+left")
            QTest::keyClick(view, Qt::Key_Left, Qt::ControlModifier);
        else if (verb != "select")
            QFAIL(qPrintable("no step " + verb));
    }

    void drop(int row, const QString& type, qint32 employee) {
        ResourceTreeView* view = w_->treeView();
        // A negative row means the empty space below the rows: the middle of the viewport, two
        // pixels above its bottom edge.
        const QPoint at =
            row >= 0 ? view->visualRect(w_->tree()->index(row)).center()
                     : QPoint(view->viewport()->width() / 2, view->viewport()->height() - 2);
        QMimeData data;
        // The employee id is carried as its decimal text under the given MIME type.
        data.setData(type, QByteArray::number(employee));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &enter);
        // If the drag enter is refused, no drop event follows, as in a real drag, so a refused
        // type stores nothing.
        if (!enter.isAccepted())
            return;
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &dropped);
    }

private slots:
    void initTestCase() {
        // Registers the task procedures and UpdateProject by name, so the forms tests can check
        // callee->name() against "UpdateProject" and "UpdateTasks".
        registerTaskProcedures();
        ProcedureCatalog::instance().add(QStringLiteral("UpdateProject"), [](Context& ctx) {
            return std::make_unique<UpdateProject>(ctx);
        });
    }
    void init() {
        // Every test starts from the same register contents and a newly opened window.
        f_ = std::make_unique<RegisterFixture>();
        addRegister();
        QVERIFY(open());
        QVERIFY(w_->isOpen());
    }
    void cleanup() {
        // Closing every top-level widget and flushing deferred deletes must happen before
        // f_.reset(), so the window is gone before its register; the QVERIFY(!w_) check confirms
        // it was deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!w_);
        f_.reset();
    }

    // What the tree shows after the user's steps, as a whole table.
    void steps_data() {
        // rows is what shownRows() should give after the steps, expandedNodes what expandedCount()
        // should report, and rebuilt what the tree shows after regainFocus().
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("expandedNodes");
        QTest::addColumn<QStringList>("rebuilt"); // empty: as before the rebuild
        QTest::newRow("opening: every project, a box where it has tasks")
            << QStringList{} << kOpened << 0 << QStringList{};
        QTest::newRow("Ctrl+Right on a project: its tasks, boxes where they have assignments")
            << QStringList{"ctrl+right Project: Bridge"}
            << QStringList{".0 Projects",    "-1 Project: Bridge", "+-2 Task: Survey",
                           ".2 Task: Walls", ".1 Project: Canal",  "+-1 Project: Dam"}
            << 1 << QStringList{};
        QTest::newRow("a click on a task's box: its assignments by employee")
            << QStringList{"click Project: Bridge", "click Task: Survey"}
            << QStringList{".0 Projects",
                           "-1 Project: Bridge",
                           "-2 Task: Survey",
                           ".3 Assigned to: Ann Archer",
                           ".3 Assigned to: Bob Baker",
                           ".2 Task: Walls",
                           ".1 Project: Canal",
                           "+-1 Project: Dam"}
            << 2 << QStringList{};
        // Canal started with no box. After Ctrl+Right then Ctrl+Left it shows one and
        // expandedCount() is 0, and after the rebuild it returns to kOpened.
        QTest::newRow("contracting a childless node shows a box; expanding it shows nothing")
            << QStringList{"ctrl+right Project: Canal", "ctrl+left Project: Canal"}
            << QStringList{".0 Projects", "+-1 Project: Bridge", "+-1 Project: Canal",
                           "+-1 Project: Dam"}
            << 0 << kOpened; // built again, the probe finds no task
        // Canal expanded a second time is remembered (count 1) even though it shows no rows, and
        // its box disappears.
        QTest::newRow("... and expanding it again")
            << QStringList{"ctrl+right Project: Canal", "ctrl+left Project: Canal",
                           "ctrl+right Project: Canal"}
            << kOpened << 1 << QStringList{};
        // Clicking Bridge and then Survey gives two expanded nodes; Ctrl+Left on Bridge leaves 1,
        // so Survey stays remembered while its rows are hidden.
        QTest::newRow("Ctrl+Left on a project takes its rows away, the box stays")
            << QStringList{"click Project: Bridge", "click Task: Survey",
                           "ctrl+left Project: Bridge"}
            << kOpened << 1 << QStringList{};
        // The count of 3 is Dam, Pour and the assignment itself, even though expanding the
        // assignment adds no rows.
        QTest::newRow("Ctrl+Right on an assignment: remembered, no rows, its own name")
            << QStringList{"click Project: Dam", "click Task: Pour",
                           "ctrl+right Assigned to: Cid Cole"}
            << QStringList{".0 Projects",     "+-1 Project: Bridge", ".1 Project: Canal",
                           "-1 Project: Dam", "-2 Task: Pour",       ".3 Assigned to: Cid Cole"}
            << 3 << QStringList{};
        // Ctrl+Left and Ctrl+Right on the root leave the count at 0 and the rows as they were.
        QTest::newRow("the root takes no part")
            << QStringList{"ctrl+left Projects", "ctrl+right Projects"} << kOpened << 0
            << QStringList{};
        QTest::newRow("Expand all: every task and assignment")
            << QStringList{"expandall"}
            << QStringList{".0 Projects",
                           "-1 Project: Bridge",
                           "-2 Task: Survey",
                           ".3 Assigned to: Ann Archer",
                           ".3 Assigned to: Bob Baker",
                           ".2 Task: Walls",
                           ".1 Project: Canal",
                           "-1 Project: Dam",
                           "-2 Task: Pour",
                           ".3 Assigned to: Cid Cole"}
            << 6 << QStringList{};
        QTest::newRow("Contract all afterwards forgets them")
            << QStringList{"expandall", "contractall"} << kOpened << 0 << QStringList{};
    }
    void steps() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        QFETCH(int, expandedNodes);
        QFETCH(QStringList, rebuilt);
        // Steps run in order, and later steps find their rows by the text earlier steps exposed.
        for (const QString& s : steps)
            step(s);
        QCOMPARE(shownRows(w_), rows);
        QCOMPARE(w_->tree()->expandedCount(), expandedNodes);
        // A rebuild (the window regaining focus) expands the same nodes.
        w_->regainFocus();
        QCOMPARE(shownRows(w_), rebuilt.isEmpty() ? rows : rebuilt);
    }

    // A page of projects reads the tasks and assignments of many parents at once: numbers out of
    // the order shown, a collapsed project with many tasks before an expanded one, and tasks of
    // a project that does not exist between them must still land under the right rows.
    void pageOfManyParents_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        // Late's tasks show First (id 7) before Second (id 60) even though Second was added first
        // with the higher id; Bob and Cid are under First, Ann under Second.
        QStringList late{"-1 Project: Late",          "-2 Task: First",
                         ".3 Assigned to: Bob Baker", ".3 Assigned to: Cid Cole",
                         "-2 Task: Second",           ".3 Assigned to: Ann Archer"};
        // Long stays collapsed with its box, while Late and both of its tasks come back expanded
        // after the final rebuild.
        QTest::newRow("rebuilt with the nodes the user expanded")
            << QStringList{"ctrl+right Project: Late", "click Task: First", "click Task: Second"}
            << QStringList{kOpened} + QStringList{"+-1 Project: Long"} + late;
        QStringList all{".0 Projects",
                        "-1 Project: Bridge",
                        "-2 Task: Survey",
                        ".3 Assigned to: Ann Archer",
                        ".3 Assigned to: Bob Baker",
                        ".2 Task: Walls",
                        ".1 Project: Canal",
                        "-1 Project: Dam",
                        "-2 Task: Pour",
                        ".3 Assigned to: Cid Cole",
                        "-1 Project: Long"};
        // Titles "Step 00" to "Step 19", matching the tasks pageOfManyParents adds to Long; none
        // has an assignment, so none gets a box.
        for (int t = 0; t < 20; ++t)
            all << QString(".2 Task: Step %1").arg(t, 2, 10, QChar('0'));
        QTest::newRow("Expand all") << QStringList{"expandall"} << all + late;
    }
    void pageOfManyParents() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, rows);
        // The same Tasks field layout as in addRegister, but with a QString title so the numbered
        // titles can be passed.
        const auto task = [](qint64 id, qint64 project, const QString& title, qint64 level) {
            addRow(TableId::Tasks, {id, project, title, level, qint64(73851), qint64(1),
                                    qint64(73851), QString("Open"), QString()});
        };
        // Project 5 "Long" receives 20 tasks; project 6 "Late" receives two.
        addRow(TableId::Project, {qint64(5), QString("Long"), qint64(1), qint64(73851),
                                  qint64(73900), QString("Open")});
        addRow(TableId::Project, {qint64(6), QString("Late"), qint64(1), qint64(73851),
                                  qint64(73900), QString("Open")});
        for (int t = 0; t < 20; ++t)
            task(100 + t, 5, QString("Step %1").arg(t, 2, 10, QChar('0')), 1 + t / 10);
        task(90, 4, "Nobody's", 1); // project 4 does not exist
        // Added out of the order shown: Second before First, and with ids 60 and 7.
        task(60, 6, "Second", 2);
        task(7, 6, "First", 1);
        // Ann on the orphan task 90 and on Second, Bob and Cid on First. The assignment of task 90
        // must not end up under any shown row.
        addRow(TableId::Assigned, {qint64(1), qint64(90)});
        addRow(TableId::Assigned, {qint64(1), qint64(60)});
        addRow(TableId::Assigned, {qint64(2), qint64(7)});
        addRow(TableId::Assigned, {qint64(3), qint64(7)});
        // The first rebuild lets the window read rows added after it opened; the second checks
        // that the expansions made by the steps survive a rebuild.
        w_->regainFocus();
        for (const QString& s : steps)
            step(s);
        w_->regainFocus();
        QCOMPARE(shownRows(w_), rows);
    }

    // Each form by depth, and the row selected after the tree is rebuilt.
    void forms_data() {
        QTest::addColumn<QStringList>("steps");
        // row is the text of the row selected before the action runs, action the Action value as
        // an int, and rowCount the tree's count afterwards.
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("form"); // "": none opens
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("rowCount");
        using A = TreeBrowseProjects::Action;
        const QStringList bridge{"click Project: Bridge"};
        // A project typed on the root adds one row: 4 becomes 5, and the new project is selected.
        QTest::newRow("insert on the root: a project")
            << QStringList{} << "Projects" << int(A::Insert) << "UpdateProject"
            << "Add a project record..."
            << "Project: Typed" << 5;
        QTest::newRow("change or delete on the root: nothing")
            << QStringList{} << "Projects" << int(A::Change) << ""
            << ""
            << "Projects" << 4;
        // With Bridge expanded the tree has 6 rows; the new task under Bridge makes 7.
        QTest::newRow("insert on an expanded project: a task of it, selected")
            << bridge << "Project: Bridge" << int(A::Insert) << "UpdateTasks"
            << "Add a task record..."
            << "Task: Typed" << 7;
        // Changing Walls keeps the count at 6 because Bridge stays expanded.
        QTest::newRow("change a task: the project stays expanded, the task selected")
            << bridge << "Task: Walls" << int(A::Change) << "UpdateTasks"
            << "Change a task record..."
            << "Task: Typed" << 6;
        QTest::newRow("change a project")
            << QStringList{} << "Project: Dam" << int(A::Change) << "UpdateProject"
            << "Change a project record..."
            << "Project: Typed" << 4;
        // With Bridge and Survey expanded there are 8 rows; deleting Ann's assignment leaves 7,
        // with Bob's row selected.
        QTest::newRow("delete an assignment: the row after it selected")
            << QStringList{"click Project: Bridge", "click Task: Survey"}
            << "Assigned to: Ann Archer" << int(A::Delete) << "UpdateAssignedTasks"
            << ""
            << "Assigned to: Bob Baker" << 7;
    }
    void forms() {
        QFETCH(QStringList, steps);
        QFETCH(QString, row);
        QFETCH(int, action);
        QFETCH(QString, form);
        QFETCH(QString, title);
        QFETCH(QString, selected);
        QFETCH(int, rowCount);
        for (const QString& s : steps)
            step(s);
        step("select " + row);
        // The delete's confirmation is answered Yes in advance through the fixture's queued
        // message answers.
        if (action == int(TreeBrowseProjects::Action::Delete))
            f_->messages.answers << ButtonYes;
        w_->run(TreeBrowseProjects::Action(action));
        WindowProcedure* callee = w_->innermost();
        // For the root's Change, and for Delete, no form is filled in; the test only waits for the
        // tree window to be innermost again.
        if (form.isEmpty() || action == int(TreeBrowseProjects::Action::Delete)) {
            QTRY_COMPARE(w_->innermost(), w_.data());
        } else {
            QCOMPARE(callee->name(), form);
            QCOMPARE(callee->window()->windowTitle(), title);
            auto* edit =
                control<QLineEdit>(callee, form == "UpdateProject" ? "?PRO:TITLE" : "?TAS:TITLE");
            typeInto(edit, "Typed");
            // Inserting a project also needs a leader and a status. They are set in the form's
            // context, and display() is called so the form shows them before OK is pressed.
            if (form == "UpdateProject" && action == int(TreeBrowseProjects::Action::Insert)) {
                callee->ctx().PRO.PROJECTLEADER = 1; // chosen from the drop-down lists
                callee->ctx().PRO.STATUS = QStringLiteral("Open");
                static_cast<FormProcedure*>(callee)->display();
            }
            static_cast<FormProcedure*>(callee)->pressOk();
            QTRY_COMPARE(w_->innermost(), w_.data());
        }
        QCOMPARE(selectedText(w_), selected);
        QCOMPARE(w_->tree()->count(), rowCount);
        // The typed task's second field must be 1, Bridge's id, which shows the insert on Bridge's
        // row made a task of that project.
        if (action == int(TreeBrowseProjects::Action::Insert) && row == "Project: Bridge")
            QCOMPARE(
                rowsOf(TableId::Tasks, TAS_BYTITLE).filter("Typed").value(0).section('|', 1, 1),
                QString("1"));
    }

    // While a form is open the frame toolbar's navigation saves it and moves the tree on; the
    // form of the row reached opens.
    void formLoop_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("row");
        // button is a toolbar code posted to the open form; reached is the row selected
        // afterwards, and form is the title of the form that opens for it.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<QString>("form");
        const QStringList bridge{"click Project: Bridge"};
        // From Survey, Next expands the collapsed task and lands on Ann. "Change task..." is the
        // title UpdateAssignedTasks gives a change, unlike the task form's "Change a task
        // record...".
        QTest::newRow("next: a collapsed task is expanded, its first assignment")
            << bridge << "Task: Survey" << int(ToolNext) << "Assigned to: Ann Archer"
            << "Change task...";
        QTest::newRow("previous: down to the last child of the row before")
            << bridge << "Task: Walls" << int(ToolPrevious) << "Assigned to: Bob Baker"
            << "Change task...";
        QTest::newRow("page down: the next task")
            << bridge << "Task: Survey" << int(ToolPageDown) << "Task: Walls"
            << "Change a task record...";
        QTest::newRow("page up: the previous task")
            << bridge << "Task: Walls" << int(ToolPageUp) << "Task: Survey"
            << "Change a task record...";
        QTest::newRow("page down from the last task: into the next project with tasks")
            << bridge << "Task: Walls" << int(ToolPageDown) << "Task: Pour"
            << "Change a task record...";
        QTest::newRow("first: the parent")
            << bridge << "Task: Walls" << int(ToolFirst) << "Project: Bridge"
            << "Change a project record...";
        QTest::newRow("last: the next row at the parent's depth")
            << bridge << "Task: Walls" << int(ToolLast) << "Project: Canal"
            << "Change a project record...";
        // Add from a task moves the selection up to Bridge and opens an add form for a task under
        // it.
        QTest::newRow("add: a new record under the parent")
            << bridge << "Task: Walls" << int(ToolInsert) << "Project: Bridge"
            << "Add a task record...";
        QTest::newRow("add from a project: a new project")
            << QStringList{} << "Project: Dam" << int(ToolInsert) << "Projects"
            << "Add a project record...";
        // Next on the last row of the tree reopens the same assignment.
        QTest::newRow("next on the last row: the same row again")
            << QStringList{"click Project: Dam", "click Task: Pour"} << "Assigned to: Cid Cole"
            << int(ToolNext) << "Assigned to: Cid Cole"
            << "Change task...";
    }
    void formLoop() {
        QFETCH(QStringList, steps);
        QFETCH(QString, row);
        QFETCH(int, button);
        QFETCH(QString, reached);
        QFETCH(QString, form);
        for (const QString& s : steps)
            step(s);
        step("select " + row);
        w_->run(TreeBrowseProjects::Action::Change);
        // Held in a QPointer, so QTRY_VERIFY(!first) can wait until the saved form has been
        // deleted.
        QPointer<WindowProcedure> first = w_->innermost();
        QVERIFY(first != w_.data());
        first->post(button);
        QTRY_VERIFY(!first);
        // A second form has to open for the reached row before its title and selection are
        // checked.
        QTRY_VERIFY(w_->innermost() != w_.data());
        QCOMPARE(selectedText(w_), reached);
        QCOMPARE(w_->innermost()->window()->windowTitle(), form);
        // Cancelling the new form returns to the tree with the reached row still selected.
        static_cast<FormProcedure*>(w_->innermost())->pressCancel();
        QTRY_COMPARE(w_->innermost(), w_.data());
        QCOMPARE(selectedText(w_), reached);
    }

    // The toolbar's navigation runs the same moves on the tree itself.
    void toolbarMoves() {
        step("select Project: Bridge");
        // Each code is posted to the tree window itself, and QTRY waits until the move has been
        // processed.
        w_->post(ToolNext);
        QTRY_COMPARE(selectedText(w_), QString("Task: Survey"));
        w_->post(ToolPageDown);
        QTRY_COMPARE(selectedText(w_), QString("Task: Walls"));
        w_->post(ToolFirst);
        QTRY_COMPARE(selectedText(w_), QString("Project: Bridge"));
    }

    // Employees dropped on the tree: assigned to the task of the row they land on, else to the
    // selected task; a drag of anything else is refused.
    void drops_data() {
        QTest::addColumn<QString>("selected");
        // type is the MIME type of the drag, employee the id it carries, stored the expected
        // assignments, and messages the titles of any messages shown.
        QTest::addColumn<QString>("onto"); // "": the empty space below the rows
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("selectedAfter");
        QTest::addColumn<QStringList>("messages");
        // The drag type the tree accepts for employees; only the plain-text case uses anything
        // else.
        const QString ours = QString::fromLatin1(kEmployeeDragType);
        const QStringList before{"1>11", "2>11", "3>31"};
        // Ann dropped on Walls stores 1>12; the selection stays on Survey, and the stored list
        // keeps task order, so 1>12 comes before 3>31.
        QTest::newRow("onto a task row")
            << "Task: Survey"
            << "Task: Walls" << ours << 1 << QStringList{"1>11", "2>11", "1>12", "3>31"}
            << "Task: Survey" << QStringList{};
        // Cid dropped on Ann's row is assigned to Survey, and his new assignment row becomes the
        // selection.
        QTest::newRow("onto an assignment row: its task, shown selected")
            << "Task: Walls"
            << "Assigned to: Ann Archer" << ours << 3 << QStringList{"1>11", "2>11", "3>11", "3>31"}
            << "Assigned to: Cid Cole" << QStringList{};
        QTest::newRow("onto the root: the selected task")
            << "Task: Walls"
            << "Projects" << ours << 2 << QStringList{"1>11", "2>11", "2>12", "3>31"}
            << "Task: Walls" << QStringList{};
        // A drop on empty space with only a project selected has no task to use, so nothing is
        // stored.
        QTest::newRow("below the rows with no task selected: nothing")
            << "Project: Bridge"
            << "" << ours << 2 << before << "Project: Bridge" << QStringList{};
        // Ann is already on Survey; the stored key refuses the copy and a "Duplicate Key Error"
        // message is shown.
        QTest::newRow("an employee already on the task: refused by the key")
            << "Task: Walls"
            << "Assigned to: Ann Archer" << ours << 1 << before << "Task: Walls"
            << QStringList{"Duplicate Key Error"};
        QTest::newRow("plain text is refused")
            << "Task: Walls"
            << "Task: Walls"
            << "text/plain" << 1 << before << "Task: Walls" << QStringList{};
    }
    void drops() {
        QFETCH(QString, selected);
        QFETCH(QString, onto);
        QFETCH(QString, type);
        QFETCH(int, employee);
        QFETCH(QStringList, stored);
        QFETCH(QString, selectedAfter);
        QFETCH(QStringList, messages);
        // Every case starts with Bridge and Survey expanded, so the assignment rows the cases drop
        // onto exist.
        step("click Project: Bridge");
        step("click Task: Survey");
        step("select " + selected);
        drop(onto.isEmpty() ? -1 : rowOf(w_, onto), type, employee);
        QCOMPARE(assignments(), stored);
        QCOMPARE(selectedText(w_), selectedAfter);
        QCOMPARE(f_->messages.titles(), messages);
    }

    // The Resources list: the employees not on a task shown expanded or without assignments,
    // each once, and the arrow button only beside it.
    void resources() {
        auto* add = buttonOf(w_, "?ADDEMPLOYEE");
        step("click Project: Bridge");
        step("select Task: Walls");
        // Walls has no assignments, so all three employees are listed and the arrow button shows.
        QCOMPARE(listed(w_), (QStringList{"Ann Archer", "Bob Baker", "Cid Cole"}));
        QVERIFY(!add->isHidden());
        step("select Task: Survey"); // collapsed with assignments
        QCOMPARE(listed(w_), QStringList{});
        QVERIFY(add->isHidden());
        // Expanding Survey alone does not fill the list; it fills only after the selection moves
        // away and back, showing Cid, the one employee not on Survey.
        step("ctrl+right Task: Survey");
        QCOMPARE(listed(w_), QStringList{});
        step("select Task: Walls");
        step("select Task: Survey");
        QCOMPARE(listed(w_), QStringList{"Cid Cole"});
        // The arrow assigns the highlighted employee; the new row is selected and he leaves.
        w_->resourceView()->setCurrentIndex(w_->resources()->index(0));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(selectedText(w_), QString("Assigned to: Cid Cole"));
        QCOMPARE(listed(w_), QStringList{});
        QCOMPARE(assignments(), (QStringList{"1>11", "2>11", "3>11", "3>31"}));
    }

    void resourcesPageWithoutRepeats() {
        // Adds employees 4 to 300, named E004 Zed to E300 Zed.
        for (int i = 4; i <= 300; ++i)
            addEmployee(i, 400000000 + i, QString("E%1").arg(i, 3, 10, QChar('0')), "Zed");
        // Every third employee from 4 (4, 7, ..., 298, which makes 99) goes on Survey, so with Ann
        // and Bob 101 employees are on it and 300 - 101 = 199 remain to be listed.
        for (int i = 4; i <= 300; i += 3)
            addRow(TableId::Assigned, {qint64(i), qint64(11)});
        // A page size of 7 makes the 199 names span many pages, so the set check below catches a
        // name repeated across pages.
        w_->resources()->setPageSize(7);
        step("click Project: Bridge");
        step("click Task: Survey");
        step("select Task: Walls");
        // Selecting away and back makes the list be built again, and the reads counted are those
        // of that rebuild.
        const quint64 before = reads();
        step("select Task: Survey");
        // A page of names read, not the whole register.
        QVERIFY2(reads() - before < 150, qPrintable(QString::number(reads() - before)));
        const QStringList names = listed(w_);
        QCOMPARE(names.size(), 300 - 101);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        QVERIFY(!names.contains("E004 Zed"));
        QVERIFY(names.contains("E005 Zed"));
    }

    // Opening reads a page of projects and one probe for each, whatever the register holds.
    void openingReadsAPage() {
        // Adds projects 4 to 400, so with the three from addRegister there are 400 projects and,
        // with the root, 401 rows.
        for (int i = 4; i <= 400; ++i)
            addRow(TableId::Project, {qint64(i), QString("P%1").arg(i)});
        // The first window is closed so the reads counted belong to a fresh opening alone.
        closeAndFinish(w_);
        const quint64 before = reads();
        QVERIFY(open());
        QVERIFY2(reads() - before < 300, qPrintable(QString::number(reads() - before)));
        QVERIFY(w_->tree()->count() < 200);
        // The rest comes as the list is scrolled.
        while (w_->tree()->canFetchMore({}))
            w_->tree()->fetchMore({});
        QCOMPARE(w_->tree()->count(), 401);
    }

    // Another copy of the program adds a task; the tree shows it when it regains focus.
    void otherCopySeenOnRegainingFocus() {
        step("click Project: Bridge");
        step("select Task: Walls");
        QProcess other;
        // Runs this same test binary with --add-task and the register's location, which takes the
        // branch at the top of main().
        other.start(QCoreApplication::applicationFilePath(),
                    {"--add-task", theRegister().location()});
        QVERIFY(other.waitForFinished(30000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(rowOf(w_, "Task: Added elsewhere"), -1);
        // A WindowActivate event on the window triggers the rebuild that picks up the new task;
        // the selection must stay on Walls.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w_->window(), &activate);
        QTRY_VERIFY(rowOf(w_, "Task: Added elsewhere") > 0);
        QCOMPARE(selectedText(w_), QString("Task: Walls"));
    }

    // Expand all shows its progress and can be cancelled; what was opened stays open.
    void expandAllCancelled() {
        // Adds 297 projects so that expand all has enough work to still be running when Cancel is
        // clicked.
        for (int i = 4; i <= 300; ++i)
            addRow(TableId::Project, {qint64(i), QString("P%1").arg(i)});
        w_->expandAll();
        auto* progress =
            w_->controls().widget<QProgressBar>(w_->controls().find("?EXPANDPROGRESS"));
        QVERIFY(w_->expandingAll());
        QVERIFY(!progress->isHidden());
        QTest::mouseClick(buttonOf(w_, "?CANCELEXPAND"), Qt::LeftButton);
        QTRY_VERIFY(!w_->expandingAll());
        QVERIFY(progress->isHidden());
        // Fewer than 300 rows shows the expansion stopped before it reached every project.
        QVERIFY(w_->tree()->count() < 300);
    }
};

// Run with --add-task <register>: another copy of the program adding a task to Canal.
int main(int argc, char** argv) {
    // With exactly the arguments "--add-task <register>", a QCoreApplication opens the Tasks table
    // and inserts one row; the exit code, 0 on success and 1 on any failure, is what
    // otherCopySeenOnRegainingFocus checks.
    if (argc == 3 && QByteArray(argv[1]) == "--add-task") {
        QCoreApplication app(argc, argv);
        setRegisterLocation(QString::fromLocal8Bit(argv[2]));
        Context c;
        if (!table::Tasks.open(c))
            return 1;
        // Task 99 goes under project 1 (Bridge in addRegister), which that test has expanded, so
        // the new row can appear.
        c.TAS.TASKID = 99;
        c.TAS.PROJECTID = 1;
        c.TAS.TITLE = QStringLiteral("Added elsewhere");
        c.TAS.LEVEL = 3;
        const bool ok = table::Tasks.tryInsert(c).ok();
        table::Tasks.close(c);
        return ok ? 0 : 1;
    }
    // Otherwise a normal Qt Test run; main() is written out instead of QTEST_MAIN so the branch
    // above can come first.
    QApplication app(argc, argv);
    TestTreeBrowseProjects test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_treebrowseprojects.moc"
