/*
 * Runs a report as a progress window that reads in batches on a zero-interval timer, so control
 * returns to the event loop between batches. openTables makes the reading, buildWindow lays out
 * the progress controls, and opened prepares a run and starts the timer. Each tick feeds kBatch
 * rows to the renderer and updates the thermometer until the reading stops. runEnded then opens
 * the preview on the kept pages, or cancels. The timer, renderer and prepared_ flag are shared
 * state: tick clears the renderer and prepared_ at the end, so the next setTicking(true) builds a
 * fresh run.
 */
#include "reports/ReportProcess.h"

#include "components/Help.h"
#include "components/WindowButton.h"
#include "reports/ReportPreview.h"
#include "runtime/window/WindowEngine.h"
#include "styling/StyleSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

namespace orvalis {

ReportProcess::ReportProcess(Context& ctx, const QString& name, MakeReading make)
    : WindowProcedure(ctx, name, CategoryReport), make_(std::move(make)) {
    // With interval 0 the timer fires whenever the event loop has nothing else pending, so reading
    // yields to other windows between batches.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &ReportProcess::tick);
}

ReportProcess::~ReportProcess() = default;

// buildWindow dereferences reading_ for the user string, so it relies on this having run first.
bool ReportProcess::openTables() {
    reading_ = make_(ctx());
    return reading_->open();
}

void ReportProcess::closeTables() {
    // The timer stops before the renderer and reading are released, so no tick reaches them
    // afterwards.
    timer_.stop();
    renderer_.reset();
    reading_.reset();
}

void ReportProcess::buildWindow() {
    QWidget* w = window();
    w->setWindowTitle(QStringLiteral("Report progress..."));
    w->setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    WindowControls& c = controls();

    auto* bar =
        c.create<QProgressBar>(ControlKind::Progress, QStringLiteral("?PROGRESS:THERMOMETER"));
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    thermometer_ = c.number(bar);
    auto* user = c.create<QLabel>(ControlKind::String, QStringLiteral("?PROGRESS:USERSTRING"));
    user->setAlignment(Qt::AlignCenter);
    user->setText(reading_->userString());
    userString_ = c.number(user);
    auto* image = c.create<QLabel>(ControlKind::Image, QStringLiteral("?IMAGE1"));
    image->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    image->setAccessibleName(QStringLiteral("Printing"));
    auto* percent = c.create<QLabel>(ControlKind::String, QStringLiteral("?PROGRESS:PCTTEXT"));
    percent->setAlignment(Qt::AlignCenter);
    percentText_ = c.number(percent);

    auto* layout = new QGridLayout(w);
    layout->addWidget(image, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(bar, 0, 1);
    layout->addWidget(user, 1, 1);
    layout->addWidget(percent, 2, 1);
    buildPrompt();
    QPushButton* cancel = addWindowButton(c, QStringLiteral("?PROGRESS:CANCEL"),
                                          QStringLiteral("Cancel"), QStyle::SP_DialogCancelButton);
    cancel->setAccessibleName(QStringLiteral("Cancel"));
    cancel_ = c.number(cancel);
    acceptOnClick(cancel_);
    layout->addWidget(cancel, layout->rowCount(), 1, Qt::AlignRight);
    w->resize(320, w->sizeHint().height());
    auto* help = new QShortcut(QKeySequence::HelpContents, w);
    connect(help, &QShortcut::activated, this, [this] { showHelp(helpTopic()); });
    showPercent(0);
}

void ReportProcess::opened() {
    if (startsAtOnce()) {
        prepareRun();
        setTicking(true);
    }
}

void ReportProcess::prepareRun() {
    // Each run gets new shared pages, so a preview still holding the previous run's pages keeps
    // them intact while this run fills its own.
    pages_ =
        std::make_shared<KeptPages>(reading_->layout().pageWidth, reading_->layout().pageHeight);
    renderer_ = std::make_unique<ReportRenderer>(reading_->layout(), reading_->columns(), *pages_);
    reading_->restart();
    reading_->setVariables(*renderer_);
    showPercent(0);
    prepared_ = true;
}

void ReportProcess::setTicking(bool on) {
    // After a finished run prepared_ is false, so starting again begins from the first row;
    // resuming a paused run continues where it stopped.
    if (on && !prepared_)
        prepareRun();
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void ReportProcess::showPercent(int percent) {
    if (auto* bar = controls().widget<QProgressBar>(thermometer_))
        bar->setValue(percent);
    if (auto* text = controls().widget<QLabel>(percentText_))
        text->setText(QStringLiteral("%1% Completed").arg(percent));
}

void ReportProcess::tick() {
    if (!reading_ || !renderer_)
        return;
    // More means rows remain; any other step ends the run.
    const ReportReading::Step step = reading_->read(kBatch, *renderer_);
    if (step == ReportReading::Step::More) {
        showPercent(reading_->percent());
        return;
    }
    timer_.stop();
    prepared_ = false;
    // A run counts as printed only if the reading Ended, the renderer finished and at least one
    // page came out; a run ending with 0 pages closes as cancelled.
    const bool printed =
        step == ReportReading::Step::Ended && renderer_->finish() && renderer_->pages() > 0;
    // The renderer is dropped once finished; pages_ stays alive for the preview.
    renderer_.reset();
    if (printed)
        showPercent(100);
    runEnded(printed);
}

void ReportProcess::runEnded(bool printed) {
    if (!printed) {
        setResponse(RequestCancelled);
        closeWindow();
        return;
    }
    preview([this] {
        setResponse(RequestCompleted);
        closeWindow();
    });
}

void ReportProcess::preview(std::function<void()> then, bool maximized) {
    auto previewing =
        std::make_unique<ReportPreview>(ctx(), pages_, reading_->layout().title, maximized);
    // The preview is called with no request; its result is ignored and `then` runs when it closes.
    call(std::move(previewing), NoRequest, [then = std::move(then)](int) { then(); });
}

void ReportProcess::takeAccepted(int control) {
    if (control == cancel_) {
        timer_.stop();
        setResponse(RequestCancelled);
        closeWindow();
    }
}

bool ReportProcess::takeEvent(QEvent* event) {
    // Only Escape is consumed (true); every other event is left to the default handling.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        takeAccepted(cancel_);
        return true;
    }
    return false;
}

bool ReportProcess::closing() {
    timer_.stop();
    return true;
}

} // namespace orvalis
