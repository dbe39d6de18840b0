// The browse lists and the resource tree as a person uses them: keys typed to whatever has the
// focus, the mouse on the widget under a point, then the highlighted record and the register read
// back.

#include "components/BrowseList.h"
#include "data/RegisterTransaction.h"
#include "support/ProgramFixture.h"
#include "tasks/ResourceList.h"
#include "tasks/ResourceTree.h"
#include "tasks/ResourceTreeView.h"

#include <QDrag>
#include <QMimeData>
#include <QTableView>
#include <QTreeView>

using namespace orvalis;
using namespace orvalis::test;

namespace {

void addProject(qint64 id, const QString& title, qint64 start, const QString& status) {
    addRow(TableId::Project, {id, title, qint64(0), start, start + 10, status});
}

void addTask(qint64 id, qint64 project, const QString& title, qint64 level) {
    addRow(TableId::Tasks, {id, project, title, level, qint64(73851), qint64(1), qint64(73851),
                            QString("Open"), QString()});
}

// Names chosen so that a locator that keeps only the last key lands elsewhere: the last letter
// of each typed prefix begins a name of its own.
void addRegister() {
    for (const char* s : {"Closed", "On hold", "Open", "Planned"})
        addRow(TableId::Status, {QString::fromLatin1(s)});
    addRow(TableId::State, {QString("NM"), QString("New Mexico")});
    addRow(TableId::State, {QString("NY"), QString("New York")});
    addRow(TableId::State, {QString("NV"), QString("Nevada")});
    addRow(TableId::State, {QString("TX"), QString("Texas")});
    addRow(TableId::State, {QString("YT"), QString("Yukon")});
    addProject(1, "Bridge", 73900, "Planned");
    addProject(2, "Smelter", 73910, "Open");
    addProject(3, "Smith works", 73920, "On hold");
    addProject(4, "Ironworks", 73930, "Closed");
    addProject(5, "Mill race", 73940, "Planned");
    addTask(11, 3, "Survey", 1);
    addTask(12, 3, "Walls", 2);
    addTask(13, 3, "Roof", 12);
    addEmployee(1, 123456789, "Ann", "Ito", "NY");
    addEmployee(2, 222000001, "Bob", "Small", "NY");
    addEmployee(3, 555000002, "Cid", "Smith", "NY");
    addEmployee(4, 900000000, "Dee", "Baker", "NY");
    for (const char* type : {"E", "H", "W"})
        addRow(TableId::Phone, {qint64(3), QString::fromLatin1(type), qint64(2125550100)});
}

// `count` projects "Project 0001"... numbered from 101 on, written in one transaction.
void addManyProjects(int count) {
    Context c;
    QVERIFY(table::Project.open(c));
    {
        RegisterTransaction group(c, table::Project);
        QVERIFY(group.ok());
        for (int i = 1; i <= count; ++i) {
            table::Project.clear(c);
            c.PRO.PROJECTID = 100 + i;
            c.PRO.TITLE = QStringLiteral("Project %1").arg(i, 4, 10, QLatin1Char('0'));
            c.PRO.PROJECTLEADER = 1;
            c.PRO.STARTDATE = 73900;
            c.PRO.COMPLETIONDATE = 73910;
            c.PRO.STATUS = QStringLiteral("Open");
            QVERIFY(table::Project.tryInsert(c).ok());
        }
        QVERIFY(group.commit().ok());
    }
    table::Project.close(c);
}

// The title of the project numbered `id` as stored.
QString titleOf(qint64 id) {
    for (const QString& row : rowsOf(TableId::Project, PRO_ByProjectId))
        if (row.section('|', 0, 0).toLongLong() == id)
            return row.section('|', 1, 1);
    return {};
}

// The browse list whose view has the keyboard.
BrowseList* focusedList() {
    for (QWidget* w = user::focused(); w; w = w->parentWidget())
        if (auto* list = qobject_cast<BrowseList*>(w))
            return list;
    return nullptr;
}

// The row of the view showing `text`; -1 when none does.
int rowShowing(QAbstractItemView* view, const QString& text) {
    for (int r = 0; r < view->model()->rowCount(); ++r)
        if (view->model()->index(r, 0).data().toString() == text)
            return r;
    return -1;
}

QStringList shown(QAbstractItemView* view) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString();
    return out;
}

QString currentText(QAbstractItemView* view) {
    return view->currentIndex().data().toString();
}

