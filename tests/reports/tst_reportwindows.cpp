#include "components/DatePicker.h"
#include "components/PictureSpinBox.h"
#include "components/ProcedureCatalog.h"
#include "components/WindowProcedure.h"
#include "projects/BrowseFixture.h"
#include "reporting/ReportFixture.h"
#include "reports/ProjectForDateRange.h"
#include "reports/ReportPreview.h"
#include "reports/ReportProcedures.h"
#include "runtime/window/WindowEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace orvalis;
using namespace orvalis::test;

namespace {

constexpr qint32 kMarch10 = 73851;

// The report windows on a register of their own, started the way the frame starts them.
struct WindowFixture {
    RegisterFixture reg;
    QPointer<WindowProcedure> process;
    int outcome = 0;

    WindowFixture() { registerReportProcedures(); }
    ~WindowFixture() {
        if (process)
            closeAndFinish(process);
    }

    // Starts `name` on a Context of its own, with `taskId` in its Tasks buffer (where the task
    // browse leaves the task to print).
    void start(const QString& name, qint32 taskId = 0) {
        auto ctx = std::make_unique<Context>();
        ctx->TAS.TASKID = taskId;
        auto procedure = ProcedureCatalog::instance().make(name, *ctx);
        QVERIFY(procedure);
        QObject::connect(procedure.get(), &WindowProcedure::finished,
                         [this](int r) { outcome = r; });
        process = WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        QVERIFY(process);
    }
    ReportPreview* preview() const {
        return process ? dynamic_cast<ReportPreview*>(process->innermost()) : nullptr;
    }
    QString text(const char* useLabel) const {
        auto* label = process->controls().widget<QLabel>(
            process->controls().find(QString::fromLatin1(useLabel)));
        return label ? label->text() : QString();
    }
    void press(const char* useLabel) {
        QAbstractButton* button = buttonOf(process, useLabel);
        QVERIFY(button);
        button->click();
    }
    static void manyProjects(int count) {
        for (int p = 1; p <= count; ++p) {
            ReportFixture::project(p, QStringLiteral("Project %1").arg(p, 4, 10, QChar('0')), 0,
                                   kMarch10 + p);
            ReportFixture::task(p, p, QStringLiteral("Task %1").arg(p), 1, kMarch10 + p);
        }
    }
};

// The date picker the catalog gives, standing in for the calendar: it remembers its caption and
// accepts the day two days after the one it opened on.
class PickTwoDaysLater : public DatePicker {
public:
    explicit PickTwoDaysLater(Context& ctx) : DatePicker(ctx, QStringLiteral("Calendar"), 5) {}
    static inline QString lastCaption;

protected:
    void buildWindow() override {}
    void opened() override {
        lastCaption = caption();
        date() += 2;
        QTimer::singleShot(0, this, &WindowProcedure::closeWindow);
    }
};

// Every text the pages print, in order.
QStringList printed(const KeptPages& pages) {
    QStringList out;
    for (const ReportPage& page : pages.pages())
        for (const DrawOp& op : page.ops)
            if (op.kind == DrawOp::Kind::Text)
                out << op.text;
    return out;
}

} // namespace

class TestReportWindows : public QObject {
    Q_OBJECT
private slots:
    void readsThenPreviewsThenCloses_data();
    void readsThenPreviewsThenCloses();
    void nothingToPrintOpensNoPreview();
    void cancelStopsTheReading_data();
    void cancelStopsTheReading();
    void dateRangeGoPauseRestart();
    void previewSavesPdf();
    void dateRangeCalendarOnDoubleClick();
};

void TestReportWindows::readsThenPreviewsThenCloses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("userString");
    QTest::newRow("project summary") << "ProjectSummary"
                                     << "Project summary report...";
    QTest::newRow("employee tasks") << "TasksForEmployee"
                                    << "Employee tasks report...";
    QTest::newRow("task list") << "PrintTask"
                               << "Project task report...";
}

// The progress window reads on timer ticks, opens the preview of every page when done and
// stays until the preview closes, then closes with the outcome "completed".
void TestReportWindows::readsThenPreviewsThenCloses() {
    QFETCH(QString, name);
    QFETCH(QString, userString);
    WindowFixture f;
    WindowFixture::manyProjects(150);
    for (int e = 1; e <= 3; ++e)
        ReportFixture::employee(e, "First", QStringLiteral("Last%1").arg(e));
    ReportFixture::assign(2, 7);
    f.start(name, 7);
    QCOMPARE(f.process->window()->windowTitle(), QStringLiteral("Report progress..."));
    QCOMPARE(f.text("?PROGRESS:USERSTRING"), userString);
    QCOMPARE(f.process->category(), 8);
    QTRY_VERIFY(f.preview());
    QCOMPARE(f.text("?PROGRESS:PCTTEXT"), QStringLiteral("100% Completed"));
    QVERIFY(f.process->isOpen());
    QVERIFY(f.preview()->pageCount() >= 1);
    if (name == "ProjectSummary")
        QVERIFY(f.preview()->pageCount() > 10);
    QCOMPARE(f.preview()->currentPage(), 1);
    // The keyboard pages through the preview; Esc closes it.
    QWidget* preview = f.preview()->window();
    QVERIFY(QTest::qWaitForWindowActive(preview));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QCOMPARE(f.preview()->currentPage(), f.preview()->pageCount());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QCOMPARE(f.preview()->currentPage(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!f.process);
    QCOMPARE(f.outcome, int(RequestCompleted));
}

// With nothing to print no preview opens and the report ends as cancelled.
void TestReportWindows::nothingToPrintOpensNoPreview() {
    WindowFixture f;
    f.start("ProjectSummary");
    QTRY_VERIFY(!f.process);
    QCOMPARE(f.outcome, int(RequestCancelled));
}

void TestReportWindows::cancelStopsTheReading_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Esc") << true;
}

