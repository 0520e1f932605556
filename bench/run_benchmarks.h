#pragma once
// The main of a benchmark program: Google Benchmark's flags from the command line, the benchmarks
// run with the program's reporter, which prints the figures of its goal below the table.
#include <benchmark/benchmark.h>

namespace fw::bench {

inline int Run_Benchmarks(int argc, char** argv, benchmark::BenchmarkReporter& reporter) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace fw::bench
