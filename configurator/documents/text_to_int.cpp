/*
 * Turns text into a 32-bit integer in one pass from left to right: blanks, sign, hexadecimal
 * prefix, then digits to the very end of the text. One character out of place gives the fallback,
 * never a partial value.
 */
#include "text_to_int.h"

#include <cstddef>

namespace fw {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::size_t max_hex_digits = 8;

}  // namespace

std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;

    // The sign comes before the prefix, so "-$10" gives -16, while "$-10" fails at the '-' as a
    // digit.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        i += 1;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    const std::string_view digits = text.substr(i);
    // Catches empty text as well as a bare sign or prefix, such as "-" or "0x".
    if (digits.empty()) return fallback;

    if (hex) {
        // Eight digits fill the 32 bits, so "$FFFFFFFF" gives -1; a ninth is refused even if it is
        // a leading zero.
        if (digits.size() > max_hex_digits) return fallback;
        std::uint32_t pattern = 0;
        for (char c : digits) {
            const int d = hex_digit(c);
            if (d < 0) return fallback;
            pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
        }
        // The pattern is a 32-bit value; unsigned negation wraps the same way two's complement does.
        const std::uint32_t result = negative ? 0u - pattern : pattern;
        return static_cast<std::int32_t>(result);
    }

    std::int64_t magnitude = 0;
    constexpr std::int64_t limit = std::int64_t{1} << 31;  // 2147483648, reachable only when negative
    for (char c : digits) {
        if (c < '0' || c > '9') return fallback;
        magnitude = magnitude * 10 + (c - '0');
        // Tested after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is.
        if (magnitude > limit) return fallback;
    }
    if (!negative && magnitude == limit) return fallback;
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace fw
