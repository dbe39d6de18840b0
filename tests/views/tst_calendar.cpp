// Drives the date picker's real window, opened by a form-like caller whose date field has the
// focus, the way the update forms open it.

#include "support/ShippedStyle.h"
#include "views/Calendar.h"

#include "components/DialogUnits.h"
#include "data/Context.h"
#include "runtime/DayNumber.h"
#include "runtime/IniFile.h"
#include "runtime/Paths.h"
#include "runtime/Picture.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalis;

namespace {

// Drives the date picker through a small Caller window, the way the update forms open it. open()
// builds a Run record, starts Caller on a new Context, focuses its date field and has Caller call
// the Calendar with a continuation. The picker's finished signal stores its result in the Run, and
// the continuation stores the caller's response. The tests press picker buttons by use label, read
// the ?LASTDATE label and the 42 grid cells counted from ?FIRSTDAY, then compare the Run's date.
// cleanup closes the picker before its caller and flushes deferred deletes, so each test starts
// with no window open.
qint32 day(int year, int month, int d) {
    return *dayNumber(year, month, d);
}

// Text of a day number under the D4 picture; tests compare the ?LASTDATE label with this, so they
// pass only if the picker shows its date in that same picture.
QString d4(qint32 dayNumber) {
    return Picture::fromText("D4")->format(dayNumber);
}

// A window with one date field, focused, from which the picker is called.
class Caller : public WindowProcedure {
public:
    explicit Caller(Context& ctx) : WindowProcedure(ctx, "Caller", 2) {}
    // Set in buildWindow. open() focuses it before calling the picker, and leaving() checks that
    // it is the control marked as touched.
    QLineEdit* field = nullptr;

protected:
    // The second entry, ?PRO:TITLE, is there so leaving() can see that only the focused field gets
    // the touched mark.
    void buildWindow() override {
        field = controls().create<QLineEdit>(ControlKind::Entry, "?PRO:STARTDATE");
        controls().create<QLineEdit>(ControlKind::Entry, "?PRO:TITLE");
    }
};

// One call of the picker and what it left behind.
struct Run {
    // The Calendar is built with this field, and the tests expect the picker to change it only
    // when a day is accepted (OK, Enter or a double-click), never on Cancel, Esc or the close box.
    qint32 date = 0;
    // QPointers turn null once their windows are deleted, which lets closeCaller skip windows that
    // are already gone.
    QPointer<Caller> caller;
    QPointer<Calendar> picker;
    int result = -1;   // the picker's result, once closed
    // RequestCompleted after a day is accepted, RequestCancelled after any way of leaving.
    int response = -1; // what the caller's continuation saw
};

} // namespace

// Each test opens one picker through open(). run_ holds only the latest call and is replaced on
// the next open.
class TestCalendar : public QObject {
    Q_OBJECT
private:
    // Set as XDG_CONFIG_HOME in initTestCase, before any test opens a window.
    QTemporaryDir config_;
    std::unique_ptr<Run> run_;

    // Opens the picker on `date` above a focused Caller. A null area is passed on unchanged to
    // startOnNewContext.
    Calendar* open(qint32 date, const QString& caption = "Select start date",
                   QMdiArea* area = nullptr) {
        run_ = std::make_unique<Run>();
        run_->date = date;
        // The context is moved into startOnNewContext, so a reference is taken first; Caller and
        // Calendar are both built on this same context.
        auto ctx = std::make_unique<Context>();
        Context& c = *ctx;
        // The cast presumes that startOnNewContext returns the procedure handed to it, which here
        // is the Caller.
        auto* caller = static_cast<Caller*>(
            WindowProcedure::startOnNewContext(std::move(ctx), std::make_unique<Caller>(c), area));
        run_->caller = caller;
        // A missing focus only warns rather than fails. leaving() then catches it through the
        // touched mark on the field.
        caller->field->setFocus();
        if (!QTest::qWaitForWindowActive(caller->window()) ||
            QApplication::focusWidget() != caller->field)
            qWarning("the caller's field has no focus");
        auto picker = std::make_unique<Calendar>(c, caption, run_->date);
        run_->picker = picker.get();
        // The lambdas capture the Run itself, not run_, so they write into the record of this
        // particular call.
        Run* r = run_.get();
        // The picker is still alive when finished is emitted, so its result can be read through
        // the QPointer.
        connect(picker.get(), &WindowProcedure::finished, this,
                [r] { r->result = r->picker->result(); });
        // The continuation receives the caller's response once the picker closes; navigation
        // expects RequestCompleted here and leaving expects RequestCancelled.
        caller->call(std::move(picker), 0, [r](int response) { r->response = response; });
        return run_->picker;
    }

