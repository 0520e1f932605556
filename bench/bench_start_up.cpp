// The configurator's start-up with the NMEA 2000 catalogue in its application folder, against the
// same start-up without it: the main window made with every dialog, shown and painted, as main()
// does. The catalogue is read on first use, so the goal is a ratio of at most 1.05. Beside it, what
// that first use costs: reading the catalogue file. The figures are printed, not enforced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <QApplication>

#include "UFramewrightFirmWare.h"
#include "app_folders.h"
#include "catalogue.h"
#include "catalogue_store.h"
#include "median_reporter.h"
#include "run_window_benchmarks.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// The medians of several runs are compared: a single run on a shared machine can be off by half.
constexpr int Repetitions = 9;

class No_Boxes : public fw::Message_Boxes {
public:
    void Error(const std::string& text) override { std::fprintf(stderr, "unexpected message: %s\n", text.c_str()); }
    bool Question(const std::string&) override { return false; }
};

// An application folder of its own, with or without CATALOGUE/pgns.txt.
fs::path app_folder(bool with_catalogue) {
    const fs::path dir = fs::temp_directory_path() / ("fw-bench-start-up-" + std::string(with_catalogue ? "with" : "without"));
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (with_catalogue) {
        fs::create_directories(dir / fw::Catalogue_Folder_Name);
        fs::copy_file(FW_CATALOGUE_FILE, dir / fw::Catalogue_Folder_Name / fw::catalogue::File_Name);
    }
    return dir;
}

// One start as main() makes it, until the main window has painted; the window goes again after.
Clock::duration start_once(const fs::path& dir) {
    fw::Comon comon;
    fw::Language_Table lang;
    No_Boxes boxes;
    fw::App_Context ctx{comon, lang, boxes, {}};
    const auto start = Clock::now();
    {
        fw::TFFramewrightFirmWare main_window(ctx, dir.string());
        main_window.show();
        QApplication::processEvents();
        main_window.repaint();
        return Clock::now() - start;
    }
}

// Starts with and without the catalogue taken turn about in each iteration, so that a shared
// machine changing speed between two separate runs cannot tilt the ratio.
void BM_Start_Up_With_Against_Without_Catalogue(benchmark::State& state) {
    const fs::path with = app_folder(true);
    const fs::path without = app_folder(false);
    Clock::duration with_time{}, without_time{};
    for (auto _ : state) {
        without_time += start_once(without);
        with_time += start_once(with);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["with_ms"] = std::chrono::duration<double, std::milli>(with_time).count() / iterations;
    state.counters["without_ms"] = std::chrono::duration<double, std::milli>(without_time).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(with_time) / std::chrono::duration<double>(without_time);
    fs::remove_all(with);
    fs::remove_all(without);
}
BENCHMARK(BM_Start_Up_With_Against_Without_Catalogue)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// What the first window that names a PGN pays once: the catalogue file read and parsed.
void BM_Read_Catalogue(benchmark::State& state) {
    for (auto _ : state) {
        const auto c = fw::catalogue::Catalogue::Read(FW_CATALOGUE_FILE);
        if (!c) state.SkipWithError(c.message().c_str());
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Read_Catalogue)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

class Figure_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const benchmark::UserCounters start = median_of("BM_Start_Up_With_Against_Without_Catalogue");
        if (start.count("ratio") != 0) {
            std::printf("start-up (median of %d runs): with the catalogue %.2f ms, without %.2f ms, "
                        "with / without = %.3f (goal: 1.05 or less)\n",
                        Repetitions, start.at("with_ms").value, start.at("without_ms").value, start.at("ratio").value);
        }
        for (const auto& [name, run] : medians_starting("BM_Read_Catalogue")) {
            std::printf("reading the catalogue at its first use (median of %d runs): %.2f ms\n", Repetitions,
                        run.GetAdjustedRealTime());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Figure_Reporter reporter;
    return fw::bench::Run_Window_Benchmarks(argc, argv, reporter);
}
