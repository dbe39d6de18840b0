// Dates typed by hand into every date field of the program, in the forms the field's picture
// shows and in the user's own short form, then read back from the register (or, in the date
// range window, from the calendar the field opens on).

#include "support/ProgramFixture.h"

#include "runtime/Picture.h"

#include <QLabel>
#include <QLocale>

using namespace orvalis;
using namespace orvalis::test;

namespace {

constexpr qint64 kDay = 73851; // Monday 10 March 2003

bool tabTo(const QString& label) {
    for (int sheetTab = 0; sheetTab < 4; ++sheetTab) {
        for (int i = 0; i < 30 && user::focusedLabel() != label; ++i)
            user::tab();
        if (user::focusedLabel() == label)
            return true;
        user::press(Qt::Key_Tab, Qt::ControlModifier); // the field is on another tab
    }
    return false;
}

struct DateField {
    const char* menu;
    const char* item;
    const char* browse; // the browse the form is called from; null: the item opens the window
    const char* window; // the window holding the field
    const char* label;  // the field
    TableId table;      // where the date is stored
    Key key;
    int field;
};

const DateField kFields[] = {
    {"Browse", "Projects ", "Browse the project file...", "Change a project record...",
     "?PRO:STARTDATE", TableId::Project, PRO_ByProjectId, 3},
    {"Browse", "Projects ", "Browse tasks for project...", "Change a task record...",
     "?TAS:STARTDATE", TableId::Tasks, TAS_BYTASKID, 4},
    {"Browse", "Employees", "Browse the employee file...", "Change an employee record...",
     "?EMP:BIRTHDATE", TableId::Employee, EMP_EmployeeIdKey, 11},
    {"Reports", "Project date range", nullptr, "Report progress...", "?PSTART", TableId::Project,
     PRO_ByProjectId, -1},
};

} // namespace

class TestTypeDates : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    QWidget* open(const DateField& f) {
        if (!program_->choose(f.menu, f.item))
            return nullptr;
        if (!f.browse)
            return user::waitForWindow(f.window);
        if (f.table == TableId::Tasks) {
            QWidget* projects = user::waitForWindow("Browse the project file...");
            if (!projects)
                return nullptr;
            // The button is offered once the list has read its rows.
            if (!QTest::qWaitFor([projects] { return user::button(" Tasks", projects); }))
                return nullptr;
            user::press(Qt::Key_Down); // to "Canal"
            user::clickButton(" Tasks", projects);
        }
        if (!user::waitForWindow(f.browse))
            return nullptr;
        user::press(Qt::Key_Return, Qt::ControlModifier);
        return user::waitForWindow(f.window);
    }

private slots:
    void init() {
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::Status, {QString("Open")});
        // The first project has no tasks, so its dates are typed; the second one's task is.
        addRow(TableId::Project, {qint64(1), QString("Bridge"), qint64(1), qint64(73000),
                                  qint64(73000), QString("Open")});
        addRow(TableId::Project, {qint64(2), QString("Canal"), qint64(1), qint64(73000),
                                  qint64(73000), QString("Open")});
        addRow(TableId::Tasks, {qint64(1), qint64(2), QString("Survey"), qint64(0), qint64(73000),
                                qint64(1), qint64(73000), QString("Open")});
        addRow(TableId::Employee,
               {qint64(1), qint64(123456789), QString("Ann"), QString(), QString("Lee")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() {
        program_.reset();
        QLocale::setDefault(QLocale::c());
    }

    void typedDate_data() {
        QTest::addColumn<int>("where");
        QTest::addColumn<QString>("locale"); // the user's locale; empty: the C locale
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // the start of the message; empty: accepted
        struct Typed {
            const char* name;
            const char* locale;
            const char* typed;
            const char* refusal;
        };
        const Typed rows[] = {
            {"m/dd/yyyy", "", "3/10/2003", ""},
            {"mm/dd/yyyy", "", "03/10/2003", ""},
            {"m/dd/yy", "", "3/10/03", ""},
            {"Mmm d, yyyy", "", "Mar 10, 2003", ""},
            {"Month d, yyyy", "", "March 10, 2003", ""},
            {"yyyy-mm-dd", "", "2003-03-10", ""},
            {"German dd.mm.yy", "de_DE", "10.03.03", ""},
            {"German dd.mm.yyyy", "de_DE", "10.03.2003", ""},
            {"Swedish yyyy-mm-dd", "sv_SE", "2003-03-10", ""},
            {"US m/d/yy", "en_US", "3/10/03", ""},
            {"no 30 February", "", "2/30/2003", "There is no day 30 in February 2003."},
            {"a five-digit year", "", "3/10/20003", "Enter a date such as"},
            {"before 1801", "", "1/1/1750", "Dates before January 1, 1801 cannot be entered."},
            {"letters", "", "soon", "Enter a date such as"},
        };
        for (std::size_t w = 0; w < std::size(kFields); ++w)
            for (const Typed& r : rows)
                // The date range window is left open by its refusals (and then in the way of
                // the next case): only the forms' refusals are typed here.
                if (kFields[w].field >= 0 || *r.refusal == '\0')
                    QTest::addRow("%s, %s", kFields[w].label, r.name)
                        << int(w) << QString(r.locale) << QString(r.typed) << QString(r.refusal);
    }
    void typedDate() {
        QFETCH(int, where);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        const DateField& f = kFields[where];
        QLocale::setDefault(locale.isEmpty() ? QLocale::c() : QLocale(locale));
        QWidget* window = open(f);
        QVERIFY(window);
        QVERIFY(tabTo(f.label));
        user::typeOver(typed);
        if (f.field >= 0) {
            user::press(Qt::Key_Return);
        } else {
            // The window's calendar opens on the date the field holds.
            QVERIFY(!user::windowTitled("Select start date..."));
            user::doubleClick(window->findChild<QWidget*>(f.label));
        }
        if (!refusal.isEmpty()) {
            QCOMPARE(program_->messages.shown.size(), 1);
            QVERIFY2(program_->messages.shown.first().text.startsWith(refusal),
                     qPrintable(program_->messages.shown.first().text));
            QCOMPARE(user::focusedLabel(), QString(f.label));
            if (f.field >= 0) {
                QCOMPARE(rowsOf(f.table, f.key).first().split('|').value(f.field),
                         QString::number(f.table == TableId::Employee ? 0 : 73000));
            }
            return;
        }
        QVERIFY2(program_->messages.shown.isEmpty(),
                 qPrintable(program_->messages.shown.value(0).text));
        if (f.field >= 0) {
            QTRY_VERIFY(!user::windowTitled(f.window));
            QCOMPARE(rowsOf(f.table, f.key).first().split('|').value(f.field),
                     QString::number(kDay));
        } else {
            QWidget* calendar = user::waitForWindow("Select start date...");
            QVERIFY(calendar);
            auto* shown = calendar->findChild<QLabel*>("?LASTDATE");
            QVERIFY(shown);
            QCOMPARE(shown->text(), QString("March 10, 2003"));
            user::click(calendar->findChild<QWidget*>("?CANCEL"));
            QTRY_VERIFY(!user::windowTitled("Select start date..."));
        }
    }
};

QTEST_MAIN(TestTypeDates)
#include "tst_typedates.moc"
