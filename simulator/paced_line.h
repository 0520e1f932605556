#pragma once
// A serial line's timing between the host and the device. A pseudo-terminal moves bytes at once; a
// real 8N1 line costs ten bit times per byte in each direction. The line stamps every byte the host
// wrote with the time its last bit would have arrived, hands the device only bytes that have arrived,
// and lets the device's answers out no faster than the line rate. Times are passed in, so the pacing
// is checked without a clock.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace fw::sim {

inline constexpr unsigned bits_per_byte = 10;  // start bit, 8 data bits, stop bit

class Paced_Line {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;
    using Device = std::function<std::vector<std::uint8_t>(std::uint8_t)>;

    // baud 0: no pacing, bytes arrive and leave at once.
    explicit Paced_Line(unsigned baud);

    std::chrono::nanoseconds byte_time() const { return byte_time_; }

    // Bytes the host wrote, seen at `now`. They queue behind earlier bytes still on the line.
    void host_wrote(std::span<const std::uint8_t> bytes, Time now);

    // Hands every byte that has arrived by `now` to the device, queues its answers (an answer starts
    // once the byte that completed its frame has arrived, and behind any answer still leaving), and
    // returns the answer bytes whose last bit has left by `now`.
    std::vector<std::uint8_t> step(Time now, const Device& device);

    // When step() next has something to do: the arrival of the next frame end, or the moment a run of
    // answer bytes is due. Answer bytes are let out in runs of a few, so the device is not woken per
    // byte; the last byte of an answer is always let out on time. None when the line is idle.
    std::optional<Time> next_wake() const;

private:
    struct Stamped {
        std::uint8_t byte;
        Time at;
        bool ends_answer = false;
    };
    std::chrono::nanoseconds byte_time_;
    std::deque<Stamped> in_;   // host to device, stamped with arrival
    std::deque<Stamped> out_;  // device to host, stamped with the moment the host has the byte
    Time in_free_{};           // when the incoming line has carried everything queued so far
    Time out_free_{};
};

}  // namespace fw::sim
