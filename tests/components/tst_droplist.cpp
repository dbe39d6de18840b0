/*
 * Tests DropList against a temporary register filled once in initTestCase with three statuses and
 * two employees: which entry it shows for a stored value, and what choosing an entry writes. Owner
 * supplies only the Context, and every test shares ctx_. cleanup fails a test if the register
 * recorded a fatal message and clears the record so the next test starts without it.
 */
#include "components/DropList.h"
#include "components/WindowProcedure.h"
#include "data/TableObject.h"
#include "support/RegisterRows.h"
#include "support/TemporaryRegister.h"

#include <QSignalSpy>
#include <QTest>

using namespace orvalis;

namespace {

// Only its Context matters to a drop-down list.
class Owner : public WindowProcedure {
public:
    // buildWindow builds nothing; the owner's window is never shown.
    explicit Owner(Context& ctx) : WindowProcedure(ctx, QStringLiteral("Owner"), 2) {}
    void buildWindow() override {}
};

} // namespace

class TestDropList : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TemporaryRegister> register_;
    Context ctx_;

    static QStringList items(const DropList& list) {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }

private slots:
    void initTestCase() {
        register_ = std::make_unique<test::TemporaryRegister>(
            test::TemporaryRegister::Options{.openTables = false});
        for (const char* status : {"Open", "Closed", "Active"})
            test::addRow(TableId::Status, {QString(status)});
        // Zeller is added before Adams, so a list with no order set shows them in that order.
        test::addRow(TableId::Employee, {qint64(1), qint64(0), "Ann", "", "Zeller"});
        test::addRow(TableId::Employee, {qint64(2), qint64(0), "Bob", "", "Adams"});
    }

    void cleanup() {
        // Read before clearing so a fatal message fails only the test that raised it.
        const bool noFatal = register_->fatal.isEmpty();
        register_->fatal.clear();
        QVERIFY2(noFatal, "fatal message");
    }

    // The status list in its key's order shows the project's status; a status that no record
    // has is shown as it stands, never as a neighbour's entry.
    void showsTheStoredValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in the table") << "Closed" << 1 << "Closed";
        // Matching ignores case: "open" selects "Open", index 2 of Active, Closed, Open.
        QTest::newRow("other case") << "open" << 2 << "Open";
        QTest::newRow("not in the table") << "Cancelled" << -1 << "Cancelled";
        // "B" falls between Active and Closed in key order; index -1 shows the list does not
        // settle on either neighbour.
        QTest::newRow("between two entries") << "B" << -1 << "B";
        QTest::newRow("blank") << "" << -1 << "";
    }
    void showsTheStoredValue() {
        QFETCH(QString, stored);
        QFETCH(int, index);
        QFETCH(QString, shown);
        Owner owner(ctx_);
        DropList list(owner, TableId::Status);
        list.setOrder(STS_KEYSTATUS);
        list.setShownField(int(StatusField::STATUS), "s15");
        // Ties the shown table's STATUS to PRO.STATUS in the Context, which fill reads to pick the
        // current entry.
        list.setChoice(int(StatusField::STATUS), TableId::Project, int(ProjectField::STATUS));
        ctx_.PRO.STATUS = stored;
        list.fill();
        QCOMPARE(items(list), (QStringList{"Active", "Closed", "Open"}));
        QCOMPARE(list.currentIndex(), index);
        QCOMPARE(list.shownText(), shown);
    }

    // Choosing an entry sets the form's field from the record, and the source table's buffer
    // and position are left as the list found them.
    void choosingSetsTheTargetField() {
        Owner owner(ctx_);
        QVERIFY(table::Employee.open(ctx_));
        ctx_.EMP.EMPLOYEEID = 2;
        // The employee table is read and positioned before the list exists, so the test can check
        // later that both are as they were.
        QVERIFY(table::Employee.fetch(ctx_, EMP_EmployeeIdKey).ok());
        const QString position = table::Employee.position(ctx_);

        DropList list(owner, TableId::Employee);
        list.setShownField(int(EmployeeField::LASTNAME), "s20");
        list.setChoice(int(EmployeeField::EMPLOYEEID), TableId::Project,
                       int(ProjectField::PROJECTLEADER));
        ctx_.PRO.PROJECTLEADER = 9; // no such employee
        list.fill();
        QCOMPARE(items(list), (QStringList{"Zeller", "Adams"})); // stored order
        // With no employee 9 the stored number itself is shown.
        QCOMPARE(list.shownText(), QString("9"));
        QSignalSpy chosen(&list, &DropList::chosen);
        // Index 0 is Zeller, so choosing it writes employee id 1 into PRO.PROJECTLEADER and emits
        // chosen once.
        list.choose(0);
        QCOMPARE(ctx_.PRO.PROJECTLEADER, 1);
        QCOMPARE(list.shownText(), QString("Zeller"));
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(ctx_.EMP.EMPLOYEEID, 2);
        QCOMPARE(table::Employee.position(ctx_), position);
        table::Employee.close(ctx_);
    }
};

QTEST_MAIN(TestDropList)
#include "tst_droplist.moc"
