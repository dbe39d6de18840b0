// The task form (and the project form beside it) as a person fills it in: keys to whatever has
// the focus, clicks where the controls are drawn, then the register read back.

#include "support/ProgramFixture.h"

#include "runtime/DayNumber.h"

#include <QLabel>

using namespace orvalis;
using namespace orvalis::test;

namespace {

constexpr qint64 kMonday = 73851; // Monday 10 March 2003

// Moves the focus with Tab, as a person does, until the control labelled `label` has it.
bool tabTo(const QString& label) {
    for (int i = 0; i < 30 && user::focusedLabel() != label; ++i)
        user::tab();
    return user::focusedLabel() == label;
}

// The field `field` of the only task, or of the first project.
QString taskField(int field) {
    const QStringList rows = rowsOf(TableId::Tasks, TAS_BYTASKID);
    return rows.isEmpty() ? QStringLiteral("<no task>") : rows.first().split('|').value(field);
}

// A task was saved (the number a new form reserves is no saved task).
bool taskSaved() {
    for (const QString& row : rowsOf(TableId::Tasks, TAS_BYTASKID))
        if (!row.split('|').value(2).isEmpty())
            return true;
    return false;
}

enum TaskColumn { TaskId, TaskProject, TaskTitle, TaskLevel, TaskStart, TaskDuration, TaskEnd };

QWidget* control(QWidget* window, const QString& label) {
    return window ? window->findChild<QWidget*>(label) : nullptr;
}

} // namespace

