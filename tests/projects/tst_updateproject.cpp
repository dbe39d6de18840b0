#include "projects/UpdateProject.h"
#include "support/RegisterRows.h"
#include "support/ShippedStyle.h"

#include "components/BrowseList.h"
#include "components/DatePicker.h"
#include "components/DropList.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleFile.h"
#include "styling/StyleSettings.h"
#include "support/TemporaryRegister.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

using namespace orvalis;

namespace {

// The caller: never shown, it holds the project table open with the project read, as the
// project browse does, and keeps the form's outcome.
class Caller : public WindowProcedure {
public:
    explicit Caller(Context& ctx) : WindowProcedure(ctx, QStringLiteral("Caller"), 1) {}
    void buildWindow() override {}
};

// The date picker the program registers, as far as the form sees it: a window captioned as the
// form asks.
class StandInPicker : public DatePicker {
public:
    explicit StandInPicker(Context& ctx) : DatePicker(ctx, QStringLiteral("Calendar"), 5) {}
    void buildWindow() override { window()->setWindowTitle(caption()); }
};

template <class W> W* control(WindowProcedure* p, const char* useLabel) {
    return p->controls().widget<W>(p->controls().find(QString::fromLatin1(useLabel)));
}

} // namespace

class TestUpdateProject : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TemporaryRegister> register_;
    test::ScriptedMessages* messages_ = nullptr;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Caller> caller_;
    int outcome_ = 0;
    const qint32 today_ = todayDayNumber();

    Context& ctx() { return *ctx_; }

    void addTask(qint64 id, qint64 project, qint64 level, qint64 start, qint64 completion) {
        test::addRow(TableId::Tasks,
                     {id, project, QString("Task %1").arg(id), level, start, qint64(1), completion,
                      QString("Open"), QString("Task %1 of %2").arg(id).arg(project)});
    }

    // Every project as "id|title|leader|start|completion|status".
    QStringList projects() {
        Context c;
        QStringList out;
        table::Project.open(c);
        table::Project.setOrder(c, PRO_ByProjectId);
        while (table::Project.next(c))
            out << QString("%1|%2|%3|%4|%5|%6")
                       .arg(c.PRO.PROJECTID)
                       .arg(c.PRO.TITLE)
                       .arg(c.PRO.PROJECTLEADER)
                       .arg(c.PRO.STARTDATE)
                       .arg(c.PRO.COMPLETIONDATE)
                       .arg(c.PRO.STATUS);
        table::Project.close(c);
        return out;
    }

    QPointer<UpdateProject> call(int request, qint32 project = 0) {
        if (project) {
            ctx().PRO.PROJECTID = project;
            if (!table::Project.fetch(ctx(), PRO_ByProjectId).ok())
                return nullptr;
        }
        auto form = std::make_unique<UpdateProject>(ctx());
        QPointer<UpdateProject> p = form.get();
        outcome_ = 0;
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        return p;
    }

    static QString calcMessage(UpdateProject* form) {
        return control<QLabel>(form, "?CALCMESSAGE")->text();
    }
    static PictureSpinBox* startDate(UpdateProject* form) {
        return control<PictureSpinBox>(form, "?PRO:STARTDATE");
    }
    static PictureSpinBox* completionDate(UpdateProject* form) {
        return control<PictureSpinBox>(form, "?PRO:COMPLETIONDATE");
    }
    static QTabWidget* sheet(UpdateProject* form) {
        return control<QTabWidget>(form, "?CURRENTTAB");
    }

