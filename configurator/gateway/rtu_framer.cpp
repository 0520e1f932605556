/*
 * Cuts a stream of serial bytes into frames. add gathers bytes and moves each finished run to
 * ready_, and take hands the runs out, first ending one that silence has closed.
 */
#include "rtu_framer.h"

#include "modbus_rtu.h"

namespace fw::gateway {

// At 9600 baud this gives 385,000,000 / 96,000 = 4010.4, so 4011 microseconds.
std::chrono::microseconds frame_gap(unsigned baud) {
    if (baud == 0 || baud > Rtu_Fixed_Gap_Above) return Rtu_Fixed_Frame_Gap;
    // 3.5 x 11 bits, rounded up to the next microsecond
    const std::uint64_t micro = (35ull * Rtu_Bits_Per_Character * 1'000'000ull + 10ull * baud - 1) / (10ull * baud);
    return std::chrono::microseconds(micro);
}

void Rtu_Framer::end_frame() {
    if (!bytes_.empty() && !overrun_) ready_.push_back(std::move(bytes_));
    bytes_.clear();
    overrun_ = false;
}

void Rtu_Framer::add(std::span<const std::uint8_t> bytes, Time now) {
    if (bytes.empty()) return;
    if (!bytes_.empty() || overrun_) {
        // Tested while last_ still holds the previous arrival, so that old bytes are closed before
        // new ones join them.
        if (now - last_ >= gap_) end_frame();
    }
    last_ = now;
    for (std::uint8_t b : bytes) {
        // During an overrun the bytes are dropped, yet their arrival has moved last_ on and so
        // puts off the end.
        if (overrun_) continue;
        bytes_.push_back(b);
        if (bytes_.size() > Max_Rtu_Frame) {
            bytes_.clear();
            overrun_ = true;
            continue;
        }
        const auto length = request_length(bytes_);
        if (length && bytes_.size() == *length && crc_ok(bytes_)) end_frame();
    }
}

std::optional<std::vector<std::uint8_t>> Rtu_Framer::take(Time now) {
    if ((!bytes_.empty() || overrun_) && now - last_ >= gap_) end_frame();
    if (ready_.empty()) return std::nullopt;
    std::vector<std::uint8_t> frame = std::move(ready_.front());
    ready_.erase(ready_.begin());
    return frame;
}

std::optional<Rtu_Framer::Time> Rtu_Framer::deadline() const {
    if (bytes_.empty() && !overrun_) return std::nullopt;
    return last_ + gap_;
}

}  // namespace fw::gateway
