/*
 * Qt Test cases for the UpdateAssignedTasks form, which edits a single assignment of an employee
 * to a task. init() opens the Assigned table on a fresh Context, and call() fetches the stored
 * row, then hands the form to a Caller the way the resource tree does, recording the result in
 * outcome_. pick() works the SelectEmployee list that the form's lookup button opens. cleanup()
 * answers No to any leftover prompt, closes every window, and checks that Assigned is open only
 * once and Employee not at all.
 */
#include "employees/EmployeeFixture.h"

#include "components/ProcedureCatalog.h"
#include "employees/EmployeeProcedures.h"
#include "tasks/UpdateAssignedTasks.h"

#include <QApplication>
#include <QLineEdit>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Three employees (Archer, Baker, Cole); task 1 "Survey" has Archer on it, task 2 "Walls" no one.
void addAssignments() {
    addRow(TableId::Project, {qint64(1), QString("Bridge")});
    // Tasks rows give id, project, title and level; task 1 is Survey and task 2 Walls, both under
    // project 1.
    addRow(TableId::Tasks, {qint64(1), qint64(1), QString("Survey"), qint64(1)});
    addRow(TableId::Tasks, {qint64(2), qint64(1), QString("Walls"), qint64(2)});
    addEmployee(1, 111111111, "Ann", "Archer");
    addEmployee(2, 222222222, "Bob", "Baker");
    addEmployee(3, 333333333, "Cid", "Cole");
    // Employee 1, Archer, on task 1, stored as "1>1".
    addRow(TableId::Assigned, {qint64(1), qint64(1)});
}

// The assignments as stored, "employee>task", in task order.
QStringList assignments() {
    QStringList out;
    for (const QString& row : rowsOf(TableId::Assigned, ASS_ByTaskId)) {
        const QStringList v = row.split('|');
        out << v.at(0) + '>' + v.at(1);
    }
    return out;
}

QString shown(WindowProcedure* form, const char* useLabel) {
    // Reads the text of the QLineEdit the form places under this use label.
    return control<QLineEdit>(form, useLabel)->text();
}

// In the open employee selection: picks the employee with this last name, or closes the list
// without a choice when `last` is empty.
void pick(WindowProcedure* form, const QString& last) {
    // The selection list must be the innermost window when this is called; the name check fails
    // otherwise.
    WindowProcedure* list = form->innermost();
    QCOMPARE(list->name(), QString("SelectEmployee"));
    if (last.isEmpty()) {
        QTest::mouseClick(buttonOf(list, "?CLOSE"), Qt::LeftButton);
    } else {
        BrowseList* rows = listOf(list);
        int row = 0;
        // Searches column 2 of the list for the last name, and fails if no row matches.
        while (row < rows->rows() && rows->text(row, 2) != last)
            ++row;
        QVERIFY(row < rows->rows());
        rows->highlight(row);
        // Return on the highlighted row chooses it; afterwards the form must be innermost again,
        // showing the list has closed.
        QTest::keyClick(rows->view(), Qt::Key_Return);
    }
    QCOMPARE(form->innermost(), form);
}

} // namespace

class TestUpdateAssignedTasks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RegisterFixture> f_;
    std::unique_ptr<Context> ctx_;
    std::unique_ptr<Caller> caller_;
    // The request's result reported through the Caller callback; 0 until the callback runs.
    int outcome_ = 0;

    Context& ctx() { return *ctx_; }

    // Calls the form as the resource tree does: for an insert a new assignment of `task`, else
    // the stored assignment of `employee` to `task`.
    QPointer<UpdateAssignedTasks> call(int request, qint32 task, qint32 employee = 0) {
        // The record is cleared and its key fields set. For any request except insert the stored
        // row is fetched by that key, and the call returns null when it does not exist.
        table::Assigned.clear(ctx());
        ctx().ASS.TASKID = task;
        ctx().ASS.EMPLOYEEID = employee;
        if (request != InsertRecord && !table::Assigned.fetch(ctx(), ASS_ByTaskId))
            return nullptr;
        auto form = std::make_unique<UpdateAssignedTasks>(ctx());
        QPointer<UpdateAssignedTasks> p = form.get();
        // Reset before each call, so a value of 0 means the form has not finished.
        outcome_ = 0;
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        return p;
    }

