#pragma once

#include "reports/ReportProcess.h"

class QPushButton;

namespace orvalis {

class PictureSpinBox;
class ProjectDateRangeReading;

// The project date range report: its progress window is also its prompt. It opens paused on the
// default range (from the tasks), which the user changes by typing, spinning or the calendar (a
// double-click in either date); "Go" starts the run with the dates shown, "Pause" holds it and
// "Restart" goes on with it. After each run's preview the window is ready for another range;
// Cancel closes it, without a preview of a run in progress.
class ProjectForDateRange : public ReportProcess {
    Q_OBJECT
public:
    explicit ProjectForDateRange(Context& ctx);

    // GLO:PRINTSTARTDATE and GLO:PRINTENDDATE: the range's ends, both included.
    qint32 PRINTSTARTDATE = 0;
    qint32 PRINTENDDATE = 0;

    bool isPaused() const { return paused_; }

protected:
    void buildPrompt() override;
    void opened() override;
    void takeAccepted(int control) override;
    // Enter presses "Go" (or the focused button), as a dialog's default button is pressed.
    bool takeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void runEnded(bool printed) override;
    bool startsAtOnce() const override { return false; }
    QString helpTopic() const override { return QStringLiteral("~ProjectForDateRange"); }

private:
    ProjectDateRangeReading& rangeReading() const;
    void pressPause();
    void pause(const QString& buttonText);
    void resetForNextRun();
    bool takeDates();
    void showDates();
    void pickDate(qint32& date);

    bool paused_ = true;
    bool runStarted_ = false;
    PictureSpinBox* start_ = nullptr;
    PictureSpinBox* end_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    int pauseNumber_ = 0;
};

} // namespace orvalis
