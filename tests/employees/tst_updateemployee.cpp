/*
 * Qt Test cases for the employee form: inserting, changing, viewing and deleting an employee,
 * along with its phone tab, state lookup and date pickers. Each test or data row starts with
 * states TX and NY and employees 1 (in NY) and 2 (holding the unknown code QQ), and with a Caller
 * started on its own Context. call() puts the chosen employee into that Context's EMP buffer and
 * pushes the form, and the form's result code lands in outcome_. The date picker is registered in
 * ProcedureCatalog once for the whole class and removed at the end. Stored rows are compared as
 * "|"-joined fields read back in key order.
 */
#include "EmployeeFixture.h"

#include "components/DatePicker.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "employees/SelectState.h"
#include "employees/UpdateEmployee.h"
#include "employees/UpdateEmployeePhones.h"
#include "runtime/DayNumber.h"
#include "views/Calendar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTabWidget>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// %1 is filled with the messageName of the table holding the references, e.g. the Assigned table.
const QString kMessageText = "This record is referenced from the file %1. This record cannot be "
                             "deleted while these references exist.";

void focusIn(QWidget* w) {
    // Sent straight to the widget with a Tab reason, so the field's entry handling runs without
    // the widget having to become the application's focus widget.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &in);
}

} // namespace

class TestUpdateEmployee : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<RegisterFixture> f_;
    Context* ctx_ = nullptr; // the caller's
    QPointer<WindowProcedure> caller_;
    int outcome_ = 0;

    // Valid only between init and cleanup, while the caller procedure owns the Context.
    Context& ctx() { return *ctx_; }

    // The form on the employee `id` (0: a new one), called as the employee browse calls it.
    QPointer<UpdateEmployee> call(int request, qint32 id = 0) {
        // A nonzero id is fetched into the EMP buffer first; an unknown id yields a null form and
        // nothing is called.
        if (id) {
            ctx().EMP.EMPLOYEEID = id;
            if (!table::Employee.fetch(ctx(), EMP_EmployeeIdKey))
                return nullptr;
        }
        auto form = std::make_unique<UpdateEmployee>(ctx());
        QPointer<UpdateEmployee> p = form.get();
        // Reset before every call, so 0 means this form has not finished yet.
        outcome_ = 0;
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        return p;
    }

    static QLineEdit* entry(WindowProcedure* form, const char* useLabel) {
        return control<QLineEdit>(form, useLabel);
    }

    // Fills in the three required fields of a new employee.
    static void fillRequired(UpdateEmployee* form, const QString& ssn = "123-45-6789") {
        typeInto(entry(form, "?EMP:SOCIALSECURITYNUMBER"), ssn);
        typeInto(entry(form, "?EMP:FIRSTNAME"), "Ann");
        typeInto(entry(form, "?EMP:LASTNAME"), "Lee");
    }