    void closeCaller() {
        // The picker first: a caller does not close while the window it called is open.
        if (run_ && run_->picker && run_->picker->isOpen())
            run_->picker->closeWindow();
        if (run_ && run_->caller && run_->caller->isOpen())
            run_->caller->closeWindow();
        // Runs the pending deleteLater deletions now, so both windows are really gone and their
        // QPointers read null before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Looks up the control number for the use label, then the widget that has that number.
    static QWidget* control(Calendar* picker, const QString& useLabel) {
        return picker->controls().widget(picker->controls().find(useLabel));
    }

    static void press(Calendar* picker, const QString& useLabel) {
        auto* button = qobject_cast<QPushButton*>(control(picker, useLabel));
        QVERIFY2(button, qPrintable(useLabel));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The picker's label for the selected day; tests compare it with d4() of the expected day.
    static QString shown(Calendar* picker) {
        return static_cast<QLabel*>(control(picker, "?LASTDATE"))->text();
    }

    // The 42 cells follow ?FIRSTDAY in control-number order, with n counted from 1. For example, n
    // = 16 is the control at first + 15.
    static QLabel* cell(Calendar* picker, int n) {
        const int first = picker->controls().find("?FIRSTDAY");
        return picker->controls().widget<QLabel>(first + n - 1);
    }

    // A point of the clicking region: the middle of cell n, or the gap right of it.
    static QPoint gridPoint(Calendar* picker, int n, bool gap) {
        // Cell geometry is taken as window coordinates and then mapped into ?DATESREGION, which
        // holds while the cells sit directly in the window.
        QWidget* w = picker->window();
        QLabel* c = cell(picker, n);
        // The gap point is one pixel past 12 dialog units from the cell's left edge, at half its
        // height; gridClicks expects a click there to select no day.
        const QPoint inWindow =
            gap ? c->geometry().topLeft() + QPoint(dialogUnitsX(w, 12) + 1, c->height() / 2)
                : c->geometry().center();
        return control(picker, "?DATESREGION")->mapFrom(w, inWindow);
    }

private slots:
    // Runs once, before any picker or ini file is opened.
    void initTestCase() {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }

    void cleanup() { closeCaller(); }

    // Opening on the field's date (today when it has none), moving, and accepting.
    void navigation_data() {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<qint32>("accepted");
        const qint32 today = todayDayNumber();
        QTest::newRow("no date opens on today") << 0 << QStringList() << today;
        // Day number 3 is below the first date and falls back to today, while 4 is kept, so 4 is
        // the first day the picker accepts.
        QTest::newRow("below the first date opens on today") << 3 << QStringList() << today;
        QTest::newRow("the first date is kept") << 4 << QStringList() << 4;
        QTest::newRow("9 Nov 2000 is kept") << 73000 << QStringList() << 73000;
        QTest::newRow("after 9 Nov 2000 is kept") << 73001 << QStringList() << 73001;
        QTest::newRow("a 2026 date is kept") << day(2026, 3, 2) << QStringList() << day(2026, 3, 2);
        QTest::newRow("the last date is kept") << LastDayNumber << QStringList() << LastDayNumber;
        QTest::newRow("moving past 9 Nov 2000 is fine")
            << 73000 << QStringList{"?NEXTDAY"} << 73001;
        // 31 Jan plus one month is 31 Feb, which rolls over: three days past 28 Feb gives 3 Mar in
        // 1999, and two days past 29 Feb gives 2 Mar in 2000.
        QTest::newRow("31 Jan, next month, common year")
            << day(1999, 1, 31) << QStringList{"?NEXTMONTH"} << day(1999, 3, 3);
        QTest::newRow("31 Jan, next month, leap year")
            << day(2000, 1, 31) << QStringList{"?NEXTMONTH"} << day(2000, 3, 2);
        // 29 Feb 2001 does not exist, so it rolls over to 1 Mar 2001.
        QTest::newRow("29 Feb, next year")
            << day(2000, 2, 29) << QStringList{"?NEXTYEAR"} << day(2001, 3, 1);
        QTest::newRow("January, previous month")
            << day(1999, 1, 15) << QStringList{"?PREVIOUSMONTH"} << day(1998, 12, 15);
        QTest::newRow("December, next month")
            << day(1999, 12, 15) << QStringList{"?NEXTMONTH"} << day(2000, 1, 15);
        QTest::newRow("previous year, next day")
            << day(2000, 3, 1) << QStringList{"?PREVIOUSYEAR", "?NEXTDAY"} << day(1999, 3, 2);
        QTest::newRow("28 Dec, next week")
            << day(1999, 12, 28) << QStringList{"?NEXTWEEK"} << day(2000, 1, 4);
        QTest::newRow("previous week into February")
            << day(1999, 3, 3) << QStringList{"?PREVIOUSWEEK"} << day(1999, 2, 24);
        QTest::newRow("1 Jan, previous day")
            << day(2000, 1, 1) << QStringList{"?PREVIOUSDAY"} << day(1999, 12, 31);
        // From the first date, every backward step leaves the selection on 4.
        QTest::newRow("no step before the first date")
            << 4 << QStringList{"?PREVIOUSDAY", "?PREVIOUSWEEK", "?PREVIOUSMONTH", "?PREVIOUSYEAR"}
            << 4;
        QTest::newRow("today") << 73000 << QStringList{"?TODAYBUTTON"} << today;
    }
    void navigation() {
        QFETCH(qint32, start);
        QFETCH(QStringList, clicks);
        QFETCH(qint32, accepted);
        Calendar* picker = open(start);
        for (const QString& label : clicks)
            press(picker, label);
        // The year box shows the plain year number and the month box a two-digit month, so 3
        // becomes "03".
        QCOMPARE(shown(picker), d4(accepted));
        const auto ymd = *dateOf(accepted);
        QCOMPARE(static_cast<QComboBox*>(control(picker, "?DROPYEAR"))->currentText(),
                 QString::number(ymd.year));
        QCOMPARE(static_cast<QComboBox*>(control(picker, "?DROPMONTH"))->currentText(),
                 QString::number(ymd.month).rightJustified(2, '0'));
        QCOMPARE(run_->date, start); // nothing written before OK
        press(picker, "?OKBUTTON");
        QCOMPARE(run_->date, accepted);
        // 1 is the picker's result when a day is accepted.
        QCOMPARE(run_->result, 1);
        QCOMPARE(run_->response, int(RequestCompleted));
    }

    // Enter accepts the selected day wherever the focus is in the picker.
    void enterAccepts() {
        Calendar* picker = open(day(1997, 3, 10));
        press(picker, "?NEXTDAY");
        // Return goes to the month drop-down, not to a button, and still accepts 11 March.
        QTest::keyClick(control(picker, "?DROPMONTH"), Qt::Key_Return);
        QCOMPARE(run_->date, day(1997, 3, 11));
        QCOMPARE(run_->result, 1);
    }

    // Leaving without OK: the variable stays, the caller's field counts as touched.
    void leaving_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("cancel") << "cancel" << 0;
        QTest::newRow("Esc") << "escape" << 0;
        // The close box leaves the selected day (10 March plus ?NEXTDAY gives 11 March) as the
        // picker's result, whereas Cancel and Esc leave 0; in all three cases the variable stays
        // 10 March.
        QTest::newRow("close box") << "close box" << int(day(1997, 3, 11));
    }
    void leaving() {
        QFETCH(QString, how);
        QFETCH(int, result);
        Calendar* picker = open(day(1997, 3, 10), "Select birth date...");
        QCOMPARE(picker->window()->windowTitle(), QString("Select birth date..."));
        // The focused date field carries touched = true, while the other entry has no such
        // property at all.
        QCOMPARE(run_->caller->field->property("touched").toBool(), true);
        QVERIFY(!run_->caller->window()
                     ->findChild<QLineEdit*>("?PRO:TITLE")
                     ->property("touched")
                     .isValid());
        press(picker, "?NEXTDAY");
        if (how == "cancel")
            press(picker, "?CANCEL");
        else if (how == "escape")
            QTest::keyClick(control(picker, "?NEXTDAY"), Qt::Key_Escape);
        else
            picker->closeWindow();
        QCOMPARE(run_->date, day(1997, 3, 10));
        QCOMPARE(run_->result, result);
        QCOMPARE(run_->response, int(RequestCancelled));
        // Leaving the picker writes a Calendar/Maximize key to the project ini.
        QVERIFY(IniFile(Paths::projectIni()).hasKey("Calendar", "Maximize"));
    }

    // The month laid out Sunday first, six rows of seven, and the selected day marked and ringed.
    void grid_data() {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("firstCell");
        // firstCell is the cell that holds day 1. In March 1997, 1 March is a Saturday, so it is
        // cell 7 and day 31 reaches cell 37 in the sixth row.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("selectedDay");
        QTest::newRow("31 days from a Saturday use the sixth row")
            << day(1997, 3, 31) << QStringList() << 7 << 31 << 31;
        QTest::newRow("common February from a Sunday fills four rows")
            << day(1998, 2, 14) << QStringList() << 1 << 28 << 14;
        QTest::newRow("leap February from a Tuesday")
            << day(2000, 2, 29) << QStringList() << 3 << 29 << 29;
        // 28 Dec 1999 plus a week is 4 Jan 2000. 1 Jan 2000 is a Saturday, so January starts at
        // cell 7.
        QTest::newRow("28 Dec, next week shows January")
            << day(1999, 12, 28) << QStringList{"?NEXTWEEK"} << 7 << 31 << 4;
    }
    void grid() {
        QFETCH(qint32, start);
        QFETCH(QStringList, clicks);
        QFETCH(int, firstCell);
        QFETCH(int, length);
        QFETCH(int, selectedDay);
        Calendar* picker = open(start);
        for (const QString& label : clicks)
            press(picker, label);
        for (int n = 1; n <= 42; ++n) {
            // For example, with firstCell 7, cell 7 shows 1, cell 37 shows 31, and cell 38 would
            // be 32, so it must be blank.
            const int dayOfMonth = n - firstCell + 1;
            const QString expected =
                dayOfMonth >= 1 && dayOfMonth <= length ? QString::number(dayOfMonth) : QString();
            QCOMPARE(cell(picker, n)->text(), expected);
        }

        // Exactly one cell differs in colour from the rest: the one showing the selected day.
        WindowControls& c = picker->controls();
        const QString selected = QString::number(selectedDay);
        QLabel* marked = nullptr;
        // Day numbers appear once in the grid, so at most one cell matches.
        for (int n = 1; n <= 42; ++n)
            if (cell(picker, n)->text() == selected)
                marked = cell(picker, n);
        QVERIFY(marked);
        // Colours are read through WindowControls by control number, not from the QLabel palette.
        const qint32 markedColor = c.textColor(c.number(marked));
        for (int n = 1; n <= 42; ++n)
            if (cell(picker, n) != marked)
                QVERIFY(c.textColor(c.number(cell(picker, n))) != markedColor);
        QWidget* ring = control(picker, "?ELLIPSE");
        QVERIFY(ring->isVisible());
        // ?ELLIPSE is the ring; its box must contain the centre of the marked cell.
        QVERIFY(ring->geometry().contains(marked->geometry().center()));
    }

    // Clicks in the grid: a single click selects a day, a double-click accepts.
    void gridClicks_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("gap");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<qint32>("accepted");
        // March 1997: 1 March is cell 7, 20 March cell 26; cell 1 is blank.
        QTest::newRow("click on a day selects it") << 26 << false << false << day(1997, 3, 20);
        QTest::newRow("click on a blank cell") << 1 << false << false << day(1997, 3, 10);
        QTest::newRow("click between cells") << 26 << true << false << day(1997, 3, 10);
        QTest::newRow("double-click on a day accepts it")
            << 26 << false << true << day(1997, 3, 20);
        // Blank cells and gaps leave 10 March selected, so that day is the one a double-click on a
        // blank cell accepts.
        QTest::newRow("double-click on a blank cell accepts the day before")
            << 1 << false << true << day(1997, 3, 10);
    }
    void gridClicks() {
        QFETCH(int, target);
        QFETCH(bool, gap);
        QFETCH(bool, doubleClick);
        QFETCH(qint32, accepted);
        Calendar* picker = open(day(1997, 3, 10));
        QWidget* region = control(picker, "?DATESREGION");
        const QPoint at = gridPoint(picker, target, gap);
        if (doubleClick) {
            // As the window system delivers it: a press, then the double-click.
            QTest::mouseClick(region, Qt::LeftButton, {}, at);
            QTest::mouseDClick(region, Qt::LeftButton, {}, at);
        } else {
            // A single click only selects a day, so OK is pressed to write it back.
            QTest::mouseClick(region, Qt::LeftButton, {}, at);
            QCOMPARE(shown(picker), d4(accepted));
            press(picker, "?OKBUTTON");
        }
        QCOMPARE(run_->date, accepted);
        QCOMPARE(run_->result, 1);
    }

