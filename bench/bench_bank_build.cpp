// The largest configuration the editors allow (250 frames and 4096 registers each way), built into
// a bank image, next to what pugixml alone takes to parse the same five documents. The goal is a
// build that costs at most twice the parse; the ratio is printed, not enforced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "USaveBincc.h"
#include "bench_documents.h"
#include "median_reporter.h"
#include "run_benchmarks.h"

namespace {

// The medians of several runs are compared: a single run on a shared machine can be off by half.
constexpr int Repetitions = 9;

const std::string& project_dir() {
    static const std::string dir = fw::bench::Largest_Configuration();
    return dir;
}

void BM_Build_Bank(benchmark::State& state) {
    const auto documents = fw::Configuration_Files::in(project_dir());
    fw::bank::Bank_Builder builder;
    for (auto _ : state) {
        const fw::Result r = builder.Build_Bank(documents);
        if (!r) state.SkipWithError(r.message().c_str());
        benchmark::DoNotOptimize(builder.image().data());
    }
    state.counters["rx_registers"] = builder.general().rx_register_count;
    state.counters["tx_registers"] = builder.general().tx_register_count;
}
BENCHMARK(BM_Build_Bank)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

std::vector<std::string> document_paths() {
    const auto documents = fw::Configuration_Files::in(project_dir());
    return {documents.File_ParGen, documents.File_RCobDef, documents.File_TCobDef, documents.File_RInfoCob,
            documents.File_TInfoCob};
}

void BM_Parse_Documents_Only(benchmark::State& state) {
    const std::vector<std::string> paths = document_paths();
    for (auto _ : state) fw::bench::Parse_Documents(paths, state);
}
BENCHMARK(BM_Parse_Documents_Only)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The figure of the goal: a parse and a build taken turn about in each iteration, so that a shared
// machine changing speed between two separate runs cannot tilt the ratio.
void BM_Build_Against_Parse(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto documents = fw::Configuration_Files::in(project_dir());
    const std::vector<std::string> paths = document_paths();
    fw::bank::Bank_Builder builder;
    Clock::duration parse{}, build{};
    for (auto _ : state) {
        const auto start = Clock::now();
        fw::bench::Parse_Documents(paths, state);
        const auto parsed = Clock::now();
        const fw::Result r = builder.Build_Bank(documents);
        if (!r) state.SkipWithError(r.message().c_str());
        benchmark::DoNotOptimize(builder.image().data());
        build += Clock::now() - parsed;
        parse += parsed - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["build_ms"] = std::chrono::duration<double, std::milli>(build).count() / iterations;
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parse).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(build) / std::chrono::duration<double>(parse);
}
BENCHMARK(BM_Build_Against_Parse)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The console report as usual, then the figure of the goal.
class Ratio_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        benchmark::UserCounters figure = median_of("BM_Build_Against_Parse");
        if (figure.empty()) return;
        std::printf("taken turn about (median of %d runs): bank build %.3f ms, pugixml parse of the same documents "
                    "%.3f ms\n",
                    Repetitions, figure["build_ms"].value, figure["parse_ms"].value);
        std::printf("build / parse = %.2f (goal: 2 or less)\n", figure["ratio"].value);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Ratio_Reporter reporter;
    return fw::bench::Run_Benchmarks(argc, argv, reporter);
}
