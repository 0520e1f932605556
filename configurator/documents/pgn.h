#pragma once
// The data page of a PGN: bit 16 (0x10000). The frame tables store it twice, as the bit inside the
// PGN text as typed and as the DataPage / DP attribute; the readers fold the attribute back in.
#include <cstdint>
#include <string>
#include <string_view>

namespace fw {

inline constexpr std::uint32_t Pgn_Data_Page_Bit = 0x10000;

// The PGN text to show for a stored data page and PGN. When the data page reads as 1 and the PGN
// as a number that is not negative and lacks bit 16, the bit is added and the text rewritten in the
// notation it had: "0x" (lower-case x at the very start) or "$" followed by upper-case hexadecimal
// of at least five digits, else decimal. Every other case gives the PGN text unchanged.
std::string check_PGN(std::string_view app_DP, std::string_view app_PGN);

// The same folding on numbers, as the bank builder does it: bit 16 set when dp is 1 and the PGN is
// not negative.
std::int32_t Fold_Data_Page(std::int32_t dp, std::int32_t pgn);

// The data page attribute a writer stores for a PGN cell: "1" when the cell read as a number
// (fallback 0) has bit 16 set, else "0".
const char* Data_Page_Of(std::string_view pgn_cell);

}  // namespace fw