    // A choice in a drop-down keeps the day and moves to the chosen year or month.
    void dropDowns_data() {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<qint32>("selected");
        QTest::newRow("29 Feb, year 2001") << day(2000, 2, 29) << "?DROPYEAR"
                                           << "2001" << day(2001, 3, 1);
        QTest::newRow("year 1950") << day(2000, 6, 15) << "?DROPYEAR"
                                   << "1950" << day(1950, 6, 15);
        QTest::newRow("31 Jan, month 02") << day(1999, 1, 31) << "?DROPMONTH"
                                          << "02" << day(1999, 3, 3);
        QTest::newRow("month 12") << day(1990, 6, 15) << "?DROPMONTH"
                                  << "12" << day(1990, 12, 15);
        QTest::newRow("year 0000 is no year") << qint32(4) << "?DROPYEAR"
                                              << "0000" << qint32(4);
    }
    void dropDowns() {
        QFETCH(qint32, start);
        QFETCH(QString, box);
        QFETCH(QString, choice);
        QFETCH(qint32, selected);
        Calendar* picker = open(start);
        auto* combo = static_cast<QComboBox*>(control(picker, box));
        const int index = combo->findText(choice);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted here to act as that choice.
        emit combo->activated(index);
        QCOMPARE(shown(picker), d4(selected));
        const auto ymd = *dateOf(selected);
        QCOMPARE(static_cast<QComboBox*>(control(picker, "?DROPYEAR"))->currentText(),
                 QString::number(ymd.year));
        QCOMPARE(static_cast<QComboBox*>(control(picker, "?DROPMONTH"))->currentText(),
                 QString::number(ymd.month).rightJustified(2, '0'));
    }

