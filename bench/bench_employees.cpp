// Opening the employee browse, paging down ten pages and locating a name (or a number), in each
// of its two orders, at 1,000 employees and at a large register in one run. The list is a page
// window over keyset reads, so the large register may cost at most twice the small one; prints
// the ratio of each order and the records each pass read.
//
// The large register has 100,000 employees unless ORVALIS_BENCH_EMPLOYEES names another size
// (1000000 for the full figure; building it takes a while).

#include "RatioReporter.h"
#include "components/BrowseList.h"
#include "data/TableObject.h"
#include "employees/BrowseEmployee.h"
#include "store/Database.h"

#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace orvalis;

namespace {

constexpr int kPages = 10;
constexpr int kSmall = 1000;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A last name of four letters spread over the alphabet, the same for the same number.
QString lastNameOf(int i) {
    quint32 h = quint32(i) * 2654435761u;
    QString name;
    for (int k = 0; k < 4; ++k) {
        name += QChar(char16_t((k == 0 ? u'A' : u'a') + h % 26));
        h /= 26;
    }
    return name;
}

// A register holding `rows` employees, filled once in one transaction.
QString registerOf(int rows) {
    static std::map<int, QString> filled;
    QString& path = filled[rows];
    if (!path.isEmpty())
        return path;
    path = scratch().filePath(QStringLiteral("employees-%1.db").arg(rows));
    setRegisterLocation(path);
    Context ctx;
    if (!table::Employee.open(ctx))
        std::abort();
    store::Transaction tx(theRegister());
    auto& EMP = ctx.EMP;
    for (int i = 0; i < rows; ++i) {
        EMP.EMPLOYEEID = i + 1;
        // Numbers spread over the whole range, each once.
        EMP.SOCIALSECURITYNUMBER = 100000000 + (qint64(i) * 7919) % 899999999;
        EMP.FIRSTNAME = QStringLiteral("Pat");
        EMP.LASTNAME = lastNameOf(i);
        EMP.ADDRESS = QStringLiteral("%1 Main Street").arg(i % 9999 + 1);
        EMP.CITY = QStringLiteral("Springfield");
        EMP.STATECODE = QStringLiteral("TX");
        EMP.ZIP = QStringLiteral("75001");
        EMP.MARITALSTATUS = QStringLiteral("S");
        if (!table::Employee.tryInsert(ctx))
            std::abort();
    }
    if (!tx.commit())
        std::abort();
    table::Employee.close(ctx);
    return path;
}

// One pass: open the browse, choose the order's tab, page down ten pages, locate, close.
void openPageLocate(benchmark::State& bench, int rows, int tab) {
    setRegisterLocation(registerOf(rows));
    const QString typed = tab == 0 ? QStringLiteral("M") : QStringLiteral("5");
    quint64 reads = 0;
    for (auto _ : bench) {
        const quint64 before = theRegister().recordsRead();
        auto ctx = std::make_unique<Context>();
        auto procedure = std::make_unique<BrowseEmployee>(*ctx);
        BrowseEmployee* browse = procedure.get();
        WindowProcedure::startOnNewContext(std::move(ctx), std::move(procedure), nullptr);
        browse->sheet()->setCurrentIndex(tab);
        BrowseList* list = browse->browse();
        for (int page = 0; page < kPages; ++page)
            list->pageDown();
        if (list->rows() == 0 || list->atEnd())
            std::abort(); // ten pages must lie inside the register
        list->locate(typed);
        benchmark::DoNotOptimize(list->text(list->highlighted(), 3));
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
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtWarningMsg || !text.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    bool given = false;
    const int large = qEnvironmentVariableIntValue("ORVALIS_BENCH_EMPLOYEES", &given);
    const int big = given && large > kSmall ? large : 100000;
    registerOf(kSmall);
    registerOf(big);
    const char* orders[] = {"ByName", "BySocialSecurityNumber"};
    std::vector<std::string> names;
    for (int tab = 0; tab < 2; ++tab)
        for (int rows : {kSmall, big}) {
            names.push_back(std::string("OpenPageLocate/") + orders[tab] + "/" +
                            std::to_string(rows));
            benchmark::RegisterBenchmark(names.back().c_str(), openPageLocate, rows, tab)
                ->MinTime(1.0);
        }

    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const char* order : orders) {
        const std::string prefix = std::string("OpenPageLocate/") + order + "/";
        const double small = reporter.of(prefix + std::to_string(kSmall) + "/");
        const double largeTime = reporter.of(prefix + std::to_string(big) + "/");
        if (small > 0 && largeTime > 0)
            std::printf("\n%s: open, page down %d pages and locate, %d / %d employees "
                        "(limit 2.0): %.2f\n",
                        order, kPages, big, kSmall, largeTime / small);
    }
    setRegisterLocation(QString());
    return 0;
}