// The mouse picks the entry under `at` in `from` and lets it go over `to` in `onto`: the entry's
// own drag data goes through the target's drag enter, move and drop, as the platform sends them.
void dragAndDrop(QAbstractItemView* from, QPoint at, QAbstractItemView* onto, QPoint to) {
    const QModelIndex picked = from->indexAt(at);
    QVERIFY(picked.isValid());
    QTest::mousePress(from->viewport(), Qt::LeftButton, {}, at);
    std::unique_ptr<QMimeData> data(from->model()->mimeData({picked}));
    QVERIFY(data);
    QDragEnterEvent enter(to, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(to, Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto->viewport(), &move);
    QDropEvent drop(QPointF(to), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(onto->viewport(), &drop);
    QTest::mouseRelease(from->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

} // namespace

class TestTypeLists : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    // Opens the browse by its path: a menu item of Browse, then (after a '>') the highlighted
    // record's list opened by a button, typed letters first to reach that record.
    bool openBrowse(const QString& path) {
        const QStringList steps = path.split('>');
        const QString item = steps.first();
        const QString title = item == "Projects "   ? "Browse the project file..."
                              : item == "Employees" ? "Browse the employee file..."
                              : item == "Status"    ? "Browse the status file..."
                                                    : "Select state...";
        if (!program_->choose("Browse", item) || !user::waitForWindow(title))
            return false;
        if (steps.size() == 1)
            return true;
        // "Employees>Smith>Phones": locate the employee, then press the button.
        user::type(steps.at(1));
        QTest::qWait(1200); // the typed prefix is forgotten
        const QString button = steps.at(2);
        user::clickButton(button);
        return user::waitForWindow(button == "Phones" ? "Browse employee phone numbers..."
                                                      : "Browse tasks for project...") != nullptr;
    }

    // Browse > Resources, the tree with the keyboard.
    QAbstractItemView* openTree() {
        if (!program_->choose("Browse", "Resources"))
            return nullptr;
        QWidget* w = user::waitForWindow("Tree view of projects...");
        return w ? w->findChild<QAbstractItemView*>("?RELTREE") : nullptr;
    }

    // Enter on the selected project: its form, the title typed over, OK.
    void retitle(const QString& title) {
        user::press(Qt::Key_Return);
        QVERIFY(user::waitForWindow("Change a project record..."));
        QCOMPARE(user::focusedLabel(), QString("?PRO:TITLE"));
        user::typeOver(title);
        user::press(Qt::Key_Return);
        QVERIFY(user::waitForWindow("Tree view of projects..."));
        QVERIFY2(program_->messages.shown.isEmpty(),
                 qPrintable(program_->messages.shown.value(0).text));
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRegister();
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // Typing in a list goes to the first row at or after everything typed so far in the order
    // shown; a pause of a second starts afresh, Backspace takes the last letter back, and in a
    // number order the digits typed make the number. '\b' is Backspace, '|' a pause.
    void incrementalLocator_data() {
        QTest::addColumn<QString>("browse");
        QTest::addColumn<int>("tab"); // Ctrl+Tab presses to the order
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("projects by title") << "Projects " << 0 << "smi" << 0 << "Smith works";
        QTest::newRow("projects by title, Backspace")
            << "Projects " << 0 << "smix\b" << 0 << "Smith works";
        QTest::newRow("projects by title, a pause starts afresh")
            << "Projects " << 0 << "smi|m" << 0 << "Mill race";
        QTest::newRow("projects by status") << "Projects " << 2 << "op" << 3 << "Open";
        QTest::newRow("employees by name") << "Employees" << 0 << "smi" << 3 << "Smith";
        QTest::newRow("employees by name, Backspace to a shorter name")
            << "Employees" << 0 << "smit\b\b" << 3 << "Small";
        QTest::newRow("employees by number") << "Employees" << 1 << "222000001" << 3 << "Small";
        QTest::newRow("employees by number as printed")
            << "Employees" << 1 << "555-00-0002" << 3 << "Smith";
        QTest::newRow("status") << "Status" << 0 << "op" << 0 << "Open";
        QTest::newRow("states by name") << "States" << 0 << "new y" << 1 << "New York";
        QTest::newRow("phones of an employee") << "Employees>smith>Phones" << 0 << "h" << 0 << "H";
        QTest::newRow("tasks by level: the number typed")
            << "Projects >smith> Tasks" << 0 << "12" << 0 << "Roof";
    }
    void incrementalLocator() {
        QFETCH(QString, browse);
        QFETCH(int, tab);
        QFETCH(QString, keys);
        QFETCH(int, column);
        QFETCH(QString, highlighted);
        QVERIFY(openBrowse(browse));
        for (int i = 0; i < tab; ++i)
            user::press(Qt::Key_Tab, Qt::ControlModifier);
        BrowseList* list = focusedList();
        QVERIFY2(list, qPrintable(user::focusedLabel()));
        QCOMPARE(list->order(), tab);
        for (const QChar ch : keys) {
            if (ch == '\b')
                user::press(Qt::Key_Backspace);
            else if (ch == '|')
                QTest::qWait(1200);
            else
                user::type(QString(ch));
        }
        QCOMPARE(list->text(list->highlighted(), column).trimmed(), highlighted);
        // The highlighted record is the one the list's actions work on.
        const int field = list->columns().at(std::size_t(column)).field;
        QCOMPARE(store::toText(list->ctx().state(list->table()).buffer->value(field)), highlighted);
    }

    // An employee dragged from the Resources list onto another task than the selected one goes
    // on that task; the selected task's list keeps every name still free on it.
    void dropOnAnotherTask() {
        QAbstractItemView* tree = openTree();
        QVERIFY(tree);
        QCOMPARE(user::focused(), tree);
        // Smith works, expanded, and its first task chosen: nobody is on it yet.
        for (int i = 0; i < 3; ++i)
            user::press(Qt::Key_Down);
        QCOMPARE(currentText(tree), QString("Project: Smith works"));
        user::press(Qt::Key_Right, Qt::ControlModifier);
        user::press(Qt::Key_Down);
        QCOMPARE(currentText(tree), QString("Task: Survey"));
        auto* resources = tree->window()->findChild<QAbstractItemView*>("?LIST2");
        QVERIFY(resources);
        const QStringList everyone{"Dee Baker", "Ann Ito", "Bob Small", "Cid Smith"};
        QCOMPARE(shown(resources), everyone);

        const int walls = rowShowing(tree, "Task: Walls");
        QVERIFY(walls > 0);
        dragAndDrop(resources, resources->visualRect(resources->model()->index(1, 0)).center(),
                    tree, tree->visualRect(tree->model()->index(walls, 0)).center());
        QCOMPARE(rowsOf(TableId::Assigned, ASS_ByTaskId), QStringList{"1|12"});
        QCOMPARE(currentText(tree), QString("Task: Survey"));
        QCOMPARE(shown(resources), everyone);
    }

    // A project changed far down a large register is selected again after the tree is rebuilt,
    // so the next change works on it and on nothing else.
    void reselectAfterChange_data() {
        QTest::addColumn<int>("projects");
        QTest::newRow("a few projects") << 40;
        QTest::newRow("several thousand projects") << 3000;
    }
    void reselectAfterChange() {
        QFETCH(int, projects);
        addManyProjects(projects);
        QAbstractItemView* tree = openTree();
        QVERIFY(tree);
        // End, as often as it takes to reach the last project: each reads the next page.
        const QString last = QStringLiteral("Project: Project %1").arg(projects, 4, 10, QChar('0'));
        for (int i = 0; i < projects / 32 + 5 && currentText(tree) != last; ++i)
            user::press(Qt::Key_End);
        QCOMPARE(currentText(tree), last);
        retitle("Renamed");
        QCOMPARE(currentText(tree), QString("Project: Renamed"));
        retitle("Again");
        QCOMPARE(currentText(tree), QString("Project: Again"));
        // Up goes on past the first project read again to those before it; Home to the root and
        // the first project under it.
        for (int i = 0; i < 20; ++i)
            user::press(Qt::Key_Up);
        QCOMPARE(currentText(tree),
                 QStringLiteral("Project: Project %1").arg(projects - 20, 4, 10, QChar('0')));
        user::press(Qt::Key_Home);
        QCOMPARE(currentText(tree), QString("Projects"));
        user::press(Qt::Key_Down);
        QCOMPARE(currentText(tree), QString("Project: Bridge"));
        QCOMPARE(titleOf(100 + projects), QString("Again"));
        QStringList titles;
        for (const QString& row : rowsOf(TableId::Project, PRO_BYTITLE))
            titles << row.section('|', 1, 1);
        QCOMPARE(titles.count("Again"), 1);
        QCOMPARE(titles.count("Renamed"), 0);
        QCOMPARE(titles.size(), projects + 5);
    }
};

QTEST_MAIN(TestTypeLists)
#include "tst_typelists.moc"
