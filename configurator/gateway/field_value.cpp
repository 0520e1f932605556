#include "field_value.h"

#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string_view>

namespace fw::gateway {

namespace {

// Field types whose raw value times the scale is a quantity; lookups, names and the like are not.
bool is_quantity(const catalogue::Field& f) {
    for (std::string_view t : {"NUMBER", "DURATION", "TIME", "DATE"}) {
        if (f.type == t) return true;
    }
    return false;
}

bool is_filler(const catalogue::Field& f) { return f.type == "RESERVED" || f.type == "SPARE"; }

}  // namespace

std::optional<Field_Value> Register_Field_Value(const catalogue::Definition& d, int first_byte,
                                                std::optional<int> high_byte, std::optional<int> low_byte,
                                                std::uint16_t value) {
    if (!low_byte) return std::nullopt;
    const int low = first_byte + *low_byte - 1;
    // The high half must hold the next byte of the message: NMEA 2000 sends the least significant
    // byte first.
    if (high_byte && first_byte + *high_byte - 1 != low + 1) return std::nullopt;
    const int bytes = high_byte ? 2 : 1;
    const int span_first_bit = (low - 1) * catalogue::Bits_Per_Byte;
    const int span_end_bit = span_first_bit + bytes * catalogue::Bits_Per_Byte;

    // The one field of the register's bytes, whole; a register shared by several fields, or holding
    // a piece of one, shows none.
    const catalogue::Field* held = nullptr;
    for (const catalogue::Field& f : d.fields) {
        if (!f.has_position() || is_filler(f)) continue;
        const int end = f.bit_offset + f.bit_length;
        if (end <= span_first_bit || f.bit_offset >= span_end_bit) continue;
        if (held != nullptr || f.bit_offset < span_first_bit || end > span_end_bit) return std::nullopt;
        held = &f;
    }
    if (held == nullptr || !is_quantity(*held)) return std::nullopt;

    const std::uint32_t word = bytes == 2 ? value : (value & 0xFFu);
    const int shift = held->bit_offset - span_first_bit;
    const std::uint32_t mask = held->bit_length >= 32 ? 0xFFFFFFFFu : (1u << held->bit_length) - 1;
    const std::uint32_t raw = (word >> shift) & mask;

    Field_Value out{held->name, std::nullopt, held->unit};
    // The largest value a field can hold says "not available": all ones, or all ones but the sign.
    const std::uint32_t not_available = held->is_signed ? mask >> 1 : mask;
    if (raw == not_available) return out;
    std::int64_t number = raw;
    if (held->is_signed && (raw & (1u << (held->bit_length - 1))) != 0) number -= std::int64_t{1} << held->bit_length;
    out.value = static_cast<double>(number) * held->scale;
    return out;
}

std::optional<Field_Value> Receive_Register_Field(const catalogue::Catalogue& c, const Gateway_Engine& engine,
                                                  const Register_View& v) {
    const catalogue::Definition* d = c.First(v.pgn);
    if (d == nullptr) return std::nullopt;
    // The record keeps the message's bytes from its start byte (counted from 0).
    const int first_byte = engine.image().rx_frames[v.frame].start_byte + 1;
    return Register_Field_Value(*d, first_byte, v.high_byte, v.low_byte, v.value);
}

std::optional<Field_Value> Transmit_Register_Field(const catalogue::Catalogue& c, const Register_View& v) {
    const catalogue::Definition* d = c.First(v.pgn);
    if (d == nullptr) return std::nullopt;
    return Register_Field_Value(*d, 1, v.high_byte, v.low_byte, v.value);
}

std::string Field_Value_Text(const Field_Value& v, std::string_view not_available) {
    if (!v.value) return std::string(not_available);
    std::ostringstream text;
    text << std::setprecision(10) << *v.value;
    if (!v.unit.empty()) text << " " << v.unit;
    return text.str();
}

}  // namespace fw::gateway
