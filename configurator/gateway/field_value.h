#pragma once
// The physical value a register shows where it holds one whole field of its PGN: the catalogue
// says where the field lies, its scale and its unit. Only a register that takes the field's bytes
// in the order a Modbus master reads them (the more significant byte in the high half) counts.
#include <optional>
#include <string>

#include "catalogue.h"

namespace fw::gateway {

struct Field_Value {
    std::string field;            // the field's name
    std::optional<double> value;  // raw x scale; none when the raw value means "not available"
    std::string unit;             // "" when the field has none
};

// `first_byte` is the message byte (from 1) that the frame's byte 1 holds; `high_byte` and
// `low_byte` the register's sources among the frame's bytes (from 1), none where a half has none.
std::optional<Field_Value> Register_Field_Value(const catalogue::Definition& d, int first_byte,
                                                std::optional<int> high_byte, std::optional<int> low_byte,
                                                std::uint16_t value);

// "1500 rpm", "-0.52 rad", "not available".
std::string Field_Value_Text(const Field_Value& v);

}  // namespace fw::gateway
