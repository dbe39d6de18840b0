#include "projects/BrowseFixture.h"
#include "support/RegisterRows.h"
#include "support/ShippedStyle.h"

#include "components/DropList.h"
#include "components/PictureSpinBox.h"
#include "runtime/DayNumber.h"
#include "tasks/UpdateTasks.h"
#include "tasks/WorkDays.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

using namespace orvalis;
using namespace orvalis::test;

namespace {

constexpr qint32 kMonday10March2003 = 73851;
constexpr qint32 kFriday14March2003 = 73855;
constexpr qint32 kSaturday15March2003 = 73856;
constexpr qint32 kMonday17March2003 = 73858;
constexpr qint32 kWednesday19March2003 = 73860;
constexpr qint32 kThursday9November2000 = 73000;

template <class W> W* control(WindowProcedure* p, const char* useLabel) {
    return p->controls().widget<W>(p->controls().find(QString::fromLatin1(useLabel)));
}

PictureSpinBox* spin(WindowProcedure* p, const char* useLabel) {
    return control<PictureSpinBox>(p, useLabel);
}

// Types `text` over what the field holds and, unless told otherwise, leaves it.
void type(WindowProcedure* form, const char* useLabel, const QString& text, bool leave = true) {
    QWidget* w = form->controls().widget(form->controls().find(QString::fromLatin1(useLabel)));
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (auto* box = qobject_cast<PictureSpinBox*>(w))
        edit = box->findChild<QLineEdit*>();
    QVERIFY(edit);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    if (!leave)
        return;
    if (auto* box = qobject_cast<PictureSpinBox*>(w))
        emit box->editingFinished();
    else
        emit edit->editingFinished();
}

// Project 1 starts on Monday 10 March 2003. Its tasks: 1 on level 1 (5 days), 2 on level 2
// (3 days, from the Saturday after), 3 on level 3 with dates only a level pass puts right, and
// 4 on level 0. Project 2 has one task, on level 1.
void addSchedule() {
    addRow(TableId::Status, {QString("Open")});
    addRow(TableId::Status, {QString("Closed")});
    addRow(TableId::Status, {QString("Active")});
    for (qint64 id : {1, 2})
        addRow(TableId::Project, {id, QString("Project %1").arg(id), qint64(0),
                                  qint64(kMonday10March2003), qint64(73900), QString("Open")});
    const auto task = [](qint64 id, qint64 project, const char* title, qint64 level, qint64 start,
                         qint64 duration, qint64 completion) {
        addRow(TableId::Tasks, {id, project, QString::fromLatin1(title), level, start, duration,
                                completion, QString("Active"), QString()});
    };
    task(1, 1, "Survey", 1, kMonday10March2003, 5, kFriday14March2003);
    task(2, 1, "Foundations", 2, kSaturday15March2003, 3, kWednesday19March2003);
    task(3, 1, "Walls", 3, 80000, 2, 80000);
    task(4, 1, "Permit", 0, kThursday9November2000, 2, kThursday9November2000 + 1);
    task(10, 2, "Clearing", 1, kMonday10March2003, 5, kFriday14March2003);
}

// A task as stored: "title|level|start|duration|completion", or "" when there is none.
QString stored(qint32 id) {
    Context c;
    table::Tasks.open(c);
    c.TAS.TASKID = id;
    QString out;
    if (table::Tasks.fetch(c, TAS_BYTASKID))
        out = QString("%1|%2|%3|%4|%5")
                  .arg(c.TAS.TITLE)
                  .arg(c.TAS.LEVEL)
                  .arg(c.TAS.STARTDATE)
                  .arg(c.TAS.DURATION)
                  .arg(c.TAS.COMPLETIONDATE);
    table::Tasks.close(c);
    return out;
}

// The level pass has run over project 1 when task 3 has left its placeholder dates.
bool passRan() {
    return !stored(3).contains("|80000|");
}

} // namespace

