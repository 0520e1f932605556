// The register map editors on the largest configuration the device takes (250 frames and 4096
// registers each way): opening an editor (loading both documents and listing the frames, then the
// registers and bytes of a selected frame) next to what pugixml alone takes to parse the same two
// documents, and one Create with 4095 registers present. The goal is an opening that costs at most
// three parses; the figures are printed, not enforced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "bench_documents.h"
#include "median_reporter.h"
#include "run_window_benchmarks.h"

namespace {

using Clock = std::chrono::steady_clock;

using fw::bench::Frames;
using fw::bench::Registers;
// The medians of several runs are compared: a single run on a shared machine can be off by half.
constexpr int Repetitions = 9;

class No_Boxes : public fw::Message_Boxes {
public:
    void Error(const std::string& text) override { std::fprintf(stderr, "unexpected message: %s\n", text.c_str()); }
    bool Question(const std::string&) override { return false; }
};

// An editor of one direction on a configuration, as the main window creates it.
struct Editor_Setup {
    explicit Editor_Setup(fw::Map_Direction direction, int registers) {
        comon.Dir_Conf = fw::bench::Largest_Configuration(registers);
        fw::Set_Files(comon);
        lang.Load_Default_Language();
        if (direction == fw::Map_Direction::receive) {
            dialog = std::make_unique<fw::TFDefineRecNMEA2000>(ctx, nullptr);
        } else {
            dialog = std::make_unique<fw::TFDefineTransNMEA2000>(ctx, nullptr);
        }
    }
    std::vector<std::string> documents() const {
        const bool rx = dialog->editor.Direction() == fw::Map_Direction::receive;
        return {rx ? comon.File_RCobDef : comon.File_TCobDef, rx ? comon.File_RInfoCob : comon.File_TInfoCob};
    }

    fw::Comon comon;
    fw::Language_Table lang;
    No_Boxes boxes;
    fw::App_Context ctx{comon, lang, boxes, {}};
    std::unique_ptr<fw::Register_Map_Dialog> dialog;
};

// The figure of the goal: a parse and an opening taken turn about in each iteration, so that a
// shared machine changing speed between two separate runs cannot tilt the ratio.
void BM_Open_Against_Parse(benchmark::State& state, fw::Map_Direction direction) {
    Editor_Setup setup(direction, Registers);
    const std::vector<std::string> paths = setup.documents();
    Clock::duration parse{}, open{};
    int frame = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        fw::bench::Parse_Documents(paths, state);
        const auto parsed = Clock::now();
        setup.dialog->FormShow();
        setup.dialog->LB_NMEA2000_Frames->setCurrentRow(frame);
        open += Clock::now() - parsed;
        parse += parsed - start;
        frame = (frame + 97) % Frames;
        if (setup.dialog->editor.Registers_Used() != Registers) state.SkipWithError("registers not loaded");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["open_ms"] = std::chrono::duration<double, std::milli>(open).count() / iterations;
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(parse).count() / iterations;
    state.counters["ratio"] = std::chrono::duration<double>(open) / std::chrono::duration<double>(parse);
}
BENCHMARK_CAPTURE(BM_Open_Against_Parse, receive, fw::Map_Direction::receive)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Open_Against_Parse, transmit, fw::Map_Direction::transmit)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// Create on the last frame with 4095 registers present (the index check walks all of them), then
// the register is deleted again outside the timing.
void BM_Create_With_4095_Registers(benchmark::State& state, fw::Map_Direction direction) {
    Editor_Setup setup(direction, Registers - 1);
    fw::Register_Map_Dialog& d = *setup.dialog;
    d.FormShow();
    d.LB_NMEA2000_Frames->setCurrentRow(Frames - 1);
    for (auto _ : state) {
        d.E_Index_Modbus->setText("60000");
        d.CB_Byte_High_Part->setCurrentIndex(1);
        d.CB_Byte_Low_Part->setCurrentIndex(2);
        const auto start = Clock::now();
        d.Btn_Click(d.Btn_Create);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (d.editor.Registers_Used() != Registers) state.SkipWithError("Create refused");
        d.LB_Modbus_Regs->setCurrentRow(d.LB_Modbus_Regs->count() - 1);
        d.Btn_Click(d.Btn_Delete);
    }
}
BENCHMARK_CAPTURE(BM_Create_With_4095_Registers, receive, fw::Map_Direction::receive)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_Create_With_4095_Registers, transmit, fw::Map_Direction::transmit)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(Repetitions)
    ->ReportAggregatesOnly(true);

// The console report as usual, then the figures of the goal.
class Figure_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (auto& [name, run] : medians_starting("BM_Open_Against_Parse")) {
            benchmark::UserCounters& c = run.counters;
            std::printf("%s (median of %d runs): opening %.3f ms, pugixml parse of its two documents %.3f ms, "
                        "open / parse = %.2f (goal: 3 or less)\n",
                        name.c_str(), Repetitions, c["open_ms"].value, c["parse_ms"].value, c["ratio"].value);
        }
        for (const auto& [name, run] : medians_starting("BM_Create_With_4095_Registers")) {
            std::printf("%s (median of %d runs): Create %.1f us\n", name.c_str(), Repetitions,
                        run.GetAdjustedRealTime());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    Figure_Reporter reporter;
    return fw::bench::Run_Window_Benchmarks(argc, argv, reporter);
}
