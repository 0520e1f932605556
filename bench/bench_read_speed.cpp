// A device read against the simulator pacing a real 115200 8N1 line: the bank section read block
// by block. Prints the time of the read divided by the ideal wire time of its frames and answers
// (10 bits per byte); 1.00 would be a line that never idles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>

#include "serial_port.h"
#include "simulated_device.h"
#include "update_sequence.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace fw::updater;

constexpr unsigned Baud = 115200;
constexpr std::size_t Bank_Size = fw::device::Bank_Image_Size;

// The time between "Read in Progress..." and the end of the read.
class Read_Timer final : public Status_Sink {
public:
    void Show_Status(int, int, int project) override {
        if (project == Stage_Reading) started_ = Clock::now();
        if (project == Stage_OK && started_) read = Clock::now() - *started_;
    }
    void progress(int) override {}
    void retrying(const Tarm_SER::Retry_Note& note) override { retried = retried || note.retrying; }
    void error(const std::string& message) override { std::fprintf(stderr, "error: %s\n", message.c_str()); }

    Clock::duration read{};
    bool retried = false;

private:
    std::optional<Clock::time_point> started_;
};

void BM_device_read(benchmark::State& state) {
    std::mt19937 gen(3);
    fw::sim::Options options;
    options.baud = Baud;
    for (std::size_t i = 0; i < Bank_Size; ++i) options.bank_image.push_back(static_cast<std::uint8_t>(gen()));
    const auto file = std::filesystem::temp_directory_path() / "fw-bench-read.bin";

    // A block read is a 15-byte frame and 258 characters back; the read runs one block past the
    // image, as the update's read-back does.
    const double read_bytes = 15 + 2 * Block_Size + 2;
    const double blocks = static_cast<double>(Bank_Size / Block_Size + 1);
    const double ideal_s = blocks * read_bytes * 10.0 / Baud;

    double ratio = 0;
    for (auto _ : state) {
        auto device = fw::sim::Simulated_Device::start(options);
        if (!device) {
            state.SkipWithError(device.message().c_str());
            return;
        }
        Sequence_Settings settings;
        settings.make_port = fw::platform::make_serial_port;
        settings.link.boot_pump_step = 1ms;
        settings.after_start = settings.after_init = settings.after_stage = 0ms;
        Read_Timer timer;
        const auto out = Read_Bank(device.value()->port_path(), file.string(), settings, timer);
        if (!out.read_ok() || device.value()->memory(fw::device::Bank_Start, Bank_Size) != options.bank_image) {
            state.SkipWithError("the read did not end OK");
            return;
        }
        const double read_s = std::chrono::duration<double>(timer.read).count();
        state.SetIterationTime(read_s);
        ratio = read_s / ideal_s;
        std::printf("read %.2f s, ideal wire time %.2f s: ratio %.3f%s\n", read_s, ideal_s, ratio,
                    timer.retried ? " (blocks were resent)" : "");
    }
    state.counters["wire_ratio"] = ratio;
    std::filesystem::remove(file);
}

BENCHMARK(BM_device_read)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