class TestUpdateTasks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RegisterFixture> f_;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Caller> caller_;
    int outcome_ = 0;

    Context& ctx() { return *ctx_; }

    // Calls the form as the task browse does: the project in the Project buffer, the task read
    // into the Tasks buffer (for an insert, a new task of project `id`).
    QPointer<UpdateTasks> call(int request, qint32 id, qint32 project = 1) {
        ctx().PRO.PROJECTID = project;
        if (!table::Project.fetch(ctx(), PRO_ByProjectId))
            return nullptr;
        if (request == InsertRecord) {
            table::Tasks.clear(ctx());
            ctx().TAS.PROJECTID = project;
        } else {
            ctx().TAS.TASKID = id;
            if (!table::Tasks.fetch(ctx(), TAS_BYTASKID))
                return nullptr;
        }
        auto form = std::make_unique<UpdateTasks>(ctx());
        QPointer<UpdateTasks> p = form.get();
        outcome_ = 0;
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        return p;
    }

private slots:
    void init() {
        f_ = std::make_unique<RegisterFixture>();
        addSchedule();
        ctx_ = std::make_unique<Context>();
        caller_ = std::make_unique<Caller>(*ctx_, TableId::Tasks);
        QVERIFY(table::Project.open(ctx()));
        QVERIFY(table::Tasks.open(ctx()));
    }
    void cleanup() {
        // A form a refused OK left open with typing in it is let go without saving.
        f_->messages.answers = {ButtonNo, ButtonNo, ButtonNo};
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ctx().state(TableId::ALT).openCount, 0);
        QCOMPARE(ctx().state(TableId::Tasks).openCount, 1);
        table::Tasks.close(ctx());
        table::Project.close(ctx());
        caller_.reset();
        ctx_.reset();
        f_.reset();
    }

    // The start date follows the level and the completion date the working days, on leaving the
    // level or the duration and on every step of their spin boxes.
    void datesFollowTheLevel_data() {
        QTest::addColumn<int>("task"); // 0: a new task of project 1
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("durationSteps");
        QTest::addColumn<qint32>("start");
        QTest::addColumn<qint32>("completion");
        QTest::addColumn<bool>("startTyped");
        QTest::newRow("new level-1 task of the project of day 73851")
            << 0 << "1"
            << "5" << 0 << kMonday10March2003 << kFriday14March2003 << false;
        QTest::newRow("new level-2 task starts on the Saturday after level 1")
            << 0 << "2"
            << "3" << 0 << kSaturday15March2003 << kWednesday19March2003 << false;
        QTest::newRow("raising the only level-1 task of its project")
            << 10 << "2" << QString() << 0 << kMonday10March2003 << kFriday14March2003 << false;
        QTest::newRow("a step of the duration of a level-1 task")
            << 1 << QString() << QString() << 1 << kMonday10March2003 << kMonday17March2003
            << false;
        QTest::newRow("level 0 keeps its start date")
            << 4 << QString() << "5" << 0 << kThursday9November2000
            << WorkDays(WorkDaysEndDate, kThursday9November2000, 5) << true;
        QTest::newRow("level 2 lowered to 0 keeps the date it had")
            << 2 << "0" << QString() << 0 << kSaturday15March2003 << kWednesday19March2003 << true;
    }
    void datesFollowTheLevel() {
        QFETCH(int, task);
        QFETCH(QString, level);
        QFETCH(QString, duration);
        QFETCH(int, durationSteps);
        QFETCH(qint32, start);
        QFETCH(qint32, completion);
        QFETCH(bool, startTyped);
        QPointer<UpdateTasks> form =
            call(task ? ChangeRecord : InsertRecord, task, task == 10 ? 2 : 1);
        QVERIFY(form && form->isOpen());
        if (!level.isNull())
            type(form, "?TAS:LEVEL", level);
        if (!duration.isNull())
            type(form, "?TAS:DURATION", duration);
        if (durationSteps)
            spin(form, "?TAS:DURATION")->stepBy(durationSteps);
        QCOMPARE(spin(form, "?TAS:STARTDATE")->value(), qint64(start));
        QCOMPARE(spin(form, "?TAS:COMPLETIONDATE")->value(), qint64(completion));
        QCOMPARE(spin(form, "?TAS:STARTDATE")->isEnabled(), startTyped);
        QCOMPARE(control<QLabel>(form, "?TAS:STARTDATE:PROMPT")->isEnabled(), startTyped);
        QCOMPARE(ctx().TAS.STARTDATE, start);
        QCOMPARE(f_->messages.titles(), QStringList());
    }

    // Leaving a scheduling field unchanged derives the dates again.
    void leavingAFieldRecomputes() {
        QPointer<UpdateTasks> form = call(ChangeRecord, 3);
        QVERIFY(form);
        QCOMPARE(spin(form, "?TAS:STARTDATE")->value(), qint64(80000));
        PictureSpinBox* level = spin(form, "?TAS:LEVEL");
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(level, &out);
        QCOMPARE(spin(form, "?TAS:STARTDATE")->value(), qint64(kWednesday19March2003 + 1));
        QCOMPARE(spin(form, "?TAS:COMPLETIONDATE")->value(), qint64(kWednesday19March2003 + 2));
    }

    // What OK asks and does: "Missing Information" for a level-0 task without a start date,
    // "Task changed..." when a task of the chain changes level or duration, then the save, and
    // the level pass when the user confirmed.
    void okChecks_data() {
        QTest::addColumn<int>("task");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("answer"); // to "Task changed..."
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("saved"); // the task as stored afterwards
        QTest::addColumn<bool>("pass");
        QTest::addColumn<QString>("focus"); // the form stays open with the focus here

        const QString permit =
            QString("Permit|0|%1|2|%2").arg(kThursday9November2000).arg(kThursday9November2000 + 1);
        const QStringList changed{"Task changed..."};
        QTest::newRow("level 0 without a start date")
            << 4 << "?TAS:STARTDATE"
            << "" << int(ButtonOk) << QStringList{"Missing Information"} << permit << false
            << "?TAS:STARTDATE";
        QTest::newRow("only the title of a level-2 task")
            << 2 << "?TAS:TITLE"
            << "Deep foundations" << int(ButtonOk) << QStringList()
            << QString("Deep foundations|2|%1|3|%2")
                   .arg(kSaturday15March2003)
                   .arg(kWednesday19March2003)
            << false << "";
        QTest::newRow("duration of a task that was and is on level 0")
            << 4 << "?TAS:DURATION"
            << "5" << int(ButtonOk) << QStringList()
            << QString("Permit|0|%1|5|%2")
                   .arg(kThursday9November2000)
                   .arg(WorkDays(WorkDaysEndDate, kThursday9November2000, 5))
            << false << "";
        QTest::newRow("level 2 to 0 leaves the chain")
            << 2 << "?TAS:LEVEL"
            << "0" << int(ButtonOk) << changed
            << QString("Foundations|0|%1|3|%2").arg(kSaturday15March2003).arg(kWednesday19March2003)
            << true << "";
        QTest::newRow("duration of level 1, confirmed")
            << 1 << "?TAS:DURATION"
            << "6" << int(ButtonOk) << changed
            << QString("Survey|1|%1|6|%2").arg(kMonday10March2003).arg(kMonday17March2003) << true
            << "";
        QTest::newRow("Cancel in Task changed...")
            << 2 << "?TAS:DURATION"
            << "4" << int(ButtonCancel) << changed
            << QString("Foundations|2|%1|3|%2").arg(kSaturday15March2003).arg(kWednesday19March2003)
            << false << "?CANCEL";
    }
    void okChecks() {
        QFETCH(int, task);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, saved);
        QFETCH(bool, pass);
        QFETCH(QString, focus);
        QPointer<UpdateTasks> form = call(ChangeRecord, task);
        QVERIFY(form);
        form->window()->activateWindow();
        type(form, field.toLatin1(), text, false); // OK is pressed with the focus still there
        f_->messages.answers = {MessageButton(answer)};
        form->pressOk();
        QCOMPARE(f_->messages.titles(), messages);
        if (messages.contains("Task changed...")) {
            const Message& m = f_->messages.shown.last();
            QCOMPARE(m.text, QString("Level or duration of this task has changed.\nUpper level "
                                     "start dates will be\nrecalculated."));
            QCOMPARE(m.buttons, unsigned(ButtonOk | ButtonCancel));
            QCOMPARE(m.defaultButton, ButtonOk);
        }
        if (messages.contains("Missing Information"))
            QCOMPARE(f_->messages.shown.last().text, QString("Level 0 Requires a Task Start Date"));
        if (focus.isEmpty()) {
            QTRY_COMPARE(outcome_, int(RequestCompleted));
        } else {
            QVERIFY(form && form->isOpen());
            QWidget* w = form->controls().widget(form->controls().find(focus));
            QTRY_VERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(stored(task), saved);
        QCOMPARE(passRan(), pass);
    }

    // A new task before any date is derived: "New project...", one day's work, completed one
    // calendar day after today whatever the weekday, on level 0 with the start date typed.
    void primesANewTask() {
        const qint32 today = todayDayNumber();
        QPointer<UpdateTasks> form = call(InsertRecord, 0);
        QVERIFY(form);
        QCOMPARE(form->window()->windowTitle(), QString("Add a task record..."));
        QCOMPARE(control<QLineEdit>(form, "?TAS:TITLE")->text(), QString("New project..."));
        QCOMPARE(spin(form, "?TAS:LEVEL")->value(), 0);
        QCOMPARE(spin(form, "?TAS:DURATION")->value(), 1);
        QCOMPARE(spin(form, "?TAS:STARTDATE")->value(), today);
        QCOMPARE(spin(form, "?TAS:COMPLETIONDATE")->value(), today + 1);
        QVERIFY(spin(form, "?TAS:STARTDATE")->isEnabled());
        QCOMPARE(ctx().TAS.PROJECTID, 1);
        form->pressOk();
        QTRY_COMPARE(outcome_, int(RequestCompleted));
        QCOMPARE(stored(ctx().TAS.TASKID),
                 QString("New project...|0|%1|1|%2").arg(today).arg(today + 1));
        QVERIFY(!passRan());
    }

    // Deleting asks first; a deleted task, even on level 0, is followed by the level pass.
    void deleteRunsThePass_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::newRow("confirmed") << int(ButtonYes) << int(RequestCompleted);
        QTest::newRow("refused") << int(ButtonNo) << int(RequestCancelled);
    }
    void deleteRunsThePass() {
        QFETCH(int, answer);
        QFETCH(int, outcome);
        const bool deleted = outcome == RequestCompleted;
        f_->messages.answers = {MessageButton(answer)};
        call(DeleteRecord, 4);
        QTRY_COMPARE(outcome_, outcome);
        QCOMPARE(f_->messages.titles(), QStringList{"Confirm Delete"});
        QCOMPARE(stored(4).isEmpty(), deleted);
        QCOMPARE(passRan(), deleted);
    }

    // However the form ends, the project's dates in the buffer follow its tasks; the stored
    // project is not written.
    void endingRecalculatesTheProject_data() {
        QTest::addColumn<bool>("ok");
        QTest::newRow("cancelled") << false;
        QTest::newRow("completed") << true;
    }
    void endingRecalculatesTheProject() {
        QFETCH(bool, ok);
        QPointer<UpdateTasks> form = call(ChangeRecord, 2);
        QVERIFY(form);
        QCOMPARE(ctx().PRO.STARTDATE, kMonday10March2003);
        if (ok)
            form->pressOk();
        else
            form->pressCancel();
        QTRY_COMPARE(outcome_, int(ok ? RequestCompleted : RequestCancelled));
        QCOMPARE(ctx().PRO.STARTDATE, kThursday9November2000); // the level-0 task's
        QCOMPARE(ctx().PRO.COMPLETIONDATE, 80000); // the placeholder of the level-3 task
        Context other;
        QVERIFY(table::Project.open(other));
        other.PRO.PROJECTID = 1;
        QVERIFY(table::Project.fetch(other, PRO_ByProjectId));
        QCOMPARE(other.PRO.STARTDATE, kMonday10March2003);
        table::Project.close(other);
    }

    // The statuses, the assigned employees, the controls' tips,
    // and a view that writes nothing.
    void showsTheTask() {
        addRow(TableId::Employee, {qint64(1), qint64(0), "Ann", "", "Zeller"});
        addRow(TableId::Employee, {qint64(2), qint64(0), "Bob", "", "Adams"});
        addRow(TableId::Employee, {qint64(3), qint64(0), "Cy", "", "Baker"});
        addRow(TableId::Assigned, {qint64(2), qint64(1)});
        addRow(TableId::Assigned, {qint64(1), qint64(1)});
        addRow(TableId::Assigned, {qint64(3), qint64(2)});
        QPointer<UpdateTasks> form = call(ViewRecord, 1);
        QVERIFY(form);
        QCOMPARE(form->window()->windowTitle(), QString("View Record"));
        DropList* status = form->statusList();
        QStringList entries;
        for (int i = 0; i < status->count(); ++i)
            entries << status->itemText(i);
        entries.sort();
        QCOMPARE(entries, (QStringList{"Active", "Closed", "Open"}));
        QCOMPARE(status->shownText(), QString("Active"));
        QCOMPARE(ctx().STS.STATUS, QString("Active"));
        control<QTabWidget>(form, "?CURRENTTAB")->setCurrentIndex(2); // "Resources..."
        QTRY_COMPARE(column(form->resourceList(), 0), (QStringList{"Ann", "Bob"}));
        QCOMPARE(column(form->resourceList(), 1), (QStringList{"Zeller", "Adams"}));
        QVERIFY(!form->resourceList()->offers(BrowseList::Action::Insert));
        PictureSpinBox* level = spin(form, "?TAS:LEVEL");
        QCOMPARE(level->statusTip(), QString("Completion Level"));
        QCOMPARE(level->toolTip(),
                 QString("Enter a value representing the order level for completion of this "
                         "task."));
        QCOMPARE(spin(form, "?TAS:DURATION")->statusTip(), QString("Task Duration (days)"));
        QCOMPARE(spin(form, "?TAS:DURATION")->toolTip(),
                 QString("Enter expected time to complete task. (days)"));
        level->setValue(10);
        level->stepBy(1);
        QCOMPARE(level->value(), 10);
        QVERIFY(buttonOf(form, "?HELP")->isHidden());
        type(form, "?TAS:TITLE", "Looked at");
        form->pressOk();
        QTRY_COMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(stored(1),
                 QString("Survey|1|%1|5|%2").arg(kMonday10March2003).arg(kFriday14March2003));
    }

    // The three tabs under the Basic3 style; with ORVALIS_LOOK_DIR set they are saved for people
    // to look at.
    void screenshots() {
        const ShippedStyle style(3);
        addRow(TableId::Employee, {qint64(1), qint64(0), "Ann", "", "Zeller"});
        addRow(TableId::Employee, {qint64(2), qint64(0), "Bob", "", "Adams"});
        addRow(TableId::Assigned, {qint64(1), qint64(2)});
        addRow(TableId::Assigned, {qint64(2), qint64(2)});
        {
            Context c;
            QVERIFY(table::Tasks.open(c));
            c.TAS.TASKID = 2;
            QVERIFY(table::Tasks.fetch(c, TAS_BYTASKID).ok());
            c.TAS.DESCRIPTION = "Dig to firm ground on both banks and pour the two abutments.\n"
                                "Concrete from the harbour plant.";
            QVERIFY(table::Tasks.tryUpdate(c).ok());
            table::Tasks.close(c);
        }
        QPointer<UpdateTasks> form = call(ChangeRecord, 2);
        QVERIFY(form);
        form->window()->resize(520, 300);
        QVERIFY(QTest::qWaitForWindowExposed(form->window()));
        auto* sheet = control<QTabWidget>(form, "?CURRENTTAB");
        const QString dir = qEnvironmentVariable("ORVALIS_LOOK_DIR");
        QList<QImage> shots;
        for (const char* tab : {"general", "description", "resources"}) {
            sheet->setCurrentIndex(int(shots.size()));
            QCoreApplication::processEvents();
            shots << form->window()->grab().toImage();
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                QVERIFY(shots.last().save(dir + "/updatetasks-" + tab + ".png"));
            }
        }
        QVERIFY(shots[0] != shots[1]);
        QVERIFY(shots[1] != shots[2]);
    }
};

QTEST_MAIN(TestUpdateTasks)
#include "tst_updatetasks.moc"
