// Start-up to the frame, as the program starts: the services prepared in order, the style file
// read, the frame opened and shown with the splash on it. With styling on (the user profile's
// default) against the same program with styling switched off in the profile; the two take
// turns, one start each per iteration, so that what else the machine does weighs on both alike.
// Prints the ratio (goal: at most 1.2).

#include "RatioReporter.h"
#include "app/Main.h"
#include "app/Program.h"
#include "runtime/Paths.h"
#include "runtime/UserProfile.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace orvalis;

namespace {

struct StartTimes {
    double styled = 0;
    double plain = 0;
} startTimes;

// One start to the frame, timed; then the frame is closed and the program shut down untimed.
std::chrono::steady_clock::duration startOnce(bool styled) {
    UserProfile().writeInt(QString::fromLatin1(UserProfile::ProjectSection),
                           QStringLiteral("Enabled"), styled ? 1 : 0);
    const auto t0 = std::chrono::steady_clock::now();
    Program program;
    program.startUp();
    Main* frame = program.openFrame();
    QCoreApplication::processEvents();
    const auto t1 = std::chrono::steady_clock::now();
    if (!frame)
        std::abort();
    frame->closeWindow();
    QCoreApplication::processEvents();
    program.shutDown();
    return t1 - t0;
}

void startUps(benchmark::State& bench) {
    // The first start writes the sample register; the timed ones open it.
    startOnce(true);
    std::chrono::steady_clock::duration styled{}, plain{};
    for (auto _ : bench) {
        plain += startOnce(false);
        styled += startOnce(true);
    }
    const double n = double(bench.iterations());
    startTimes.styled = std::chrono::duration<double>(styled).count() / n;
    startTimes.plain = std::chrono::duration<double>(plain).count() / n;
    bench.counters["styled_ms"] = startTimes.styled * 1000;
    bench.counters["plain_ms"] = startTimes.plain * 1000;
    bench.counters["ratio"] = startTimes.styled / startTimes.plain;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's files in a home of their own, never the user's.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("config/orvalis"));
    QDir(home.path()).mkpath(QStringLiteral("data/orvalis"));
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qunsetenv("ORVALIS_DATA");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::RegisterBenchmark("StartUp/styled+plain", startUps)
        ->Iterations(20)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (startTimes.plain > 0)
        std::printf("\nStart-up to the frame: styled %.1f ms, styling off %.1f ms, ratio %.2f "
                    "(limit 1.2)\n",
                    startTimes.styled * 1000, startTimes.plain * 1000,
                    startTimes.styled / startTimes.plain);
    return 0;
}
