/*
 * Qt Test cases for employee phone numbers, covering the single-record phone form and the
 * stand-alone list of one employee's numbers. Each test or data row starts from a new
 * RegisterFixture that holds employees 1 and 2, and from a Caller procedure started on its own
 * Context. Forms are pushed through caller_->call with a request code, and their result code comes
 * back through a lambda into outcome_. Stored rows are read back with rowsOf and countOf as
 * "|"-joined fields in the order id|type|number|extension|description. cleanup tears down in a
 * fixed order so that no window outlives the register.
 */
#include "EmployeeFixture.h"

#include "components/BrowseEditor.h"
#include "employees/BrowseEmployeePhones.h"
#include "employees/UpdateEmployeePhones.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>

using namespace orvalis;
using namespace orvalis::test;

class TestPhones : public QObject {
    Q_OBJECT
private:
    // Built anew in init and dropped last in cleanup, after every window is closed and deleted;
    // its messages record every message box the code showed.
    std::unique_ptr<RegisterFixture> f_;
    // Points into the Context owned by the caller procedure, so it is valid only while caller_
    // lives; tests fill its PHO and EMP buffers before calling a form.
    Context* ctx_ = nullptr;
    // A QPointer, so it reads null once the caller procedure is destroyed rather than dangling.
    QPointer<WindowProcedure> caller_;
    // Written by the result lambda given to each call, so it holds the request result of the last
    // form that finished.
    int outcome_ = 0;

    void startCaller() {
        // ctx_ is taken before the move, and the Caller is built on *ctx_ rather than *ctx, so the
        // second argument never depends on whether the unique_ptr has already been moved from.
        auto ctx = std::make_unique<Context>();
        ctx_ = ctx.get();
        caller_ = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<Caller>(*ctx_, TableId::Phone), nullptr);
    }

