#pragma once
// What the two benchmarks against the simulator pacing a real 115200 8N1 line share: the line, the
// wire bytes of a block each way, the sequence's settings without pauses of its own, and the report
// of a transfer's time over the ideal wire time (1.00 would be a line that never idles).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "serial_port.h"
#include "simulated_device.h"
#include "update_sequence.h"

namespace fw::bench {

inline constexpr unsigned Baud = 115200;
// A block write is a 273-byte frame and "O.K." CR LF; a block read a 15-byte frame and 258
// characters back.
inline constexpr double Write_Block_Bytes = 2 * updater::Block_Size + 17 + sim::ok_answer.size();
inline constexpr double Read_Block_Bytes = 15 + 2 * updater::Block_Size + 2;

// Blocks a transfer of `size` bytes moves: one more than whole blocks when it is a multiple of 128.
inline double blocks(std::size_t size) { return static_cast<double>(size / updater::Block_Size + 1); }

inline double wire_seconds(double bytes) { return bytes * 10.0 / Baud; }

// The sequence on the real serial port, with none of its own pauses between the stages.
inline updater::Sequence_Settings paced_settings() {
    using namespace std::chrono_literals;
    updater::Sequence_Settings settings;
    settings.make_port = platform::make_serial_port;
    settings.link.boot_pump_step = 1ms;
    settings.after_start = settings.after_init = settings.after_write = settings.after_stage = 0ms;
    return settings;
}

// A status sink that reports errors and notes a block being resent.
class Quiet_Sink : public updater::Status_Sink {
public:
    void progress(int) override {}
    void retrying(const updater::Tarm_SER::Retry_Note& note) override { retried = retried || note.retrying; }
    void error(const std::string& message) override { std::fprintf(stderr, "error: %s\n", message.c_str()); }

    bool retried = false;
};

// Prints and records `what`'s time over the ideal wire time; returns the ratio.
inline double report_ratio(::benchmark::State& state, const char* what, std::chrono::duration<double> took,
                           double ideal_s, bool retried) {
    const double ratio = took.count() / ideal_s;
    state.SetIterationTime(took.count());
    std::printf("%s %.2f s, ideal wire time %.2f s: ratio %.3f%s\n", what, took.count(), ideal_s, ratio,
                retried ? " (blocks were resent)" : "");
    return ratio;
}

}  // namespace fw::bench
