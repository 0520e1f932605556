// Each frame table dialog opened on a document filled to its 250 rows: the time to show it (read
// the document, fill the grid, paint the window) next to what pugixml alone takes to parse the same
// document. The goal is a showing that costs at most three parses; the ratio is printed, not enforced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include <pugixml.hpp>

#include "UComon.h"
#include "ULanguage.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "app_context.h"
#include "document.h"
#include "full_frame_tables.h"
#include "message_boxes.h"
#include "ui_common.h"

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

// Shown as the main window shows it, painted, and hidden again.
void show(QDialog& dialog) {
    dialog.show();
    dialog.repaint();
    QApplication::processEvents();
    dialog.hide();
}

// A parse and a showing taken turn about in each iteration, so a shared machine changing speed
// between two runs cannot tilt the ratio.
template <class Dialog>
void show_against_parse(benchmark::State& state, std::string fw::Comon::*file) {
    using Clock = std::chrono::steady_clock;
    Context c;
    Dialog dialog(c.ctx, nullptr);
    show(dialog);  // the first showing creates the window
    const std::string path = c.comon.*file;
    Clock::duration parsed_for{}, shown_for{};
    for (auto _ : state) {
        const auto start = Clock::now();
        parse(path, state);
        const auto parsed = Clock::now();
        show(dialog);
        shown_for += Clock::now() - parsed;
        parsed_for += parsed - start;
    }
    if (dialog.Cells[Frames][1].empty()) state.SkipWithError("the grid was not filled");
    const double iterations = static_cast<double>(state.iterations());
    state.counters["show_ms"] = std::chrono::duration<double, std::milli>(shown_for).count() / iterations;
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parsed_for).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(shown_for) / std::chrono::duration<double>(parsed_for);
}
void BM_Receive_Show_Against_Parse(benchmark::State& state) {
    show_against_parse<fw::TFReceive_NMEA2000_Frame>(state, &fw::Comon::File_RCobDef);
}
BENCHMARK(BM_Receive_Show_Against_Parse)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_Transmit_Show_Against_Parse(benchmark::State& state) {
    show_against_parse<fw::TFTransmit_NMEA2000_Frame>(state, &fw::Comon::File_TCobDef);
}
BENCHMARK(BM_Transmit_Show_Against_Parse)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The console report as usual, then the figure of the goal for each dialog.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                figures_[run.run_name.function_name] = run.counters;
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, figure] : figures_) {
            std::printf("%s (median of %d runs): show %.3f ms, pugixml parse of its document %.3f ms\n", name.c_str(),
                        Repetitions, figure["show_ms"].value, figure["parse_ms"].value);
            std::printf("show / parse = %.2f (goal: 3 or less)\n", figure["ratio"].value);
        }
    }

private:
    std::map<std::string, benchmark::UserCounters> figures_;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fw::Apply_Application_Style(app);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
