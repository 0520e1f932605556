#pragma once
// Where one Modbus RTU frame ends on a serial line. A frame is whole as soon as its length (known
// from its function code) has come and its CRC is right, so the answer can start at once; any
// other run of bytes (an unknown function, a bad CRC, another slave's answer on a shared line) ends
// when the line has been silent for 3.5 character times. Times are passed in, so the rule is
// checked without a clock.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fw::gateway {

// Modbus counts 11 bits a character (start, 8 data, parity or a second stop bit, stop).
inline constexpr unsigned Rtu_Bits_Per_Character = 11;
// Above 19200 bit/s the gaps are fixed, so fast lines do not need microsecond timers.
inline constexpr unsigned Rtu_Fixed_Gap_Above = 19200;
inline constexpr std::chrono::microseconds Rtu_Fixed_Frame_Gap{1750};

// 3.5 character times at this rate.
std::chrono::microseconds frame_gap(unsigned baud);

class Rtu_Framer {
public:
    using Clock = std::chrono::steady_clock;
    using Time = Clock::time_point;

    explicit Rtu_Framer(unsigned baud) : gap_(frame_gap(baud)) {}

    // Bytes that arrived at `now`.
    void add(std::span<const std::uint8_t> bytes, Time now);
    // The next whole frame by `now`, oldest first.
    std::optional<std::vector<std::uint8_t>> take(Time now);
    // When silence will end the bytes gathered so far; none while nothing is gathered.
    std::optional<Time> deadline() const;

    std::chrono::microseconds gap() const { return gap_; }

private:
    void end_frame();

    std::chrono::microseconds gap_;
    std::vector<std::uint8_t> bytes_;
    Time last_{};
    bool overrun_ = false;  // more bytes than any frame holds: dropped until the silence
    std::vector<std::vector<std::uint8_t>> ready_;
};

}  // namespace fw::gateway
