// Opening a browse list over a status table and paging down ten pages, at 1,000 and at
// 1,000,000 rows in one run. The list is a page window over keyset reads, so the large table may
// cost at most twice the small one; prints that ratio and the records each opening read.

#include "RatioReporter.h"
#include "components/BrowseProcedure.h"
#include "data/TableObject.h"
#include "runtime/window/WindowEngine.h"
#include "store/Database.h"
#include "styling/StyleSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace orvalis;

namespace {

constexpr int kPages = 10;

// A window built around one list of statuses in STS:KEYSTATUS order, as the status lists are.
class StatusBrowse : public BrowseProcedure {
public:
    explicit StatusBrowse(Context& ctx)
        : BrowseProcedure(ctx, QStringLiteral("BenchBrowse"), CategoryBrowse) {}

protected:
    bool openTables() override { return table::Status.open(ctx()); }
    void closeTables() override { table::Status.close(ctx()); }
    void buildWindow() override {
        auto* list = new BrowseList(*this, TableId::Status, window());
        controls().add(ControlKind::List, list, QStringLiteral("?BROWSE:1"));
        BrowseColumn status;
        status.header = QStringLiteral("Status");
        status.field = int(StatusField::STATUS);
        status.width = 64;
        status.picture = QStringLiteral("s15");
        list->addColumn(status);
        list->addOrder({STS_KEYSTATUS, int(StatusField::STATUS), 0, {}});
        auto* layout = new QVBoxLayout(window());
        layout->addWidget(list);
        window()->resize(300, 400);
        setBrowse(list);
    }
};

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A register holding `rows` statuses, filled once in one transaction.
QString registerOf(int rows) {
    static std::map<int, QString> filled;
    QString& path = filled[rows];
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("status-%1.db").arg(rows));
    setRegisterLocation(path);
    Context ctx;
    if (!table::Status.open(ctx))
        std::abort();
    store::Transaction tx(theRegister());
    for (int i = 0; i < rows; ++i) {
        ctx.STS.STATUS = QChar(u'A' + i % 26) + QStringLiteral("%1").arg(i, 7, 10, QChar(u'0'));
        if (!table::Status.tryInsert(ctx))
            std::abort();
    }
    if (!tx.commit())
        std::abort();
    table::Status.close(ctx);
    return path;
}

void openAndPage(benchmark::State& bench, int rows) {
    setRegisterLocation(registerOf(rows));
    quint64 reads = 0;
    for (auto _ : bench) {
        const quint64 before = theRegister().recordsRead();
        auto ctx = std::make_unique<Context>();
        auto procedure = std::make_unique<StatusBrowse>(*ctx);
        StatusBrowse* browse = procedure.get();
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        BrowseList* list = browse->browse();
        for (int page = 0; page < kPages; ++page)
            list->pageDown();
        benchmark::DoNotOptimize(list->text(list->highlighted(), 0));
        if (list->rows() == 0 || list->atEnd())
            std::abort(); // ten pages must lie inside the table
        reads += theRegister().recordsRead() - before;
        browse->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bench.counters["records read"] =
        benchmark::Counter(double(reads), benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Window positions go to a scratch place, not the user's project.INI.
    qputenv("XDG_CONFIG_HOME", scratch().path().toUtf8());
    // The offscreen platform warns about every window it shows; the table is what counts here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    const std::string small = "OpenAndPage/1000", large = "OpenAndPage/1000000";
    registerOf(1000);
    registerOf(1000000);
    benchmark::RegisterBenchmark(small.c_str(), openAndPage, 1000)->MinTime(1.0);
    benchmark::RegisterBenchmark(large.c_str(), openAndPage, 1000000)->MinTime(1.0);

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    auto time = [&](const std::string& name) {
        // Runs with options carry them in their name ("OpenAndPage/1000/min_time:1.000").
        const std::string prefix = name + "/";
        auto it = reporter.perIteration.lower_bound(prefix);
        if (it == reporter.perIteration.end() || it->first.compare(0, prefix.size(), prefix) != 0)
            return 0.0;
        return it->second;
    };
    if (time(small) > 0 && time(large) > 0)
        std::printf("\nOpen and page down %d pages, 1,000,000 rows / 1,000 rows (limit 2.0): "
                    "%.2f\n",
                    kPages, time(large) / time(small));
    setRegisterLocation(QString());
    return 0;
}
