// How soon the simulated gateway answers: 10,000 reads of 125 registers by libmodbus on a
// pseudo-terminal, the gateway serving it on its own thread as simulate-gateway does. Each read's
// time runs from the request's last byte written to the answer's first byte, both on the master's
// side (libmodbus sends the request, its first byte is waited for, then libmodbus takes the rest).
// The goal is a p99 of 1 ms or less; the figures are printed, not enforced.
#include <benchmark/benchmark.h>

#include <modbus.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "gateway_engine.h"
#include "gateway_server.h"
#include "median_reporter.h"
#include "pseudo_terminal.h"
#include "run_benchmarks.h"

namespace {

constexpr int Reads = 10'000;
constexpr int Quantity = 125;
constexpr std::uint8_t Slave = 1;

fw::bank::Bank_Image image() {
    fw::bank::Bank_Image image{};
    image.general.rx_frame_count = 1;
    image.rx_frames[0] = {0x01F20011, 0, 0, 8, 0, 0};
    image.general.rx_register_count = Quantity;
    for (std::uint16_t i = 0; i < Quantity; ++i) image.rx_registers[i] = {static_cast<std::uint16_t>(100 + i), 0, 2, 1};
    return image;
}

std::vector<double> latencies_us;

void BM_Answer_Start(benchmark::State& state) {
    const std::string link = (std::filesystem::temp_directory_path() / "fw-bench-gateway").string();
    std::string why_not;
    auto pty = fw::platform::Pseudo_Terminal::create(link, why_not);
    if (!pty) {
        state.SkipWithError(why_not.c_str());
        return;
    }
    fw::gateway::Gateway_Engine engine(image());
    std::ostringstream frames_out;
    fw::console::Gateway_Server server(engine, Slave, 115200, *pty, {}, frames_out);
    std::atomic<bool> stop{false};
    std::thread serving([&] { server.run(stop); });

    modbus_t* ctx = modbus_new_rtu(link.c_str(), 115200, 'N', 8, 2);
    modbus_set_slave(ctx, Slave);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError(modbus_strerror(errno));
    } else {
        const int fd = modbus_get_socket(ctx);
        std::uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];
        for (auto _ : state) {
            latencies_us.clear();
            latencies_us.reserve(Reads);
            for (int i = 0; i < Reads; ++i) {
                // libmodbus writes the whole request, then waits; the first byte of the answer is
                // seen here by a poll of its own descriptor before libmodbus reads it.
                const std::uint8_t raw[] = {Slave, 3, 0, 100, 0, Quantity};
                if (modbus_send_raw_request(ctx, raw, sizeof raw) < 0) {
                    state.SkipWithError(modbus_strerror(errno));
                    break;
                }
                const auto sent = std::chrono::steady_clock::now();
                pollfd p{fd, POLLIN, 0};
                ::poll(&p, 1, 1000);
                const auto first = std::chrono::steady_clock::now();
                if (const int got = modbus_receive_confirmation(ctx, answer); got != 5 + 2 * Quantity) {
                    const std::string why = "read " + std::to_string(i) + ": no whole answer (" + std::to_string(got) +
                                            "): " + modbus_strerror(errno);
                    state.SkipWithError(why.c_str());
                    break;
                }
                latencies_us.push_back(std::chrono::duration<double, std::micro>(first - sent).count());
                benchmark::DoNotOptimize(answer);
            }
        }
    }
    modbus_close(ctx);
    modbus_free(ctx);
    stop.store(true);
    serving.join();
    std::sort(latencies_us.begin(), latencies_us.end());
    if (!latencies_us.empty()) {
        state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
        state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
        state.counters["max_us"] = latencies_us.back();
    }
}
BENCHMARK(BM_Answer_Start)->Unit(benchmark::kMillisecond)->Iterations(1);

class Latency_Reporter : public fw::bench::Median_Reporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        benchmark::UserCounters figure = median_of("BM_Answer_Start");
        if (figure.empty()) return;
        std::printf("%d reads of %d registers by libmodbus on a pseudo-terminal: answer starts after p50 %.0f us, p99 "
                    "%.0f us, at most %.0f us (goal: p99 1000 us or less)\n",
                    Reads, Quantity, figure["p50_us"].value, figure["p99_us"].value, figure["max_us"].value);
    }
};

}  // namespace

int main(int argc, char** argv) {
    Latency_Reporter reporter;
    return fw::bench::Run_Benchmarks(argc, argv, reporter);
}
