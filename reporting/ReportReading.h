#pragma once

#include "reporting/JoinedView.h"
#include "reporting/ReportLayout.h"
#include "reporting/ReportRenderer.h"

#include <QStringList>

#include <functional>

#include <memory>
#include <vector>

namespace orvalis {

// The reading of one report: the joined view it walks, the steps it takes for each record, the
// row it prints from them and how far it has come. A report process reads it a batch at a time
// (on timer ticks, so that the program stays responsive) and hands the rows to a renderer.
// Runs in the Context it is given, whose buffers its steps use as the report's procedure does;
// opens the tables it reads there for as long as it lives.
class ReportReading {
public:
    explicit ReportReading(Context& ctx);
    virtual ~ReportReading();
    ReportReading(const ReportReading&) = delete;
    ReportReading& operator=(const ReportReading&) = delete;

    // The report's procedure name, under which its windows keep their places ("ProjectSummary").
    virtual QString name() const = 0;
    // What the progress window says while it reads ("Project summary report...").
    virtual QString userString() const = 0;
    virtual const ReportLayout& layout() const = 0;
    virtual QStringList columns() const = 0;

    // Opens the tables; false when one could not be opened (the table object has said why).
    bool open();
    // Starts reading from the first record again; takes the date and time the report shows.
    void restart();

    enum class Step { More, Ended, Failed };
    // Reads up to `count` records and prints their rows; Ended once the view is done, Failed
    // when a read failed or the renderer refused a page.
    Step read(int count, ReportRenderer& renderer);
    // The same, handing each row to `take` (false from it fails the step).
    Step read(int count, const std::function<bool(const ReportRow&)>& take);
    // How far the reading has come, 0 to 100, estimated from the record read last.
    virtual int percent() const = 0;
    // The values the bands show besides the rows' columns.
    virtual void setVariables(ReportRenderer& renderer) const;

    int rowsRead() const { return rowsRead_; }

protected:
    virtual std::vector<TableId> tables() const = 0;
    // The views to walk, one after the other.
    virtual std::vector<std::vector<ViewLevel>> views() = 0;
    // The row of the record in the buffers, after the report's steps for it.
    virtual ReportRow row() = 0;
    // Called by restart(), before the first record.
    virtual void started() {}

    Context& ctx_;
    qint32 date_ = 0;
    qint32 time_ = 0;

private:
    std::vector<TableId> opened_;
    std::vector<JoinedView> views_;
    std::size_t current_ = 0;
    int rowsRead_ = 0;
};

// Renders the whole reading into a sink at once (the command line's way, and the tests'):
// the number of pages, or -1 when it failed.
int renderAll(ReportReading& reading, PageSink& sink);

// How far a text lies through the alphabet, 0 to 100, from its first two letters (case does not
// matter): the estimate of a report read in a name's order.
int alphabetPercent(const QString& text);

} // namespace orvalis
