#pragma once
// Modbus RTU as the gateway's slave side speaks it: the request decoder, the answer encoder and the
// CRC. Functions 3 and 4 read registers, 6 and 16 write them; anything else is answered with
// exception 01. Checks run in Modbus' order: function, then quantity (03), then address (02).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace fw::gateway {

inline constexpr std::uint8_t Fc_Read_Holding = 3;
inline constexpr std::uint8_t Fc_Read_Input = 4;
inline constexpr std::uint8_t Fc_Write_Single = 6;
inline constexpr std::uint8_t Fc_Write_Multiple = 16;
inline constexpr std::uint8_t Exception_Bit = 0x80;

inline constexpr std::uint8_t Ex_Illegal_Function = 0x01;
inline constexpr std::uint8_t Ex_Illegal_Address = 0x02;
inline constexpr std::uint8_t Ex_Illegal_Value = 0x03;

inline constexpr std::uint8_t Broadcast_Address = 0;
inline constexpr std::uint16_t Max_Read_Quantity = 125;
inline constexpr std::uint16_t Max_Write_Quantity = 123;
// Modbus frames are at most 256 bytes; a write whose byte count says more (up to 255 bytes of values)
// is still read whole, so that it is answered with exception 03 rather than ignored.
inline constexpr std::size_t Max_Rtu_Frame = 7 + 255 + 2;

// CRC-16/MODBUS of the bytes; sent low byte first.
std::uint16_t modbus_crc(std::span<const std::uint8_t> bytes);
// The bytes with their CRC appended.
std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> bytes);
bool crc_ok(std::span<const std::uint8_t> frame);

// How long a request whose first bytes these are will be, when they say: 8 for functions 3, 4, 6,
// 9 plus the byte count for 16 (once its byte count has come). nullopt when the bytes cannot say
// (too few yet, or another function): then only the silence after it ends the frame.
std::optional<std::size_t> request_length(std::span<const std::uint8_t> head);

struct Request {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::uint16_t start = 0;
    std::uint16_t quantity = 0;            // 1 for function 6
    std::vector<std::uint16_t> values;     // functions 6 and 16
    std::optional<std::uint8_t> exception; // the request is refused with this exception
};

// A whole frame (address to CRC). nullopt when it gets no answer from anyone: cut short or a bad
// CRC. The exception is set for an unknown function (01) and bad quantities or lengths (03);
// addresses are checked against the maps by the caller.
std::optional<Request> decode_request(std::span<const std::uint8_t> frame);

// Answers, CRC included.
std::vector<std::uint8_t> exception_answer(std::uint8_t address, std::uint8_t function, std::uint8_t code);
std::vector<std::uint8_t> read_answer(std::uint8_t address, std::uint8_t function, std::span<const std::uint16_t> values);
std::vector<std::uint8_t> write_single_answer(std::uint8_t address, std::uint16_t reg, std::uint16_t value);
std::vector<std::uint8_t> write_multiple_answer(std::uint8_t address, std::uint16_t start, std::uint16_t quantity);

}  // namespace fw::gateway
