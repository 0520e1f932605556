#pragma once
#include <cstdint>
#include <string_view>

namespace fw {

// The one rule by which dialogs, document readers and the bank builder turn a text into a signed
// 32-bit integer: optional leading blanks and sign, then decimal digits, or hexadecimal after "$",
// "x", "X" or "0x"/"0X" (up to 8 digits, taken as a 32-bit pattern). Anything else, trailing
// blanks and overflow included, gives the fallback.
std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t fallback);
// The same rule for a text that ends with a NUL, as parsed documents hold them: a plain decimal
// is taken without measuring the text first, since documents hold thousands of them.
// Inline, as the bank builder converts tens of thousands of values per build.
inline std::int32_t Text_To_Int_Def(const char* text, std::int32_t fallback) {
    constexpr int safe_digits = 9;  // nine decimal digits always fit in 31 bits
    std::int32_t value = 0;
    const char* p = text;
    for (int n = 0; n < safe_digits && *p >= '0' && *p <= '9'; ++n, ++p) value = value * 10 + (*p - '0');
    if (p != text && *p == '\0') return value;
    return Text_To_Int_Def(std::string_view(text), fallback);
}

}  // namespace fw
