#pragma once
// "Map Field": the registers that carry one field of a frame, in the byte order a Modbus master
// expects. NMEA 2000 sends a field's least significant byte first; a Modbus register holds its
// more significant byte in its high half. So a 16-bit field in bytes 2-3 becomes one register with
// high byte 3 and low byte 2, an 8-bit field sits in the low half with no high byte, and a 32-bit
// field becomes two registers, the more significant word first unless asked otherwise.
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue.h"
#include "frame_checks.h"
#include "register_maps.h"

namespace fw {

enum class Word_Order { high_word_first, low_word_first };

inline constexpr int Max_Field_Bits = 32;   // two registers
inline constexpr int Max_Field_Bytes = 4;

struct Field_Plan {
    // The registers to create, in index order; empty when refused.
    std::vector<TMod_Reg> registers;
    // The language text of the refusal (-1 when none) and the numbers it names: the field's bits
    // for one too wide; the field's first and last message byte and the frame's for one outside.
    int refusal = -1;
    std::vector<int> numbers;
    // A field that does not fill whole bytes: the bits of the register (of the registers read as
    // one value, more significant word above) that are the field's.
    bool bit_field = false;
    int first_bit = 0;
    int last_bit = 0;

    bool refused() const { return refusal != -1; }
    // The refusal as shown, with its numbers.
    std::string Refusal_Text(const Text_Of& text) const;
    // For a bit field, the question that says which bits are the field's; "" otherwise.
    std::string Bits_Question(const std::string& field_name, const Text_Of& text) const;
};

// The registers for field `f` of a frame whose byte 1 is message byte `first_byte` and that keeps
// `num_byte` bytes, indexes counted up from `first_index`. Refused: a field without a fixed place,
// wider than 32 bits (or spread over more than 4 bytes), lying wholly or partly outside the bytes
// the frame keeps. The index checks are the editor's.
Field_Plan Plan_Field(const catalogue::Field& f, int first_byte, int num_byte, std::int32_t first_index,
                      Word_Order order);

}  // namespace fw
