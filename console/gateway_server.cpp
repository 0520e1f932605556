#include "gateway_server.h"

#include <algorithm>
#include <array>

#include "modbus_slave.h"
#include "rtu_framer.h"

namespace fw::console {

using namespace fw::gateway;

namespace {
constexpr std::size_t Read_Chunk = 512;

// Microseconds to a wait of whole milliseconds, rounded up so a deadline is never missed early.
std::chrono::milliseconds wait_until(std::chrono::steady_clock::time_point now, std::chrono::steady_clock::time_point at) {
    if (at <= now) return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(at - now);
}
}  // namespace

Gateway_Server::Gateway_Server(Gateway_Engine& engine, std::uint8_t address, unsigned baud,
                               platform::Serial_Transport& line, Replay replay, std::ostream& frames_out)
    : engine_(engine), address_(address), baud_(baud), line_(line), replay_(std::move(replay)), out_(frames_out) {
    // A frame without a time stamp goes with the one before it.
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    for (const Log_Frame& f : replay_.frames) {
        if (f.time) {
            last = f.time->total_microseconds();
            if (!first) first = last;
        }
        const std::int64_t offset = replay_.fast || !first ? 0 : std::max<std::int64_t>(0, last - *first);
        offsets_.emplace_back(offset);
    }
}

std::optional<Gateway_Server::Clock::time_point> Gateway_Server::next_replay() const {
    if (replay_.frames.empty()) return std::nullopt;
    if (next_ < replay_.frames.size()) return pass_start_ + offsets_[next_];
    if (!replay_.loop) return std::nullopt;
    return pass_start_ + std::max<std::chrono::microseconds>(offsets_.back(), Shortest_Loop);
}

void Gateway_Server::replay_due(Clock::time_point now) {
    for (;;) {
        const auto due = next_replay();
        if (!due || *due > now) return;
        if (next_ >= replay_.frames.size()) {  // the next pass of a looped log
            pass_start_ = *due;
            next_ = 0;
        }
        engine_.receive(replay_.frames[next_].frame);
        ++next_;
    }
}

platform::Port_Result Gateway_Server::run(const std::atomic<bool>& stop) {
    Modbus_Slave slave(engine_, address_);
    Rtu_Framer framer(baud_);
    std::array<std::uint8_t, Read_Chunk> buffer{};
    pass_start_ = Clock::now();
    while (!stop.load()) {
        Clock::time_point now = Clock::now();
        replay_due(now);

        Clock::time_point wake = now + Stop_Check_Interval;
        if (const auto d = framer.deadline()) wake = std::min(wake, *d);
        if (const auto r = next_replay()) wake = std::min(wake, *r);
        if (line_.queued() == 0) line_.wait_for_input(wait_until(now, wake));

        for (;;) {
            const std::size_t got = line_.read(buffer);
            if (got == 0) break;
            framer.add(std::span(buffer).first(got), Clock::now());
        }
        while (auto frame = framer.take(Clock::now())) {
            const Slave_Outcome outcome = slave.handle(*frame);
            if (outcome.answer) {
                if (platform::Port_Result written = line_.write(*outcome.answer); !written) return written;
                ++answered_;
            }
            if (!outcome.changed_frames.empty()) {
                const auto wall = std::chrono::duration_cast<std::chrono::microseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
                const Log_Time stamp{wall / 1'000'000, static_cast<std::uint32_t>(wall % 1'000'000)};
                for (std::size_t n : outcome.changed_frames) {
                    for (const Can_Frame& f : engine_.transmit_frames(n, sequence_)) out_ << candump_line(f, stamp) << "\n";
                    sequence_ = static_cast<std::uint8_t>((sequence_ + 1) & 0x7);
                }
                out_.flush();
            }
        }
    }
    return platform::Port_Result::ok();
}

}  // namespace fw::console
