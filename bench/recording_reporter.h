// A console reporter that also keeps each benchmark's mean real time, so a
// benchmark program can print the ratios its goals are stated in.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace kanafix::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> realTime;  // by function name

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace kanafix::bench
