// The project browse opens the time line of its highlighted project through the procedures the
// program registers at start-up; two browses each keep a time line of their own open at once.

#include "projects/BrowseFixture.h"

#include "app/Procedures.h"
#include "components/ProcedureCatalog.h"
#include "runtime/DayNumber.h"
#include "views/TimeLineModel.h"
#include "views/ViewTimeLine.h"

#include <QTest>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Turns a calendar date into the day number the tables store, so the project dates below can be
// written as year, month and day.
qint32 day(int year, int month, int d) {
    return *dayNumber(year, month, d);
}

// Two projects, by title "Canal lock" then "Harbour bridge", each with tasks of its own.
void addProjectsWithTasks() {
    // One context carries both tables' open state and current records for every insert; both
    // tables are closed again at the end, before any browse opens them.
    Context ctx;
    QVERIFY(table::Project.open(ctx));
    QVERIFY(table::Tasks.open(ctx));
    const struct {
        const char* title;
        qint32 start, completion;
        QStringList tasks;
    } projects[] = {
        {"Harbour bridge", day(2003, 3, 3), day(2003, 5, 30), {"Piers", "Deck"}},
        {"Canal lock", day(2004, 6, 1), day(2004, 6, 30), {"Gates"}},
    };
    // Ids count up across the array, so Harbour bridge becomes project 1 with tasks 1 and 2, and
    // Canal lock becomes project 2 with task 3; the browse lists them by title, the reverse of id
    // order.
    qint32 project = 0, task = 0;
    for (const auto& p : projects) {
        // Cleared for each project so no field of the previous project's record is carried into
        // the next insert.
        ctx.PRO = ProjectRecord();
        ctx.PRO.PROJECTID = ++project;
        ctx.PRO.TITLE = QString::fromLatin1(p.title);
        ctx.PRO.STARTDATE = p.start;
        ctx.PRO.COMPLETIONDATE = p.completion;
        QVERIFY(table::Project.insert(ctx));
        // Levels restart for each project: Piers 1 and Deck 2, then Gates 1.
        qint16 level = 0;
        for (const QString& t : p.tasks) {
            ctx.TAS = TasksRecord();
            ctx.TAS.TASKID = ++task;
            ctx.TAS.PROJECTID = project;
            ctx.TAS.TITLE = t;
            ctx.TAS.LEVEL = ++level;
            ctx.TAS.STARTDATE = p.start;
            // Every task runs three days from its project's start, so each lies in the month the
            // time line opens on.
            ctx.TAS.COMPLETIONDATE = p.start + 3;
            QVERIFY(table::Tasks.insert(ctx));
        }
    }
    table::Tasks.close(ctx);
    table::Project.close(ctx);
}

// Task titles in the model's row order, so comparing with a list checks both which tasks are shown
// and in what order.
QStringList titles(const ViewTimeLine* timeLine) {
    QStringList out;
    for (const TimeLineRow& row : timeLine->model()->rows())
        out << row.TASKTITLE;
    return out;
}

} // namespace

class TimeLineFromBrowseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerProcedures(); }

    void eachBrowseOpensItsHighlightedProject() {
        // A fresh register for this test; its messages are checked at the end for any message box
        // shown.
        RegisterFixture fixture;
        addProjectsWithTasks();
        ProcedureCatalog& catalog = ProcedureCatalog::instance();
        // Each browse starts on a context of its own, so the two keep separate table state and
        // highlighted rows.
        WindowProcedure* first =
            catalog.startOnNewContext(QStringLiteral("BrowseProject"), nullptr);
        WindowProcedure* second =
            catalog.startOnNewContext(QStringLiteral("BrowseProject"), nullptr);
        QVERIFY(first && second);

        QAbstractButton* firstButton = buttonOf(first, "?VIEWTIMELINEBUTTON");
        QAbstractButton* secondButton = buttonOf(second, "?VIEWTIMELINEBUTTON");
        QVERIFY(firstButton->isEnabled());
        // The second browse moves to row 1, Harbour bridge; the first stays on row 0, Canal lock.
        listOf(second)->highlight(1);
        QTest::mouseClick(firstButton, Qt::LeftButton);
        QTest::mouseClick(secondButton, Qt::LeftButton);

        // The innermost procedure of each browse is the time line its button called.
        auto* canal = qobject_cast<ViewTimeLine*>(first->innermost());
        auto* harbour = qobject_cast<ViewTimeLine*>(second->innermost());
        QVERIFY(canal && harbour);
        QVERIFY(canal->isOpen() && harbour->isOpen());
        // The browse is disabled while its time line is open.
        QVERIFY(!first->window()->isEnabled());
        QCOMPARE(titles(canal), QStringList({"Gates"}));
        // Each time line opens on its project's start month: a June 2004 start for Canal lock, a
        // March 2003 start for Harbour bridge.
        QCOMPARE(canal->model()->monthHeading(), QStringLiteral("June  2004"));
        QCOMPARE(titles(harbour), QStringList({"Piers", "Deck"}));
        QCOMPARE(harbour->model()->monthHeading(), QStringLiteral("March  2003"));

        // Stepping one time line leaves the other as it was.
        QTest::mouseClick(buttonOf(harbour, "?UPMONTH"), Qt::LeftButton);
        QCOMPARE(harbour->model()->monthHeading(), QStringLiteral("April  2003"));
        QCOMPARE(canal->model()->monthHeading(), QStringLiteral("June  2004"));
        QCOMPARE(titles(canal), QStringList({"Gates"}));

        // Closing a time line gives its browse back, on the same project.
        QTest::mouseClick(buttonOf(canal, "?CLOSEBUTTON"), Qt::LeftButton);
        // Runs the pending deferred deletes, so the closed time line is actually gone before the
        // browse is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(first->window()->isEnabled());
        QCOMPARE(first->innermost(), first);
        QCOMPARE(listOf(first)->text(listOf(first)->highlighted(), 0),
                 QStringLiteral("Canal lock"));
        QVERIFY(harbour->isOpen());

        // The remaining time line is closed before the browses that called it.
        closeAndFinish(harbour);
        closeAndFinish(first);
        closeAndFinish(second);
        QVERIFY(fixture.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TimeLineFromBrowseTest)
#include "tst_timelinefrombrowse.moc"
