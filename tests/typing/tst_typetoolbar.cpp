// The frame's toolbar used while a form is open: a button that saves the form and moves on makes
// the same checks as the form's OK, and what the register holds afterwards is read back.

#include "support/ProgramFixture.h"

#include "runtime/window/WindowEngine.h"

#include <QToolButton>

using namespace orvalis;
using namespace orvalis::test;

class TestTypeToolbar : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    // The frame's toolbar button with this use label.
    QAbstractButton* toolButton(const QString& useLabel) const {
        for (auto* b : program_->frame()->window()->findChildren<QToolButton*>(useLabel))
            return b;
        return nullptr;
    }

    // The state codes the register holds for its employees, in number order.
    static QStringList storedStates() {
        QStringList states;
        for (const QString& row : rowsOf(TableId::Employee, EMP_EmployeeIdKey))
            states << row.split('|').value(int(EmployeeField::STATECODE));
        return states;
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::State, {QString("NY"), QString("New York")});
        addRow(TableId::Employee,
               {qint64(1), qint64(111223333), QString("Ann"), QString(), QString("Adams"),
                QString(), QString(), QString(), QString("NY")});
        addRow(TableId::Employee,
               {qint64(2), qint64(444556666), QString("Bob"), QString(), QString("Baker"),
                QString(), QString(), QString(), QString("NY")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // A state code that is not in the State file, typed into the employee form and left by a
    // toolbar button that saves: the state list is offered, as leaving the field by OK offers it,
    // and the code is not stored. Enter in the field takes the same way out.
    void saveFromToolbarChecksTheState_data() {
        QTest::addColumn<QString>("button"); // a toolbar button's use label, or empty for Enter
        QTest::addColumn<bool>("insert");
        for (const char* b : {"?TOOLBAR:INSERT", "?TOOLBAR:DOWN", "?TOOLBAR:UP", "?TOOLBAR:BOTTOM",
                              "?TOOLBAR:TOP", "?TOOLBAR:PAGEDOWN", "?TOOLBAR:PAGEUP"}) {
            QTest::addRow("%s, change", b) << QString(b) << false;
            QTest::addRow("%s, new record", b) << QString(b) << true;
        }
        QTest::newRow("Enter, change") << QString() << false;
        QTest::newRow("Enter, new record") << QString() << true;
    }
    void saveFromToolbarChecksTheState() {
        QFETCH(QString, button);
        QFETCH(bool, insert);
        QVERIFY(program_->choose("Browse", "Employees"));
        QVERIFY(user::waitForWindow("Browse the employee file..."));
        if (insert) {
            user::press(Qt::Key_Insert);
            QVERIFY(user::waitForWindow("Insert an employee record..."));
            // Number, names, then on through street, suite and city to the state.
            user::type("555667777\tcy\t\tcole\t\t\t\t");
        } else {
            user::press(Qt::Key_Return, Qt::ControlModifier);
            QVERIFY(user::waitForWindow("Change an employee record..."));
            user::tab(7);
        }
        QCOMPARE(user::focusedLabel(), QString("?EMP:STATECODE"));
        user::typeOver("qz");
        if (button.isEmpty()) {
            user::press(Qt::Key_Return);
        } else {
            QAbstractButton* b = toolButton(button);
            QVERIFY(b);
            user::click(b);
        }
        QVERIFY2(user::waitForWindow("Select state..."), "the state list was not offered");
        QVERIFY2(!storedStates().contains("QZ"), qPrintable(storedStates().join(',')));
        // Esc leaves the list, then the form, without saving.
        user::press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([] { return !user::windowTitled("Select state..."); }));
        user::press(Qt::Key_Escape);
        QVERIFY(!storedStates().contains("QZ"));
    }
};

QTEST_MAIN(TestTypeToolbar)
#include "tst_typetoolbar.moc"
