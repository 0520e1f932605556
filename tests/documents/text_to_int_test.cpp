/*
 * Runs a table of texts through both overloads of a text-to-integer conversion, which has to
 * return the caller's fallback when the text is no 32-bit number. One parameterized body serves
 * the three tables below, so a new rule is covered by adding a Case.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "text_to_int.h"

namespace {

struct Case {
    const char* text;
    std::int32_t expected;
};

// No table row spells this number, so a result of -77 can only mean that the text was refused.
constexpr std::int32_t fallback = -77;

// Shows the text in ctest's case names instead of the bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class TextToIntDef : public ::testing::TestWithParam<Case> {};

TEST_P(TextToIntDef, ConvertsOrFallsBack) {
    const Case& c = GetParam();
    // Both forms, the measured text and the NUL-ended one with its shortcut, follow the one rule.
    EXPECT_EQ(fw::Text_To_Int_Def(std::string_view(c.text), fallback), c.expected) << "text: \"" << c.text << "\"";
    EXPECT_EQ(fw::Text_To_Int_Def(c.text, fallback), c.expected) << "NUL-ended text: \"" << c.text << "\"";
}

// The limits are tested from both sides: 2147483647 converts and 2147483648 falls back, yet
// -2147483648 still fits.
INSTANTIATE_TEST_SUITE_P(
    Decimal, TextToIntDef,
    ::testing::Values(Case{"10", 10}, Case{" 10", 10}, Case{"   +10", 10}, Case{"-5", -5}, Case{"0", 0},
                      Case{"007", 7}, Case{"2147483647", 2147483647},
                      Case{"999999999", 999999999}, Case{"1000000000", 1000000000},
                      Case{"-2147483648", INT32_MIN}, Case{"2147483648", fallback},
                      Case{"-2147483649", fallback}, Case{"99999999999999999999", fallback}));

// Eight digits are taken as a bit pattern, so 0xFFFFFFFF gives -1; a ninth digit falls back.
INSTANTIATE_TEST_SUITE_P(
    Hexadecimal, TextToIntDef,
    ::testing::Values(Case{"$1F", 31}, Case{"0x1F", 31}, Case{"0X1f", 31}, Case{"x1F", 31}, Case{"X1f", 31},
                      Case{"0xFFFFFFFF", -1}, Case{"$80000000", INT32_MIN}, Case{"-$10", -16},
                      Case{"0x1FFFF", 131071}, Case{"$123456789", fallback}, Case{"0xG1", fallback},
                      Case{"0x", fallback}, Case{"$", fallback}, Case{"0x 1", fallback}));

// Only leading spaces are skipped: a tab or a trailing space refuses the text.
INSTANTIATE_TEST_SUITE_P(
    NotANumber, TextToIntDef,
    ::testing::Values(Case{"", fallback}, Case{"   ", fallback}, Case{"10 ", fallback}, Case{"1.5", fallback},
                      Case{"1e3", fallback}, Case{"abc", fallback}, Case{"+", fallback}, Case{"--1", fallback},
                      Case{"- 1", fallback}, Case{"\t10", fallback}, Case{"12a", fallback}));

}  // namespace