    // The year list: a century either side in steps of 365 days, ascending, duplicates kept.
    void yearList_data() {
        QTest::addColumn<qint32>("start");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("noYears");
        QTest::addColumn<QString>("twice");
        QTest::newRow("9 Nov 2000") << 73000 << "1900"
                                    << "2100" << 0 << QString();
        // Starting from 4 (1 Jan 1801), the hundred steps back fall before the first date and show
        // "0000". Forward, 1 Jan 1803 plus 365 days is 1 Jan 1804, and plus 365 again is 31 Dec
        // 1804 because 1804 is a leap year, so 1804 appears twice.
        QTest::newRow("1 Jan 1801") << 4 << "0000"
                                    << "1900" << 100 << "1804";
    }
    void yearList() {
        QFETCH(qint32, start);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, noYears);
        QFETCH(QString, twice);
        Calendar* picker = open(start);
        auto* years = static_cast<QComboBox*>(control(picker, "?DROPYEAR"));
        QStringList items;
        for (int i = 0; i < years->count(); ++i)
            items << years->itemText(i);
        // 201 entries: 100 steps each way plus the start year.
        QCOMPARE(items.size(), 201);
        QStringList sorted = items;
        sorted.sort();
        // A plain string sort works as an order check because every entry has four digits.
        QCOMPARE(items, sorted);
        QCOMPARE(items.first(), first);
        QCOMPARE(items.last(), last);
        QCOMPARE(int(items.count("0000")), noYears);
        if (!twice.isEmpty())
            QCOMPARE(int(items.count(twice)), 2);
        auto* months = static_cast<QComboBox*>(control(picker, "?DROPMONTH"));
        QCOMPARE(months->count(), 12);
        QCOMPARE(months->itemText(0), QString("01"));
        QCOMPARE(months->itemText(11), QString("12"));
    }

    // Every button shows only its icon, with its tip.
    void buttons() {
        Calendar* picker = open(73000);
        // Eleven buttons, each checked for its exact tip text, an empty caption and a 16×16 icon
        // that is not null.
        const QList<std::pair<QString, QString>> tips = {
            {"?OKBUTTON", "Accept date."},         {"?CANCEL", "Exit without date."},
            {"?PREVIOUSYEAR", "Previous year."},   {"?NEXTYEAR", "Next year."},
            {"?PREVIOUSMONTH", "Previous month."}, {"?NEXTMONTH", "Next month."},
            {"?PREVIOUSWEEK", "Previous week."},   {"?NEXTWEEK", "Next week."},
            {"?PREVIOUSDAY", "Previous Day."},     {"?NEXTDAY", "Next day."},
            {"?TODAYBUTTON", "Today's date."}};
        for (const auto& [label, tip] : tips) {
            auto* button = qobject_cast<QPushButton*>(control(picker, label));
            QVERIFY2(button, qPrintable(label));
            QCOMPARE(button->toolTip(), tip);
            QVERIFY(button->text().isEmpty());
            QVERIFY(!button->icon().pixmap(16, 16).isNull());
        }
        QCOMPARE(picker->category(), 5);
    }

    // Under a style that colours the texts, the marked day still stands out from the others.
    // With ORVALIS_LOOK_DIR set, the picture is saved there (docs/images/calendar.png).
    void styledLook() {
        const test::ShippedStyle style(3);
        QMdiArea area;
        area.resize(420, 340);
        area.show();
        // The picker goes into the given area so that the grab below includes the MDI frame; both
        // windows are moved so they fit in the 420×340 area.
        Calendar* picker = open(day(1997, 3, 10), "Select start date", &area);
        picker->subWindow()->move(30, 20);
        run_->caller->subWindow()->move(4, 4);
        QVERIFY(QTest::qWaitForWindowExposed(picker->window()));
        WindowControls& c = picker->controls();
        // 1 March 1997 is cell 7, so 10 March is cell 16 and cell 17 is 11 March.
        const int marked = c.number(cell(picker, 16)); // 10 March
        const int other = c.number(cell(picker, 17));
        QVERIFY(c.textColor(other) != DefaultColor); // the style has coloured the days
        // The marked day's colour is the other day's colour with all 24 low bits flipped.
        QCOMPARE(c.textColor(marked), c.textColor(other) ^ 0xFFFFFF);
        const QImage look = picker->subWindow()->grab().toImage();
        // The image is saved only when the variable is set; otherwise the grab is simply
        // discarded.
        const QString dir = qEnvironmentVariable("ORVALIS_LOOK_DIR");
        if (!dir.isEmpty())
            QVERIFY(look.save(dir + "/calendar.png"));
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
