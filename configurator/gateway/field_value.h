#pragma once
// The physical value a register shows where it holds one whole field of its PGN: the catalogue
// says where the field lies, its scale and its unit. Only a register that takes the field's bytes
// in the order a Modbus master reads them (the more significant byte in the high half) counts.
#include <optional>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "gateway_engine.h"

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

// The field a register of the engine's receive map shows, with the value it reads now; a
// multi-packet record's bytes start at its start byte.
std::optional<Field_Value> Receive_Register_Field(const catalogue::Catalogue& c, const Gateway_Engine& engine,
                                                  const Register_View& v);
// The same for a register of the transmit map, whose record's bytes start at the message's first.
std::optional<Field_Value> Transmit_Register_Field(const catalogue::Catalogue& c, const Register_View& v);

// "1500 rpm", "-0.52 rad", or `not_available` (a window passes its language's words).
std::string Field_Value_Text(const Field_Value& v, std::string_view not_available = "not available");

}  // namespace fw::gateway
