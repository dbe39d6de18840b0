#include "projects/BrowseFixture.h"
#include "support/RegisterRows.h"
#include "support/ShippedStyle.h"

#include "components/Help.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "projects/BrowseProject.h"
#include "runtime/DayNumber.h"
#include "tasks/BrowseTasks.h"
#include "tasks/ProcessLevels.h"
#include "tasks/TaskProcedures.h"
#include "tasks/UpdateTasks.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextBrowser>

using namespace orvalis;
using namespace orvalis::test;

namespace {

constexpr qint32 kMonday10March2003 = 73851;

// Stands in for the task list report: notes the task it was given and ends at once.
class FakeReport : public WindowProcedure {
public:
    explicit FakeReport(Context& ctx) : WindowProcedure(ctx, QStringLiteral("PrintTask"), 8) {
        seen = ctx.TAS.TITLE;
    }
    static inline QString seen;

protected:
    void buildWindow() override {}
    void opened() override { closeWindow(); }
};

void addProjects() {
    addRow(TableId::Status, {QString("Open")});
    addRow(TableId::Project, {qint64(1), QString("Harbour bridge"), qint64(0),
                              qint64(kMonday10March2003), qint64(73900), QString("Open")});
    addRow(TableId::Project, {qint64(2), QString("Canal lock"), qint64(0), qint64(73000),
                              qint64(73100), QString("Open")});
}

// Tasks of project 1, stored out of order: levels 2, 0, 1, 0, 1 and, for project 2, one task.
void addTasks() {
    const auto task = [](qint64 id, qint64 project, const char* title, qint64 level, qint64 start,
                         qint64 duration) {
        addRow(TableId::Tasks, {id, project, QString::fromLatin1(title), level, start, duration,
                                start + duration, QString("Open"), QString()});
    };
    task(1, 1, "Deck", 2, 73856, 3);
    task(2, 1, "Permit", 0, 73000, 2);
    task(3, 1, "Piers", 1, kMonday10March2003, 5);
    task(4, 1, "Survey", 0, 72990, 1);
    task(5, 1, "Access road", 1, kMonday10March2003 - 7, 2);
    task(6, 2, "Gates", 1, 73000, 1);
}

BrowseTasks* start(qint32 project, int request = NoRequest) {
    auto ctx = std::make_unique<Context>();
    Context& c = *ctx;
    table::Project.open(c);
    c.PRO.PROJECTID = project;
    table::Project.fetch(c, PRO_ByProjectId).ok();
    table::Project.close(c);
    c.glo.Request = quint8(request);
    auto procedure = std::make_unique<BrowseTasks>(c);
    BrowseTasks* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

} // namespace

class TestBrowseTasks : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerTaskProcedures(); }
    void cleanup() {
        ProcedureCatalog::instance().remove(QStringLiteral("PrintTask"));
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The project's tasks only, level 0 first, then by level and within a level by start date,
    // in the five columns.
    void levelOrder() {
        RegisterFixture f;
        addProjects();
        addTasks();
        BrowseTasks* browse = start(1);
        QCOMPARE(browse->window()->windowTitle(), QString("Browse tasks for project..."));
        BrowseList* list = listOf(browse);
        QCOMPARE(column(list, 0),
                 (QStringList{"Survey", "Permit", "Access road", "Piers", "Deck"}));
        QCOMPARE(column(list, 1), (QStringList{"     0", "     0", "     1", "     1", "     2"}));
        QCOMPARE(list->text(3, 2), QString("3/10/2003"));
        QCOMPARE(list->text(3, 3), QString("3/15/2003"));
        QCOMPARE(list->text(3, 4), QString("Open"));
        list->locate(QStringLiteral("2"));
        QCOMPARE(list->text(list->highlighted(), 0), QString("Deck"));
        closeAndFinish(browse);
    }

    // A project without tasks lists none; insert opens the task form on a task of the project,
    // and the saved task shows.
    void emptyProjectInserts() {
        RegisterFixture f;
        addProjects();
        BrowseTasks* browse = start(1);
        BrowseList* list = listOf(browse);
        QCOMPARE(list->rows(), 0);
        QVERIFY(!buttonOf(browse, "?CHANGE:2")->isEnabled());
        QTest::keyClick(list->view(), Qt::Key_Insert);
        auto* form = qobject_cast<UpdateTasks*>(browse->innermost());
        QVERIFY(form);
        QCOMPARE(browse->ctx().TAS.PROJECTID, 1);
        form->pressOk();
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(column(list, 0), QStringList{"New project..."});
        QCOMPARE(f.messages.titles(), QStringList());
        closeAndFinish(browse);
    }

    // A longer level-1 task moves the levels above it; the list shows their new dates as soon
    // as the form has closed.
    void durationMovesHigherLevels() {
        RegisterFixture f;
        addProjects();
        addTasks();
        BrowseTasks* browse = start(1);
        BrowseList* list = listOf(browse);
        list->highlight(3); // "Piers", level 1, five days from Monday 10 March 2003
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        auto* form = qobject_cast<UpdateTasks*>(browse->innermost());
        QVERIFY(form);
        auto* duration = form->controls().widget<PictureSpinBox>(
            form->controls().find(QStringLiteral("?TAS:DURATION")));
        duration->stepBy(5); // ten days: to Friday 21 March
        form->pressOk();
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(f.messages.titles(), QStringList{"Task changed..."});
        // Both level-1 tasks now start with the project (ties in the order of storing); "Deck"
        // starts on the Saturday after "Piers" ends; level 0 is left alone.
        QCOMPARE(column(list, 0),
                 (QStringList{"Survey", "Permit", "Piers", "Access road", "Deck"}));
        QCOMPARE(column(list, 2),
                 (QStringList{"10/30/2000", "11/09/2000", "3/10/2003", "3/10/2003", "3/22/2003"}));
        QCOMPARE(column(list, 3),
                 (QStringList{"10/31/2000", "11/11/2000", "3/21/2003", "3/11/2003", "3/26/2003"}));
        closeAndFinish(browse);
    }

    // "Print Task" shows from the start and works once the report is there, on the
    // highlighted task.
    void printTask() {
        RegisterFixture f;
        addProjects();
        addTasks();
        BrowseTasks* browse = start(1);
        QAbstractButton* print = buttonOf(browse, "?PRINTTASKBUTTON");
        QCOMPARE(print->text(), QString("Print Task"));
        QVERIFY(print->isVisible());
        QVERIFY(!print->isEnabled());
        ProcedureCatalog::instance().add(QStringLiteral("PrintTask"), [](Context& ctx) {
            return std::make_unique<FakeReport>(ctx);
        });
        QVERIFY(print->isEnabled());
        listOf(browse)->highlight(1);
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(FakeReport::seen, QString("Permit"));
        closeAndFinish(browse);
    }

    // Help shows each window's own subject of the program's help file: the list's from its Help
    // button, the form's (whose button is hidden) from the frame toolbar's help button.
    void helpTopics() {
        RegisterFixture f;
        addProjects();
        addTasks();
        Help::setFile(
            QDir(qEnvironmentVariable("ORVALIS_TEST_SOURCE")).filePath("app/PROJECT.html"));
        const auto topLine = [] {
            QTextBrowser* browser = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
                    browser = help->browser();
            return browser ? browser->cursorForPosition(QPoint(4, 4)).block().text() : QString();
        };
        BrowseTasks* browse = start(1);
        QTest::mouseClick(buttonOf(browse, "?HELP"), Qt::LeftButton);
        QCOMPARE(topLine(), QString("The tasks of a project"));
        listOf(browse)->highlight(0);
        QTest::keyClick(listOf(browse)->view(), Qt::Key_Return, Qt::ControlModifier);
        auto* form = qobject_cast<UpdateTasks*>(browse->innermost());
        QVERIFY(form);
        form->post(3013);
        QTRY_COMPARE(topLine(), QString("The task form"));
        Help::closeWindow();
        QCOMPARE(f.messages.titles(), QStringList());
        closeAndFinish(form);
        closeAndFinish(browse);
    }

    // The list of a project as people keep it, under the Basic3 style; with ORVALIS_LOOK_DIR
    // set it is saved for people to look at.
    void screenshot() {
        RegisterFixture f;
        const ShippedStyle style(3);
        addRow(TableId::Status, {QString("Open")});
        addRow(TableId::Status, {QString("Done")});
        const qint32 day = *dayNumber(2026, 3, 2);
        addRow(TableId::Project, {qint64(1), QString("Harbour footbridge"), qint64(0), qint64(day),
                                  qint64(day + 90), QString("Open")});
        const struct {
            qint64 level, duration;
            const char* title;
            const char* status;
        } tasks[] = {
            {0, 10, "Building permit", "Done"},      {1, 11, "Survey the site", "Done"},
            {1, 4, "Clear the access road", "Open"}, {2, 19, "Pour the foundations", "Open"},
            {3, 25, "Raise the deck", "Open"},       {4, 6, "Paint and light", "Open"}};
        qint64 id = 0;
        for (const auto& t : tasks) {
            ++id;
            addRow(TableId::Tasks, {id, qint64(1), QString(t.title), t.level, qint64(day - 30),
                                    t.duration, qint64(day - 20), QString(t.status), QString()});
        }
        {
            Context c; // the chain scheduled as the task form leaves it
            c.PRO.PROJECTID = 1;
            QVERIFY(table::Tasks.open(c));
            ProcessLevels(c, day);
            table::Tasks.close(c);
        }
        BrowseTasks* browse = start(1);
        browse->window()->resize(560, 300);
        QVERIFY(QTest::qWaitForWindowExposed(browse->window()));
        QCOMPARE(listOf(browse)->rows(), 6);
        const QImage shot = browse->window()->grab().toImage();
        QVERIFY(!shot.isNull());
        if (const QString dir = qEnvironmentVariable("ORVALIS_LOOK_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(shot.save(dir + "/browsetasks.png"));
        }
        closeAndFinish(browse);
    }

    // Opened for viewing, the list changes nothing.
    void viewOnly() {
        RegisterFixture f;
        addProjects();
        addTasks();
        BrowseTasks* browse = start(1, ViewRecord);
        BrowseList* list = listOf(browse);
        QVERIFY(!list->offers(BrowseList::Action::Insert));
        QVERIFY(!list->offers(BrowseList::Action::Delete));
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QCOMPARE(browse->innermost(), browse);
        QCOMPARE(list->rows(), 5);
        closeAndFinish(browse);
    }

    // The project browse's " Tasks" opens this list for the highlighted project and waits for
    // it; afterwards it reads its own list again.
    void fromTheProjectBrowse() {
        RegisterFixture f;
        addProjects();
        addTasks();
        auto ctx = std::make_unique<Context>();
        auto procedure = std::make_unique<BrowseProject>(*ctx);
        BrowseProject* projects = procedure.get();
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        BrowseList* projectList = listOf(projects);
        QCOMPARE(column(projectList, 0), (QStringList{"Canal lock", "Harbour bridge"}));
        projectList->highlight(0);
        QAbstractButton* tasks = buttonOf(projects, "?BROWSETASKS");
        QVERIFY(tasks->isEnabled());
        QTest::mouseClick(tasks, Qt::LeftButton);
        auto* browse = qobject_cast<BrowseTasks*>(projects->innermost());
        QVERIFY(browse);
        QVERIFY(!projects->window()->isEnabled());
        QCOMPARE(column(listOf(browse), 0), QStringList{"Gates"});
        closeAndFinish(browse);
        QCOMPARE(projects->innermost(), projects);
        QVERIFY(projects->window()->isEnabled());
        QVERIFY(projectList->hasFocus() || projectList->isAncestorOf(QApplication::focusWidget()) ||
                !QApplication::focusWidget());
        closeAndFinish(projects);
    }
};

QTEST_MAIN(TestBrowseTasks)
#include "tst_browsetasks.moc"
