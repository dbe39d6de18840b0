#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace orvalis::bench {

// Prints the runs as usual and keeps every run's time per iteration, so that a program can print
// the ratios of its runs at the end: figures from one run on one machine, compared, not quoted.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            perIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The time per iteration of the first run whose name starts with `prefix`, in the unit the
    // benchmark reports in; 0 when none ran.
    double of(const std::string& prefix) const {
        auto it = perIteration.lower_bound(prefix);
        return it != perIteration.end() && it->first.compare(0, prefix.size(), prefix) == 0
                   ? it->second
                   : 0.0;
    }
};

} // namespace orvalis::bench