// Cancel (or Esc) while rows are still to be read: the reading stops where it is, no preview
// opens.
void TestReportWindows::cancelStopsTheReading() {
    QFETCH(bool, escape);
    WindowFixture f;
    WindowFixture::manyProjects(600);
    f.start("ProjectSummary");
    auto* process = static_cast<ReportProcess*>(f.process.data());
    QTRY_VERIFY(process->reading()->rowsRead() > 0);
    QVERIFY(process->isRunning());
    if (escape)
        QTest::keyClick(process->window(), Qt::Key_Escape);
    else
        f.press("?PROGRESS:CANCEL");
    QTRY_VERIFY(!f.process);
    QCOMPARE(f.outcome, int(RequestCancelled));
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!w->isVisible() || !w->windowTitle().startsWith("Print Preview"));
}

// Paused at first on the default range; Go runs it, Pause holds it ("Restart"), Restart goes on
// with the same run; after the preview the window is ready for another range, which prints only
// its own projects.
void TestReportWindows::dateRangeGoPauseRestart() {
    WindowFixture f;
    WindowFixture::manyProjects(400);
    f.start("ProjectForDateRange");
    auto* range = static_cast<ProjectForDateRange*>(f.process.data());
    QCOMPARE(range->PRINTSTARTDATE, kMarch10 + 1);
    QCOMPARE(range->PRINTENDDATE, kMarch10 + 400);
    QAbstractButton* pause = buttonOf(f.process, "?PAUSEBUTTON");
    QCOMPARE(pause->text(), QStringLiteral("&Go"));
    QTest::qWait(50);
    QCOMPARE(range->reading()->rowsRead(), 0); // paused: the ticks read nothing

    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("&Pause"));
    QTRY_VERIFY(range->reading()->rowsRead() > 0);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("&Restart"));
    const int held = range->reading()->rowsRead();
    QTest::qWait(50);
    QCOMPARE(range->reading()->rowsRead(), held);
    pause->click();
    QTRY_VERIFY(f.preview());
    QCOMPARE(range->reading()->rowsRead(), 400); // one run from the first row to the last
    f.preview()->closeWindow();
    QTRY_COMPARE(pause->text(), QStringLiteral("&Go"));
    QCOMPARE(f.text("?PROGRESS:PCTTEXT"), QStringLiteral("0% Completed"));
    QVERIFY(f.process);

    // A second run on the range of projects 10 to 12 only.
    auto* start =
        f.process->controls().widget<PictureSpinBox>(f.process->controls().find("?PSTART"));
    auto* end = f.process->controls().widget<PictureSpinBox>(f.process->controls().find("?PEND"));
    start->setValue(kMarch10 + 10);
    end->setValue(kMarch10 + 12);
    pause->click();
    QTRY_VERIFY(f.preview());
    const QStringList texts = printed(*range->pages());
    QCOMPARE(texts.filter(QRegularExpression("^Project \\d{4}$")),
             (QStringList{"Project 0010", "Project 0011", "Project 0012"}));
    f.preview()->closeWindow();
    QTRY_COMPARE(pause->text(), QStringLiteral("&Go"));
    f.press("?PROGRESS:CANCEL");
    QTRY_VERIFY(!f.process);
    QCOMPARE(f.outcome, int(RequestCancelled));
}

// Save as PDF writes every page; a file that cannot be written is refused and leaves nothing.
void TestReportWindows::previewSavesPdf() {
    WindowFixture f;
    WindowFixture::manyProjects(40);
    f.start("ProjectSummary");
    QTRY_VERIFY(f.preview());
    const QString file = f.reg.dir.filePath("saved.pdf");
    QVERIFY(f.preview()->saveAsPdf(file));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
    QVERIFY(!f.preview()->saveAsPdf(f.reg.dir.filePath("missing/saved.pdf")));
    QVERIFY(!QFile::exists(f.reg.dir.filePath("missing/saved.pdf")));
    f.preview()->closeWindow();
    QTRY_VERIFY(!f.process);
}

// A double-click in a date opens the calendar on it, captioned "Select start date..."; the day
// it accepts shows in the date, and the next run prints from it.
void TestReportWindows::dateRangeCalendarOnDoubleClick() {
    WindowFixture f;
    ProcedureCatalog::instance().add(
        kDatePickerName, [](Context& ctx) { return std::make_unique<PickTwoDaysLater>(ctx); });
    WindowFixture::manyProjects(5);
    f.start("ProjectForDateRange");
    auto* range = static_cast<ProjectForDateRange*>(f.process.data());
    auto* start =
        f.process->controls().widget<PictureSpinBox>(f.process->controls().find("?PSTART"));
    QTest::mouseDClick(start->findChild<QLineEdit*>(), Qt::LeftButton);
    QTRY_COMPARE(f.process->innermost(), f.process.data());
    QCOMPARE(PickTwoDaysLater::lastCaption, QStringLiteral("Select start date..."));
    QCOMPARE(range->PRINTSTARTDATE, kMarch10 + 3);
    QCOMPARE(start->value(), qint64(kMarch10 + 3));
    buttonOf(f.process, "?PAUSEBUTTON")->click();
    QTRY_VERIFY(f.preview());
    QCOMPARE(printed(*range->pages()).filter(QRegularExpression("^Project \\d{4}$")),
             (QStringList{"Project 0003", "Project 0004", "Project 0005"}));
    f.preview()->closeWindow();
    ProcedureCatalog::instance().remove(kDatePickerName);
}

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
