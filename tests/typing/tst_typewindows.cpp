// Windows that a window calls, reached by keys and clicks: the called window comes up above its
// caller with the keyboard, and the date-range window and the calendar answer the keys a person
// uses there.

#include "support/ProgramFixture.h"

#include "runtime/DayNumber.h"
#include "runtime/Picture.h"
#include "runtime/window/WindowEngine.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

using namespace orvalis;
using namespace orvalis::test;

namespace {

// The day the register's only task and project start on (a Monday).
const qint32 kStart = *dayNumber(2000, 3, 6);

QString shortDate(qint32 day) {
    return Picture::fromText(QStringLiteral("d1"))->format(day);
}

} // namespace

class TestTypeWindows : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ProgramFixture> program_;

    QMdiArea* area() const { return program_->frame()->mdiArea(); }

    // The control with this use label in `window`.
    static QWidget* control(QWidget* window, const QString& useLabel) {
        return window ? window->findChild<QWidget*>(useLabel) : nullptr;
    }

    QWidget* employeeForm() {
        if (!program_->choose("Browse", "Employees") ||
            !user::waitForWindow("Browse the employee file..."))
            return nullptr;
        user::press(Qt::Key_Return, Qt::ControlModifier);
        return user::waitForWindow("Change an employee record...");
    }

    QWidget* dateRangeWindow() {
        if (!program_->choose("Reports", "Project date range"))
            return nullptr;
        return user::waitForWindow("Report progress...");
    }

    // Once everything the opening set off has run: the window titled `title` is the active one,
    // drawn above every other window of the frame, and it has the keyboard.
    void expectOnTop(const QString& title) {
        QWidget* called = user::waitForWindow(title);
        QVERIFY2(called, qPrintable(title + " did not open"));
        QTest::qWait(200);
        QMdiSubWindow* active = area()->activeSubWindow();
        QVERIFY(active);
        QCOMPARE(active->widget()->windowTitle(), title);
        QCOMPARE(area()->subWindowList(QMdiArea::StackingOrder).last(), active);
        QVERIFY2(user::focused() && called->isAncestorOf(user::focused()),
                 qPrintable(user::focusedLabel()));
    }

private slots:
    void init() {
        if (QTest::currentTestFunction() == QLatin1String("firstStartShowsTheSample"))
            return; // starts a program of its own
        program_ = std::make_unique<ProgramFixture>();
        addRow(TableId::State, {QString("NY"), QString("New York")});
        addRow(TableId::Employee,
               {qint64(1), qint64(111223333), QString("Ann"), QString(), QString("Adams"),
                QString(), QString(), QString(), QString("NY")});
        addRow(TableId::Project, {qint64(1), QString("Alpha"), qint64(1), qint64(kStart),
                                  qint64(kStart + 4), QString("In Progress")});
        addRow(TableId::Tasks, {qint64(1), qint64(1), QString("Plan"), qint64(0), qint64(kStart),
                                qint64(5), qint64(kStart + 4), QString("In Progress")});
        QVERIFY(program_->openFrame());
    }
    void cleanup() { program_.reset(); }

    // However a form calls a window (a check on leaving a field, a button, a date field's
    // picker), the called window is the one on top and the one the keys go to, not hidden behind
    // its now disabled caller.
    void calledWindowComesUp_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("title");
        QTest::newRow("state left by Tab") << "tab"
                                           << "Select state...";
        QTest::newRow("state left by a click on Zip") << "zip"
                                                      << "Select state...";
        QTest::newRow("state left by a click on OK") << "ok"
                                                     << "Select state...";
        QTest::newRow("state lookup button") << "lookup"
                                             << "Select state...";
        QTest::newRow("birth date double-clicked") << "birth"
                                                   << "Select birth date...";
        QTest::newRow("birth date, F4") << "birthF4"
                                        << "Select birth date...";
        QTest::newRow("date range start double-clicked") << "range"
                                                         << "Select start date...";
    }
    void calledWindowComesUp() {
        QFETCH(QString, how);
        QFETCH(QString, title);
        if (how == "range") {
            QWidget* w = dateRangeWindow();
            QVERIFY(w);
            user::doubleClick(control(w, "?PSTART"));
        } else {
            QWidget* form = employeeForm();
            QVERIFY(form);
            if (how.startsWith("birth")) {
                // The More tab, from the keyboard, then its birth date field.
                user::press(Qt::Key_Tab, Qt::ControlModifier);
                QWidget* birth = control(form, "?EMP:BIRTHDATE");
                QVERIFY(birth && birth->isVisible());
                if (how == "birth") {
                    user::doubleClick(birth);
                } else {
                    user::click(birth);
                    user::press(Qt::Key_F4);
                }
            } else {
                user::tab(7);
                QCOMPARE(user::focusedLabel(), QString("?EMP:STATECODE"));
                user::typeOver(how == "lookup" ? "ny" : "qz");
                if (how == "tab")
                    user::tab();
                else if (how == "zip")
                    user::click(control(form, "?EMP:ZIP"));
                else if (how == "ok")
                    user::clickButton("OK", form);
                else
                    user::click(control(form, "?CALLLOOKUP"));
            }
        }
        expectOnTop(title);
        // Esc leaves the called window, then its caller.
        user::press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !user::windowTitled(title); }));
        user::press(Qt::Key_Escape);
    }

    // In the calendar the arrow keys move the selected day instead of the focus, and Enter
    // accepts it.
    void calendarArrowsMoveTheDay_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("days");
        QTest::newRow("right") << QList<int>{Qt::Key_Right} << 1;
        QTest::newRow("left") << QList<int>{Qt::Key_Left} << -1;
    }
    void calendarArrowsMoveTheDay() {
        QFETCH(QList<int>, keys);
        QFETCH(int, days);
        QWidget* w = dateRangeWindow();
        QVERIFY(w);
        QWidget* start = control(w, "?PSTART");
        QVERIFY(start);
        user::doubleClick(start);
        QVERIFY(user::waitForWindow("Select start date..."));
        for (int key : keys)
            user::press(Qt::Key(key));
        QVERIFY(user::windowTitled("Select start date..."));
        user::press(Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([] { return !user::windowTitled("Select start date..."); }));
        QCOMPARE(start->findChild<QLineEdit*>()->text(), shortDate(kStart + days));
    }

    // Started for the first time, with no register yet, the program makes one with the sample
    // in it: the project browse has the sample's projects to show.
    void firstStartShowsTheSample() {
        program_ = std::make_unique<ProgramFixture>(ProgramFixture::Start::FirstStart);
        QVERIFY(program_->openFrame());
        QVERIFY(program_->choose("Browse", "Projects "));
        QWidget* browse = user::waitForWindow("Browse the project file...");
        QVERIFY(browse);
        QCOMPARE(countOf(TableId::Project, PRO_ByProjectId), 8);
        QVERIFY(countOf(TableId::Employee, EMP_EmployeeIdKey) >= 20);
        QCOMPARE(countOf(TableId::State, STA_STATECODEKEY), 51);
        QVERIFY2(program_->messages.shown.isEmpty(),
                 qPrintable(program_->messages.shown.value(0).text));
    }
};

QTEST_MAIN(TestTypeWindows)
#include "tst_typewindows.moc"