private slots:
    // The form finds its date picker in the catalog, where the program puts the calendar.
    void initTestCase() {
        // Registered once for all tests; the form's date fields open whatever the catalog returns
        // under this name.
        ProcedureCatalog::instance().add(kDatePickerName,
                                         [](Context& c) { return std::make_unique<Calendar>(c); });
    }
    // Removed so the catalog does not keep the test's entry once the class is done.
    void cleanupTestCase() { ProcedureCatalog::instance().remove(kDatePickerName); }

    void init() {
        f_ = std::make_unique<RegisterFixture>();
        addRow(TableId::State, {QString("TX"), QString("Texas")});
        addRow(TableId::State, {QString("NY"), QString("New York")});
        addEmployee(1, 111223333, "Bob", "Adams", "NY");
        // QQ matches no stored state, which stateCheck needs for tabbing through an unknown stored
        // code.
        addEmployee(2, 222334444, "Cy", "Baker", "QQ");
        auto ctx = std::make_unique<Context>();
        ctx_ = ctx.get();
        caller_ = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(*ctx_, TableId::Employee), nullptr);
    }
    void cleanup() {
        closeAndFinish(caller_);
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f_.reset();
    }

    // A new employee: marital status "S", hired today, no numbers; names are capitalised and the
    // initial and state upper-cased as typed, whatever the script.
    void newEmployee_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("firstStored");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("lastStored");
        // Each word is capitalised, including after an apostrophe or hyphen, and the initial is
        // upper-cased.
        QTest::newRow("lower case") << "mary ann"
                                    << "Mary Ann"
                                    << "j"
                                    << "o'brien-smith"
                                    << "O'Brien-Smith";
        // Letters already in capitals stay as typed; only the first letter of each word is raised.
        QTest::newRow("capitals kept") << "MÜLLER"
                                       << "MÜLLER"
                                       << "K"
                                       << "McDonald"
                                       << "McDonald";
        QTest::newRow("Polish") << "łucja"
                                << "Łucja"
                                << "ż"
                                << "łódź"
                                << "Łódź";
        // A script without letter case is stored unchanged, and ß stays lower case because only
        // the first letter is raised.
        QTest::newRow("no letter case") << "東京"
                                        << "東京"
                                        << "東"
                                        << "straße"
                                        << "Straße";
    }
    void newEmployee() {
        QFETCH(QString, first);
        QFETCH(QString, firstStored);
        QFETCH(QString, initial);
        QFETCH(QString, last);
        QFETCH(QString, lastStored);
        QPointer<UpdateEmployee> form = call(InsertRecord);
        QVERIFY(form && form->isOpen());
        QCOMPARE(form->window()->windowTitle(), QString("Insert an employee record..."));
        // RADIO1 is checked on a new record, matching the "S" default described above.
        QVERIFY(control<QRadioButton>(form, "?EMP:MARITALSTATUS:RADIO1")->isChecked());
        QCOMPARE(control<PictureSpinBox>(form, "?EMP:DATEHIRED")->value(),
                 qint64(todayDayNumber()));
        // A new employee starts with no phone rows and no task rows.
        QCOMPARE(form->phoneList()->rows(), 0);
        QCOMPARE(form->taskList()->rows(), 0);

        typeInto(entry(form, "?EMP:SOCIALSECURITYNUMBER"), "987654321");
        typeInto(entry(form, "?EMP:FIRSTNAME"), first);
        QCOMPARE(entry(form, "?EMP:FIRSTNAME")->text(), firstStored);
        typeInto(entry(form, "?EMP:MIDDLEINITIAL"), initial);
        typeInto(entry(form, "?EMP:LASTNAME"), last);
        QCOMPARE(entry(form, "?EMP:LASTNAME")->text(), lastStored);
        typeInto(entry(form, "?EMP:STATECODE"), "tx");
        QCOMPARE(entry(form, "?EMP:STATECODE")->text(), QString("TX"));
        // The form is still the innermost procedure, meaning no state list was opened.
        QCOMPARE(form->innermost(), form.data()); // a known state opens no list
        // RADIO2 is stored as "M", as field 10 shows below.
        control<QRadioButton>(form, "?EMP:MARITALSTATUS:RADIO2")->click();
        form->pressOk();
        QCOMPARE(outcome_, int(RequestCompleted));
        QVERIFY(f_->messages.shown.isEmpty());
        const QStringList rows = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        // The two seeded employees plus the new one, which receives id 3.
        QCOMPARE(rows.size(), 3);
        const QStringList stored = rows.last().split('|');
        QCOMPARE(stored.at(0), QString("3"));
        QCOMPARE(stored.at(1), QString("987654321"));
        QCOMPARE(stored.at(2), firstStored);
        // The stored initial is the typed one upper-cased, e.g. "j" becomes "J" while "東" stays
        // "東".
        QCOMPARE(stored.at(3), initial.toUpper());
        QCOMPARE(stored.at(4), lastStored);
        QCOMPARE(stored.at(8), QString("TX"));
        QCOMPARE(stored.at(10), QString("M"));
        QCOMPARE(stored.at(12), QString::number(todayDayNumber()));
    }

    // Names of every script sort together in the name order whatever their case.
    void namesSortWithoutCase() {
        // A social security number of 0 is accepted here, since these rows are added directly
        // rather than through the form.
        addEmployee(3, 0, "Hans", "MÜLLER");
        addEmployee(4, 0, "Anna", "Müller");
        addEmployee(5, 0, "Ola", "Łódź");
        addEmployee(6, 0, "Ken", "東京");
        addEmployee(7, 0, "Max", "Mueller");
        QStringList names;
        for (const QString& row : rowsOf(TableId::Employee, EMP_LASTNAMEKEY))
            names << row.split('|').at(4) + ' ' + row.split('|').at(2);
        // In name order the spellings of Müller sit together between Baker and Łódź, and 東京 comes
        // last.
        QCOMPARE(names, (QStringList{"Adams Bob", "Baker Cy", "Mueller Max", "Müller Anna",
                                     "MÜLLER Hans", "Łódź Ola", "東京 Ken"}));
    }

    // Bad input gets its message and stores nothing; the form stays open to put it right.
    void badInput_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // title; empty: none, the focus goes there
        QTest::newRow("number with letters") << "?EMP:SOCIALSECURITYNUMBER"
                                             << "12a-45-6789"
                                             << "Insert an employee record...";
        // Ten digits are one more than the field holds.
        QTest::newRow("ten digits") << "?EMP:SOCIALSECURITYNUMBER"
                                    << "1234567890"
                                    << "Insert an employee record...";
        QTest::newRow("another employee's number") << "?EMP:SOCIALSECURITYNUMBER"
                                                   << "111-22-3333"
                                                   << "Duplicate Key Error";
        // An empty required field is said, in a message titled as the window.
        QTest::newRow("no number") << "?EMP:SOCIALSECURITYNUMBER"
                                   << ""
                                   << "Insert an employee record...";
        QTest::newRow("no last name") << "?EMP:LASTNAME"
                                      << ""
                                      << "Insert an employee record...";
        // Dates are typed month/day/year, so 2/30 is an impossible day.
        QTest::newRow("30 February") << "?EMP:BIRTHDATE"
                                     << "2/30/1990"
                                     << "Insert an employee record...";
        // Here the month is 13.
        QTest::newRow("month 13") << "?EMP:DATEHIRED"
                                  << "13/1/2001"
                                  << "Insert an employee record...";
    }
    void badInput() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const QStringList before = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        QPointer<UpdateEmployee> form = call(InsertRecord);
        fillRequired(form);
        // The control is found by its use label, so date fields come back as PictureSpinBox and
        // the rest as QLineEdit.
        QWidget* w = form->controls().widget(form->controls().find(field));
        if (auto* spin = qobject_cast<PictureSpinBox*>(w)) {
            // The date fields are typed into their inner line edit after selecting all, so the
            // typed text replaces the whole picture.
            auto* edit = spin->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        } else {
            typeInto(qobject_cast<QLineEdit*>(w), typed);
            f_->messages.shown.clear(); // leaving the field may already have said it
        }
        form->pressOk();
        // The form is still open and outcome_ is still 0, so no result has been returned to the
        // caller.
        QVERIFY(form && form->isOpen());
        QCOMPARE(outcome_, 0);
        if (message.isEmpty())
            QVERIFY(f_->messages.shown.isEmpty());
        else
            QCOMPARE(f_->messages.titles().value(0), message);
        // Only the number reserved for the new employee is in the register meanwhile.
        QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey).mid(0, 2), before);
        // Cancelling must also remove the reserved row, leaving the register exactly as before.
        form->pressCancel();
        QCOMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey), before);
    }

    // Leaving the state field checks the code; an unknown one opens the state list.
    void stateCheck_data() {
        QTest::addColumn<int>("employee");
        // "-" means the field is left without typing.
        QTest::addColumn<QString>("typed"); // "-": tabbed through without typing
        QTest::addColumn<bool>("listOpens");
        QTest::addColumn<QString>("choice"); // the state chosen; empty: the list is closed
        QTest::addColumn<QString>("shown");
        // An empty state is not checked, so no list opens.
        QTest::newRow("empty: no list") << 1 << "" << false << ""
                                        << "";
        QTest::newRow("known code") << 1 << "tx" << false << ""
                                    << "TX";
        // "t" matches no code, so the list opens; it is then located on "N" and New York is
        // chosen.
        QTest::newRow("one letter, state chosen") << 1 << "t" << true << "New York"
                                                  << "NY";
        // Closing the list keeps the typed unknown code, upper-cased.
        QTest::newRow("unknown code, list closed") << 1 << "zz" << true << ""
                                                   << "ZZ";
        // Employee 2's stored QQ is checked even though nothing was typed.
        QTest::newRow("tabbed through an unknown stored code") << 2 << "-" << true << "Texas"
                                                               << "TX";
        QTest::newRow("tabbed through a known stored code") << 1 << "-" << false << ""
                                                            << "NY";
    }
    void stateCheck() {
        QFETCH(int, employee);
        QFETCH(QString, typed);
        QFETCH(bool, listOpens);
        QFETCH(QString, choice);
        QFETCH(QString, shown);
        QPointer<UpdateEmployee> form = call(ChangeRecord, employee);
        QLineEdit* state = entry(form, "?EMP:STATECODE");
        // Entry is signalled first so that leaving the field afterwards is seen as leaving it.
        focusIn(state);
        if (typed != "-")
            typeInto(state, typed);
        else
            emit state->editingFinished();
        WindowProcedure* list = form->innermost();
        // A list was opened exactly when the innermost procedure is no longer the form.
        QCOMPARE(list != form.data(), listOpens);
        if (listOpens) {
            QCOMPARE(list->name(), QString("SelectState"));
            BrowseList* rows = listOf(list);
            if (choice.isEmpty()) {
                QTest::mouseClick(buttonOf(list, "?CLOSE"), Qt::LeftButton);
                // Closing the list must leave the field marked with the "touched" property.
                QVERIFY(state->property("touched").toBool());
            } else {
                // The list is located on the choice's first letter, and Enter chooses the
                // highlighted state.
                rows->locate(choice.left(1));
                QCOMPARE(rows->text(rows->highlighted(), 1), choice);
                QTest::keyClick(rows->view(), Qt::Key_Return);
            }
            QCOMPARE(form->innermost(), form.data());
        }
        QCOMPARE(state->text(), shown);
        QVERIFY(f_->messages.shown.isEmpty());
        form->pressOk();
        QCOMPARE(outcome_, int(RequestCompleted));
        // Ids 1 and 2 are stored in order, so row employee-1 is this employee's, and field 8 is
        // its state.
        QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey).at(employee - 1).split('|').at(8),
                 shown);
    }

    void stateLookupButton() {
        QPointer<UpdateEmployee> form = call(ChangeRecord, 1);
        buttonOf(form, "?CALLLOOKUP")->click();
        WindowProcedure* list = form->innermost();
        QCOMPARE(list->name(), QString("SelectState"));
        BrowseList* rows = listOf(list);
        // The list opens on the employee's own state, New York.
        QCOMPARE(rows->text(rows->highlighted(), 1), QString("New York")); // the employee's own
        // Down moves to Texas, the next name; Enter fills the code and also leaves its name in the
        // STA buffer.
        QTest::keyClick(rows->view(), Qt::Key_Down);
        QTest::keyClick(rows->view(), Qt::Key_Return);
        QCOMPARE(entry(form, "?EMP:STATECODE")->text(), QString("TX"));
        QCOMPARE(ctx().STA.STATENAME, QString("Texas"));
        form->pressCancel();
    }

    // Deleting asks first; an employee assigned to a task stays with every number, otherwise the
    // numbers go with the employee.
    void deleteEmployee_data() {
        QTest::addColumn<int>("phones");
        QTest::addColumn<bool>("assigned");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("two numbers") << 2 << false << true;
        QTest::newRow("two numbers, assigned") << 2 << true << false;
        QTest::newRow("ten thousand numbers") << 10000 << false << true;
        QTest::newRow("ten thousand numbers, assigned") << 10000 << true << false;
    }
    void deleteEmployee() {
        QFETCH(int, phones);
        QFETCH(bool, assigned);
        QFETCH(bool, deleted);
        // Employee 1 gets the numbers, and employee 2's single number must survive either way.
        addPhones(1, phones);
        addPhone(2, "H", 5551234);
        // Links employee 1 to task 40, which blocks the delete.
        if (assigned)
            addRow(TableId::Assigned, {qint64(1), qint64(40)});
        const QStringList employees = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        // The delete runs without OK being pressed; QTRY_COMPARE keeps processing events until the
        // result arrives or times out.
        call(DeleteRecord, 1);
        QTRY_COMPARE(outcome_, deleted ? int(RequestCompleted) : int(RequestCancelled));
        if (deleted) {
            QCOMPARE(f_->messages.titles(), QStringList{"Confirm Delete"});
            // Only employee 1's row is gone, and only employee 2's number remains.
            QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey), employees.mid(1));
            QCOMPARE(countOf(TableId::Phone, PHO_EMPLOYEEIDKEY), 1);
        } else {
            QCOMPARE(f_->messages.titles(),
                     (QStringList{"Confirm Delete", "Referential Integrity Delete Error"}));
            // The refusal names the Assigned table, and every number is kept.
            QCOMPARE(f_->messages.shown.last().text,
                     kMessageText.arg(table::Assigned.messageName()));
            QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey), employees);
            QCOMPARE(countOf(TableId::Phone, PHO_EMPLOYEEIDKEY), phones + 1);
        }
    }

    // Numbers are kept on their tab through the phone form, also for an employee not yet saved;
    // leaving the new employee unsaved takes them away again.
    void phonesOnTheForm_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("employee saved") << true;
        QTest::newRow("employee abandoned") << false;
    }
    void phonesOnTheForm() {
        QFETCH(bool, save);
        // An existing number of employee 1 must be left as it is in both rows.
        addPhone(1, "W", 2125550100, 12, "Desk");
        QPointer<UpdateEmployee> form = call(InsertRecord);
        fillRequired(form, "555-66-7777");
        BrowseList* phones = form->phoneList();
        // Insert on the phone tab opens the phone form even though the employee has not been
        // stored yet.
        buttonOf(form, "?INSERT")->click();
        auto* phoneForm = qobject_cast<UpdateEmployeePhones*>(form->innermost());
        QVERIFY(phoneForm);
        QCOMPARE(phoneForm->window()->windowTitle(), QString("Add a telephone record..."));
        // A new number defaults to Home, with Home's own description.
        QVERIFY(control<QRadioButton>(phoneForm, "?PHO:PHONETYPE:RADIO1")->isChecked());
        QCOMPARE(entry(phoneForm, "?PHO:OTHERDESCRIPTION")->text(), QString("Home telephone"));
        QCOMPARE(entry(phoneForm, "?PHO:PHONENUMBER")->text(), QString());
        typeInto(entry(phoneForm, "?PHO:PHONENUMBER"), "7135550199");
        phoneForm->pressOk();
        // OK on the phone form returns control to the employee form, and the tab shows the new
        // row.
        QCOMPARE(form->innermost(), form.data());
        QCOMPARE(column(phones, 0), QStringList{"H"});
        QCOMPARE(column(phones, 1), QStringList{"(713) 555-0199"});
        // A zero extension shows blank.
        QCOMPARE(column(phones, 2), QStringList{""});
        QCOMPARE(column(phones, 3), QStringList{"Home telephone"});

        // Change it to work: the description follows the type.
        buttonOf(form, "?CHANGE")->click();
        phoneForm = qobject_cast<UpdateEmployeePhones*>(form->innermost());
        QCOMPARE(phoneForm->window()->windowTitle(), QString("Change a telephone record..."));
        control<QRadioButton>(phoneForm, "?PHO:PHONETYPE:RADIO2")->click();
        phoneForm->pressOk();
        // Choosing Work replaced the Home text, following the description rule of the phone form.
        QCOMPARE(column(phones, 3), QStringList{"Work telephone."});

        if (save)
            form->pressOk();
        else
            form->pressCancel();
        QCOMPARE(outcome_, save ? int(RequestCompleted) : int(RequestCancelled));
        // Saving adds employee 3; abandoning leaves the two seeded employees.
        QCOMPARE(countOf(TableId::Employee, EMP_EmployeeIdKey), save ? 3 : 2);
        // Saved, the new number is stored under id 3 with a zero extension; abandoned, it is
        // removed along with the employee.
        QCOMPARE(rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY),
                 save ? (QStringList{"1|W|2125550100|12|Desk", "3|W|7135550199|0|Work telephone."})
                      : QStringList{"1|W|2125550100|12|Desk"});
    }

    void viewWritesNothing() {
        addPhone(1, "H", 5551234);
        // Adds task 40, named "Survey", which the Assigned row below links to employee 1.
        addRow(TableId::Tasks, {qint64(40), qint64(1), QString("Survey"), qint64(0), qint64(0),
                                qint64(3), qint64(0), QString("Open"), QString("Walk the site")});
        addRow(TableId::Assigned, {qint64(1), qint64(40)});
        QPointer<UpdateEmployee> form = call(ViewRecord, 1);
        QCOMPARE(form->window()->windowTitle(), QString("View Record"));
        // The task tab shows the assigned task; a zero completion date and a zero level both show
        // blank.
        QCOMPARE(column(form->taskList(), 0), QStringList{"Survey"});
        QCOMPARE(column(form->taskList(), 2), QStringList{""}); // no completion date
        QCOMPARE(column(form->taskList(), 5), QStringList{""}); // level 0
        // Typing, the Insert button and the Delete key are all tried while only viewing.
        typeInto(entry(form, "?EMP:FIRSTNAME"), "Robert");
        buttonOf(form, "?INSERT")->click();
        QTest::keyClick(form->phoneList()->view(), Qt::Key_Delete);
        // No phone form was opened and no delete was asked.
        QCOMPARE(form->innermost(), form.data());
        const QStringList before = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        form->pressOk();
        QCOMPARE(outcome_, int(RequestCancelled));
        QCOMPARE(rowsOf(TableId::Employee, EMP_EmployeeIdKey), before);
        // The buffer still holds the stored first name, so the typing did not reach it.
        QCOMPARE(ctx().EMP.FIRSTNAME, QString("Bob"));
        QCOMPARE(countOf(TableId::Phone, PHO_EMPLOYEEIDKEY), 1);
    }

    void calendarCaptions_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("birth date") << "?EMP:BIRTHDATE";
        QTest::newRow("date hired") << "?EMP:DATEHIRED";
    }
    void calendarCaptions() {
        QFETCH(QString, field);
        QPointer<UpdateEmployee> form = call(ChangeRecord, 1);
        // Tab 1 holds the date fields, which must be visible to take the double-click.
        control<QTabWidget>(form, "?CURRENTTAB")->setCurrentIndex(1);
        QWidget* date = form->controls().widget(form->controls().find(field));
        // Double-clicking the inner line edit opens the date picker registered in the catalog.
        QTest::mouseDClick(date->findChild<QLineEdit*>(), Qt::LeftButton);
        WindowProcedure* calendar = form->innermost();
        QVERIFY(calendar != form.data());
        // Both date fields are expected to show the same caption.
        QCOMPARE(calendar->window()->windowTitle(), QString("Select birth date..."));
        // Closing the calendar leaves the form as the innermost procedure again.
        calendar->closeWindow();
        QCOMPARE(form->innermost(), form.data());
        form->pressCancel();
    }
};

QTEST_MAIN(TestUpdateEmployee)
#include "tst_updateemployee.moc"
