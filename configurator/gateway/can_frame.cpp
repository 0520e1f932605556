/*
 * Splits 29-bit identifiers into their parts, joins them again, and prints frames as candump log
 * text. Both directions turn on the PF byte, which decides whether the low PGN byte is a
 * destination or part of the PGN.
 */
#include "can_frame.h"

#include <cstdio>

namespace fw::gateway {

namespace {
constexpr unsigned Priority_Shift = 26;
constexpr std::uint32_t Priority_Mask = 0x7;
constexpr unsigned Pgn_Shift = 8;
constexpr std::uint32_t Pgn_Mask = 0x3FFFF;  // extended data page, data page, PF, PS
constexpr std::uint32_t Pdu_Specific_Mask = 0xFF;
}  // namespace

// For example, 0x09F20011 gives priority 2, PGN 0x1F200 and source 0x11; its PF of 0xF2 is not
// below 240, so the destination is 255.
Can_Id decode_can_id(std::uint32_t id) {
    id &= Can_Id_Mask;
    Can_Id out;
    out.priority = static_cast<std::uint8_t>((id >> Priority_Shift) & Priority_Mask);
    out.source = static_cast<std::uint8_t>(id & 0xFF);
    std::uint32_t pgn = (id >> Pgn_Shift) & Pgn_Mask;
    const auto pdu_format = static_cast<std::uint8_t>((pgn >> 8) & 0xFF);
    if (pdu_format < Pdu2_Format_Start) {
        out.destination = static_cast<std::uint8_t>(pgn & Pdu_Specific_Mask);
        // The PS byte is cleared, so one PGN compares equal whatever device it is sent to: 0xEA23
        // becomes PGN 0xEA00 with destination 0x23.
        pgn &= ~Pdu_Specific_Mask;
    } else {
        out.destination = Global_Address;
    }
    out.pgn = pgn;
    return out;
}

std::uint32_t encode_can_id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t source, std::uint8_t destination) {
    pgn &= Pgn_Mask;
    // From PF 240 up, the destination argument is ignored, because the low byte belongs to the
    // PGN.
    if (((pgn >> 8) & 0xFF) < Pdu2_Format_Start) pgn = (pgn & ~Pdu_Specific_Mask) | destination;
    return ((static_cast<std::uint32_t>(priority & Priority_Mask) << Priority_Shift) | (pgn << Pgn_Shift) | source) &
           Can_Id_Mask;
}

std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::string candump_line(const Can_Frame& frame, Log_Time time, const std::string& interface_name) {
    char head[64];
    // Microseconds are padded to six digits, which parse_time in candump.cpp insists on.
    std::snprintf(head, sizeof head, "(%010lld.%06u) ", static_cast<long long>(time.seconds),
                  static_cast<unsigned>(time.microseconds));
    char id[16];
    std::snprintf(id, sizeof id, "%08X#", static_cast<unsigned>(frame.id & Can_Id_Mask));
    return head + interface_name + " " + id + hex_bytes(frame.bytes());
}

}  // namespace fw::gateway
