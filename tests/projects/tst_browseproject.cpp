/*
 * Tests the project browse: its three orders and locators, how rows are shown, how insert, change
 * and delete requests reach a procedure named "UpdateProject" through the procedure catalog,
 * view-only requests, an empty register, the tasks and time line buttons, and how many records a
 * first page costs. Every test builds a RegisterFixture, fills tables through helpers that work on
 * a Context of their own, starts the browse with start(), drives it with keys, toolbar posts or
 * button clicks, checks the list's columns and highlighted row, and ends with closeAndFinish.
 * FakeProcedure reports through static members, so tests reset `made` before the action they
 * measure.
 */
#include "BrowseFixture.h"

#include "components/DropList.h"
#include "components/ProcedureCatalog.h"
#include "data/RelationObject.h"
#include "projects/BrowseProject.h"
#include "projects/UpdateProject.h"
#include "runtime/DayNumber.h"
#include "store/Database.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Stands in for a procedure the browse calls by name: it notes what it was given and ends when
// the test says so, writing through the project's relation object as the project form does.
class FakeProcedure : public WindowProcedure {
public:
    // Runs when the catalog builds the procedure, so `seen` takes a copy of the buffer the caller
    // primed before starting it, and `last` lets the test reach the instance it did not create
    // itself.
    FakeProcedure(Context& ctx, const QString& name) : WindowProcedure(ctx, name, 2) {
        last = this;
        seen = ctx.PRO;
        ++made;
    }

    // A QPointer becomes null once the procedure's window finishes and deletes itself.
    static inline QPointer<FakeProcedure> last;
    static inline ProjectRecord seen;
    // Static, so it outlives each test; tests set it to 0 right before the action whose count they
    // check.
    static inline int made = 0;

    // Completes the request (after writing it, with `title` for an insert or change) or cancels.
    void end(bool complete, const QString& title = {}) {
        // Only a completed request writes. An insert also gets leader 1 and status "Open", the two
        // rows addLeaderAndStatus creates, so the relation's field checks pass.
        if (complete) {
            Context& c = ctx();
            if (!title.isEmpty())
                c.PRO.TITLE = title;
            if (request() == InsertRecord) {
                c.PRO.PROJECTLEADER = 1;
                c.PRO.STATUS = QStringLiteral("Open");
            }
            const store::Status done = request() == InsertRecord   ? relation::Project.insert(c)
                                       : request() == ChangeRecord ? relation::Project.change(c)
                                       : request() == DeleteRecord ? relation::Project.remove(c)
                                                                   : store::Status();
            // On a failed write QVERIFY returns from end, so the response is not set and the
            // window is not closed.
            QVERIFY(done);
            // The cancelled rows of updatesThroughTheHook, which skip this, expect the list and
            // the table unchanged.
            setResponse(RequestCompleted);
        }
        closeWindow();
    }

protected:
    // The same relation object end writes through, opened on this procedure's own Context.
    bool openTables() override { return relation::Project.open(ctx()); }
    void closeTables() override { relation::Project.close(ctx()); }
    void buildWindow() override { window()->setWindowTitle(name()); }
};

// The lambda captures the name by value, so every procedure it builds carries the name it was
// registered under; cleanup removes it again.
void registerFake(const QString& name) {
    ProcedureCatalog::instance().add(
        name, [name](Context& ctx) { return std::make_unique<FakeProcedure>(ctx, name); });
}

// Description defaults to empty, so rows written as {title, start, status} are valid.
struct Project {
    QString title;
    qint32 start;
    QString status;
    QString description = {};
};

// Numbers projects from 1 in list order. The buffer is reset on each pass so that no field of the
// previous record carries over. Completion is start + 20, or 0 with no start: {"Harbour bridge",
// 73000} becomes id 1, completion 73020.
void addProjects(const QList<Project>& projects) {
    Context ctx;
    QVERIFY(table::Project.open(ctx));
    qint32 id = 0;
    for (const Project& p : projects) {
        ctx.PRO = ProjectRecord();
        ctx.PRO.PROJECTID = ++id;
        ctx.PRO.TITLE = p.title;
        ctx.PRO.STARTDATE = p.start;
        ctx.PRO.COMPLETIONDATE = p.start ? p.start + 20 : 0;
        ctx.PRO.STATUS = p.status;
        ctx.PRO.DESCRIPTION = p.description;
        QVERIFY(table::Project.insert(ctx));
    }
    table::Project.close(ctx);
}