private slots:
    void initTestCase() { registerEmployeeProcedures(); }
    void init() {
        f_ = std::make_unique<RegisterFixture>();
        addAssignments();
        ctx_ = std::make_unique<Context>();
        caller_ = std::make_unique<Caller>(*ctx_, TableId::Assigned);
        QVERIFY(table::Assigned.open(ctx()));
    }
    void cleanup() {
        // A form a refused OK left open with typing in it is let go without saving.
        f_->messages.answers = {ButtonNo, ButtonNo, ButtonNo};
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // One open count on Assigned (the test's own, from init) and none on Employee confirms the
        // form closed every table it opened.
        QCOMPARE(ctx().state(TableId::Assigned).openCount, 1);
        QCOMPARE(ctx().state(TableId::Employee).openCount, 0);
        table::Assigned.close(ctx());
        caller_.reset();
        ctx_.reset();
        f_.reset();
    }

    // What the form shows and stores for each request, with the employee chosen (or the choice
    // abandoned) in the selection list that the lookup button opens.
    void requests_data() {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("task");
        QTest::addColumn<int>("employee");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("nameBefore");
        QTest::addColumn<QString>("choice"); // "-": the lookup button is not pressed
        QTest::addColumn<QString>("nameAfter");
        // outcome is 1 when saved, 2 when cancelled, and 0 while the form is still open. The row
        // marked "none" expects the lookup to open no list.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("messages");
        const QStringList before{"1>1"};
        QTest::newRow("insert with an employee chosen")
            << int(InsertRecord) << 2 << 0 << "Insert task..."
            << ""
            << "Baker"
            << "Baker" << 1 << QStringList{"1>1", "2>2"} << QStringList{};
        // Replacing Archer with Cole on Survey turns the stored 1>1 into 3>1.
        QTest::newRow("change to another employee")
            << int(ChangeRecord) << 1 << 1 << "Change task..."
            << "Archer"
            << "Cole"
            << "Cole" << 1 << QStringList{"3>1"} << QStringList{};
        QTest::newRow("change with the choice abandoned keeps the employee")
            << int(ChangeRecord) << 1 << 1 << "Change task..."
            << "Archer"
            << ""
            << "Archer" << 1 << before << QStringList{};
        // Archer is already on Survey, so the duplicate key is refused and the form stays open
        // with outcome 0.
        QTest::newRow("an employee already on the task is refused, the form stays")
            << int(InsertRecord) << 1 << 0 << "Insert task..."
            << ""
            << "Archer"
            << "Archer" << 0 << before << QStringList{"Duplicate Key Error"};
        // Viewing shows the record read-only: the lookup opens nothing, and OK ends with outcome
        // 2.
        QTest::newRow("viewing: the lookup calls nothing and OK cancels")
            << int(ViewRecord) << 1 << 1 << "View Record"
            << "Archer"
            << "none"
            << "Archer" << 2 << before << QStringList{};
    }
    void requests() {
        QFETCH(int, request);
        QFETCH(int, task);
        QFETCH(int, employee);
        QFETCH(QString, title);
        QFETCH(QString, nameBefore);
        QFETCH(QString, choice);
        QFETCH(QString, nameAfter);
        QFETCH(int, outcome);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, messages);
        QPointer<UpdateAssignedTasks> form = call(request, task, employee);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->windowTitle(), title);
        QCOMPARE(shown(form, "?TAS:TITLE"), task == 1 ? QString("Survey") : QString("Walls"));
        QCOMPARE(shown(form, "?EMP:LASTNAME"), nameBefore);
        buttonOf(form, "?CALLLOOKUP")->click();
        if (choice == "none")
            QCOMPARE(form->innermost(), form.data());
        else
            pick(form, choice);
        QCOMPARE(shown(form, "?EMP:LASTNAME"), nameAfter);
        buttonOf(form, "?OK")->click();
        QCOMPARE(f_->messages.titles(), messages);
        QCOMPARE(outcome_, outcome);
        // The form is expected to be open exactly when the outcome is 0.
        QCOMPARE(bool(form && form->isOpen()), outcome == 0);
        QCOMPARE(assignments(), stored);
    }

    // An assignment names an employee who exists: OK without one opens the selection instead of
    // saving an assignment of nobody, and saves once one is chosen.
    void okWithoutEmployeeAsksForOne() {
        QPointer<UpdateAssignedTasks> form = call(InsertRecord, 2);
        // With no employee chosen, OK opens the selection instead of saving; closing it without a
        // choice leaves the form open with nothing stored.
        buttonOf(form, "?OK")->click();
        pick(form, QString());
        QVERIFY(form && form->isOpen());
        QCOMPARE(assignments(), QStringList{"1>1"});
        buttonOf(form, "?OK")->click();
        pick(form, "Cole");
        QCOMPARE(shown(form, "?EMP:LASTNAME"), QString("Cole"));
        buttonOf(form, "?OK")->click();
        QCOMPARE(outcome_, 1);
        QCOMPARE(assignments(), (QStringList{"1>1", "3>2"}));
    }

    // A delete asks first and ends without showing the form; Cancel writes nothing.
    void deleteAndCancel_data() {
        QTest::addColumn<int>("request");
        // answer is the reply queued for the confirmation; -1 queues none, since Change asks
        // nothing.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("delete confirmed")
            << int(DeleteRecord) << int(ButtonYes) << 1 << QStringList{};
        QTest::newRow("delete declined")
            << int(DeleteRecord) << int(ButtonNo) << 2 << QStringList{"1>1"};
        QTest::newRow("change cancelled") << int(ChangeRecord) << -1 << 2 << QStringList{"1>1"};
    }
    void deleteAndCancel() {
        QFETCH(int, request);
        QFETCH(int, answer);
        QFETCH(int, outcome);
        QFETCH(QStringList, stored);
        if (answer >= 0)
            f_->messages.answers << MessageButton(answer);
        QPointer<UpdateAssignedTasks> form = call(request, 1, 1);
        // A delete ends without showing the form, so only the change case reaches this branch; it
        // picks Baker and then cancels.
        if (form && form->isOpen()) {
            QCOMPARE(request, int(ChangeRecord));
            buttonOf(form, "?CALLLOOKUP")->click();
            pick(form, "Baker");
            buttonOf(form, "?CANCEL")->click();
        }
        // QTRY, because the callback for a delete may arrive only after further events have been
        // processed.
        QTRY_COMPARE(outcome_, outcome);
        QCOMPARE(assignments(), stored);
        if (request == DeleteRecord)
            QCOMPARE(f_->messages.titles(), QStringList{"Confirm Delete"});
    }
};

// Builds the test's main() with a QApplication, which the form's widgets need.
QTEST_MAIN(TestUpdateAssignedTasks)
#include "tst_updateassignedtasks.moc"
