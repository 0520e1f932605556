#pragma once
// The console report as usual, keeping each benchmark's median run (or its only run), so a program
// can print the figures of its goal below the table.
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
                medians_.insert_or_assign(run.run_name.function_name, run);
            }
        }
    }

protected:
    // The counters of the benchmark function `name` (with its argument, as "BM_Open/receive");
    // empty when it did not run.
    benchmark::UserCounters median_of(const std::string& name) const {
        const auto it = medians_.find(name);
        return it == medians_.end() ? benchmark::UserCounters{} : it->second.counters;
    }
    // The median runs of every benchmark whose name starts with `prefix`, by name.
    std::map<std::string, Run> medians_starting(const std::string& prefix) const {
        std::map<std::string, Run> found;
        for (const auto& [name, run] : medians_) {
            if (name.rfind(prefix, 0) == 0) found.emplace(name, run);
        }
        return found;
    }

private:
    std::map<std::string, Run> medians_;
};

}  // namespace fw::bench
