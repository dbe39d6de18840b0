// The employee form as a person fills it in: keys to whatever has the focus, then the register
// read back.

#include "support/ProgramFixture.h"

#include <QFontMetrics>
#include <QLineEdit>

using namespace orvalis;
using namespace orvalis::test;

class TestTypeEmployee : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    // The employee browse from the menu.
    bool openBrowse() {
        return program_->choose("Browse", "Employees") &&
               user::waitForWindow("Browse the employee file...");
    }

    // The employee browse from the menu, then a new record's form from the Insert key.
    QWidget* newEmployeeForm() {
        if (!openBrowse())
            return nullptr;
        user::press(Qt::Key_Insert);
        return user::waitForWindow("Insert an employee record...");
    }

    // The fields of the one employee in the register that the form edits first: number, first
    // name, initial and last name.
    static QString storedNames() {
        const QStringList rows = rowsOf(TableId::Employee, EMP_EmployeeIdKey);
        if (rows.size() != 1)
            return QStringLiteral("%1 employees").arg(rows.size());
        const QStringList f = rows.first().split('|');
        return QStringList({f[1], f[2], f[3], f[4]}).join('|');
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::State, {QString("NY"), QString("New York")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // A new employee typed from the first field without looking up, message boxes on the screen:
    // the number's digits fill its picture from the start, and every word typed after a Tab
    // lands in the field that has the focus. A number the picture cannot read is not a box that
    // swallows the next words as the field is left: OK says so, with the focus on the number,
    // and the number typed over it is stored with the rest as typed.
    void newEmployeeTyped_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("refused"); // what OK says first, with the focus on the number
        QTest::addColumn<QString>("stored");  // number|first|initial|last
        QTest::newRow("digits, then names") << "123456789\tmary jo\tq\tsmith\n"
                                            << ""
                                            << "123456789|Mary Jo|Q|Smith";
        QTest::newRow("number as printed") << "987-65-4321\tann\t\tlee\n"
                                           << ""
                                           << "987654321|Ann||Lee";
        QTest::newRow("a digit short") << "12345678\tmary jo\tq\tsmith\n"
                                       << "Enter 9 digits as ###-##-####."
                                       << "123456789|Mary Jo|Q|Smith";
        QTest::newRow("a letter in it") << "123-4x-6789\tmary jo\t\tsmith\n"
                                        << "Enter 9 digits as ###-##-####."
                                        << "123456789|Mary Jo||Smith";
    }
    void newEmployeeTyped() {
        QFETCH(QString, keys);
        QFETCH(QString, refused);
        QFETCH(QString, stored);
        QVERIFY(newEmployeeForm());
        QCOMPARE(user::focusedLabel(), QString("?EMP:SOCIALSECURITYNUMBER"));
        program_->messages.onScreen = true;
        const QStringList leftOpen = user::typeAhead(keys);
        QStringList said;
        for (const Message& m : program_->messages.shown)
            said << m.text;
        QCOMPARE(said.join(" / "), refused);
        if (!refused.isEmpty()) {
            // The box OK brought up is the one the typing left open.
            QCOMPARE(leftOpen.size(), 1);
            QCOMPARE(user::focusedLabel(), QString("?EMP:SOCIALSECURITYNUMBER"));
            user::typeOver("123456789");
            QCOMPARE(user::typeAhead("\n"), QStringList());
            QCOMPARE(program_->messages.shown.size(), 1);
        }
        QVERIFY(!user::windowTitled("Insert an employee record..."));
        QCOMPARE(storedNames(), stored);
    }

    // A stored number is shown whole in its field.
    void storedNumberShownWhole() {
        addRow(TableId::Employee,
               {qint64(1), qint64(100121653), QString("Ann"), QString(), QString("Lee")});
        QVERIFY(openBrowse());
        user::press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(user::waitForWindow("Change an employee record..."));
        QCOMPARE(user::focusedLabel(), QString("?EMP:SOCIALSECURITYNUMBER"));
        auto* entry = qobject_cast<QLineEdit*>(user::focused());
        QVERIFY(entry);
        QCOMPARE(entry->text(), QString("100-12-1653"));
        // With the cursor at the end, the whole number is still in view: nothing scrolled out at
        // the left.
        user::press(Qt::Key_End);
        const int shown = QFontMetrics(entry->font()).horizontalAdvance(entry->text());
        QVERIFY2(entry->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() >= shown,
                 qPrintable(QStringLiteral("%1 pixels of text, the entry %2 wide")
                                .arg(shown)
                                .arg(entry->width())));
    }

    // The form opens with its number ready to be typed over, whatever it holds.
    void openedNumberReplaced() {
        addRow(TableId::Employee,
               {qint64(1), qint64(100121653), QString("Ann"), QString(), QString("Lee")});
        QVERIFY(openBrowse());
        user::press(Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(user::waitForWindow("Change an employee record..."));
        user::type("555443333\n");
        QVERIFY(program_->messages.shown.isEmpty());
        QCOMPARE(storedNames(), QString("555443333|Ann||Lee"));
    }
};

QTEST_MAIN(TestTypeEmployee)
#include "tst_typeemployee.moc"
