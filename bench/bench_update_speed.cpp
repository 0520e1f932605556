// A full update against the simulator pacing a real 115200 8N1 line: firmware and bank image, both
// read back. Prints the time spent transferring divided by the ideal wire time of every frame and
// answer (10 bits per byte); 1.00 would be a line that never idles.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

#include "paced_transfer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace fw::updater;
using namespace fw::bench;

constexpr std::size_t Firmware_Size = fw::device::Firmware_Section_Size;  // the largest image the device takes
constexpr std::size_t Bank_Size = fw::device::Bank_Image_Size;

// Sums the time the sequence spends in its transfer statuses (write or read in progress).
class Timing_Sink final : public Quiet_Sink {
public:
    void Show_Status(int, int firmware, int project) override {
        const auto now = Clock::now();
        const bool transferring = is_transfer(firmware) || is_transfer(project);
        if (in_transfer_) busy += now - since_;
        in_transfer_ = transferring;
        since_ = now;
        last_firmware = firmware;
        last_project = project;
    }

    Clock::duration busy{};
    int last_firmware = 0, last_project = 0;

private:
    static bool is_transfer(int code) { return code == Stage_Writing || code == Stage_Reading; }
    bool in_transfer_ = false;
    Clock::time_point since_;
};

std::string random_file(const std::filesystem::path& path, std::size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<char> data(size);
    for (auto& b : data) b = static_cast<char>(gen() & 0xFF);
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
    return path.string();
}

void BM_full_update(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / "fw-bench-update";
    std::filesystem::create_directories(folder);
    const std::string firmware = random_file(folder / "sim38104.sim", Firmware_Size, 1);
    const std::string bank = random_file(folder / "bank.bin", Bank_Size, 2);

    // Every block is written and read back.
    const double total_blocks = blocks(Firmware_Size) + blocks(Bank_Size);
    const double ideal_s = wire_seconds(total_blocks * (Write_Block_Bytes + Read_Block_Bytes));

    double ratio = 0;
    for (auto _ : state) {
        fw::sim::Options options;
        options.baud = Baud;
        auto device = fw::sim::Simulated_Device::start(options);
        if (!device) {
            state.SkipWithError(device.message().c_str());
            return;
        }
        Sequence_Settings settings = paced_settings();
        settings.after_crc = 50ms;
        Timing_Sink sink;
        const auto request = parse_command_line(
            {device.value()->port_path(), "FW", "FR", "PW", "PR", firmware, bank});
        const auto out = Auto_Update(request, settings, sink);
        if (!out.all_ok(request)) {
            state.SkipWithError("the update did not end OK");
            return;
        }
        ratio = report_ratio(state, "transfer", sink.busy, ideal_s, sink.retried);
    }
    state.counters["wire_ratio"] = ratio;
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_full_update)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
