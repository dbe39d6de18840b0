/*
 * Tests the employee windows by driving them as a user would and reading back both the lists and
 * the Context buffer. Each test function builds a RegisterFixture, fills it with addStaff and
 * extra rows, and starts a procedure on a new Context. It then presses keys, buttons or posted
 * toolbar events and compares list cells, window titles and record fields. The browse window is
 * checked in its two orders, with its locator, updates through the form, and its Phones and Tasks
 * buttons. Further tests cover the selection list used from a Caller, the help topics and an empty
 * selection, and each ends with closeAndFinish.
 */
#include "EmployeeFixture.h"

#include "components/ProcedureCatalog.h"
#include "employees/BrowseEmployee.h"
#include "employees/BrowseEmployeeTasks.h"
#include "employees/EmployeeProcedures.h"
#include "employees/SelectEmployee.h"
#include "employees/UpdateEmployee.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// Column indexes in the browse list; column 2 holds the one-letter value that tells the two John
// Smiths apart, and it is empty for the others.
constexpr int kSsn = 0, kFirst = 1, kLast = 3;

// Seven employees; Smith twice, Jones without a social security number.
void addStaff() {
    // Ids 1 and 2 share a name and differ only in the last value, so the name order puts id 2
    // ("A") before id 1 ("B"); "smith" in lower case sorts among them, which shows the name order
    // ignores case.
    addEmployee(1, 555000001, "John", "Smith", "TX", "B");
    addEmployee(2, 555000002, "John", "Smith", "TX", "A");
    addEmployee(3, 111000003, "Amy", "smith", "NY");
    addEmployee(4, 0, "Ray", "Jones", "NY");
    addEmployee(5, 999000005, "Zoe", "Adams");
    addEmployee(6, 222000006, "Tom", "Young");
    addEmployee(7, 333000007, "Eve", "Taylor");
}

// Sets the request in glo.Request before the procedure is built, so the window sees it from the
// start, then hands both the Context and the procedure to startOnNewContext with no parent; ctxOut
// and the returned pointer are what the test keeps to read the buffer and drive the window.
template <class P> P* start(Context*& ctxOut, int request = NoRequest) {
    auto ctx = std::make_unique<Context>();
    ctxOut = ctx.get();
    ctx->glo.Request = quint8(request);
    auto procedure = std::make_unique<P>(*ctx);
    P* p = procedure.get();
    WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
    return p;
}

// One string per row as "last first column2", so rows with an empty column 2 end in a space, as in
// "Adams Zoe ".
QStringList names(const BrowseList* list) {
    QStringList out;
    for (int r = 0; r < list->rows(); ++r)
        out << list->text(r, kLast) + ' ' + list->text(r, kFirst) + ' ' + list->text(r, 2);
    return out;
}

} // namespace