// The employee and the status a new project is given (the project's field checks want both).
void addLeaderAndStatus() {
    // Tables are closed in the reverse of the order they were opened.
    Context ctx;
    QVERIFY(table::Employee.open(ctx));
    QVERIFY(table::Status.open(ctx));
    ctx.EMP.EMPLOYEEID = 1;
    ctx.EMP.LASTNAME = QStringLiteral("Marsh");
    QVERIFY(table::Employee.insert(ctx));
    ctx.STS.STATUS = QStringLiteral("Open");
    QVERIFY(table::Status.insert(ctx));
    table::Status.close(ctx);
    table::Employee.close(ctx);
}

// Five projects: one without a start date (not in the date order) and one without a title (not
// in the title order).
const QList<Project> kProjects = {
    {"Harbour bridge", 73000, "Open"},
    {"airport terminal", 0, "Closed"},
    {"Canal lock", 72000, "Open"},
    {"Depot", 74000, ""},
    {"", 71000, "Open"},
};

// Counts along the id key because it holds every record, while the title and date orders leave
// some out.
int projectCount() {
    Context ctx;
    table::Project.open(ctx);
    int n = 0;
    table::Project.setOrder(ctx, PRO_ByProjectId);
    while (table::Project.next(ctx))
        ++n;
    table::Project.close(ctx);
    return n;
}

// The request is set in the global area before the browse is built, so a ViewRecord start is seen
// from the outset. startOnNewContext takes ownership of both the context and the procedure; the
// raw pointer is kept only for driving the test and is given to closeAndFinish.
BrowseProject* start(int request = NoRequest) {
    auto ctx = std::make_unique<Context>();
    ctx->glo.Request = quint8(request);
    auto procedure = std::make_unique<BrowseProject>(*ctx);
    BrowseProject* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

// The tab sheet whose current page selects the list's order.
QTabWidget* sheetOf(WindowProcedure* p) {
    return p->controls().widget<QTabWidget>(p->controls().find("?CURRENTTAB"));
}

} // namespace

