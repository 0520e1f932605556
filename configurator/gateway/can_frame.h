#pragma once
// One CAN frame of an NMEA 2000 network and the parts of its 29-bit identifier.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace fw::gateway {

inline constexpr std::size_t Can_Data_Max = 8;

struct Can_Frame {
    std::uint32_t id = 0;  // 29-bit extended identifier
    std::uint8_t length = 0;
    std::array<std::uint8_t, Can_Data_Max> data{};

    std::span<const std::uint8_t> bytes() const { return std::span(data).first(length); }
    bool operator==(const Can_Frame&) const = default;
};

// What an identifier says. PDU1 PGNs (PF below 240) address one device: the identifier's PS byte is
// then the destination and not part of the PGN.
struct Can_Id {
    std::uint8_t priority = 0;
    std::uint32_t pgn = 0;        // data page in bit 16 (and the extended data page in bit 17)
    std::uint8_t source = 0;
    std::uint8_t destination = 0; // 255 (everyone) for PDU2 PGNs
};

inline constexpr std::uint32_t Can_Id_Mask = 0x1FFFFFFF;
inline constexpr std::uint8_t Pdu2_Format_Start = 240;
inline constexpr std::uint8_t Global_Address = 255;

Can_Id decode_can_id(std::uint32_t id);
std::uint32_t encode_can_id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t source,
                            std::uint8_t destination = Global_Address);

// "1718000000.123456" style seconds, as candump writes them.
struct Log_Time {
    std::int64_t seconds = 0;
    std::uint32_t microseconds = 0;

    std::int64_t total_microseconds() const { return seconds * 1'000'000 + microseconds; }
    bool operator==(const Log_Time&) const = default;
};

// The frame as a line of candump's log file form, "(1718000000.123456) can0 09F20011#0070...".
std::string candump_line(const Can_Frame& frame, Log_Time time, const std::string& interface_name = "can0");

// Upper-case hexadecimal, two digits per byte, no separator.
std::string hex_bytes(std::span<const std::uint8_t> bytes);

}  // namespace fw::gateway
