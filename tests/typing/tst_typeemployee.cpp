// The employee form as a person fills it in: keys to whatever has the focus, then the register
// read back.

#include "support/ProgramFixture.h"

using namespace orvalis;
using namespace orvalis::test;

class TestTypeEmployee : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    // The employee browse from the menu, then a new record's form from the Insert key.
    QWidget* newEmployeeForm() {
        if (!program_->choose("Browse", "Employees"))
            return nullptr;
        if (!user::waitForWindow("Browse the employee file..."))
            return nullptr;
        user::press(Qt::Key_Insert);
        return user::waitForWindow("Insert an employee record...");
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::State, {QString("NY"), QString("New York")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // A new employee typed from the first field: the number's digits fill its picture from the
    // start, and every word typed after a Tab lands in the field that has the focus.
    void newEmployeeTyped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored"); // number|first|initial|last
        QTest::newRow("digits, then names") << "123456789\tmary jo\tq\tsmith"
                                            << "123456789|Mary Jo|Q|Smith";
        QTest::newRow("number as printed") << "987-65-4321\tann\t\tlee"
                                           << "987654321|Ann||Lee";
    }
    void newEmployeeTyped() {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QVERIFY(newEmployeeForm());
        QCOMPARE(user::focusedLabel(), QString("?EMP:SOCIALSECURITYNUMBER"));
        user::type(keys);
        user::press(Qt::Key_Return);
        QVERIFY2(program_->messages.shown.isEmpty(),
                 qPrintable(program_->messages.shown.value(0).text));
        const QStringList rows = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        QCOMPARE(rows.size(), 1);
        const QStringList f = rows.first().split('|');
        QCOMPARE(QStringList({f[1], f[2], f[3], f[4]}).join('|'), stored);
    }
};

QTEST_MAIN(TestTypeEmployee)
#include "tst_typeemployee.moc"
