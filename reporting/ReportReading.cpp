/*
 * Drives a report's reading: it opens the tables, rebuilds its JoinedViews on each restart and
 * reads batches of rows into a renderer or a callback. Views are walked one after another; read()
 * skips finished views and stops at the first one that fails. renderAll runs a whole report in
 * batches of 500. alphabetPercent estimates progress from a name's first two letters.
 */
#include "reporting/ReportReading.h"

#include "data/TableObject.h"
#include "runtime/DayNumber.h"

namespace orvalis {

ReportReading::ReportReading(Context& ctx) : ctx_(ctx) {}

// Only the tables that opened are closed, so a partly failed open() is undone correctly.
ReportReading::~ReportReading() {
    for (TableId id : opened_)
        tableObject(id).close(ctx_);
}

bool ReportReading::open() {
    for (TableId id : tables()) {
        if (!tableObject(id).open(ctx_))
            return false;
        opened_.push_back(id);
    }
    return true;
}

void ReportReading::restart() {
    date_ = todayDayNumber();
    time_ = timeOfDayNow();
    rowsRead_ = 0;
    // started() runs before views() so that subclasses reset their state before building the
    // views.
    started();
    views_.clear();
    for (auto& levels : views())
        views_.emplace_back(ctx_, std::move(levels));
    current_ = 0;
}

ReportReading::Step ReportReading::read(int count, ReportRenderer& renderer) {
    return read(count, [&renderer](const ReportRow& row) { return renderer.addRow(row); });
}

ReportReading::Step ReportReading::read(int count,
                                        const std::function<bool(const ReportRow&)>& take) {
    // The read run is held for the whole batch.
    const store::ReadRun run(ctx_.reg().database());
    for (int i = 0; i < count; ++i) {
        // Moves past exhausted views; a failed view ends the step instead of being skipped.
        while (current_ < views_.size() && !views_[current_].next()) {
            if (views_[current_].failed())
                return Step::Failed;
            ++current_;
        }
        if (current_ >= views_.size())
            return Step::Ended;
        ++rowsRead_;
        if (!take(row()))
            return Step::Failed;
    }
    return Step::More;
}

void ReportReading::setVariables(ReportRenderer& renderer) const {
    renderer.setVariable(QStringLiteral("LOC:DATE"), qint64(date_));
    renderer.setVariable(QStringLiteral("LOC:TIME"), qint64(time_));
}

int renderAll(ReportReading& reading, PageSink& sink) {
    ReportRenderer renderer(reading.layout(), reading.columns(), sink);
    reading.restart();
    reading.setVariables(renderer);
    for (;;) {
        const ReportReading::Step step = reading.read(500, renderer);
        if (step == ReportReading::Step::Failed)
            return -1;
        if (step == ReportReading::Step::Ended)
            break;
    }
    return renderer.finish() ? renderer.pages() : -1;
}

int alphabetPercent(const QString& text) {
    auto place = [&](qsizetype i) {
        if (i >= text.size())
            return 0;
        const QChar c = text.at(i).toUpper();
        if (c < u'A')
            return 0;
        if (c > u'Z')
            return 25;
        return c.unicode() - u'A';
    };
    // Example: "Mb" gives (12·26+1)·100/676 = 46; characters below A count as 0, characters above
    // Z count as 25, and a missing letter counts as 0.
    return std::clamp((place(0) * 26 + place(1)) * 100 / (26 * 26), 0, 100);
}

} // namespace orvalis