private slots:
    void initTestCase() {
        ProcedureCatalog::instance().add(
            kDatePickerName, [](Context& ctx) { return std::make_unique<StandInPicker>(ctx); });
    }

    // Statuses, two employees, and projects: 1 with three dated tasks; 2 without tasks; 3 with
    // one dated task, whose place in the date order follows 2's; 4 whose earliest task has no
    // start date.
    void init() {
        register_.reset(); // the one a failed test left behind lets go first
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        messages_ = &register_->messages;
        ctx_ = std::make_unique<Context>();
        caller_ = std::make_unique<Caller>(*ctx_);
        test::addRow(TableId::Status, {QString("Open")});
        test::addRow(TableId::Status, {QString("Closed")});
        test::addRow(TableId::Employee, {qint64(1), qint64(0), "Ann", "", "Zeller"});
        test::addRow(TableId::Employee, {qint64(2), qint64(0), "Bob", "", "Adams"});
        for (qint64 id = 1; id <= 4; ++id)
            test::addRow(TableId::Project, {id, QString("Project %1").arg(id), qint64(2),
                                            qint64(100), qint64(200), QString("Open")});
        addTask(10, 1, 2, 15, 25);
        addTask(11, 1, 1, 10, 20);
        addTask(12, 1, 1, 12, 30);
        addTask(20, 3, 1, 5, 50);
        addTask(30, 4, 0, 0, 40);
        addTask(31, 4, 1, 12, 30);
        QVERIFY(table::Project.open(ctx()));
    }

    void cleanup() {
        // A form a refused OK left open with typing in it is let go without saving.
        messages_->answers = {ButtonNo, ButtonNo, ButtonNo};
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QTRY_COMPARE(ctx().state(TableId::Project).openCount, 1);
        QCOMPARE(ctx().state(TableId::ALT).openCount, 0);
        QCOMPARE(ctx().state(TableId::Tasks).openCount, 0);
        table::Project.close(ctx());
        caller_.reset();
        ctx_.reset();
        messages_ = nullptr;
        const bool noFatal = register_->fatal.isEmpty();
        register_.reset();
        QVERIFY2(noFatal, "fatal message");
    }

    // A changed project takes its dates from its own tasks when its earliest task is dated;
    // otherwise it keeps its own dates, and only a missing one becomes today. OK stores what the
    // form shows.
    void datesFromTasks_data() {
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("undated");   // the project's own dates are 0
        QTest::addColumn<int>("start");      // -1: today
        QTest::addColumn<int>("completion"); // -1: today
        QTest::addColumn<bool>("fromTasks");
        QTest::newRow("three tasks") << 1 << false << 10 << 30 << true;
        QTest::newRow("no tasks, later projects with tasks") << 2 << false << 100 << 200 << false;
        QTest::newRow("no tasks, no dates") << 2 << true << -1 << -1 << false;
        QTest::newRow("one task") << 3 << false << 5 << 50 << true;
        QTest::newRow("earliest task without start date") << 4 << false << 100 << 200 << false;
    }
    void datesFromTasks() {
        QFETCH(int, project);
        QFETCH(bool, undated);
        QFETCH(int, start);
        QFETCH(int, completion);
        QFETCH(bool, fromTasks);
        if (start < 0)
            start = today_;
        if (completion < 0)
            completion = today_;
        if (undated) {
            Context c;
            QVERIFY(table::Project.open(c));
            c.PRO.PROJECTID = project;
            QVERIFY(table::Project.fetch(c, PRO_ByProjectId).ok());
            c.PRO.STARTDATE = c.PRO.COMPLETIONDATE = 0;
            QVERIFY(table::Project.tryUpdate(c).ok());
            table::Project.close(c);
        }
        QPointer<UpdateProject> form = call(ChangeRecord, project);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->windowTitle(), QString("Change a project record..."));
        QCOMPARE(startDate(form)->value(), qint64(start));
        QCOMPARE(completionDate(form)->value(), qint64(completion));
        QCOMPARE(startDate(form)->isEnabled(), !fromTasks);
        QCOMPARE(completionDate(form)->isEnabled(), !fromTasks);
        QCOMPARE(calcMessage(form), fromTasks ? QString("Dates calculated from task dates...")
                                              : QString("Complete project dates..."));
        form->pressOk();
        QTRY_COMPARE(outcome_, int(RequestCompleted));
        QVERIFY(projects().contains(
            QString("%1|Project %1|2|%2|%3|Open").arg(project).arg(start).arg(completion)));
    }

    // The description holds at most its 1,000 characters: more typed or pasted is refused where
    // it was put, instead of being cut off the end unseen when the project is saved.
    void descriptionStopsAtItsSize() {
        QPointer<UpdateProject> form = call(ChangeRecord, 2);
        auto* memo = control<QPlainTextEdit>(form, "?PRO:DESCRIPTION");
        const QString full = QString(500, 'a') + QString(500, 'z');
        memo->setPlainText(full);
        QTextCursor cursor = memo->textCursor();
        cursor.setPosition(500);
        memo->setTextCursor(cursor);
        memo->insertPlainText("pasted");
        QCOMPARE(memo->toPlainText(), full);
        QCOMPARE(memo->textCursor().position(), 500);
        QCOMPARE(ctx().PRO.DESCRIPTION, full);
        form->pressCancel();
    }

    // The task list holds the project's tasks only, by level and then start date.
    void taskListShowsTheProjectsTasks() {
        QPointer<UpdateProject> form = call(ChangeRecord, 1);
        BrowseList* list = form->taskList();
        sheet(form)->setCurrentIndex(2);
        QTRY_COMPARE(list->rows(), 3);
        QStringList descriptions;
        for (int row = 0; row < list->rows(); ++row)
            descriptions << list->text(row, 2);
        QCOMPARE(descriptions, (QStringList{"Task 11 of 1", "Task 12 of 1", "Task 10 of 1"}));
        QVERIFY(!list->offers(BrowseList::Action::Insert));
        QVERIFY(!list->offers(BrowseList::Action::Delete));
    }

    // A new project is primed by the form over the table's initial values; coming back to
    // "General..." looks at the tasks again but keeps the dates the user typed.
    void newProjectPriming() {
        QPointer<UpdateProject> form = call(InsertRecord);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->windowTitle(), QString("Add a project record..."));
        QCOMPARE(control<QLineEdit>(form, "?PRO:TITLE")->text(), QString("New project..."));
        QCOMPARE(startDate(form)->value(), qint64(today_));
        QCOMPARE(completionDate(form)->value(), qint64(today_)); // not the table's 30 days on
        QCOMPARE(calcMessage(form), QString());
        QCOMPARE(ctx().PRO.PROJECTID, 5);

        startDate(form)->setFocus();
        startDate(form)->stepBy(3);
        QVERIFY(form->touched(form->controls().find("?PRO:STARTDATE")));
        sheet(form)->setCurrentIndex(1);
        sheet(form)->setCurrentIndex(0);
        QCOMPARE(startDate(form)->value(), qint64(today_ + 3)); // the typed date survives
        QCOMPARE(calcMessage(form), QString("Complete project dates..."));
        QVERIFY(startDate(form)->isEnabled());

        form->leaderList()->choose(0); // Zeller
        form->statusList()->choose(0); // Closed
        QTest::keyClicks(control<QLineEdit>(form, "?PRO:TITLE"), " Road");
        form->pressOk();
        QTRY_COMPARE(outcome_, int(RequestCompleted));
        QVERIFY(projects().contains(
            QString("5|New project... Road|1|%1|%2|Closed").arg(today_ + 3).arg(today_)));
    }

    // The leader must be an employee and the status a status code: OK is refused with the
    // record layer's message and the focus on the list.
    void fieldChecksOnOk_data() {
        QTest::addColumn<int>("leader");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no leader")
            << 0 << "Open"
            << "The value of Enter Project Leader must be found in the Employee file."
            << "?EMP:LASTNAME";
        QTest::newRow("former employee")
            << 9 << "Open"
            << "The value of Enter Project Leader must be found in the Employee file."
            << "?EMP:LASTNAME";
        QTest::newRow("unknown status")
            << 1 << "Gone"
            << "The value of Select Project Status must be found in the Status file."
            << "?PRO:STATUS";
    }
    void fieldChecksOnOk() {
        QFETCH(int, leader);
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        ctx().PRO.PROJECTID = 2;
        QVERIFY(table::Project.fetch(ctx(), PRO_ByProjectId).ok());
        ctx().PRO.PROJECTLEADER = leader;
        ctx().PRO.STATUS = status;
        const QStringList before = projects();
        QPointer<UpdateProject> form = call(ChangeRecord);
        QCOMPARE(form->statusList()->shownText(), status); // shown as it stands
        form->pressOk();
        QCOMPARE(messages_->titles(), QStringList{"Field contents error"});
        QCOMPARE(messages_->shown.first().text, text);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->focusWidget(),
                 form->controls().widget(form->controls().find(focus)));
        QCOMPARE(projects(), before);
    }

    // An empty title stops OK wherever the user is: its tab comes forward with the focus on it,
    // and a message says what is missing.
    void emptyTitleBringsItsTabForward() {
        QPointer<UpdateProject> form = call(ChangeRecord, 2);
        auto* title = control<QLineEdit>(form, "?PRO:TITLE");
        title->clear();
        sheet(form)->setCurrentIndex(2);
        form->pressOk();
        QVERIFY(form && form->isOpen());
        QCOMPARE(sheet(form)->currentIndex(), 0);
        QCOMPARE(form->window()->focusWidget(), title);
        QCOMPARE(messages_->shown.size(), 1);
        QCOMPARE(messages_->shown.first().text, QString("Enter the Title."));
    }

    // Deleting asks first and shows no window; the relation rules refuse a project with tasks.
    void deleting_data() {
        QTest::addColumn<int>("project");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("outcome");
        QTest::newRow("with tasks")
            << 1 << QStringList{"Confirm Delete", "Referential Integrity Delete Error"}
            << int(RequestCancelled);
        QTest::newRow("without tasks")
            << 2 << QStringList{"Confirm Delete"} << int(RequestCompleted);
    }
    void deleting() {
        QFETCH(int, project);
        QFETCH(QStringList, titles);
        QFETCH(int, outcome);
        messages_->answers << ButtonYes;
        QPointer<UpdateProject> form = call(DeleteRecord, project);
        QVERIFY(!form || !form->window());
        QTRY_COMPARE(outcome_, outcome);
        QCOMPARE(messages_->titles(), titles);
        QCOMPARE(projects().size(), outcome == RequestCompleted ? 3 : 4);
    }

    // A form opened for viewing writes nothing and answers cancelled, even on OK.
    void viewAnswersCancelled() {
        QPointer<UpdateProject> form = call(ViewRecord, 2);
        QCOMPARE(form->window()->windowTitle(), QString("View Record"));
        const QStringList before = projects();
        form->pressOk();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(int(ctx().glo.Response), int(RequestCancelled));
        QCOMPARE(projects(), before);
    }

    // A double-click in an enabled date field opens the calendar on that field; a disabled one
    // does not react.
    void calendarOnDoubleClick_data() {
        QTest::addColumn<int>("project");
        QTest::addColumn<bool>("opens");
        QTest::newRow("dates typed") << 2 << true;
        QTest::newRow("dates from tasks") << 1 << false;
    }
    void calendarOnDoubleClick() {
        QFETCH(int, project);
        QFETCH(bool, opens);
        QPointer<UpdateProject> form = call(ChangeRecord, project);
        QWidget* field = completionDate(form)->findChild<QLineEdit*>();
        QTest::mouseDClick(field, Qt::LeftButton);
        QWidget* calendar = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Select start date")
                calendar = w;
        QCOMPARE(calendar != nullptr, opens);
        QCOMPARE(form->window()->isEnabled(), !opens); // the form waits for the picker
        if (calendar) {
            ctx().PRO.COMPLETIONDATE = 400; // what the picker writes to the field it was given
            calendar->close();
            QTRY_VERIFY(form->window()->isEnabled());
            QCOMPARE(completionDate(form)->value(), qint64(400));
        }
    }

    // The three tabs under the Basic3 style; with ORVALIS_LOOK_DIR set they are saved for people
    // to look at.
    void screenshots() {
        const test::ShippedStyle style(3);
        // A project as people keep it.
        const qint32 day = *dayNumber(2026, 3, 2);
        const struct {
            qint64 level, start, length;
            const char* text;
        } tasks[] = {{1, 0, 11, "Survey the site and order the steel"},
                     {1, 3, 4, "Clear the access road"},
                     {2, 14, 19, "Pour the foundations"},
                     {3, 42, 25, "Raise the deck and paint"}};
        qint64 id = 50;
        for (const auto& t : tasks)
            test::addRow(TableId::Tasks,
                         {id++, qint64(2), QString(t.text), t.level, day + t.start, t.length,
                          day + t.start + t.length, QString("Open"), QString(t.text)});
        ctx().PRO.PROJECTID = 2;
        QVERIFY(table::Project.fetch(ctx(), PRO_ByProjectId).ok());
        ctx().PRO.TITLE = "Harbour footbridge";
        ctx().PRO.DESCRIPTION = "A footbridge across the inner harbour, 60 m long, opening "
                                "for the summer festival.\nSteel from the northern yard.";
        QPointer<UpdateProject> form = call(ChangeRecord);
        form->window()->resize(560, 330);
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        const QString dir = qEnvironmentVariable("ORVALIS_LOOK_DIR");
        QList<QImage> shots;
        for (const char* tab : {"general", "description", "tasks"}) {
            sheet(form)->setCurrentIndex(int(shots.size()));
            QCoreApplication::processEvents();
            shots << form->window()->grab().toImage();
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                QVERIFY(shots.last().save(dir + "/updateproject-" + tab + ".png"));
            }
        }
        QVERIFY(shots[0] != shots[1]);
        QVERIFY(shots[1] != shots[2]);
    }
};

QTEST_MAIN(TestUpdateProject)
#include "tst_updateproject.moc"
