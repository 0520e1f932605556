/*
 * Gathers messages spread over several CAN frames, with one state machine for each protocol. In
 * both, an opening frame sets the length and clears the buffer, the following frames must come in
 * exact order, and a mismatch drops the message until the next opening frame. Neither sees who
 * sent a frame, so the caller has to keep the streams apart.
 */
#include "reassembly.h"

#include <algorithm>

namespace fw::gateway {

namespace {
constexpr std::uint8_t Frame_Counter_Mask = 0x1F;
constexpr unsigned Sequence_Shift = 5;
constexpr std::size_t First_Frame_Bytes = 6;
constexpr std::size_t Next_Frame_Bytes = 7;
constexpr std::size_t Tp_Dt_Bytes = 7;
constexpr std::size_t Tp_Cm_Length = 8;  // control, size (2), packets, maximum, PGN (3)

// Stops at want, so that filler behind the message's end in the last frame is left out.
void append(std::vector<std::uint8_t>& to, std::span<const std::uint8_t> from, std::size_t want) {
    const std::size_t n = std::min(from.size(), want);
    to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

std::optional<std::span<const std::uint8_t>> Fast_Packet_Assembler::add(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        active_ = false;
        return std::nullopt;
    }
    const std::uint8_t frame = data[0] & Frame_Counter_Mask;
    const auto sequence = static_cast<std::uint8_t>(data[0] >> Sequence_Shift);
    if (frame == 0) {
        // A new message, whatever was being gathered.
        active_ = false;
        // 223 is all the frame counter can reach: 6 bytes in frame 0 and 31 frames of 7.
        if (data.size() < 2 || data[1] > Fast_Packet_Max) return std::nullopt;
        length_ = data[1];
        sequence_ = sequence;
        next_frame_ = 1;
        bytes_.clear();
        append(bytes_, data.subspan(2), std::min(First_Frame_Bytes, length_));
        active_ = true;
    } else {
        if (!active_ || sequence != sequence_ || frame != next_frame_) {
            active_ = false;  // lost or out of order: the message is gone
            return std::nullopt;
        }
        // The subtraction cannot wrap: while active_ holds, bytes_ is shorter than length_.
        append(bytes_, data.subspan(1), std::min(Next_Frame_Bytes, length_ - bytes_.size()));
        ++next_frame_;
    }
    // A message of up to 6 bytes, even one of length 0, can be complete with frame 0 alone.
    if (bytes_.size() >= length_) {
        active_ = false;
        return std::span<const std::uint8_t>(bytes_);
    }
    // A short frame (fewer data bytes than the protocol puts there) leaves a gap: the message is gone.
    const std::size_t expected = First_Frame_Bytes + (next_frame_ - 1) * Next_Frame_Bytes;
    if (bytes_.size() < std::min(expected, length_) || next_frame_ > Frame_Counter_Mask) active_ = false;
    return std::nullopt;
}

void Bam_Assembler::control(std::span<const std::uint8_t> data) {
    active_ = false;
    if (data.size() < Tp_Cm_Length || data[0] != Tp_Cm_Bam) return;
    const std::size_t length = static_cast<std::size_t>(data[1] | (data[2] << 8));
    const std::uint8_t packets = data[3];
    // The packet count must be the length divided by 7, rounded up: 20 bytes need (20 + 6) / 7 = 3
    // packets.
    if (length > Transport_Max || length == 0 || packets != (length + Tp_Dt_Bytes - 1) / Tp_Dt_Bytes) return;
    // Low byte first: 0x05 0xF8 0x01 gives 0x1F805, PGN 129029.
    pgn_ = static_cast<std::uint32_t>(data[5] | (data[6] << 8) | (data[7] << 16));
    length_ = length;
    packets_ = packets;
    next_packet_ = 1;
    bytes_.clear();
    active_ = true;
}

std::optional<Transport_Message> Bam_Assembler::data(std::span<const std::uint8_t> data) {
    if (!active_) return std::nullopt;
    // The last packet may be short but must hold all that remains: for 20 bytes, packets 1 and 2
    // need 8 data bytes and packet 3 needs 7.
    if (data.size() < 1 + std::min(Tp_Dt_Bytes, length_ - bytes_.size()) || data[0] != next_packet_) {
        active_ = false;
        return std::nullopt;
    }
    append(bytes_, data.subspan(1), std::min(Tp_Dt_Bytes, length_ - bytes_.size()));
    if (next_packet_ == packets_) {
        active_ = false;
        return Transport_Message{pgn_, bytes_};
    }
    ++next_packet_;
    return std::nullopt;
}

}  // namespace fw::gateway
