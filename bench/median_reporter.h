#pragma once
// The console report as usual, keeping the counters of each benchmark's median run (or of its only
// run), so a program can print the figure of its goal below the table.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace fw::bench {

class Median_Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                medians_[run.run_name.function_name] = run.counters;
            }
        }
    }

protected:
    // The counters of the benchmark function `name`; empty when it did not run.
    benchmark::UserCounters median_of(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? benchmark::UserCounters{} : it->second;
    }

private:
    std::map<std::string, benchmark::UserCounters> medians_;
};

}  // namespace fw::bench
