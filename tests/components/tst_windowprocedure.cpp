/*
 * Drives WindowProcedure through its life inside a Qt MDI area, using a sample procedure that logs
 * when it opens tables, accepts controls and closes tables. The tests start procedures on a
 * Context of their own and call one procedure from another with a continuation. They check which
 * procedure ErrorReporter names as focus moves between windows, and that a window's geometry is
 * stored under the procedure's name. XDG_CONFIG_HOME points at a temporary directory for the whole
 * run.
 */
#include "components/WindowProcedure.h"
#include "data/Context.h"
#include "data/ErrorReporter.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/window/WindowEngine.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis;

namespace {

// A window with one OK button that completes the procedure, and a log of what it went through.
class SampleProcedure : public WindowProcedure {
public:
    // The log is borrowed, not owned, so it must outlive the procedure because closeTables still
    // writes to it when the window closes.
    SampleProcedure(Context& ctx, QString name, QStringList* log)
        : WindowProcedure(ctx, std::move(name), 2), log_(log) {}

    // The OK button's control number, filled in by buildWindow and compared in takeAccepted; the
    // expected log shows it is 1.
    int ok = 0;

protected:
    bool openTables() override {
        *log_ << name() + " open tables";
        return true;
    }
    void closeTables() override { *log_ << name() + " close tables"; }
    void buildWindow() override {
        window()->setWindowTitle(name());
        auto* button = controls().create<QPushButton>(ControlKind::Button, "?OK");
        button->setText("OK");
        // The number is looked up by the button's name, and acceptOnClick makes a click on that
        // control arrive in takeAccepted.
        ok = controls().find("?OK");
        acceptOnClick(ok);
    }
    void takeAccepted(int control) override {
        *log_ << name() + " accepted " + QString::number(control);
        // Other accepted controls, such as the posted 3009, are only logged and leave the window
        // open.
        if (control == ok) {
            // The response is set before the window closes, and it is this value that the caller's
            // continuation and c.glo.Response receive.
            setResponse(RequestCompleted);
            closeWindow();
        }
    }

private:
    QStringList* log_;
};

} // namespace

class TestWindowProcedure : public QObject {
    Q_OBJECT
private:
    QTemporaryDir config_;

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void lifecycleOfACalledProcedure() {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        QStringList log;
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        // Starting takes over this request: the procedure reports SelectRecord afterwards and the
        // Context's value is back to 0.
        c.glo.Request = SelectRecord;
        auto* browse = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<SampleProcedure>(c, "Browse", &log), &area);
        QCOMPARE(browse->request(), int(SelectRecord));
        QCOMPARE(int(c.glo.Request), 0);
        QCOMPARE(ErrorReporter::instance().procedureName(), QString("Browse"));
        // The widget of control 1, the OK button, maps back to the procedure that owns it.
        QCOMPARE(WindowProcedure::of(browse->controls().widget(1)), browse);

        int outcome = 0;
        auto form = std::make_unique<SampleProcedure>(c, "Form", &log);
        auto* formPtr = form.get();
        // The continuation runs only when the form finishes, and it captures locals by reference,
        // so the form must end before this test returns.
        browse->call(std::move(form), ChangeRecord, [&](int response) {
            outcome = response;
            log << "continued";
        });
        QCOMPARE(formPtr->request(), int(ChangeRecord));
        // While the form is open, the caller's window stays disabled and innermost() follows the
        // chain down to the form.
        QVERIFY(!browse->window()->isEnabled());
        QCOMPARE(browse->innermost(), formPtr);
        QCOMPARE(ErrorReporter::instance().procedureName(), QString("Form"));

        // The browse may not close while its form is open.
        browse->closeWindow();
        QVERIFY(browse->isOpen());

        // A toolbar button posted to the active chain reaches the form.
        browse->innermost()->post(3009);
        // The post is delivered through the event loop, so "Form accepted 3009" is only logged
        // once events are processed.
        QCoreApplication::processEvents();

        QTest::mouseClick(formPtr->controls().widget<QPushButton>(formPtr->ok), Qt::LeftButton);
        QCOMPARE(outcome, int(RequestCompleted));
        QCOMPARE(int(c.glo.Response), int(RequestCompleted));
        QVERIFY(browse->window()->isEnabled());
        QCOMPARE(ErrorReporter::instance().procedureName(), QString("Browse"));
        // The log fixes the order of events: the form's tables close before the caller's
        // continuation runs.
        QCOMPARE(log, (QStringList{"Browse open tables", "Form open tables", "Form accepted 3009",
                                   "Form accepted 1", "Form close tables", "continued"}));

        // With the form gone, the browse can now close, which closes its tables and clears the
        // reporter's procedure name.
        browse->closeWindow();
        QCOMPARE(log.last(), QString("Browse close tables"));
        QCOMPARE(ErrorReporter::instance().procedureName(), QString());
    }

    // Two windows started from the frame, each on its own Context: a message names the one the
    // user works in, not the one that started last.
    void messagesNameTheWindowInUse() {
        QMdiArea area;
        area.resize(800, 600);
        area.show();
        // The area must be the active window, or the focus changes below would not activate a
        // subwindow.
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QStringList log;
        auto first = std::make_unique<Context>();
        auto second = std::make_unique<Context>();
        Context& c1 = *first;
        Context& c2 = *second;
        auto* projects = WindowProcedure::startOnNewContext(
            std::move(first), std::make_unique<SampleProcedure>(c1, "Projects", &log), &area);
        auto* employees = WindowProcedure::startOnNewContext(
            std::move(second), std::make_unique<SampleProcedure>(c2, "Employees", &log), &area);
        // Straight after starting, the reporter names whichever procedure started last.
        QCOMPARE(ErrorReporter::instance().procedureName(), QString("Employees"));

        area.setActiveSubWindow(projects->subWindow());
        projects->controls().widget(projects->controls().find("?OK"))->setFocus();
        // Activation and focus arrive through events, so the name is polled until it follows the
        // window in use.
        QTRY_COMPARE(ErrorReporter::instance().procedureName(), QString("Projects"));

        area.setActiveSubWindow(employees->subWindow());
        employees->controls().widget(employees->controls().find("?OK"))->setFocus();
        QTRY_COMPARE(ErrorReporter::instance().procedureName(), QString("Employees"));

        employees->closeWindow();
        projects->closeWindow();
        // Lets pending events from the closing windows run before the area is destroyed.
        QCoreApplication::processEvents();
    }

    void positionIsKeptUnderTheProcedureName() {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        QStringList log;
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        auto* p = WindowProcedure::startOnNewContext(
            std::move(ctx), std::make_unique<SampleProcedure>(c, "Placed", &log), &area);
        p->subWindow()->setGeometry(40, 30, 320, 240);
        p->closeWindow();
        // Closing wrote the subwindow's geometry into the project ini, using the procedure name
        // "Placed" as the section.
        IniFile ini(Paths::projectIni());
        QCOMPARE(ini.readInt("Placed", "XPos", -1), 40);
        QCOMPARE(ini.readInt("Placed", "Width", -1), 320);

        auto ctx2 = std::make_unique<Context>();
        Context& c2 = *ctx2;
        auto* again = WindowProcedure::startOnNewContext(
            std::move(ctx2), std::make_unique<SampleProcedure>(c2, "Placed", &log), &area);
        // A new procedure with the same name starts at the stored geometry.
        QCOMPARE(again->subWindow()->geometry(), QRect(40, 30, 320, 240));
        again->closeWindow();
    }
};

QTEST_MAIN(TestWindowProcedure)
#include "tst_windowprocedure.moc"
