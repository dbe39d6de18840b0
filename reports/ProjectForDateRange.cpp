/*
 * Runs the project date-range report in a window that is both its prompt and its progress display.
 * buildPrompt seeds the two dates from the reading's default range and adds two date spin boxes
 * under a hint. opened adds the Go/Pause button and leaves the process paused. pressPause moves
 * through the states held in paused_ and runStarted_: the first press checks the dates, hands them
 * to the reading and prepares the run, and later presses only stop or resume ticking. runEnded
 * previews a printed run and then resets to Go. A double-click on a date opens a calendar only
 * before a run starts.
 */
#include "reports/ProjectForDateRange.h"

#include "components/DatePicker.h"
#include "components/PictureSpinBox.h"
#include "components/WindowButton.h"
#include "reporting/ProjectSummaryReading.h"
#include "runtime/DayNumber.h"
#include "runtime/MessageService.h"
#include "runtime/window/WindowEngine.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

namespace orvalis {

ProjectForDateRange::ProjectForDateRange(Context& ctx)
    : ReportProcess(ctx, QStringLiteral("ProjectForDateRange"),
                    [](Context& c) { return std::make_unique<ProjectDateRangeReading>(c); }) {}

// The static_cast relies on the constructor's factory, which makes a ProjectDateRangeReading.
ProjectDateRangeReading& ProjectForDateRange::rangeReading() const {
    return static_cast<ProjectDateRangeReading&>(*reading());
}

void ProjectForDateRange::buildPrompt() {
    const auto defaults = ProjectDateRangeReading::defaultRange(ctx());
    PRINTSTARTDATE = defaults.first;
    PRINTENDDATE = defaults.second;

    WindowControls& c = controls();
    auto* layout = static_cast<QGridLayout*>(window()->layout());
    auto* hint = c.create<QLabel>(ControlKind::Prompt, QStringLiteral("?PROMPT3"));
    hint->setText(QStringLiteral("Double click spin boxes for calendar."));
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    hint->setFont(bold);
    hint->setStyleSheet(QStringLiteral("color: #800000"));

    // The filter goes on both the spin box and its inner line edit, since a double-click on the
    // text reaches the line edit; eventFilter accepts either through its parent test.
    const auto dateBox = [&](const char* promptLabel, const QString& prompt, const char* label,
                             const QString& accessible) {
        auto* p = c.create<QLabel>(ControlKind::Prompt, QString::fromLatin1(promptLabel));
        p->setText(prompt);
        auto* box = new PictureSpinBox(*Picture::fromText(QStringLiteral("d1")), window());
        c.add(ControlKind::Spin, box, QString::fromLatin1(label));
        box->setToolTip(QStringLiteral("Double click for calendar."));
        box->setAccessibleName(accessible);
        // Keeps typed and spun values between day 0 and LastDayNumber.
        box->setRange(0, LastDayNumber);
        // The buddy lets the & mnemonic in the prompt move focus to its date box.
        p->setBuddy(box);
        box->installEventFilter(this);
        if (QLineEdit* edit = box->findChild<QLineEdit*>())
            edit->installEventFilter(this);
        return std::pair{p, box};
    };
    auto [startPrompt, start] =
        dateBox("?GLO:PRINTSTARTDATE:PROMPT", QStringLiteral("&Starting Date:"), "?PSTART",
                QStringLiteral("Starting Date"));
    auto [endPrompt, end] = dateBox("?GLO:PRINTENDDATE:PROMPT", QStringLiteral("&Ending Date:"),
                                    "?PEND", QStringLiteral("Ending Date"));
    start_ = start;
    end_ = end;

    // The hint goes in column 1 of a new row under the existing grid, and the two dates in a
    // nested grid on the row below it.
    const int row = layout->rowCount();
    layout->addWidget(hint, row, 1);
    auto* dates = new QGridLayout;
    dates->addWidget(startPrompt, 0, 0);
    dates->addWidget(start_, 0, 1);
    dates->addWidget(endPrompt, 1, 0);
    dates->addWidget(end_, 1, 1);
    layout->addLayout(dates, row + 1, 1);
    // Fills both boxes with the default range set at the top of this method.
    showDates();
}

void ProjectForDateRange::opened() {
    // The Cancel button comes after the dates in the control order, then the pause button.
    pauseButton_ = addWindowButton(controls(), QStringLiteral("?PAUSEBUTTON"),
                                   QStringLiteral("&Go"), QStyle::SP_MediaPlay);
    pauseNumber_ = controls().number(pauseButton_);
    acceptOnClick(pauseNumber_);
    auto* layout = static_cast<QGridLayout*>(window()->layout());
    // The button is put in the grid's current last row, left-aligned in column 1.
    layout->addWidget(pauseButton_, layout->rowCount() - 1, 1, Qt::AlignLeft);
    pauseButton_->setDefault(true);
    // Tab goes the way the controls lie: the dates, Go, then Cancel to its right.
    QWidget::setTabOrder(end_, pauseButton_);
    QWidget::setTabOrder(pauseButton_,
                         controls().widget(controls().find(QStringLiteral("?PROGRESS:CANCEL"))));
    // Leaves ticking off, so nothing is read until the user presses Go.
    pause(QStringLiteral("&Go"));
    start_->setFocus();
}

void ProjectForDateRange::showDates() {
    start_->setValue(PRINTSTARTDATE);
    end_->setValue(PRINTENDDATE);
}

// Both boxes are read before either is checked. The first invalid one gets the warning and the
// focus, and neither stored date changes. On success showDates writes the values back to the boxes
// in their own format.
bool ProjectForDateRange::takeDates() {
    const ParsedInput from = start_->readText();
    const ParsedInput to = end_->readText();
    for (const auto& [input, box] : {std::pair{from, start_}, std::pair{to, end_}}) {
        if (!input.ok()) {
            MessageService::current().show({.title = QStringLiteral("Project date range"),
                                            .text = input.error,
                                            .icon = MessageIcon::Warning});
            box->setFocus();
            return false;
        }
    }
    PRINTSTARTDATE = qint32(from.number);
    PRINTENDDATE = qint32(to.number);
    showDates();
    return true;
}

// Stops ticking; the button text names what the next press will do.
void ProjectForDateRange::pause(const QString& buttonText) {
    setTicking(false);
    paused_ = true;
    pauseButton_->setText(buttonText);
}

// Three cases. While running, a press pauses and offers Restart. While paused before any run, it
// takes the dates, sets the reading's range, prepares the run and starts it. While paused during a
// run, it only resumes, so dates edited during a pause are not reread.
void ProjectForDateRange::pressPause() {
    if (!paused_) {
        pause(QStringLiteral("&Restart"));
        return;
    }
    if (!runStarted_) {
        if (!takeDates())
            return;
        rangeReading().setRange(PRINTSTARTDATE, PRINTENDDATE);
        prepareRun();
        runStarted_ = true;
    }
    paused_ = false;
    pauseButton_->setText(QStringLiteral("&Pause"));
    setTicking(true);
}

void ProjectForDateRange::takeAccepted(int control) {
    if (control == pauseNumber_)
        pressPause();
    else
        ReportProcess::takeAccepted(control);
}

// After a run ends, printed or not, the window returns to Go with 0 percent, so the next press
// reads the dates again.
void ProjectForDateRange::resetForNextRun() {
    runStarted_ = false;
    showPercent(0);
    pause(QStringLiteral("&Go"));
}

void ProjectForDateRange::runEnded(bool printed) {
    if (!printed) {
        resetForNextRun();
        return;
    }
    // resetForNextRun is handed to preview instead of being called here.
    preview([this] { resetForNextRun(); }, true);
}

// The dates are taken first so that typed text is kept; invalid text opens no calendar. When the
// picker returns, showDates shows whatever value the date now holds.
void ProjectForDateRange::pickDate(qint32& date) {
    if (!takeDates())
        return;
    if (auto picker = makeDatePicker(ctx(), QStringLiteral("Select start date..."), date))
        call(std::move(picker), NoRequest, [this](int) { showDates(); });
}

bool ProjectForDateRange::takeEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Enter that no control used (a date field leaves it) presses the focused button, else
        // the window's default one, "Go".
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            // A focused button outside this window does not count, and the Go/Pause button is
            // pressed instead.
            QPushButton* pressed =
                focused && window()->isAncestorOf(focused) ? focused : pauseButton_;
            if (pressed && pressed->isEnabled())
                pressed->click();
            // Enter is consumed even when the chosen button is disabled and nothing is clicked.
            return true;
        }
    }
    return ReportProcess::takeEvent(event);
}

// Only a left double-click on either date, before a run has started, opens the calendar; every
// other event goes to the base class.
bool ProjectForDateRange::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool onStart = watched == start_ || watched->parent() == start_;
        const bool onEnd = watched == end_ || watched->parent() == end_;
        if ((onStart || onEnd) && !runStarted_) {
            pickDate(onStart ? PRINTSTARTDATE : PRINTENDDATE);
            return true;
        }
    }
    return ReportProcess::eventFilter(watched, event);
}

} // namespace orvalis
