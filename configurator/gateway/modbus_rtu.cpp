/*
 * Checks and decodes Modbus RTU request frames and builds the answers to them. A received frame
 * passes the CRC test first; decode_request then splits it by function code into start, quantity
 * and values, or sets an exception for the caller to send back. Answers are put together without
 * their CRC and go through with_crc last, so that the checksum covers all the bytes before it. No
 * state is kept between calls.
 */
#include "modbus_rtu.h"

namespace fw::gateway {

namespace {
constexpr std::uint16_t Crc_Start = 0xFFFF;
constexpr std::uint16_t Crc_Polynomial = 0xA001;  // 0x8005 reflected
constexpr std::size_t Crc_Size = 2;
constexpr std::size_t Fixed_Request = 8;           // address, function, two 16-bit fields, CRC
constexpr std::size_t Multiple_Header = 7;         // address, function, start, quantity, byte count
constexpr std::size_t Min_Frame = 4;               // address, function, CRC

// High byte first, so 0x01 0x2C gives 300. The caller must know that at + 1 is within the span;
// there is no check here.
std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}
void put_be16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
}  // namespace

std::uint16_t modbus_crc(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = Crc_Start;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        // The reflected form shifts right and tests the lowest bit, which is why the byte goes in
        // at the low end above and needs no bit reversal.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ Crc_Polynomial) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

std::vector<std::uint8_t> with_crc(std::vector<std::uint8_t> bytes) {
    const std::uint16_t crc = modbus_crc(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

bool crc_ok(std::span<const std::uint8_t> frame) {
    // Asks for at least one byte besides the CRC, which also keeps the subtraction below from
    // wrapping on a shorter frame.
    if (frame.size() < Crc_Size + 1) return false;
    const std::uint16_t crc = modbus_crc(frame.first(frame.size() - Crc_Size));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

std::optional<std::size_t> request_length(std::span<const std::uint8_t> head) {
    if (head.size() < 2) return std::nullopt;
    switch (head[1]) {
        case Fc_Read_Holding:
        case Fc_Read_Input:
        case Fc_Write_Single: return Fixed_Request;
        case Fc_Write_Multiple:
            if (head.size() < Multiple_Header) return std::nullopt;
            // head[6] is the byte count as sent, not yet compared with the quantity. Two registers
            // give 7 + 4 + 2 = 13 bytes; a count that disagrees still gives a length, and
            // decode_request refuses the frame later.
            return Multiple_Header + head[6] + Crc_Size;
        default: return std::nullopt;
    }
}

std::optional<Request> decode_request(std::span<const std::uint8_t> frame) {
    if (frame.size() < Min_Frame || frame.size() > Max_Rtu_Frame || !crc_ok(frame)) return std::nullopt;
    Request r;
    r.address = frame[0];
    r.function = frame[1];
    const std::span<const std::uint8_t> body = frame.first(frame.size() - Crc_Size);
    switch (r.function) {
        case Fc_Read_Holding:
        case Fc_Read_Input:
            // A wrong length can come with a right CRC. Bytes 2 to 5 may then be absent, so start
            // and quantity stay 0.
            if (body.size() != Fixed_Request - Crc_Size) {
                r.exception = Ex_Illegal_Value;
                return r;
            }
            r.start = be16(body, 2);
            r.quantity = be16(body, 4);
            if (r.quantity < 1 || r.quantity > Max_Read_Quantity) r.exception = Ex_Illegal_Value;
            return r;
        case Fc_Write_Single:
            if (body.size() != Fixed_Request - Crc_Size) {
                r.exception = Ex_Illegal_Value;
                return r;
            }
            r.start = be16(body, 2);
            r.quantity = 1;
            r.values = {be16(body, 4)};
            return r;
        case Fc_Write_Multiple: {
            if (body.size() < Multiple_Header) {
                r.exception = Ex_Illegal_Value;
                return r;
            }
            r.start = be16(body, 2);
            r.quantity = be16(body, 4);
            const std::size_t byte_count = body[6];
            // The count has to match both the quantity and the bytes really there, or the loop
            // below could read past the body. Two registers need a count of 4 and a body of 7 + 4
            // = 11 bytes.
            if (r.quantity < 1 || r.quantity > Max_Write_Quantity || byte_count != 2u * r.quantity ||
                body.size() != Multiple_Header + byte_count) {
                r.exception = Ex_Illegal_Value;
                return r;
            }
            for (std::size_t i = 0; i < r.quantity; ++i) r.values.push_back(be16(body, Multiple_Header + 2 * i));
            return r;
        }
        default: r.exception = Ex_Illegal_Function; return r;
    }
}

// The function goes back with its top bit set, by which the master tells a refusal from a normal
// answer: 3 returns as 0x83.
std::vector<std::uint8_t> exception_answer(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    return with_crc({address, static_cast<std::uint8_t>(function | Exception_Bit), code});
}

std::vector<std::uint8_t> read_answer(std::uint8_t address, std::uint8_t function, std::span<const std::uint16_t> values) {
    // The count is a single byte, so values may hold at most 127 registers; the read limit of 125
    // gives 250.
    std::vector<std::uint8_t> out{address, function, static_cast<std::uint8_t>(2 * values.size())};
    for (std::uint16_t v : values) put_be16(out, v);
    return with_crc(std::move(out));
}

std::vector<std::uint8_t> write_single_answer(std::uint8_t address, std::uint16_t reg, std::uint16_t value) {
    std::vector<std::uint8_t> out{address, Fc_Write_Single};
    put_be16(out, reg);
    put_be16(out, value);
    return with_crc(std::move(out));
}

std::vector<std::uint8_t> write_multiple_answer(std::uint8_t address, std::uint16_t start, std::uint16_t quantity) {
    std::vector<std::uint8_t> out{address, Fc_Write_Multiple};
    put_be16(out, start);
    put_be16(out, quantity);
    return with_crc(std::move(out));
}

}  // namespace fw::gateway
