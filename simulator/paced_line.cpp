/*
 * Gives each byte a time stamp in one of two queues, one per direction, so that instant transfers
 * behave like a serial line. Host bytes are stamped in host_wrote(), then step() feeds the arrived
 * ones to the device and stamps its answers, and next_wake() looks into both queues for the next
 * useful moment. Stamps within a queue never decrease, so checking the front is enough.
 */
#include "paced_line.h"

#include <algorithm>

#include "device_engine.h"

namespace fw::sim {

namespace {
// Answer bytes let out together: about 1.4 ms at 115200, well under the host's 10 ms polling.
constexpr std::size_t out_run = 16;
}  // namespace

// Whole nanoseconds, rounded down: 115200 baud gives 10,000,000,000 / 115200 = 86,805 ns per byte.
// Zero is caught first because it would divide by zero.
Paced_Line::Paced_Line(unsigned baud)
    : byte_time_(baud == 0 ? std::chrono::nanoseconds{0}
                           : std::chrono::nanoseconds{1'000'000'000LL * bits_per_byte / baud}) {}

void Paced_Line::host_wrote(std::span<const std::uint8_t> bytes, Time now) {
    // After a pause in_free_ lies in the past and `now` counts; within a burst in_free_ is later
    // and the new bytes queue behind it.
    Time t = std::max(now, in_free_);
    for (std::uint8_t b : bytes) {
        t += byte_time_;
        in_.push_back({b, t});
    }
    in_free_ = t;
}

std::vector<std::uint8_t> Paced_Line::step(Time now, const Device& device) {
    while (!in_.empty() && in_.front().at <= now) {
        const Stamped s = in_.front();
        in_.pop_front();
        const std::vector<std::uint8_t> answer = device(s.byte);
        if (answer.empty()) continue;
        // The device answers as soon as the frame is in, not when we happened to look.
        Time t = std::max(s.at, out_free_);
        for (std::uint8_t b : answer) {
            t += byte_time_;
            out_.push_back({b, t});
        }
        out_.back().ends_answer = true;
        out_free_ = t;
    }
    std::vector<std::uint8_t> due;
    while (!out_.empty() && out_.front().at <= now) {
        due.push_back(out_.front().byte);
        out_.pop_front();
    }
    return due;
}

std::optional<Paced_Line::Time> Paced_Line::next_wake() const {
    std::optional<Time> wake;
    const auto end = std::find_if(in_.begin(), in_.end(), [](const Stamped& s) { return s.byte == frame_end; });
    if (end != in_.end()) wake = end->at;
    if (!out_.empty()) {
        // A 40-byte answer wakes the caller at its 16th, 32nd and 40th byte.
        const std::size_t run = std::min(out_.size(), out_run);
        Time t = out_[run - 1].at;
        for (std::size_t i = 0; i < run; ++i) {
            if (out_[i].ends_answer) {
                t = out_[i].at;
                break;
            }
        }
        wake = wake ? std::min(*wake, t) : t;
    }
    return wake;
}

}  // namespace fw::sim