class TestBrowseEmployee : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test function, not per test.
    void initTestCase() { registerEmployeeProcedures(); }
    // After each test function, closes any window a failed check left open, then delivers the
    // pending deferred deletes so the next test starts with no stale windows.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The two orders, their locators and the columns' pictures.
    void orders_data() {
        // 0 is the name tab and 1 the number tab; the switch happens before anything is typed.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("highlighted"); // last name and first name
        QTest::newRow("name: opens on the first") << 0 << ""
                                                  << "Adams Zoe";
        QTest::newRow("name: s finds Smith in any case") << 0 << "s"
                                                         << "smith Amy";
        QTest::newRow("name: S finds the same") << 0 << "S"
                                                << "smith Amy";
        // No last name starts with k, so the locator lands on the next one after "Jones", which is
        // "smith Amy".
        QTest::newRow("name: k, no such name, the next") << 0 << "k"
                                                         << "smith Amy";
        QTest::newRow("name: z, past every name: the last") << 0 << "z"
                                                            << "Young Tom";
        // The number order is compared numerically: 3 is at or below 111000003, the smallest
        // number, so the first row is chosen.
        QTest::newRow("number: the first at or after 3") << 1 << "3"
                                                         << "smith Amy";
        // Adams has the highest number and is last in this order, yet stays highlighted after the
        // tab switch.
        QTest::newRow("number: keeps the highlighted employee") << 1 << ""
                                                                << "Adams Zoe";
    }
    void orders() {
        QFETCH(int, tab);
        QFETCH(QString, typed);
        QFETCH(QString, highlighted);
        RegisterFixture f;
        addStaff();
        Context* c = nullptr;
        BrowseEmployee* browse = start<BrowseEmployee>(c);
        QCOMPARE(browse->window()->windowTitle(), QString("Browse the employee file..."));
        BrowseList* list = listOf(browse);
        QCOMPARE(browse->sheet()->currentIndex(), 0);
        browse->sheet()->setCurrentIndex(tab);
        // Jones's number is 0 and he drops out of this order, leaving six rows.
        if (tab == 1) {
            // Jones has no number and is not in this order.
            QCOMPARE(column(list, kSsn),
                     (QStringList{"111-00-0003", "222-00-0006", "333-00-0007", "555-00-0001",
                                  "555-00-0002", "999-00-0005"}));
        } else {
            QCOMPARE(names(list),
                     (QStringList{"Adams Zoe ", "Jones Ray ", "smith Amy ", "Smith John A",
                                  "Smith John B", "Taylor Eve ", "Young Tom "}));
            // In name order Jones stands in row 1, and his zero number is still shown through the
            // picture as "000-00-0000".
            QCOMPARE(list->text(1, kSsn), QString("000-00-0000"));
        }
        QTest::keyClicks(list->view(), typed);
        QCOMPARE(list->text(list->highlighted(), kLast) + ' ' +
                     list->text(list->highlighted(), kFirst),
                 highlighted);
        // The record buffer follows the highlight, not only the list cell.
        QCOMPARE(c->EMP.LASTNAME + ' ' + c->EMP.FIRSTNAME, highlighted);
        // Started without a select request, the Select button stays hidden.
        QVERIFY(buttonOf(browse, "?SELECT")->isHidden());
        closeAndFinish(browse);
    }

    // Insert, change and delete go through the employee form; view answers cancelled at once.
    void updates() {
        RegisterFixture f;
        addStaff();
        // Employee 5 (Adams) is assigned to task 40, which makes his delete fail the referential
        // check.
        addRow(TableId::Assigned, {qint64(5), qint64(40)});
        Context* c = nullptr;
        BrowseEmployee* browse = start<BrowseEmployee>(c);
        BrowseList* list = listOf(browse);

        // The toolbar's delete on an assigned employee: the message, and Adams stays.
        list->highlight(0);
        // Adams is row 0 in name order; the messages appear later, hence the QTRY checks that
        // follow.
        browse->post(3003);
        QTRY_COMPARE(f.messages.titles(),
                     (QStringList{"Confirm Delete", "Referential Integrity Delete Error"}));
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(list->text(0, kLast), QString("Adams"));
        // The refused delete leaves all seven employees.
        QCOMPARE(countOf(TableId::Employee, EMP_EmployeeIdKey), 7);

        // Change Taylor, then save and move on to the next employee with the toolbar's next.
        list->highlight(5);
        // Row 5 is "Taylor Eve"; Ctrl+Return opens the change form on her.
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        auto* form = qobject_cast<UpdateEmployee*>(browse->innermost());
        QVERIFY(form);
        QCOMPARE(form->window()->windowTitle(), QString("Change an employee record..."));
        typeInto(control<QLineEdit>(form, "?EMP:FIRSTNAME"), "eva");
        form->post(3009);
        // Saving with 3009 opens a new form on the next employee, so the innermost window is
        // neither the old form nor the browse.
        QTRY_VERIFY(browse->innermost() != form && browse->innermost() != browse);
        form = qobject_cast<UpdateEmployee*>(browse->innermost());
        QVERIFY(form);
        // Young follows Taylor in name order.
        QCOMPARE(control<QLineEdit>(form, "?EMP:LASTNAME")->text(), QString("Young"));
        form->pressCancel();
        QTRY_COMPARE(browse->innermost(), browse);
        // Typed as "eva", the name is stored and shown as "Eva".
        QCOMPARE(list->text(5, kFirst), QString("Eva"));

        // Insert: the form opens on a new employee, and the list on it once saved.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        form = qobject_cast<UpdateEmployee*>(browse->innermost());
        QVERIFY(form);
        typeInto(control<QLineEdit>(form, "?EMP:SOCIALSECURITYNUMBER"), "444-00-0008");
        typeInto(control<QLineEdit>(form, "?EMP:FIRSTNAME"), "Kim");
        typeInto(control<QLineEdit>(form, "?EMP:LASTNAME"), "Lee");
        form->pressOk();
        QTRY_COMPARE(browse->innermost(), browse);
        QCOMPARE(list->text(list->highlighted(), kLast), QString("Lee"));
        // Seven employees were there, so the new one is numbered 8.
        QCOMPARE(c->EMP.EMPLOYEEID, 8);
        closeAndFinish(browse);

        // Looked at only: nothing opens the form.
        browse = start<BrowseEmployee>(c, ViewRecord);
        list = listOf(browse);
        QTest::keyClick(list->view(), Qt::Key_Insert);
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        browse->post(3003);
        // Lets any posted event run before checking that no window opened and the count is still
        // 8.
        QCoreApplication::processEvents();
        QCOMPARE(browse->innermost(), browse);
        QCOMPARE(countOf(TableId::Employee, EMP_EmployeeIdKey), 8);
        closeAndFinish(browse);
    }

    // The Phones and Tasks buttons open the lists of the highlighted employee.
    void phonesAndTasks() {
        RegisterFixture f;
        addStaff();
        // Phones for Amy (3) and Jones (4); only Amy's may show up.
        addPhone(3, "H", 2125550100);
        addPhone(4, "W", 2125550101);
        const QString longDescription = QString("x").repeated(300);
        // Zero values in a task row come out as empty cells, while 73000 and 73010 show as dates
        // ten days apart.
        addRow(TableId::Tasks, {qint64(40), qint64(1), QString("Survey"), qint64(2), qint64(73000),
                                qint64(3), qint64(0), QString("Open"), longDescription});
        addRow(TableId::Tasks, {qint64(41), qint64(1), QString("Report"), qint64(0), qint64(0),
                                qint64(3), qint64(73010), QString("Done"), QString()});
        // Amy holds both tasks and Jones only task 41, so Jones's assignment must not show up in
        // Amy's list.
        addRow(TableId::Assigned, {qint64(3), qint64(40)});
        addRow(TableId::Assigned, {qint64(3), qint64(41)});
        addRow(TableId::Assigned, {qint64(4), qint64(41)});
        Context* c = nullptr;
        BrowseEmployee* browse = start<BrowseEmployee>(c);
        BrowseList* list = listOf(browse);
        list->highlight(2); // Amy smith
        buttonOf(browse, "?BROWSEPHONE")->click();
        WindowProcedure* phones = browse->innermost();
        QCOMPARE(phones->name(), QString("BrowseEmployeePhones"));
        // Only Amy's phone, with the number shown through its picture.
        QCOMPARE(column(listOf(phones), 1), QStringList{"(212) 555-0100"});
        closeAndFinish(phones);

        buttonOf(browse, "?BROWSEASSIGNEDTASKS")->click();
        WindowProcedure* tasks = browse->innermost();
        QCOMPARE(tasks->window()->windowTitle(), QString("Tasks for employee..."));
        BrowseList* taskList = listOf(tasks);
        QCOMPARE(column(taskList, 0), (QStringList{"Survey", "Report"}));
        QCOMPARE(column(taskList, 1), (QStringList{"11/09/2000", ""}));
        QCOMPARE(column(taskList, 2), (QStringList{"", "11/19/2000"}));
        QCOMPARE(column(taskList, 4), (QStringList{"     2", ""}));
        // The 300-character description is cut to its first 255 characters in the list.
        QCOMPARE(column(taskList, 5), (QStringList{longDescription.left(255), ""}));
        // The task list is read-only: it offers no insert, change, delete or select.
        for (auto action : {BrowseList::Action::Insert, BrowseList::Action::Change,
                            BrowseList::Action::Delete, BrowseList::Action::Select})
            QVERIFY(!taskList->offers(action));
        closeAndFinish(tasks);

        // An employee without assignments: an empty list.
        list->highlight(0);
        buttonOf(browse, "?BROWSEASSIGNEDTASKS")->click();
        QCOMPARE(listOf(browse->innermost())->rows(), 0);
        closeAndFinish(browse->innermost());
        closeAndFinish(browse);
    }

    // The selection list for the assignment form: on the caller's employee, Select as the
    // default button; closing gives the buffer back unchanged.
    void selection_data() {
        // The caller's buffer is given this number before the selection opens.
        QTest::addColumn<int>("employee"); // put in EMP:EMPLOYEEID by the caller
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("opensOn");
        QTest::addColumn<int>("response");
        QTest::addColumn<int>("chosen");
        QTest::newRow("Smith, Enter") << 2 << 0 << "Enter"
                                      << "Smith" << 1 << 2;
        QTest::newRow("Jones without a number, Select button") << 4 << 0 << "?SELECT:2"
                                                               << "Jones" << 1 << 4;
        // Moving up to Taylor and closing still gives back Young's number 6, the buffer as it was.
        QTest::newRow("moved, then closed") << 6 << 0 << "Up ?CLOSE"
                                            << "Young" << 2 << 6;
        // Opens on smith Amy (111-00-0003); in number order Down reaches 222-00-0006, Young,
        // number 6.
        QTest::newRow("number order, down, double-click") << 3 << 1 << "Down double-click"
                                                          << "smith" << 1 << 6;
        // No employee 77 exists, so the list opens on the last name still in the buffer, Taylor's,
        // and Enter picks her number 7.
        QTest::newRow("unknown number: by the name in the buffer") << 77 << 0 << "Enter"
                                                                   << "Taylor" << 1 << 7;
    }
    void selection() {
        QFETCH(int, employee);
        QFETCH(int, tab);
        QFETCH(QString, how);
        QFETCH(QString, opensOn);
        QFETCH(int, response);
        QFETCH(int, chosen);
        RegisterFixture f;
        addStaff();
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* caller = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(c, TableId::Employee), nullptr);
        // Reading Taylor first fills the buffer's other fields, so the row with an unknown number
        // can fall back on her name.
        c.EMP.EMPLOYEEID = 7; // Taylor read last...
        QVERIFY(table::Employee.fetch(c, EMP_EmployeeIdKey));
        c.EMP.EMPLOYEEID = employee; // ...and the number of the one to show put in
        // Kept to check that a cancelled selection leaves the name and number fields as they were.
        const EmployeeRecord before = c.EMP;
        int outcome = 0;
        // The callback records the response the selection ends with.
        caller->call(std::make_unique<SelectEmployee>(c), SelectRecord,
                     [&](int r) { outcome = r; });
        auto* select = qobject_cast<SelectEmployee*>(caller->innermost());
        QVERIFY(select);
        QCOMPARE(select->window()->windowTitle(), QString("Select employee record..."));
        QAbstractButton* selectButton = buttonOf(select, "?SELECT:2");
        QVERIFY(selectButton->isVisible() && selectButton->isEnabled());
        // Select must be the default button, so Enter chooses.
        QVERIFY(select->controls().isDefault(select->controls().number(selectButton)));
        BrowseList* list = listOf(select);
        // In this list column 2 holds the last name.
        QCOMPARE(list->text(list->highlighted(), 2), opensOn);
        select->sheet()->setCurrentIndex(tab);
        // Steps are separated by spaces; any step that is not a key or a double-click is taken as
        // a button's use label.
        for (const QString& step : how.split(' ')) {
            if (step == "Up")
                QTest::keyClick(list->view(), Qt::Key_Up);
            else if (step == "Down")
                QTest::keyClick(list->view(), Qt::Key_Down);
            else if (step == "Enter")
                QTest::keyClick(list->view(), Qt::Key_Return);
            else if (step == "double-click")
                QTest::mouseDClick(
                    list->view()->viewport(), Qt::LeftButton, {},
                    list->view()
                        ->visualRect(list->view()->model()->index(list->highlighted(), 0))
                        .center());
            else
                QTest::mouseClick(buttonOf(select, step.toLatin1()), Qt::LeftButton);
        }
        QCOMPARE(outcome, response);
        QCOMPARE(c.EMP.EMPLOYEEID, chosen);
        // Only a cancel promises the buffer back; after a choice the chosen record's fields
        // replace it.
        if (response == RequestCancelled) {
            QCOMPARE(c.EMP.LASTNAME, before.LASTNAME);
            QCOMPARE(c.EMP.SOCIALSECURITYNUMBER, before.SOCIALSECURITYNUMBER);
        }
        closeAndFinish(caller);
    }

    // Every employee window's help topic has its place in the help file.
    void helpTopics_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("topic");
        QTest::newRow("employee browse") << "BrowseEmployee"
                                         << "BrowseEmployee";
        QTest::newRow("employee form") << "UpdateEmployee"
                                       << "UpdateEmployee";
        QTest::newRow("phone list") << "BrowseEmployeePhones"
                                    << "BrowsePhoneNumbersForEmployee";
        QTest::newRow("phone form") << "UpdateEmployeePhones"
                                    << "UpdatePhone";
        QTest::newRow("state list") << "SelectState"
                                    << "BrowseState";
        QTest::newRow("employee selection") << "SelectEmployee"
                                            << "SelectEmployee";
        QTest::newRow("employee's tasks") << "BrowseEmployeeTasks"
                                          << "TasksForEmployee";
    }
    void helpTopics() {
        QFETCH(QString, procedure);
        QFETCH(QString, topic);
        RegisterFixture f;
        addStaff();
        // ORVALIS_TEST_SOURCE must point at the source tree, or the help file cannot be opened.
        QFile help(qEnvironmentVariable("ORVALIS_TEST_SOURCE") + "/app/PROJECT.html");
        QVERIFY(help.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(help.readAll()).contains(QString("<a name=\"%1\">").arg(topic)));
        // The window asks for that topic.
        WindowProcedure* window =
            ProcedureCatalog::instance().startOnNewContext(procedure, nullptr);
        QVERIFY(window && window->isOpen());
        // The window's helpTopic property holds the topic with a leading "~".
        QCOMPARE(window->window()->property("helpTopic").toString(), "~" + topic);
        closeAndFinish(window);
    }

    // No staff are added, so the selection list opens empty.
    void emptySelection() {
        RegisterFixture f;
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* caller = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(c, TableId::Employee), nullptr);
        int outcome = 0;
        caller->call(std::make_unique<SelectEmployee>(c), SelectRecord,
                     [&](int r) { outcome = r; });
        WindowProcedure* select = caller->innermost();
        QCOMPARE(listOf(select)->rows(), 0);
        // With no rows Select is disabled and Enter does not close the window.
        QVERIFY(!buttonOf(select, "?SELECT:2")->isEnabled());
        QTest::keyClick(listOf(select)->view(), Qt::Key_Return);
        QVERIFY(select->isOpen());
        QTest::mouseClick(buttonOf(select, "?CLOSE"), Qt::LeftButton);
        // Close answers the cancelled response.
        QCOMPARE(outcome, int(RequestCancelled));
        closeAndFinish(caller);
    }
};

QTEST_MAIN(TestBrowseEmployee)
#include "tst_browseemployee.moc"