class TestBrowseProject : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so a name registered by one test cannot enable buttons or
    // calls in the next; tasksAndTimeLine depends on its buttons starting disabled.
    void cleanup() {
        for (const char* name : {"UpdateProject", "BrowseTasks", "ViewTimeLine"})
            ProcedureCatalog::instance().remove(QString::fromLatin1(name));
    }

    // byTitle omits the empty title and byDate the zero start date. Titles sort without regard to
    // case, so "airport terminal" comes first, and both "h" and "C" find their rows. The status
    // order is "" (Depot), "Closed", then the "Open" rows by start date 71000, 72000, 73000.
    // Typing "o" lands on the first "Open" row, whose title is "", and "x" passes every status,
    // leaving the last row highlighted.
    void ordersAndLocators_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("highlighted");
        const QStringList byTitle{"airport terminal", "Canal lock", "Depot", "Harbour bridge"};
        const QStringList byDate{"", "Canal lock", "Harbour bridge", "Depot"};
        const QStringList byStatus{"Depot", "airport terminal", "", "Canal lock", "Harbour bridge"};
        QTest::newRow("title: opens on the first row") << 0 << "" << byTitle << "airport terminal";
        QTest::newRow("title: typed letter") << 0 << "h" << byTitle << "Harbour bridge";
        QTest::newRow("title: capital letter") << 0 << "C" << byTitle << "Canal lock";
        QTest::newRow("date: by start date") << 1 << "" << byDate << "";
        QTest::newRow("status: then start date") << 2 << "" << byStatus << "Depot";
        QTest::newRow("status: typed letter") << 2 << "o" << byStatus << "";
        QTest::newRow("status: letter past all") << 2 << "x" << byStatus << "Harbour bridge";
    }
    // first() resets the list before typing, so the locator always searches from the top. The
    // parent check shows a single list that moves to whichever tab page is current.
    void ordersAndLocators() {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        QFETCH(QString, highlighted);
        RegisterFixture f;
        addProjects(kProjects);
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        QTabWidget* sheet = sheetOf(browse);
        QCOMPARE(sheet->tabText(0), QString("Title..."));
        QCOMPARE(list->order(), 0);
        sheet->setCurrentIndex(tab);
        QCOMPARE(list->order(), tab);
        QCOMPARE(list->parentWidget(), sheet->widget(tab));
        list->first();
        QTest::keyClicks(list->view(), typed);
        QCOMPARE(column(list), titles);
        QCOMPARE(list->text(list->highlighted(), 0), highlighted);
        closeAndFinish(browse);
    }

    // The real project form behind the list: a change saved with the toolbar's "next record"
    // moves the list on and opens the form on the next project; a new project keeps the number
    // the list reserved for it.
    void withTheProjectForm() {
        // Uses the real UpdateProject, so stored projects need a leader and the status table needs
        // rows, or the form's checks would raise messages.
        RegisterFixture f;
        addProjects({{"Harbour bridge", 73000, "Open"}, {"Canal lock", 72000, "Open"}});
        addLeaderAndStatus();
        {
            Context c; // the projects' leader must be an employee for the form's checks
            QVERIFY(table::Project.open(c));
            table::Project.setOrder(c, PRO_ByProjectId);
            // Walks every project and gives it leader 1, the employee just added.
            while (table::Project.next(c)) {
                c.PRO.PROJECTLEADER = 1;
                QVERIFY(table::Project.update(c));
            }
            table::Project.close(c);
        }
        ProcedureCatalog::instance().add(QStringLiteral("UpdateProject"), [](Context& c) {
            return std::make_unique<UpdateProject>(c);
        });
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        const auto title = [](WindowProcedure* form) {
            return form->controls().widget<QLineEdit>(form->controls().find("?PRO:TITLE"));
        };

        // Ctrl+Enter changes the highlighted row, which starts as the first in title order: "Canal
        // lock".
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        auto* form = qobject_cast<UpdateProject*>(browse->innermost());
        QVERIFY(form);
        QCOMPARE(title(form)->text(), QString("Canal lock"));
        title(form)->setFocus();
        // The title comes selected, to be typed over; End goes past it to add to it.
        QTest::keyClick(title(form), Qt::Key_End);
        QTest::keyClicks(title(form), " gates");
        form->post(3009); // the toolbar's "next record"
        // The next form opens from the posted event, so the test waits for the event loop rather
        // than checking at once.
        QTRY_VERIFY(browse->innermost() != form);
        auto* next = qobject_cast<UpdateProject*>(browse->innermost());
        QVERIFY(next);
        QCOMPARE(title(next)->text(), QString("Harbour bridge"));
        next->closeWindow();
        QTRY_COMPARE(browse->innermost(), browse);
        // The change was saved under its new title, and the list, read again, shows it in title
        // order.
        QCOMPARE(column(list), (QStringList{"Canal lock gates", "Harbour bridge"}));

        QTest::keyClick(list->view(), Qt::Key_Insert);
        auto* added = qobject_cast<UpdateProject*>(browse->innermost());
        QVERIFY(added);
        // Two projects exist, so the number the list reserves for the new one is 3.
        QCOMPARE(browse->ctx().PRO.PROJECTID, 3);
        QCOMPARE(title(added)->text(), QString("New project..."));
        // Index 0 picks the only entry in each list, the employee and status added above.
        added->leaderList()->choose(0);
        added->statusList()->choose(0);
        added->pressOk();
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(projectCount(), 3);
        QCOMPARE(list->text(list->highlighted(), 0), QString("New project..."));
        // No message was shown at any step.
        QCOMPARE(f.messages.titles(), QStringList());
        closeAndFinish(browse);
    }

    // Insert from a maximised browse: the form opens maximised in its place, which gives the
    // browse its normal size again, and the list that reads its page again for that size must not
    // put the highlighted project into the buffer the form works on.
    void insertFromAMaximisedBrowse() {
        // Needs a real MDI area, because the behaviour under test depends on maximised
        // sub-windows.
        RegisterFixture f;
        addProjects({{"Harbour bridge", 73000, "Open"}, {"Canal lock", 72000, "Open"}});
        addLeaderAndStatus();
        ProcedureCatalog::instance().add(QStringLiteral("UpdateProject"), [](Context& c) {
            return std::make_unique<UpdateProject>(c);
        });
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        auto ctx = std::make_unique<Context>();
        auto procedure = std::make_unique<BrowseProject>(*ctx);
        BrowseProject* browse = procedure.get();
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), &area);
        // Events are processed after maximising so the list lays out and sizes its page before
        // pageSize is read.
        browse->subWindow()->showMaximized();
        QCoreApplication::processEvents();
        BrowseList* list = listOf(browse);
        // Row 1 in title order is "Harbour bridge". Had the rereading list copied it into the
        // buffer, the title checked below would be "Harbour bridge" rather than "New project...".
        list->highlight(1);
        const int pageMaximised = list->pageSize();

        QTest::keyClick(list->view(), Qt::Key_Insert);
        auto* added = qobject_cast<UpdateProject*>(browse->innermost());
        QVERIFY(added);
        QCoreApplication::processEvents();
        QVERIFY(added->subWindow()->isMaximized());
        // A different page size proves the page was read again while the form was open.
        QVERIFY(list->pageSize() != pageMaximised); // the list did read its page again
        const ProjectRecord& PRO = browse->ctx().PRO;
        QCOMPARE(PRO.PROJECTID, 3);
        QCOMPARE(PRO.TITLE, QString("New project..."));
        QCOMPARE(PRO.STARTDATE, todayDayNumber());
        QCOMPARE(PRO.COMPLETIONDATE, todayDayNumber());
        auto* title = added->controls().widget<QLineEdit>(added->controls().find("?PRO:TITLE"));
        QCOMPARE(title->text(), QString("New project..."));

        added->leaderList()->choose(0);
        added->statusList()->choose(0);
        added->pressOk();
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(f.messages.titles(), QStringList());
        QCOMPARE(projectCount(), 3);
        QCOMPARE(list->text(list->highlighted(), 0), QString("New project..."));
        closeAndFinish(browse);
    }

    // The description has embedded line breaks and runs over 255 characters, to check how the last
    // column trims it.
    void rowsAsShown() {
        RegisterFixture f;
        QString description = "Phase one\nPhase two\r\n";
        description += QString(300, QChar(u'x'));
        addProjects({{"Harbour bridge", 73000, "Open", description}, {"Survey", 0, "Planned"}});
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        QCOMPARE(list->rows(), 2);
        QCOMPARE(list->text(0, 0), QString("Harbour bridge"));
        // 73000 is shown as 11/09/2000; its completion, 73020, as 11/29/2000.
        QCOMPARE(list->text(0, 1), QString("11/09/2000"));
        QCOMPARE(list->text(0, 2), QString("11/29/2000"));
        QCOMPARE(list->text(0, 3), QString("Open"));
        const QString shown = list->text(0, 4);
        // Cut to 255 characters, with each line break shown as a single space, so "Phase
        // one\nPhase two" reads "Phase one Phase two".
        QCOMPARE(shown.size(), 255);
        QVERIFY(!shown.contains('\n') && !shown.contains('\r'));
        QVERIFY(shown.startsWith("Phase one Phase two"));
        // No start date: empty cells, not a date of 1800.
        QCOMPARE(list->text(1, 1), QString());
        QCOMPARE(list->text(1, 2), QString());
        closeAndFinish(browse);
    }

    // Insert, change and delete reach the project form through the update hook, from the list's
    // keys and from the frame's toolbar; the list shows the outcome.
    void updatesThroughTheHook_data() {
        // request holds the value form->request() must equal; rows with 1 are checked as inserts.
        // A completed change renames "Canal lock" to "Zebra crossing", which sorts after "Harbour
        // bridge". A completed delete removes "Canal lock" and leaves "Harbour bridge"
        // highlighted.
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<int>("request");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("highlighted");
        QTest::newRow("insert key, completed")
            << "Insert" << 1 << true << QStringList{"Added", "Canal lock", "Harbour bridge"}
            << "Added";
        QTest::newRow("insert, cancelled")
            << "toolbar 3001" << 1 << false << QStringList{"Canal lock", "Harbour bridge"}
            << "Canal lock";
        QTest::newRow("change, ctrl+enter")
            << "Ctrl+Enter" << 2 << true << QStringList{"Harbour bridge", "Zebra crossing"}
            << "Zebra crossing";
        QTest::newRow("change, double-click")
            << "double-click" << 2 << false << QStringList{"Canal lock", "Harbour bridge"}
            << "Canal lock";
        QTest::newRow("change, toolbar")
            << "toolbar 3002" << 2 << true << QStringList{"Harbour bridge", "Zebra crossing"}
            << "Zebra crossing";
        QTest::newRow("delete key")
            << "Delete" << 3 << true << QStringList{"Harbour bridge"} << "Harbour bridge";
        QTest::newRow("delete, hidden button")
            << "?DELETE:2" << 3 << false << QStringList{"Canal lock", "Harbour bridge"}
            << "Canal lock";
    }
    void updatesThroughTheHook() {
        QFETCH(QString, trigger);
        QFETCH(int, request);
        QFETCH(bool, complete);
        QFETCH(QStringList, titles);
        QFETCH(QString, highlighted);
        RegisterFixture f;
        addProjects({{"Harbour bridge", 73000, "Open"}, {"Canal lock", 72000, "Open"}});
        addLeaderAndStatus();
        registerFake("UpdateProject");
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        // The first row is highlighted on opening, so change and delete act on "Canal lock".
        QCOMPARE(list->text(0, 0), QString("Canal lock"));
        FakeProcedure::made = 0;
        if (trigger == "Insert")
            QTest::keyClick(list->view(), Qt::Key_Insert);
        else if (trigger == "Delete")
            QTest::keyClick(list->view(), Qt::Key_Delete);
        else if (trigger == "Ctrl+Enter")
            QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        else if (trigger == "double-click")
            QTest::mouseDClick(
                list->view()->viewport(), Qt::LeftButton, {},
                list->view()->visualRect(list->view()->model()->index(0, 0)).center());
        else if (trigger.startsWith("toolbar ")) {
            // mid(8) drops the 8 characters of "toolbar " and leaves the tool number;
            // processEvents delivers the posted event.
            browse->post(trigger.mid(8).toInt());
            QCoreApplication::processEvents();
        } else
            buttonOf(browse, trigger.toLatin1())->click();
        QCOMPARE(FakeProcedure::made, 1);
        QPointer<FakeProcedure> form = FakeProcedure::last;
        QCOMPARE(browse->innermost(), form.data());
        QCOMPARE(form->request(), request);
        // An insert is primed with today as start date, today + 30 as completion, an empty title
        // and the reserved number 3, the next after the two projects.
        if (request == InsertRecord) {
            // Primed with the table's initial values and the next project number, reserved.
            QCOMPARE(FakeProcedure::seen.PROJECTID, 3);
            QCOMPARE(FakeProcedure::seen.STARTDATE, todayDayNumber());
            QCOMPARE(FakeProcedure::seen.COMPLETIONDATE, todayDayNumber() + 30);
            QCOMPARE(FakeProcedure::seen.TITLE, QString());
        } else {
            QCOMPARE(FakeProcedure::seen.TITLE, QString("Canal lock"));
        }
        // For insert rows the title becomes "Added"; for change and delete rows it is "Zebra
        // crossing".
        form->end(complete, request == InsertRecord ? "Added" : "Zebra crossing");
        // The browse is enabled again once the called procedure ends, whether or not it completed.
        QVERIFY(browse->window()->isEnabled());
        QCOMPARE(column(list), titles);
        QCOMPARE(list->text(list->highlighted(), 0), highlighted);
        // Confirms the table holds as many projects as the list shows.
        QCOMPARE(projectCount(), titles.size());
        closeAndFinish(browse);
    }

    // Under ViewRecord, no key and none of tools 3001 to 3003 creates a procedure, and the table
    // is left untouched.
    void viewRequestCallsNothing() {
        RegisterFixture f;
        addProjects({{"Canal lock", 72000, "Open"}});
        registerFake("UpdateProject");
        FakeProcedure::made = 0;
        BrowseProject* browse = start(ViewRecord);
        BrowseList* list = listOf(browse);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(list->view(), Qt::Key_Delete);
        for (int tool : {3001, 3002, 3003})
            browse->post(tool);
        QCoreApplication::processEvents();
        QCOMPARE(FakeProcedure::made, 0);
        QCOMPARE(browse->innermost(), browse);
        QCOMPARE(projectCount(), 1);
        closeAndFinish(browse);
    }

    // With no rows, change and delete are disabled and the Delete key starts nothing, yet insert
    // still works; ending the fake with "First" stores the first project.
    void emptyRegisterStillInserts() {
        RegisterFixture f;
        addLeaderAndStatus();
        registerFake("UpdateProject");
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        QCOMPARE(list->rows(), 0);
        QVERIFY(!buttonOf(browse, "?CHANGE:2")->isEnabled());
        QVERIFY(!buttonOf(browse, "?DELETE:2")->isEnabled());
        QVERIFY(buttonOf(browse, "?INSERT:2")->isEnabled());
        FakeProcedure::made = 0;
        QTest::keyClick(list->view(), Qt::Key_Delete);
        QCOMPARE(FakeProcedure::made, 0);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QCOMPARE(FakeProcedure::made, 1);
        FakeProcedure::last->end(true, "First");
        QCOMPARE(column(list), QStringList{"First"});
        closeAndFinish(browse);
    }

    // " Tasks" and "Time line" work once the program has those procedures; each gets the
    // highlighted project in the buffer and the list is read again when it closes.
    void tasksAndTimeLine_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("tasks") << "?BROWSETASKS"
                               << "BrowseTasks";
        QTest::newRow("time line") << "?VIEWTIMELINEBUTTON"
                                   << "ViewTimeLine";
    }
    // The button is visible but stays disabled until its procedure is in the catalog, and it
    // becomes enabled as soon as it is registered.
    void tasksAndTimeLine() {
        QFETCH(QString, button);
        QFETCH(QString, procedure);
        RegisterFixture f;
        addProjects({{"Harbour bridge", 73000, "Open"}, {"Canal lock", 72000, "Open"}});
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        QAbstractButton* b = buttonOf(browse, button.toLatin1());
        QVERIFY(b->isVisible());
        QVERIFY(!b->isEnabled());
        registerFake(procedure);
        QVERIFY(b->isEnabled());

        list->highlight(1);
        // Clearing the buffer shows that the browse itself copies the highlighted row, "Harbour
        // bridge", into it before the call.
        browse->ctx().PRO = ProjectRecord(); // the buffer is brought up to date with the row
        FakeProcedure::made = 0;
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(FakeProcedure::made, 1);
        QCOMPARE(FakeProcedure::seen.TITLE, QString("Harbour bridge"));
        QCOMPARE(FakeProcedure::last->name(), procedure);
        // The browse is disabled while the called procedure is open.
        QVERIFY(!browse->window()->isEnabled());

        // Meanwhile another station renames the project; the list shows it once the call ends.
        Context other;
        // A separate Context stands for another station: it finds the record by its title key and
        // renames it.
        QVERIFY(table::Project.open(other));
        other.PRO.TITLE = "Harbour bridge";
        QVERIFY(table::Project.fetch(other, PRO_BYTITLE));
        other.PRO.TITLE = "Harbour tunnel";
        QVERIFY(table::Project.update(other));
        table::Project.close(other);
        // The call is cancelled, yet the list is still read again and shows the new title.
        FakeProcedure::last->end(false);
        QVERIFY(browse->window()->isEnabled());
        QCOMPARE(column(list), (QStringList{"Canal lock", "Harbour tunnel"}));
        closeAndFinish(browse);
    }

    void opensOnAMillionProjectsReadingAPage() {
        // One register is built at a fixed location in an inner scope and then opened again, so
        // the timed part does not include the inserts.
        QTemporaryDir dir;
        const QString location = dir.filePath("million.db");
        {
            RegisterFixture build(location);
            Context ctx;
            QVERIFY(table::Project.open(ctx));
            // A single transaction covers all million inserts.
            store::Transaction transaction(theRegister());
            QVERIFY(transaction.ok());
            for (qint32 i = 1; i <= 1000000; ++i) {
                ctx.PRO.PROJECTID = i;
                // Zero-padded to seven digits so title order matches number order, with "Project
                // 0000001" first.
                ctx.PRO.TITLE = QStringLiteral("Project %1").arg(i, 7, 10, QChar(u'0'));
                ctx.PRO.STARTDATE = 70000 + i % 5000;
                ctx.PRO.STATUS = i % 3 ? QStringLiteral("Open") : QStringLiteral("Closed");
                QVERIFY(table::Project.tryInsert(ctx));
            }
            QVERIFY(transaction.commit());
            table::Project.close(ctx);
        }
        RegisterFixture f(location);
        // Reads are counted from before the start, so a browse that scanned the table would exceed
        // the bound of a page plus 20.
        const quint64 before = reads();
        BrowseProject* browse = start();
        BrowseList* list = listOf(browse);
        const int page = list->pageSize();
        QCOMPARE(list->rows(), page);
        QCOMPARE(list->text(0, 0), QString("Project 0000001"));
        // The page is what the list shows: its last row lies wholly on screen.
        QTableView* view = list->view();
        QVERIFY(view->visualRect(view->model()->index(page - 1, 0)).bottom() <
                view->viewport()->height());
        QVERIFY2(reads() - before < quint64(page + 20),
                 qPrintable(QString::number(reads() - before)));

        // Each other order also opens on its first page for about a page of reads.
        for (int tab : {1, 2}) {
            // Switching to the date or status order is allowed up to two pages plus 20 reads.
            const quint64 from = reads();
            sheetOf(browse)->setCurrentIndex(tab);
            QCOMPARE(list->rows(), page);
            QVERIFY2(reads() - from < quint64(2 * page + 20),
                     qPrintable(QString::number(reads() - from)));
        }
        closeAndFinish(browse);
    }
};

// Builds the application the widgets need; the moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_MAIN(TestBrowseProject)
#include "tst_browseproject.moc"
