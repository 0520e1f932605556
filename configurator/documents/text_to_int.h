#pragma once
#include <cstdint>
#include <string_view>

namespace fw {

// The one rule by which dialogs, document readers and the bank builder turn a text into a signed
// 32-bit integer: optional leading blanks and sign, then decimal digits, or hexadecimal after "$",
// "x", "X" or "0x"/"0X" (up to 8 digits, taken as a 32-bit pattern). Anything else, trailing
// blanks and overflow included, gives the fallback.
std::int32_t Text_To_Int_Def(std::string_view text, std::int32_t fallback);

}  // namespace fw
