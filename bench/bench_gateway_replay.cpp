// A candump log of 1,000,000 frames replayed through the gateway engine, next to reading its lines
// alone (std::getline) and to reading its frames alone (the candump reader without the engine).
// The goal is a replay that costs at most 3 times reading the lines; both ratios are printed, not
// enforced. The log mixes single frames, fast packets and frames no record takes, as a bus does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "candump.h"
#include "gateway_engine.h"
#include "median_reporter.h"
#include "run_benchmarks.h"

namespace {

constexpr int Repetitions = 5;
constexpr int Frames = 1'000'000;

// Built on the first call and shared by reference afterwards. The benchmarks call this before
// their loops, so making the text is not timed.
const std::string& log_text() {
    static const std::string text = [] {
        std::string t;
        // A line takes 51 characters with its newline, so 52 per frame spares the string from
        // growing as it fills.
        t.reserve(static_cast<std::size_t>(Frames) * 52);
        char line[80];
        for (int i = 0; i < Frames; ++i) {
            // Frames are 100 microseconds apart, so the log spans 100 seconds; the last one is
            // stamped 1718000099.999900.
            const long micro = 100L * i;
            const int kind = i % 4;
            // engine speed, a fast packet's frames in turn, another device's heading
            const unsigned id = kind == 0 ? 0x09F20011u : kind == 3 ? 0x09F11299u : 0x0DF80507u;
            unsigned first = static_cast<unsigned>(i & 0xFF);
            if (kind == 1) first = 0x20;  // frame 0 of a 9-byte message
            if (kind == 2) first = 0x21;  // its frame 1
            // The 09 after the first byte is plain data in a single frame, but in frame 0 of the
            // fast packet it is the message length. Frame 0 then carries six data bytes and frame
            // 1 the remaining three.
            std::snprintf(line, sizeof line, "(%ld.%06ld) can0 %08X#%02X0970170705FFFF\n", 1718000000L + micro / 1000000,
                          micro % 1000000, id, first);
            t += line;
        }
        return t;
    }();
    return text;
}

// The two records match the log's identifiers without their three priority bits: 0x09F20011
// becomes 0x01F20011 and 0x0DF80507 becomes 0x01F80507. 0x09F11299 has no record, so a quarter of
// the log goes untaken. Changing an identifier here or in log_text() changes the mix being
// measured.
fw::bank::Bank_Image image() {
    fw::bank::Bank_Image image{};
    image.general.rx_frame_count = 2;
    image.rx_frames[0] = {0x01F20011, 0, 0, 8, 0, 0};
    image.rx_frames[1] = {0x01F80507, fw::bank::rx_flag::FastPacket, 0, 9, 8, 0};
    image.general.rx_register_count = 2;
    image.rx_registers[0] = {16, 0, 3, 2};
    image.rx_registers[1] = {17, 1, 9, 10};
    return image;
}

// The lengths are summed so that the loop has a result to hand back. The stream's copy of the text
// is part of the time here, as it is in read_frames() and replay(), so the ratios compare like
// with like.
std::size_t read_lines(const std::string& text) {
    std::istringstream in(text);
    std::size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.size();
    return n;
}

std::size_t read_frames(const std::string& text) {
    std::istringstream in(text);
    fw::gateway::Candump_Reader reader(in);
    std::size_t n = 0;
    while (auto f = reader.next()) n += f->frame.length;
    return n;
}

// The engine is new on each call, so no register values or half-received messages carry over from
// one iteration to the next. Setting it up therefore counts in the replay time.
std::uint16_t replay(const std::string& text, const fw::bank::Bank_Image& image) {
    std::istringstream in(text);
    fw::gateway::Candump_Reader reader(in);
    fw::gateway::Gateway_Engine engine(image);
    while (auto f = reader.next()) engine.receive(f->frame);
    // Register 16 is the first one defined in image(); returning it gives the caller a value that
    // depends on the engine's work.
    return engine.read_register(16);
}

void BM_Read_Lines(benchmark::State& state) {
    const std::string& text = log_text();
    for (auto _ : state) benchmark::DoNotOptimize(read_lines(text));
}
BENCHMARK(BM_Read_Lines)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

void BM_Replay(benchmark::State& state) {
    const std::string& text = log_text();
    const auto img = image();
    for (auto _ : state) benchmark::DoNotOptimize(replay(text, img));
}
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

// The figure of the goal, the two taken turn about in each iteration.
void BM_Replay_Against_Reading(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& text = log_text();
    const auto img = image();
    Clock::duration reading{}, parsing{}, replaying{};
    for (auto _ : state) {
        // Each clock reading ends one stage and starts the next, so the three stages meet without
        // gaps. The additions to the totals come after the last stage's end has been read.
        const auto start = Clock::now();
        benchmark::DoNotOptimize(read_lines(text));
        const auto read = Clock::now();
        benchmark::DoNotOptimize(read_frames(text));
        const auto parsed = Clock::now();
        benchmark::DoNotOptimize(replay(text, img));
        replaying += Clock::now() - parsed;
        parsing += parsed - read;
        reading += read - start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(reading).count() / iterations;
    state.counters["frames_ms"] = std::chrono::duration<double, std::milli>(parsing).count() / iterations;
    state.counters["replay_ms"] = std::chrono::duration<double, std::milli>(replaying).count() / iterations;
    // A ratio of totals over all iterations, so a slow iteration weighs by its length. For
    // example, totals of 300 ms replaying and 150 ms reading give 2.00.
    state.counters["ratio"] = std::chrono::duration<double>(replaying) / std::chrono::duration<double>(reading);
    // Both sides read the frames through the same reader, so what lies above 1 is mainly the cost
    // of the engine.
    state.counters["engine_ratio"] = std::chrono::duration<double>(replaying) / std::chrono::duration<double>(parsing);
}
BENCHMARK(BM_Replay_Against_Reading)->Unit(benchmark::kMillisecond)->Repetitions(Repetitions)->ReportAggregatesOnly(true);

class Ratio_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        benchmark::UserCounters figure = median_of("BM_Replay_Against_Reading");
        // Without a median for this benchmark, as when a filter leaves it out, the lookups below
        // would add zero counters and print meaningless figures.
        if (figure.empty()) return;
        std::printf("1,000,000-frame candump log, taken turn about (median of %d runs): replay %.1f ms, reading its "
                    "lines %.1f ms, reading its frames %.1f ms\n",
                    Repetitions, figure["replay_ms"].value, figure["read_ms"].value, figure["frames_ms"].value);
        std::printf("replay / reading the lines = %.2f (goal: 3 or less); replay / reading the frames = %.2f\n",
                    figure["ratio"].value, figure["engine_ratio"].value);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Ratio_Reporter reporter;
    return fw::bench::Run_Benchmarks(argc, argv, reporter);
}
