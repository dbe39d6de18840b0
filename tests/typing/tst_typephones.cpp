// Telephone numbers and state codes as a person types them: the phone form on the employee form,
// the phone list and the state list edited in place; keys to whatever has the focus, then the
// register read back.

#include "support/ProgramFixture.h"

#include <QAbstractItemView>
#include <QLineEdit>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// The rows a list shows, each as its cells joined by "|"; the list is the control that has the
// keyboard.
QStringList shownRows() {
    auto* view = qobject_cast<QAbstractItemView*>(user::focused());
    if (!view)
        return {QStringLiteral("the keyboard is on %1, not on a list").arg(user::focusedLabel())};
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            cells << view->model()->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

} // namespace

class TestTypePhones : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    static void addEmployee() {
        addRow(TableId::Employee,
               {qint64(1), qint64(111223333), QString("Ann"), QString(), QString("Lee")});
    }

    bool openEmployees() {
        return program_->choose("Browse", "Employees") &&
               user::waitForWindow("Browse the employee file...");
    }

    // The form of the first employee with its "Phones..." tab in front, stepped to with the keys.
    bool openPhoneTab() {
        if (!openEmployees())
            return false;
        user::press(Qt::Key_Return, Qt::ControlModifier);
        if (!user::waitForWindow("Change an employee record..."))
            return false;
        for (int i = 0; i < 3; ++i)
            user::press(Qt::Key_Tab, Qt::ControlModifier);
        return user::focusedLabel() == QStringLiteral("?PHONELIST");
    }

    // The stand-alone phone list of the employee the browse has highlighted.
    bool openPhoneList() {
        if (!openEmployees())
            return false;
        user::clickButton(QStringLiteral("Phones"));
        return user::waitForWindow("Browse employee phone numbers...");
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // A number added on the phone form and saved again, unchanged or with its extension cleared:
    // an extension left blank stays blank (0, shown as nothing) on every OK.
    void phoneFormExtension_data() {
        QTest::addColumn<QString>("added");     // typed from the "Home" button, then OK
        QTest::addColumn<QString>("extension"); // stored by the first OK
        QTest::addColumn<QString>("changed");   // typed from the "Home" button, then OK
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank, saved twice") << "\t2125550100\t\t"
                                            << "0"
                                            << ""
                                            << "1|H|2125550100|0|Home telephone"
                                            << "H|(212) 555-0100||Home telephone";
        QTest::newRow("blank, Tab through on change") << "\t2125550100\t\t"
                                                      << "0"
                                                      << "\t\t\t"
                                                      << "1|H|2125550100|0|Home telephone"
                                                      << "H|(212) 555-0100||Home telephone";
        QTest::newRow("typed, then cleared") << "\t2125550100\t12\t"
                                             << "12"
                                             << "\t\t\b\t"
                                             << "1|H|2125550100|0|Home telephone"
                                             << "H|(212) 555-0100||Home telephone";
        QTest::newRow("typed, kept") << "\t2125550100\t12\t"
                                     << "12"
                                     << "\t\t\t"
                                     << "1|H|2125550100|12|Home telephone"
                                     << "H|(212) 555-0100|    12|Home telephone";
    }
    void phoneFormExtension() {
        QFETCH(QString, added);
        QFETCH(QString, extension);
        QFETCH(QString, changed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addEmployee();
        QVERIFY(openPhoneTab());
        user::press(Qt::Key_Insert);
        QVERIFY(user::waitForWindow("Add a telephone record..."));
        user::type(added + u'\n');
        QCOMPARE(rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY).value(0).section('|', 3, 3), extension);
        QCOMPARE(user::focusedLabel(), QString("?PHONELIST"));
        user::press(Qt::Key_Return, Qt::ControlModifier);
        QWidget* form = user::waitForWindow("Change a telephone record...");
        QVERIFY(form);
        QCOMPARE(form->findChild<QLineEdit*>(QStringLiteral("?PHO:EXTENSION"))->text().trimmed(),
                 extension == "0" ? QString() : extension);
        user::type(changed + u'\n');
        QCOMPARE(rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY), QStringList{stored});
        QCOMPARE(shownRows().value(0).section('|', 0, 3), shown);
        QVERIFY(program_->messages.shown.isEmpty());
    }

    // The stand-alone list edited in place: Insert puts the keyboard on the new row's first
    // column, the type; a blank extension stays blank on every save.
    void phoneListInPlace_data() {
        QTest::addColumn<QString>("added");   // typed on the new row, then Enter
        QTest::addColumn<QString>("changed"); // typed on the highlighted row, then Enter
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blank extension, saved twice") << "h\t2125550100\t\tcell"
                                                      << ""
                                                      << "1|H|2125550100|0|cell"
                                                      << "H|(212) 555-0100||cell";
        QTest::newRow("extension cleared") << "w\t2125550100\t12\tdesk"
                                           << "\t\t\b"
                                           << "1|W|2125550100|0|desk"
                                           << "W|(212) 555-0100||desk";
        QTest::newRow("number typed over") << "e\t(212) 555-0100\t\tneighbour"
                                           << "\t3125550199"
                                           << "1|E|3125550199|0|neighbour"
                                           << "E|(312) 555-0199||neighbour";
    }
    void phoneListInPlace() {
        QFETCH(QString, added);
        QFETCH(QString, changed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        addEmployee();
        QVERIFY(openPhoneList());
        QCOMPARE(user::focusedLabel(), QString("?BROWSE:1"));
        user::press(Qt::Key_Insert);
        QCOMPARE(user::focusedLabel(), QString("?BROWSE:EDIT:1"));
        user::type(added + u'\n');
        QCOMPARE(user::focusedLabel(), QString("?BROWSE:1"));
        user::press(Qt::Key_Return, Qt::ControlModifier);
        user::type(changed + u'\n');
        QVERIFY(program_->messages.shown.isEmpty());
        QCOMPARE(rowsOf(TableId::Phone, PHO_EMPLOYEEIDKEY), QStringList{stored});
        QCOMPARE(shownRows(), QStringList{shown});
    }

    // A row that no list could show is refused with its message and the row stays in edit:
    // a state without a code or a name, a number for no employee (the phone list opened from an
    // empty employee list).
    void unlistedRowsRefused_data() {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("said");
        QTest::newRow("state without a code")
            << false << "\tNowhere"
            << "A State record needs a state code. Without it the record would appear in no "
               "list, so it was not saved.";
        QTest::newRow("state without a name")
            << false << "ZZ\t"
            << "A State record needs a state name. Without it the record would appear in no "
               "list, so it was not saved.";
        QTest::newRow("state left empty")
            << false << ""
            << "A State record needs a state code. Without it the record would appear in no "
               "list, so it was not saved.";
        QTest::newRow("number for no employee")
            << true << "h\t2125550100\t\tcell"
            << "A Phone record needs the employee it belongs to. Without it the record would "
               "appear in no list, so it was not saved.";
    }
    void unlistedRowsRefused() {
        QFETCH(bool, phone);
        QFETCH(QString, keys);
        QFETCH(QString, said);
        addRow(TableId::State, {QString("NY"), QString("New York")});
        const QStringList states = rowsOf(TableId::State, STA_STATECODEKEY);
        if (phone) {
            QVERIFY(openPhoneList());
        } else {
            QVERIFY(program_->choose("Browse", "States"));
            QVERIFY(user::waitForWindow("Select state..."));
        }
        QCOMPARE(user::focusedLabel(), QString("?BROWSE:1"));
        user::press(Qt::Key_Insert);
        user::type(keys + u'\n');
        QCOMPARE(program_->messages.titles(), QStringList{"Value Required"});
        QCOMPARE(program_->messages.shown.value(0).text, said);
        // Still in edit, to be put right or abandoned.
        QVERIFY(user::focusedLabel().startsWith("?BROWSE:EDIT:"));
        user::press(Qt::Key_Escape);
        QCOMPARE(user::focusedLabel(), QString("?BROWSE:1"));
        QCOMPARE(rowsOf(TableId::State, STA_STATECODEKEY), states);
        QCOMPARE(countOf(TableId::Phone, PHO_EMPLOYEEIDKEY), 0);
    }

    // A state typed in full is stored and listed.
    void stateAdded() {
        QVERIFY(program_->choose("Browse", "States"));
        QVERIFY(user::waitForWindow("Select state..."));
        user::press(Qt::Key_Insert);
        user::type("NJ\tNew Jersey\n");
        QVERIFY(program_->messages.shown.isEmpty());
        QCOMPARE(rowsOf(TableId::State, STA_STATECODEKEY), QStringList{"NJ|New Jersey"});
        QCOMPARE(shownRows(), QStringList{"NJ|New Jersey"});
    }
};

QTEST_MAIN(TestTypePhones)
#include "tst_typephones.moc"
