#pragma once
// The two ways NMEA 2000 carries a message longer than one frame.
//
// Fast packet: the first data byte holds a sequence counter (bits 5-7) and a frame counter (bits
// 0-4). Frame 0 carries the message length and its first 6 bytes, every later frame the next 7.
// A frame that is not the next one expected drops the message being gathered.
//
// Transport protocol, broadcast (BAM): TP.CM (PGN 60416) with control byte 32 announces length,
// packet count and the PGN carried; TP.DT (PGN 60160) frames follow, numbered from 1, 7 bytes each.
// One BAM per source at a time: a new announcement drops the one under way.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "can_frame.h"

namespace fw::gateway {

inline constexpr std::size_t Fast_Packet_Max = 223;
inline constexpr std::size_t Transport_Max = 1785;
inline constexpr std::uint32_t Pgn_Tp_Cm = 60416;  // 0xEC00
inline constexpr std::uint32_t Pgn_Tp_Dt = 60160;  // 0xEB00
inline constexpr std::uint8_t Tp_Cm_Bam = 32;

class Fast_Packet_Assembler {
public:
    // The whole message once this frame completes it (valid until the next add), else empty.
    std::optional<std::span<const std::uint8_t>> add(std::span<const std::uint8_t> data);

private:
    bool active_ = false;
    std::uint8_t sequence_ = 0;
    std::uint8_t next_frame_ = 0;
    std::size_t length_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// A completed BAM: the PGN it carried and its bytes.
struct Transport_Message {
    std::uint32_t pgn = 0;
    std::vector<std::uint8_t> bytes;
};

class Bam_Assembler {
public:
    // The TP.CM frame of one source. Announcements other than BAM are passed over.
    void control(std::span<const std::uint8_t> data);
    // A TP.DT frame of the same source: the message once it is complete.
    std::optional<Transport_Message> data(std::span<const std::uint8_t> data);

private:
    bool active_ = false;
    std::uint32_t pgn_ = 0;
    std::size_t length_ = 0;
    std::uint8_t packets_ = 0;
    std::uint8_t next_packet_ = 1;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fw::gateway
