// The largest configuration the editors allow (250 frames and 4096 registers each way), built into
// a bank image, next to what pugixml alone takes to parse the same five documents. The goal is a
// build that costs at most twice the parse; the ratio is printed, not enforced.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "USaveBincc.h"
#include "document.h"
#include "full_frame_tables.h"
#include "median_reporter.h"

namespace {

namespace fs = std::filesystem;
using fw::doc::Fields;

constexpr int Frames = fw::bench::Full_Table_Frames;
constexpr int Registers = 4096;
// The medians of several runs are compared: a single run on a shared machine can be off by half.
constexpr int Repetitions = 9;

// Writes the five documents once, into a folder that lives as long as the program.
const std::string& project_dir() {
    static const std::string dir = [] {
        const fs::path p = fs::temp_directory_path() / "fw_bench_bank_build";
        fs::remove_all(p);
        fs::create_directories(p / "bin");
        const std::string d = p.string();
        auto at = [&](const char* name) { return (p / name).string(); };
        fw::doc::write_parameters(at("ParGen.xml"), "GeneralParameter",
                                  {{"BaudRateCAN", "5"}, {"CANType", "0"}, {"TimeOut_Data", "5"}, {"TO_ModReg", "100"},
                                   {"Peer_to_Peer", "0"}, {"NMEA2000_DEVICE_ID", "35"}, {"Filter_FECA", "1"},
                                   {"TimeOut_FECA", "50"}, {"Serial", "1"}, {"Baud_Ser", "7"}, {"Par_Ser", "0"},
                                   {"IDDev_Ser", "1"}});
        const fw::bench::Full_Frame_Tables tables = fw::bench::Make_Full_Frame_Tables();
        fw::doc::write_rows(at("RCobDef.xml"), "COBID", tables.receive);
        fw::doc::write_rows(at("TCobDef.xml"), "COBID", tables.transmit);
        std::vector<Fields> rmap;
        pugi::xml_document tmap;
        pugi::xml_node rows = fw::doc::begin_document(tmap, "TInfoCob");
        rows.append_child("Version").append_attribute("Index").set_value("2");
        rows = rows.append_child("Rows");
        for (int i = 0; i < Registers; ++i) {
            const std::string frame = std::to_string(1 + i % Frames);
            const std::string pos = std::to_string((1 + i % 8) * 65536 + 1 + (i + 1) % 8);
            rmap.push_back({{"Index", std::to_string(i)}, {"NrPdo", frame}, {"PosComp", pos}});
            fw::doc::append_row(rows, {{"Index", std::to_string(i)}, {"NrPdo", frame}, {"PosComp", pos},
                                       {"Write_J1939", std::to_string(i % 2)}});
        }
        fw::doc::write_rows(at("RInfoCob.xml"), "RInfoCob", rmap);
        fw::doc::save(tmap, at("TInfoCob.xml"));
        return d;
    }();
    return dir;
}

void BM_Build_Bank(benchmark::State& state) {
    const auto documents = fw::bank::BankDocuments::in_project(project_dir());
    fw::bank::BankBuilder builder;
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
    const auto documents = fw::bank::BankDocuments::in_project(project_dir());
    return {documents.File_ParGen, documents.File_RCobDef, documents.File_TCobDef, documents.File_RInfoCob,
            documents.File_TInfoCob};
}

void parse_documents(const std::vector<std::string>& paths, benchmark::State& state) {
    for (const std::string& path : paths) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(path.c_str());
        if (!r) state.SkipWithError(r.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
}

void BM_Parse_Documents_Only(benchmark::State& state) {
    const std::vector<std::string> paths = document_paths();
    for (auto _ : state) parse_documents(paths, state);
}
BENCHMARK(BM_Parse_Documents_Only)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The figure of the goal: a parse and a build taken turn about in each iteration, so that a shared
// machine changing speed between two separate runs cannot tilt the ratio.
void BM_Build_Against_Parse(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto documents = fw::bank::BankDocuments::in_project(project_dir());
    const std::vector<std::string> paths = document_paths();
    fw::bank::BankBuilder builder;
    Clock::duration parse{}, build{};
    for (auto _ : state) {
        const auto start = Clock::now();
        parse_documents(paths, state);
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
class RatioReporter : public fw::bench::Median_Reporter {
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