private slots:
    // Qt Test runs this before every test function and before every data row, so each row sees
    // only the two seeded employees.
    void init() {
        f_ = std::make_unique<RegisterFixture>();
        addEmployee(1, 111223333, "Bob", "Adams");
        addEmployee(2, 222334444, "Cy", "Baker");
        startCaller();
    }
    void cleanup() {
        // The caller goes first so that forms it called finish before the remaining top-level
        // windows are closed.
        closeAndFinish(caller_);
        for (QWidget* w : QApplication::topLevelWidgets())
            w->close();
        // Runs pending deleteLater deletions now, so closed widgets are destroyed before the
        // fixture and its register are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f_.reset();
    }

    // The phone form keeps a description that names its type and puts the type's own text in
    // place of any other, when a type is chosen and again on saving.
    void descriptionRule_data() {
        QTest::addColumn<QString>("type"); // stored before; "new": a number added on the form
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("chosen"); // types chosen in turn, then OK
        QTest::addColumn<QString>("shown");  // after the choices
        QTest::addColumn<QString>("stored");
        // A new record starts as Home with its description filled, and OK stores it unchanged.
        QTest::newRow("new number, OK at once") << "new"
                                                << ""
                                                << ""
                                                << "Home telephone"
                                                << "H|Home telephone";
        // Choosing Work replaces the Home text with Work's own text; the stored type follows the
        // choice.
        QTest::newRow("home to work") << "H"
                                      << "Home telephone"
                                      << "W"
                                      << "Work telephone."
                                      << "W|Work telephone.";
        QTest::newRow("home, work, home again") << "H"
                                                << "Home telephone"
                                                << "W H"
                                                << "Home telephone."
                                                << "H|Home telephone.";
        // Before saving the typed text stays, but on OK a description that lacks Other's keyword
        // is replaced.
        QTest::newRow("other without its keyword") << "O"
                                                   << "cell"
                                                   << ""
                                                   << "cell"
                                                   << "O|Alternate telephone.";
        QTest::newRow("other with its keyword") << "O"
                                                << "alternate cell"
                                                << ""
                                                << "alternate cell"
                                                << "O|alternate cell";
        // Choosing the stored type again keeps the description, because it already names the type
        // even in capitals.
        QTest::newRow("emergency chosen again, keyword in capitals") << "E"
                                                                     << "EMERGENCY neighbour"
                                                                     << "E"
                                                                     << "EMERGENCY neighbour"
                                                                     << "E|EMERGENCY neighbour";
        // An empty description is replaced by the type's own text on saving.
        QTest::newRow("blank description") << "W"
                                           << ""
                                           << ""
                                           << ""
                                           << "W|Work telephone.";
        // "Home" inside "Homestead" counts as naming the type, so nothing is replaced.
        QTest::newRow("keyword inside a word") << "H"
                                               << "Homestead"
                                               << "H"
                                               << "Homestead"
                                               << "H|Homestead";
        // A type outside H, W, E and O has no text of its own, so its description is neither shown
        // changed nor stored changed.
        QTest::newRow("unknown type left alone") << "X"
                                                 << "pager"
                                                 << ""
                                                 << "pager"
                                                 << "X|pager";
    }
    void descriptionRule() {
        QFETCH(QString, type);
        QFETCH(QString, description);
        QFETCH(QString, chosen);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        Context& c = *ctx_;
        // Insert when the row is "new"; a stored row switches this to Change after the record is
        // fetched.
        int request = InsertRecord;
        // Starts from a default record so that only the employee id, and the type below, are set
        // before the form opens.
        c.PHO = PhoneRecord();
        c.PHO.EMPLOYEEID = 1;
        if (type != "new") {
            addPhone(1, type, 2125550100, 0, description);
            c.PHO.PHONETYPE = type;
            // Loads the stored record into c.PHO, located by the employee id and type set above,
            // so the form opens on it.
            QVERIFY(table::Phone.fetch(c, PHO_EMPLOYEEIDKEY));
            request = ChangeRecord;
        }
        auto form = std::make_unique<UpdateEmployeePhones>(c);
        // Ownership passes to the caller with the move; the QPointer keeps access to the form and
        // reads null if it is deleted.
        QPointer<UpdateEmployeePhones> p = form.get();
        caller_->call(std::move(form), request, [this](int r) { outcome_ = r; });
        // Each space-separated code is chosen in order, e.g. "W H" chooses Work and then Home; an
        // empty string chooses nothing.
        for (const QString& code : chosen.split(' ', Qt::SkipEmptyParts))
            p->chooseType(code);
        QCOMPARE(control<QLineEdit>(p, "?PHO:OTHERDESCRIPTION")->text(), shown);
        // The type in the buffer after the choices, looked up in "HWEO", gives the radio expected
        // checked, e.g. W gives 1 and so RADIO2. An unknown type such as X gives -1, so every
        // radio must be unchecked.
        const int checked = QString("HWEO").indexOf(c.PHO.PHONETYPE);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(
                control<QRadioButton>(p, QString("?PHO:PHONETYPE:RADIO%1").arg(i + 1).toLatin1())
                    ->isChecked(),
                i == checked);
        p->pressOk();
        QCOMPARE(outcome_, int(RequestCompleted));
        // Employee 1 holds only this one number, so exactly one row is expected whether it was
        // inserted or changed.
        const QStringList rows = rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY);
        QCOMPARE(rows.size(), 1);
        const QStringList fields = rows.first().split('|');
        // Fields 1 and 4 of a stored row are its type and description, joined here the same way as
        // the expected value.
        QCOMPARE(fields.at(1) + '|' + fields.at(4), stored);
    }

    void zeroShownEmpty() {
        // A zero number and a zero extension are stored.
        addPhone(1, "H", 0, 0, "Home");
        Context& c = *ctx_;
        c.PHO.EMPLOYEEID = 1;
        c.PHO.PHONETYPE = "H";
        QVERIFY(table::Phone.fetch(c, PHO_EMPLOYEEIDKEY));
        auto form = std::make_unique<UpdateEmployeePhones>(c);
        QPointer<UpdateEmployeePhones> p = form.get();
        // Opened only to view, so OK below writes nothing and reports Cancelled.
        caller_->call(std::move(form), ViewRecord, [this](int r) { outcome_ = r; });
        QCOMPARE(p->window()->windowTitle(), QString("View Record"));
        // Zero is shown as an empty field, not as "0".
        QCOMPARE(control<QLineEdit>(p, "?PHO:PHONENUMBER")->text(), QString());
        QCOMPARE(control<QLineEdit>(p, "?PHO:EXTENSION")->text(), QString());
        p->pressOk();
        QCOMPARE(outcome_, int(RequestCancelled));
    }

    // The stand-alone list: one employee's numbers by type, edited in place; the type is chosen
    // from a drop-down list, the description kept exactly as typed.
    void standAloneList() {
        addPhone(1, "W", 2125550100, 12, "Desk");
        addPhone(1, "E", 2125550101, 0, "Neighbour");
        addPhone(1, "H", 2125550102, 0, "");
        // Employee 2's number must not appear in employee 1's list.
        addPhone(2, "H", 7135550100, 0, "Not Bob's");
        Context& c = *ctx_;
        c.EMP.EMPLOYEEID = 1;
        caller_->call(std::make_unique<BrowseEmployeePhones>(c), NoRequest,
                      [this](int r) { outcome_ = r; });
        WindowProcedure* phones = caller_->innermost();
        QCOMPARE(phones->window()->windowTitle(), QString("Browse employee phone numbers..."));
        BrowseList* list = listOf(phones);
        // The rows come in type order, with the number formatted as (area) exchange-line.
        QCOMPARE(column(list, 0), (QStringList{"E", "H", "W"}));
        QCOMPARE(column(list, 1),
                 (QStringList{"(212) 555-0101", "(212) 555-0102", "(212) 555-0100"}));
        // A zero extension is blank, and 12 is right-aligned in a six-character column.
        QCOMPARE(column(list, 2), (QStringList{"", "", "    12"}));
        // Typing a letter moves the highlight to the first row whose type starts with it; "w"
        // reaches row 2.
        QTest::keyClicks(list->view(), "w");
        QCOMPARE(list->highlighted(), 2);

        // Change the emergency number: its editor opens on "Emergency"; "Other" stores "O".
        list->highlight(0);
        // Ctrl+Return opens the in-place editor on the highlighted row, here the E row.
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        auto* type = qobject_cast<QComboBox*>(list->editor()->editor(0));
        QVERIFY(type);
        QCOMPARE(type->currentText(), QString("Emergency"));
        QCOMPARE(type->count(), 4);
        type->setCurrentIndex(type->findText("Other"));
        QTest::keyClick(type, Qt::Key_Return);
        QVERIFY(!list->editing());
        // After the save the list re-sorts, so the former E row now sits between H and W as O,
        // with its description unchanged.
        QCOMPARE(column(list, 0), (QStringList{"H", "O", "W"}));
        QCOMPARE(column(list, 3), (QStringList{"", "Neighbour", "Desk"}));

        // A new row: blank type until one is chosen, for this employee, description as typed.
        QTest::keyClick(list->view(), Qt::Key_Insert);
        type = qobject_cast<QComboBox*>(list->editor()->editor(0));
        // Index -1 means no type is selected yet in the new row's drop-down.
        QCOMPARE(type->currentIndex(), -1);
        qobject_cast<QLineEdit*>(list->editor()->editor(1))->setText("(312) 555-0199");
        qobject_cast<QLineEdit*>(list->editor()->editor(2))->setText("7");
        qobject_cast<QLineEdit*>(list->editor()->editor(3))->setText("cell");
        // Index 1 is the second entry, stored as "W" as the row check below shows.
        type->setCurrentIndex(1);
        QTest::keyClick(list->editor()->editor(3), Qt::Key_Return);
        QVERIFY(!list->editing());
        // The employee id comes from c.EMP.EMPLOYEEID; the typed number is stored as digits only,
        // and the extension and description are stored as typed.
        QVERIFY(rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY).contains("1|W|3125550199|7|cell"));

        // A number that does not fit is refused with its message and the row stays in edit.
        list->highlight(0);
        QTest::keyClick(list->view(), Qt::Key_Return, Qt::ControlModifier);
        // Fourteen digits are refused when Enter is pressed, with a message titled "Phone Number".
        qobject_cast<QLineEdit*>(list->editor()->editor(1))->setText("55501999999999");
        QTest::keyClick(list->editor()->editor(1), Qt::Key_Return);
        QCOMPARE(f_->messages.titles(), QStringList{"Phone Number"});
        QVERIFY(list->editing());
        QTest::keyClick(list->editor()->editor(1), Qt::Key_Escape);
        // Escape abandons the edit, leaving employee 1's four numbers and employee 2's one.
        QCOMPARE(countOf(TableId::Phone, PHO_EMPLOYEEIDKEY), 5);
        closeAndFinish(phones);
        // Closing the stand-alone list reports Cancelled to the caller.
        QCOMPARE(outcome_, int(RequestCancelled));
    }

    // Ten thousand numbers on one employee: the list reads a page of them, not all.
    void manyNumbers() {
        // Numbers for employee 1 are added in bulk, so only paging can keep the reads low.
        addPhones(1, 10000);
        addPhone(2, "H", 7135550100);
        Context& c = *ctx_;
        c.EMP.EMPLOYEEID = 2;
        caller_->call(std::make_unique<BrowseEmployeePhones>(c), NoRequest, {});
        WindowProcedure* phones = caller_->innermost();
        // Employee 2's list shows just its own single number among the ten thousand and one rows.
        QCOMPARE(column(listOf(phones), 1), QStringList{"(713) 555-0100"});
        closeAndFinish(phones);

        c.EMP.EMPLOYEEID = 1;
        // reads() counts register reads, so the difference measures what opening and moving
        // through the list cost.
        const quint64 before = reads();
        caller_->call(std::make_unique<BrowseEmployeePhones>(c), NoRequest, {});
        phones = caller_->innermost();
        BrowseList* list = listOf(phones);
        // Only one page is loaded at first, not the employee's ten thousand rows.
        QCOMPARE(list->rows(), list->pageSize());
        // End reaches the last row in type order, which is a W row.
        QTest::keyClick(list->view(), Qt::Key_End);
        QCOMPARE(list->text(list->highlighted(), 0), QString("W"));
        QTest::keyClicks(list->view(), "h");
        QCOMPARE(list->text(list->highlighted(), 0), QString("H"));
        // The bound allows ten pages plus 40 reads, e.g. 340 with a page of 30; on failure the
        // actual count is printed.
        QVERIFY2(reads() - before < quint64(10 * list->pageSize() + 40),
                 qPrintable(QString::number(reads() - before)));
        closeAndFinish(phones);
    }
};

QTEST_MAIN(TestPhones)
#include "tst_phones.moc"
