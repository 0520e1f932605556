// Text_To_Int_Def against a second, plain reading of its rule: the first four bytes give the
// fallback, the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "text_to_int.h"

namespace {

// Leading spaces, one sign, "$", "x", "X" or "0x"/"0X" for hexadecimal (at most 8 digits, taken as
// the 32-bit pattern), else decimal within 32 bits; digits to the end; otherwise the fallback.
std::int32_t reference(const std::string& text, std::int32_t fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == text.size()) return fallback;
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return fallback;
        value = value * (hex ? 16 : 10) + d;
        if (hex ? digits >= 8 : value > 2147483648LL) return fallback;
    }
    if (hex) {
        const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(pattern)) : pattern;
    }
    if (negative) return value > 2147483648LL ? fallback : static_cast<std::int32_t>(-value);
    return value > 2147483647LL ? fallback : static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    std::int32_t fallback = 0;
    std::memcpy(&fallback, data, 4);
    const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
    if (fw::Text_To_Int_Def(std::string_view(text), fallback) != reference(text, fallback)) __builtin_trap();
    // The documents' form reads up to the first NUL.
    if (fw::Text_To_Int_Def(text.c_str(), fallback) != reference(text.substr(0, text.find('\0')), fallback)) __builtin_trap();
    return 0;
}
