#pragma once
// Encoders for writing the same text as language files in each encoding the table reads. They run
// the opposite way to the decoder under test, so a table read back can be compared with the text.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace fw::test {

inline std::string utf8_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        const auto cp = static_cast<std::uint32_t>(c);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

inline constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

inline std::string utf16_of(std::u32string_view text, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    const auto unit = [&](std::uint32_t u) {
        const char high = static_cast<char>(u >> 8);
        const char low = static_cast<char>(u & 0xFF);
        out += big_endian ? high : low;
        out += big_endian ? low : high;
    };
    for (char32_t c : text) {
        const auto cp = static_cast<std::uint32_t>(c);
        if (cp < 0x10000) {
            unit(cp);
        } else {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// Windows code page 1252 without a mark. Only the characters the tests use beyond Latin-1.
inline std::string cp1252_of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c == U'€') {
            out += '\x80';
        } else if (c == U'’') {
            out += '\x92';
        } else if (c < 0x100 && (c < 0x80 || c >= 0xA0)) {
            out += static_cast<char>(c);
        } else {
            ADD_FAILURE() << "no code page 1252 byte for U+" << std::hex << static_cast<std::uint32_t>(c);
        }
    }
    return out;
}

}  // namespace fw::test
