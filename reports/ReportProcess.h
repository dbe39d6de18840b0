#pragma once

#include "components/WindowProcedure.h"
#include "reporting/ReportReading.h"

#include <QTimer>

#include <functional>
#include <memory>

namespace orvalis {

// The report process window, "Report progress...": reads a report a batch of rows on each timer
// tick (so that every other window stays usable meanwhile), shows how far it has come in its
// thermometer and percentage, and when the reading ends opens the print preview of the pages,
// closing with it. Cancel stops the reading and closes without a preview; a run that prints no
// row ends the same way. The window keeps its place under the report's procedure name.
class ReportProcess : public WindowProcedure {
    Q_OBJECT
public:
    using MakeReading = std::function<std::unique_ptr<ReportReading>(Context&)>;

    // `make` makes the reading when the procedure starts, on its Context (the task to print is
    // then taken from the Tasks buffer). `name` is the report's procedure name.
    ReportProcess(Context& ctx, const QString& name, MakeReading make);
    ~ReportProcess() override;

    // Rows read on each tick of the timer.
    static constexpr int kBatch = 100;

    ReportReading* reading() const { return reading_.get(); }
    // The pages of the run in progress or last finished (null before the first run).
    const KeptPages* pages() const { return pages_.get(); }
    bool isRunning() const { return timer_.isActive(); }

protected:
    bool openTables() override;
    void closeTables() override;
    void buildWindow() override;
    void opened() override;
    void takeAccepted(int control) override;
    bool closing() override;
    // Esc presses Cancel.
    bool takeEvent(QEvent* event) override;

    // The help topic F1 shows.
    virtual QString helpTopic() const { return QStringLiteral("~ReportProgress"); }
    // Adds the window's own controls below the progress controls (the date range's prompt).
    virtual void buildPrompt() {}
    // The run has read its last row: by default the preview opens (when a row was printed) and
    // the window closes with it.
    virtual void runEnded(bool printed);
    // Whether the run starts as soon as the window opens.
    virtual bool startsAtOnce() const { return true; }

    // A fresh run from the first row; the timer is not started.
    void prepareRun();
    void setTicking(bool on);
    void showPercent(int percent);
    // Opens the preview of the pages; `then` runs once it has closed.
    void preview(std::function<void()> then, bool maximized = false);

    int cancel_ = 0;

private:
    void tick();

    MakeReading make_;
    std::unique_ptr<ReportReading> reading_;
    std::shared_ptr<KeptPages> pages_;
    std::unique_ptr<ReportRenderer> renderer_;
    QTimer timer_;
    int thermometer_ = 0;
    int userString_ = 0;
    int percentText_ = 0;
    bool prepared_ = false;
};

} // namespace orvalis
