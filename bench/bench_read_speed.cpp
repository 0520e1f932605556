// A device read against the simulator pacing a real 115200 8N1 line: the bank section read block
// by block. Prints the time of the read divided by the ideal wire time of its frames and answers
// (10 bits per byte); 1.00 would be a line that never idles.
#include <chrono>
#include <filesystem>
#include <optional>
#include <random>

#include "paced_transfer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace fw::updater;
using namespace fw::bench;

constexpr std::size_t Bank_Size = fw::device::Bank_Image_Size;

// The time between "Read in Progress..." and the end of the read.
class Read_Timer final : public Quiet_Sink {
public:
    void Show_Status(int, int, int project) override {
        if (project == Stage_Reading) started_ = Clock::now();
        if (project == Stage_OK && started_) read = Clock::now() - *started_;
    }

    Clock::duration read{};

private:
    std::optional<Clock::time_point> started_;
};

void BM_device_read(benchmark::State& state) {
    std::mt19937 gen(3);
    fw::sim::Options options;
    options.baud = Baud;
    for (std::size_t i = 0; i < Bank_Size; ++i) options.bank_image.push_back(static_cast<std::uint8_t>(gen()));
    const auto file = std::filesystem::temp_directory_path() / "fw-bench-read.bin";

    // The read runs one block past the image, as the update's read-back does.
    const double ideal_s = wire_seconds(blocks(Bank_Size) * Read_Block_Bytes);

    double ratio = 0;
    for (auto _ : state) {
        auto device = fw::sim::Simulated_Device::start(options);
        if (!device) {
            state.SkipWithError(device.message().c_str());
            return;
        }
        const Sequence_Settings settings = paced_settings();
        Read_Timer timer;
        const auto out = Read_Bank(device.value()->port_path(), file.string(), settings, timer);
        if (!out.read_ok() || device.value()->memory(fw::device::Bank_Start, Bank_Size) != options.bank_image) {
            state.SkipWithError("the read did not end OK");
            return;
        }
        ratio = report_ratio(state, "read", timer.read, ideal_s, timer.retried);
    }
    state.counters["wire_ratio"] = ratio;
    std::filesystem::remove(file);
}

BENCHMARK(BM_device_read)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
