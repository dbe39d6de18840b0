// The time line stepping a month forward and back on a project of 10,000 tasks, against a bare
// SQLite program that reads the same tasks in the same order and works out the same cells in a
// plain loop. Prints the ratio (held to 2 at most). ORVALIS_BENCH_TASKS sets another size.

#include "RatioReporter.h"
#include "data/TableObject.h"
#include "runtime/DayNumber.h"
#include "store/CaseFold.h"
#include "views/TimeLine.h"
#include "views/TimeLineModel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace orvalis;

namespace {

constexpr qint32 kProject = 2;

int taskCount() {
    const int n = qEnvironmentVariableIntValue("ORVALIS_BENCH_TASKS");
    return n > 0 ? n : 10000;
}

qint32 projectStart() {
    return *dayNumber(2003, 3, 3);
}

// One register: the project's tasks on 50 levels, running from one day to six weeks somewhere in
// its first year, some without dates, and the tasks of the projects before and after it.
struct Register {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("timeline.db")); }

    Register() {
        setRegisterLocation(path());
        Context ctx;
        if (!table::Tasks.open(ctx))
            std::abort();
        QRandomGenerator rng(7);
        store::Transaction tx(theRegister());
        qint32 id = 0;
        auto store = [&](qint32 project, int level) {
            table::Tasks.clear(ctx);
            ctx.TAS.TASKID = ++id;
            ctx.TAS.PROJECTID = project;
            ctx.TAS.TITLE = QStringLiteral("Task %1 of the works").arg(id);
            ctx.TAS.LEVEL = qint16(level);
            if (rng.bounded(50) != 0) {
                ctx.TAS.STARTDATE = projectStart() + qint32(rng.bounded(365));
                ctx.TAS.COMPLETIONDATE = ctx.TAS.STARTDATE + qint32(rng.bounded(42));
            }
            ctx.TAS.DURATION = 5;
            ctx.TAS.STATUS = QStringLiteral("In Progress");
            ctx.TAS.DESCRIPTION = QStringLiteral("Work of some length and purpose.");
            if (!table::Tasks.insert(ctx))
                std::abort();
        };
        for (int i = 0; i < 100; ++i)
            store(kProject - 1, 1 + i % 5);
        for (int i = 0; i < taskCount(); ++i)
            store(kProject, 1 + i % 50);
        for (int i = 0; i < 100; ++i)
            store(kProject + 1, 1 + i % 5);
        if (!tx.commit())
            std::abort();
        table::Tasks.close(ctx);
    }
};

// What a step of the time line does, with nothing between the program and SQLite: the project's
// tasks read in ByProjectIdLevel order, a row of 31 cells worked out for each.
class BareTimeLine {
public:
    explicit BareTimeLine(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &db_);
        store::registerCaseFold(db_);
        if (sqlite3_prepare_v2(db_,
                               "SELECT TITLE, STARTDATE, COMPLETIONDATE FROM tasks WHERE "
                               "PROJECTID = ?1 AND NOT (PROJECTID = 0 AND LEVEL = 0 AND "
                               "STARTDATE = 0) ORDER BY PROJECTID, LEVEL, STARTDATE, rowid",
                               -1, &read_, nullptr) != SQLITE_OK)
            std::abort();
    }
    ~BareTimeLine() {
        sqlite3_finalize(read_);
        sqlite3_close(db_);
    }

    // `out` lends its storage to the rows, as the time line's shown rows lend theirs.
    std::vector<TimeLineRow> rows(qint32 firstDay, std::vector<TimeLineRow> out = {}) {
        static constexpr qint32 shades[] = {0xA3C97C, 0xD2A66F, 0xE69B97, 0x88E6D0,
                                            0x9DCAE8, 0x808000, 0x000080, 0xFFFF00,
                                            0xFF0000, 0x800000, 0xC0C0C0};
        out.clear();
        qint32 colour = FirstBarColour;
        sqlite3_bind_int64(read_, 1, kProject);
        while (sqlite3_step(read_) == SQLITE_ROW) {
            TimeLineRow row;
            row.TASKTITLE =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read_, 0)))
                    .left(TimeLineTitleLength);
            const qint32 start = sqlite3_column_int(read_, 1);
            const qint32 completion = sqlite3_column_int(read_, 2);
            for (int n = 0; n < TimeLineDays; ++n) {
                const qint32 d = firstDay + n;
                TimeLineCell& cell = row.DAYGROUP[std::size_t(n)];
                if (start <= d && d <= completion) {
                    const bool weekend = d % 7 == 0 || d % 7 == 6;
                    cell.DAY = weekend ? QLatin1Char('S') : QLatin1Char(' ');
                    cell.NORMALBG = cell.SELECTEDBG = weekend ? 0 : colour;
                }
            }
            out.push_back(std::move(row));
            int c = int(out.size());
            if (c > 13)
                c = c % 13 + 1;
            colour = c <= 11 ? shades[c - 1] : 0x00FFFF;
        }
        sqlite3_reset(read_);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
};