class TestTypeTask : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    // The project browse from the menu, the highlighted project's tasks from its " Tasks" button.
    QWidget* taskBrowse() {
        if (!program_->choose("Browse", "Projects "))
            return nullptr;
        QWidget* projects = user::waitForWindow("Browse the project file...");
        if (!projects)
            return nullptr;
        // The button is offered once the list has read its rows.
        if (!QTest::qWaitFor([projects] { return user::button(" Tasks", projects); }))
            return nullptr;
        user::clickButton(" Tasks", projects);
        return user::waitForWindow("Browse tasks for project...");
    }
    // A new task's form, from the Insert key in the task browse.
    QWidget* newTaskForm() {
        if (!taskBrowse())
            return nullptr;
        user::press(Qt::Key_Insert);
        return user::waitForWindow("Add a task record...");
    }
    // The highlighted task's form, from Ctrl+Enter in the task browse.
    QWidget* changeTaskForm() {
        if (!taskBrowse())
            return nullptr;
        user::press(Qt::Key_Return, Qt::ControlModifier);
        return user::waitForWindow("Change a task record...");
    }
    QWidget* newProjectForm() {
        if (!program_->choose("Browse", "Projects "))
            return nullptr;
        if (!user::waitForWindow("Browse the project file..."))
            return nullptr;
        user::press(Qt::Key_Insert);
        return user::waitForWindow("Add a project record...");
    }
    // The calendar from the focused date field (F4), a button of it clicked `steps` times, then
    // Enter to accept the day.
    void pickDate(const QString& button, int steps) {
        user::press(Qt::Key_F4);
        QWidget* calendar = user::waitForWindow("Select start date");
        QVERIFY2(calendar, "the calendar did not open");
        for (int i = 0; i < steps; ++i)
            user::click(control(calendar, button));
        user::press(Qt::Key_Return);
        QTRY_VERIFY(!user::windowTitled("Select start date"));
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::Status, {QString("Open")});
        addRow(TableId::Employee,
               {qint64(1), qint64(123456789), QString("Ann"), QString(), QString("Lee")});
        addRow(TableId::Project,
               {qint64(1), QString("Bridge"), qint64(1), kMonday, kMonday, QString("Open")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // A level-0 task needs a start date: blanked and left in any way a person leaves it, it is
    // refused with "Missing Information" and the focus on it, never quietly made today.
    void blankStartDateRefused_data() {
        QTest::addColumn<QString>("leave"); // how the form is completed after blanking
        QTest::newRow("Enter in the field") << "enter";
        QTest::newRow("click on OK") << "click";
        QTest::newRow("Tab on, then Enter") << "tab";
    }
    void blankStartDateRefused() {
        QFETCH(QString, leave);
        QWidget* form = newTaskForm();
        QVERIFY(form);
        QVERIFY(tabTo("?TAS:STARTDATE"));
        user::typeOver(QString());
        if (leave == "click") {
            user::clickButton("OK", form);
        } else {
            if (leave == "tab")
                user::tab();
            user::press(Qt::Key_Return);
        }
        QCOMPARE(program_->messages.titles(), QStringList{"Missing Information"});
        QCOMPARE(program_->messages.shown.first().text,
                 QString("Level 0 Requires a Task Start Date"));
        QCOMPARE(user::focusedLabel(), QString("?TAS:STARTDATE"));
        QVERIFY(!taskSaved());
    }

    // The title is primed for replacing: what is typed first takes its place.
    void primedTitleReplaced_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::newRow("new task") << "task"
                                  << "?TAS:TITLE";
        QTest::newRow("new project") << "project"
                                     << "?PRO:TITLE";
    }
    void primedTitleReplaced() {
        QFETCH(QString, form);
        QFETCH(QString, label);
        QVERIFY(form == "task" ? newTaskForm() : newProjectForm());
        QCOMPARE(user::focusedLabel(), label);
        user::type("Survey");
        if (form == "project") {
            // A project names its leader and its status, chosen from their lists.
            for (const char* list : {"?EMP:LASTNAME", "?PRO:STATUS"}) {
                QVERIFY(tabTo(list));
                user::press(Qt::Key_Down);
            }
        }
        user::press(Qt::Key_Return);
        QVERIFY2(program_->messages.shown.isEmpty(),
                 qPrintable(program_->messages.shown.value(0).text));
        if (form == "task") {
            QCOMPARE(taskField(TaskTitle), QString("Survey"));
        } else {
            const QStringList rows = rowsOf(TableId::Project, PRO_ByProjectId);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.last().split('|').value(1), QString("Survey"));
        }
    }

    // The duration is required (1 to 500): blank, it is refused with a message on every OK;
    // typed, it is what is stored, and the completion follows from it.
    void duration_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::addColumn<QString>("stored");  // duration|completion
        QTest::newRow("blank") << ""
                               << "Enter a number from 1 to 500."
                               << "";
        QTest::newRow("zero") << "0"
                              << "Enter a number from 1 to 500."
                              << "";
        QTest::newRow("five working days") << "5"
                                           << ""
                                           << "5|" + QString::number(kMonday + 4);
    }
    void duration() {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        QVERIFY(newTaskForm());
        QVERIFY(tabTo("?TAS:DURATION"));
        user::typeOver(typed);
        user::tab(); // to the start date, typed for a level-0 task
        QCOMPARE(user::focusedLabel(), QString("?TAS:STARTDATE"));
        user::typeOver("3/10/2003");
        user::press(Qt::Key_Return);
        if (refusal.isEmpty()) {
            QVERIFY2(program_->messages.shown.isEmpty(),
                     qPrintable(program_->messages.shown.value(0).text));
            QCOMPARE(taskField(TaskDuration) + '|' + taskField(TaskEnd), stored);
            return;
        }
        // Refused on leaving it and again each time OK is pressed, with the focus on it.
        for (int ok = 1; ok <= 2; ++ok) {
            QVERIFY(!program_->messages.shown.isEmpty());
            QCOMPARE(program_->messages.shown.last().text, refusal);
            QCOMPARE(user::focusedLabel(), QString("?TAS:DURATION"));
            QVERIFY(!taskSaved());
            const qsizetype before = program_->messages.shown.size();
            user::press(Qt::Key_Return);
            QCOMPARE(program_->messages.shown.size(), before + 1);
        }
    }

    // Dates picked in the calendar and taken with Enter: a completion before the start is
    // refused with a message, with the focus on it; a start picked after the completion moves
    // the completion with it.
    void pickedDates_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("stored"); // start|completion
        QTest::newRow("completion a week before the start") << "?TAS:COMPLETIONDATE"
                                                            << "?PREVIOUSWEEK" << 1 << true << "";
        QTest::newRow("completion a day after the start")
            << "?TAS:COMPLETIONDATE"
            << "?NEXTDAY" << 1 << false
            << QString::number(kMonday) + '|' + QString::number(kMonday + 1);
        QTest::newRow("start a week after the completion")
            << "?TAS:STARTDATE"
            << "?NEXTWEEK" << 1 << false
            << QString::number(kMonday + 7) + '|' + QString::number(kMonday + 7);
    }
    void pickedDates() {
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(int, steps);
        QFETCH(bool, refused);
        QFETCH(QString, stored);
        addRow(TableId::Tasks, {qint64(1), qint64(1), QString("Survey"), qint64(0), kMonday,
                                qint64(1), kMonday, QString("Open")});
        QVERIFY(changeTaskForm());
        QVERIFY(tabTo(field));
        pickDate(button, steps);
        QCOMPARE(user::focusedLabel(), field);
        user::press(Qt::Key_Return);
        if (!refused) {
            QVERIFY2(program_->messages.shown.isEmpty(),
                     qPrintable(program_->messages.shown.value(0).text));
            QCOMPARE(taskField(TaskStart) + '|' + taskField(TaskEnd), stored);
            return;
        }
        QCOMPARE(program_->messages.shown.size(), 1);
        QCOMPARE(program_->messages.shown.first().text,
                 QString("The completion date cannot be before the start date."));
        QCOMPARE(user::focusedLabel(), QString("?TAS:COMPLETIONDATE"));
        QCOMPARE(taskField(TaskEnd), QString::number(kMonday));
    }

    // OK with a required field left empty says which field is missing, and puts the focus on it.
    void emptyRequiredFieldNamed_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::newRow("project title") << "project"
                                       << "?PRO:TITLE"
                                       << "Enter the Title.";
        QTest::newRow("employee's first name") << "employee"
                                               << "?EMP:FIRSTNAME"
                                               << "Enter the First Name.";
        QTest::newRow("employee's last name") << "employee"
                                              << "?EMP:LASTNAME"
                                              << "Enter the Last Name.";
    }
    void emptyRequiredFieldNamed() {
        QFETCH(QString, form);
        QFETCH(QString, label);
        QFETCH(QString, message);
        if (form == "project") {
            QVERIFY(newProjectForm());
        } else {
            QVERIFY(program_->choose("Browse", "Employees"));
            QVERIFY(user::waitForWindow("Browse the employee file..."));
            user::press(Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(user::waitForWindow("Change an employee record..."));
        }
        const QStringList before = rowsOf(TableId::Employee, EMP_EmployeeIdKey) +
                                   rowsOf(TableId::Project, PRO_ByProjectId);
        QVERIFY(tabTo(label));
        user::typeOver(QString());
        user::press(Qt::Key_Return);
        QCOMPARE(program_->messages.shown.size(), 1);
        QCOMPARE(program_->messages.shown.first().text, message);
        QCOMPARE(user::focusedLabel(), label);
        QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey) +
                     rowsOf(TableId::Project, PRO_ByProjectId),
                 before);
    }
};

QTEST_MAIN(TestTypeTask)
#include "tst_typetask.moc"
