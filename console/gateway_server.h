#pragma once
// The simulated gateway's serial side: a Modbus RTU slave over the gateway engine on one line (a
// serial port or a pseudo-terminal), fed with the frames of a candump log at their time stamps.
// One thread does everything, so the engine needs no lock; waits are short so a stop is seen.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "candump.h"
#include "gateway_engine.h"
#include "serial_port.h"

namespace fw::console {

struct Replay {
    std::vector<gateway::Log_Frame> frames;
    bool fast = false;  // all at once instead of at their time stamps
    bool loop = false;  // again and again
};

// The longest a wait lasts, so a stop request is seen this soon.
inline constexpr std::chrono::milliseconds Stop_Check_Interval{100};
// A looped log starts again when its last frame is due, but never sooner than this after the
// previous pass began (a log played --fast, or of one time stamp, would otherwise never pause).
inline constexpr std::chrono::milliseconds Shortest_Loop{1000};

class Gateway_Server {
public:
    Gateway_Server(gateway::Gateway_Engine& engine, std::uint8_t address, unsigned baud,
                   platform::Serial_Transport& line, Replay replay, std::ostream& frames_out);

    // Serves until `stop` is set; a failed write of an answer ends it with the reason.
    platform::Port_Result run(const std::atomic<bool>& stop);

    std::size_t requests_answered() const { return answered_; }

private:
    using Clock = std::chrono::steady_clock;
    void replay_due(Clock::time_point now);
    std::optional<Clock::time_point> next_replay() const;

    gateway::Gateway_Engine& engine_;
    std::uint8_t address_;
    unsigned baud_;
    platform::Serial_Transport& line_;
    Replay replay_;
    std::ostream& out_;
    std::vector<std::chrono::microseconds> offsets_;  // each frame's time after the first one (0 with --fast)
    std::size_t next_ = 0;
    Clock::time_point pass_start_{};
    std::uint8_t sequence_ = 0;    // fast-packet sequence counter of the frames we print
    std::size_t answered_ = 0;
};

}  // namespace fw::console