struct StepTimes {
    double timeLine = 0;
    double bare = 0;
} stepTimes;

// One iteration: a month forward and back again, each a full fill, by the time line and by the
// bare program in turn.
void monthSteps(benchmark::State& bench) {
    static Register reg;
    BareTimeLine bare(reg.path());
    setRegisterLocation(reg.path());
    Context ctx;
    if (!table::Tasks.open(ctx))
        std::abort();
    TimeLineMonth month(projectStart(), projectStart() + 300, projectStart());
    TimeLineModel model;
    const auto fill = [&] {
        TimeLineFill read = readTimeLine(ctx, kProject, month.firstDay(), model.takeRows());
        if (!read.ended || int(read.rows.size()) != taskCount())
            bench.SkipWithError("the time line did not read every task");
        model.show(month, std::move(read.rows));
    };
    fill();
    using Clock = std::chrono::steady_clock;
    Clock::duration timeLine{}, barely{};
    // Each side keeps the rows of its last read for the next, as the window keeps those it shows,
    // so that both fill memory they already have rather than the system's fresh pages.
    std::vector<TimeLineRow> keptForward, keptBack;
    for (auto _ : bench) {
        const auto t0 = Clock::now();
        month.stepForward();
        fill();
        month.stepBack();
        fill();
        const auto t1 = Clock::now();
        auto forward = bare.rows(month.firstDay() + 31, std::move(keptForward));
        auto back = bare.rows(month.firstDay(), std::move(keptBack));
        const auto t2 = Clock::now();
        timeLine += t1 - t0;
        barely += t2 - t1;
        if (int(forward.size()) != taskCount() || int(back.size()) != taskCount())
            bench.SkipWithError("the bare program did not read every task");
        benchmark::DoNotOptimize(model.rows().data());
        keptForward = std::move(forward);
        keptBack = std::move(back);
    }
    // The two programs agree on the rows of the month shown last.
    const auto back = bare.rows(month.firstDay());
    for (std::size_t i = 0; i < back.size(); ++i)
        if (back[i].DAYGROUP != model.rows().at(i).DAYGROUP ||
            back[i].TASKTITLE != model.rows().at(i).TASKTITLE)
            bench.SkipWithError("the bare program works out other cells");
    table::Tasks.close(ctx);
    setRegisterLocation(QString());
    const double n = double(bench.iterations());
    stepTimes.timeLine = std::chrono::duration<double>(timeLine).count() / n;
    stepTimes.bare = std::chrono::duration<double>(barely).count() / n;
    bench.counters["timeline_s"] = stepTimes.timeLine;
    bench.counters["bare_s"] = stepTimes.bare;
    bench.counters["ratio"] = stepTimes.timeLine / stepTimes.bare;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("TimeLine/forward+back", monthSteps)
        ->Iterations(10)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (stepTimes.bare > 0)
        std::printf("\nA month forward and back on %d tasks: time line %.1f ms, bare SQLite %.1f "
                    "ms, ratio %.2f (limit 2)\n",
                    taskCount(), stepTimes.timeLine * 1000, stepTimes.bare * 1000,
                    stepTimes.timeLine / stepTimes.bare);
    return 0;
}
