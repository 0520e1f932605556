// Each frame table dialog opened on a document filled to its 250 rows: the time to show it (read
// the document, fill the grid, paint the window) next to what pugixml alone takes to parse the same
// document. The goal is a showing that costs at most three parses; the ratio is printed, not enforced.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <pugixml.hpp>

#include "UComon.h"
#include "UParGen.h"
#include "ULanguage.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "app_context.h"
#include "document.h"
#include "full_frame_tables.h"
#include "median_reporter.h"
#include "run_window_benchmarks.h"
#include "message_boxes.h"

namespace {

namespace fs = std::filesystem;
constexpr int Frames = fw::bench::Full_Table_Frames;
// Medians of several runs: a single run on a shared machine can be off by half.
constexpr int Repetitions = 9;

class Silent_Boxes : public fw::Message_Boxes {
public:
    void Error(const std::string&) override {}
    bool Question(const std::string&) override { return false; }
};

// A configuration folder with both frame tables full, written once.
const std::string& project_dir() {
    static const std::string dir = [] {
        const fs::path p = fs::temp_directory_path() / "fw_bench_frame_grids";
        fs::remove_all(p);
        fs::create_directories(p);
        const fw::bench::Full_Frame_Tables tables = fw::bench::Make_Full_Frame_Tables();
        fw::doc::write_rows((p / "RCobDef.xml").string(), "COBID", tables.receive);
        fw::doc::write_rows((p / "TCobDef.xml").string(), "COBID", tables.transmit);
        return p.string();
    }();
    return dir;
}

struct Context {
    fw::Comon comon;
    fw::Language_Table lang;
    Silent_Boxes boxes;
    fw::App_Context ctx{comon, lang, boxes, {}};

    Context() {
        comon.File_RCobDef = (fs::path(project_dir()) / "RCobDef.xml").string();
        comon.File_TCobDef = (fs::path(project_dir()) / "TCobDef.xml").string();
        comon.File_RInfoCob = (fs::path(project_dir()) / "RInfoCob.xml").string();
        comon.File_TInfoCob = (fs::path(project_dir()) / "TInfoCob.xml").string();
        lang.Load_Default_Language();
    }
};

void parse(const std::string& path, benchmark::State& state) {
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_file(path.c_str());
    if (!r) state.SkipWithError(r.description());
    benchmark::DoNotOptimize(doc.first_child());
}

// Processor time of this process: the machine is shared, and a wall clock would count the time
// other programs had the processor as well.
double cpu_ms() { return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Showing {
    double fill_ms;   // show(): FormShow reads the document and fills the grid and its model
    double paint_ms;  // the events that follow: layout and painting of the window
};

// Shown as the main window shows it, painted, and hidden again.
Showing show(QDialog& dialog) {
    const double start = cpu_ms();
    dialog.show();
    const double filled = cpu_ms();
    QApplication::processEvents();
    const double painted = cpu_ms();
    dialog.hide();
    return {filled - start, painted - filled};
}

// A parse and a showing taken turn about in each iteration, so a machine changing speed between
// two runs cannot tilt the ratio.
template <class Dialog>
void show_against_parse(benchmark::State& state, std::string fw::Comon::*file) {
    Context c;
    Dialog dialog(c.ctx, nullptr);
    show(dialog);  // the first showing creates the window
    const std::string path = c.comon.*file;
    double parse_ms = 0;
    double fill_ms = 0;
    double paint_ms = 0;
    for (auto _ : state) {
        const double start = cpu_ms();
        parse(path, state);
        parse_ms += cpu_ms() - start;
        const Showing s = show(dialog);
        fill_ms += s.fill_ms;
        paint_ms += s.paint_ms;
    }
    if (dialog.Cells[Frames][static_cast<std::size_t>(dialog.Kind().shape.end_column)].empty()) {
        state.SkipWithError("the grid was not filled");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parse_ms / n;
    state.counters["fill_ms"] = fill_ms / n;
    state.counters["show_ms"] = (fill_ms + paint_ms) / n;
    state.counters["fill_ratio"] = fill_ms / parse_ms;
    state.counters["show_ratio"] = (fill_ms + paint_ms) / parse_ms;
}

void BM_Receive_Show_Against_Parse(benchmark::State& state) {
    show_against_parse<fw::TFReceive_NMEA2000_Frame>(state, &fw::Comon::File_RCobDef);
}
BENCHMARK(BM_Receive_Show_Against_Parse)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_Transmit_Show_Against_Parse(benchmark::State& state) {
    show_against_parse<fw::TFTransmit_NMEA2000_Frame>(state, &fw::Comon::File_TCobDef);
}
BENCHMARK(BM_Transmit_Show_Against_Parse)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// For scale: the receive dialog shown over an empty table (no document to read), which is what
// showing the window and resetting the grid cost without any row.
void BM_Receive_Show_Empty(benchmark::State& state) {
    Context c;
    c.comon.File_RCobDef = (fs::path(project_dir()) / "missing.xml").string();
    fw::TFReceive_NMEA2000_Frame dialog(c.ctx, nullptr);
    show(dialog);
    double fill_ms = 0;
    for (auto _ : state) fill_ms += show(dialog).fill_ms;
    state.counters["fill_ms"] = fill_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Receive_Show_Empty)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// For scale: the painting of a small dialog without a grid.
void BM_ParGen_Show(benchmark::State& state) {
    Context c;
    fw::TFParGen dialog(c.ctx, nullptr);
    show(dialog);
    double show_ms = 0;
    for (auto _ : state) {
        const Showing s = show(dialog);
        show_ms += s.fill_ms + s.paint_ms;
    }
    state.counters["show_ms"] = show_ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParGen_Show)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The console report as usual, then the figures of the goal for each dialog.
class Ratio_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* name : {"BM_Receive_Show_Against_Parse", "BM_Transmit_Show_Against_Parse"}) {
            benchmark::UserCounters f = median_of(name);
            if (f.empty()) continue;
            std::printf("%s (processor time, median of %d runs): pugixml parse of the document %.3f ms, "
                        "grid filled %.3f ms, shown and painted %.3f ms\n",
                        name, Repetitions, f["parse_ms"].value, f["fill_ms"].value, f["show_ms"].value);
            std::printf("  fill / parse = %.2f (goal: 3 or less); show with painting / parse = %.2f\n",
                        f["fill_ratio"].value, f["show_ratio"].value);
        }
        benchmark::UserCounters empty = median_of("BM_Receive_Show_Empty");
        if (!empty.empty()) {
            std::printf("for scale, the receive dialog shown over an empty table (no document), before painting: "
                        "%.3f ms\n",
                        empty["fill_ms"].value);
        }
        benchmark::UserCounters pargen = median_of("BM_ParGen_Show");
        if (!pargen.empty()) {
            std::printf("for scale, the communication settings dialog shown and painted: %.3f ms\n",
                        pargen["show_ms"].value);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Ratio_Reporter reporter;
    return fw::bench::Run_Window_Benchmarks(argc, argv, reporter);
}
