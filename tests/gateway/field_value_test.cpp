// The physical value of a register that holds one whole catalogue field, read against the
// catalogue file the product ships.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "field_value.h"

namespace {

using fw::gateway::Field_Value_Text;
using fw::gateway::Register_Field_Value;

// The file is read on the first call and the result kept, so later calls share one catalogue.
const fw::catalogue::Catalogue& shipped() {
    static const auto c = fw::catalogue::Catalogue::Read(FW_CATALOGUE_FILE);
    return c.value();
}

struct Case {
    const char* what;
    std::uint32_t pgn;
    // Byte h of the frame is message byte first_byte + h - 1: with 4 here, bytes 1 and 2 are
    // message bytes 4 and 5.
    int first_byte;  // the message byte the frame's byte 1 holds
    std::optional<int> high;
    std::optional<int> low;
    std::uint16_t value;
    const char* expected;  // "Field = text", or "" for no field
};

TEST(RegisterFieldValue, WholeFieldsInTheMastersByteOrderOnly) {
    // The raw values show sign and scale: 6000 gives 1500 rpm, so one step is 0.25, and 0xFF9C is
    // -100 as a signed number, which gives -1 V in steps of 0.01.
    const std::vector<Case> cases = {
        {"16 bits, bytes 2 and 3", 127488, 1, 3, 2, 6000, "Speed = 1500 rpm"},
        {"the same bytes swapped", 127488, 1, 2, 3, 6000, ""},
        {"all ones: not available", 127488, 1, 3, 2, 0xFFFF, "Speed = not available"},
        {"8 bits signed, low half alone", 127488, 1, std::nullopt, 6, 0x00F6, "Tilt/Trim = -10 %"},
        {"a lookup is no quantity", 127488, 1, std::nullopt, 1, 3, ""},
        {"half of a 32-bit field", 129025, 1, 2, 1, 0x1234, ""},
        {"a register across two fields", 127488, 1, 4, 3, 0x1234, ""},
        {"a fast packet kept from byte 4", 127489, 4, 2, 1, 3000, "Oil temperature = 300 K"},
        {"signed 16 bits", 127489, 1, 9, 8, 0xFF9C, "Alternator Potential = -1 V"},
        {"no low half", 127488, 1, 3, std::nullopt, 6000, ""},
    };
    ASSERT_FALSE(shipped().empty());
    for (const Case& c : cases) {
        const fw::catalogue::Definition* d = shipped().First(c.pgn);
        ASSERT_NE(d, nullptr) << c.what;
        const auto v = Register_Field_Value(*d, c.first_byte, c.high, c.low, c.value);
        // No value turns into the empty string, so one column of the table can expect either a
        // text or a refusal.
        const std::string shown = v ? v->field + " = " + Field_Value_Text(*v) : "";
        EXPECT_EQ(shown, c.expected) << c.what;
    }
}

}  // namespace
