/*
 * Moves the data page between its two stored forms: check_PGN and Fold_Data_Page put a data page
 * of 1 into bit 16 of the PGN, and Data_Page_Of derives the attribute from that bit.
 */
#include "pgn.h"

#include <cstdio>

#include "text_to_int.h"

namespace fw {

namespace {

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The prefix, then upper-case hexadecimal of at least five digits.
std::string hex5(std::string_view prefix, std::uint32_t v) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05X", static_cast<unsigned>(v));
    std::string text(prefix);
    text += digits;
    return text;
}

}  // namespace

std::int32_t Fold_Data_Page(std::int32_t dp, std::int32_t pgn) {
    if (dp == 1 && pgn >= 0) return static_cast<std::int32_t>(u32(pgn) | Pgn_Data_Page_Bit);
    return pgn;
}

std::string check_PGN(std::string_view app_DP, std::string_view app_PGN) {
    const std::int32_t dp = Text_To_Int_Def(app_DP, 0);
    const std::int32_t pgn = Text_To_Int_Def(app_PGN, -1);
    // A PGN that already has the bit keeps its text as typed, so a second call changes nothing.
    if (dp != 1 || pgn < 0 || (u32(pgn) & Pgn_Data_Page_Bit) != 0) return std::string(app_PGN);
    const std::uint32_t v = u32(pgn) | Pgn_Data_Page_Bit;
    // With data page 1, "0xF801" becomes "0x1F801", "$F801" becomes "$1F801" and the same number
    // in decimal, "63489", becomes "129025".
    if (app_PGN.starts_with("0x")) return hex5("0x", v);
    if (app_PGN.starts_with("$")) return hex5("$", v);
    return std::to_string(v);
}

const char* Data_Page_Of(std::string_view pgn_cell) {
    return (u32(Text_To_Int_Def(pgn_cell, 0)) & Pgn_Data_Page_Bit) != 0 ? "1" : "0";
}

}  // namespace fw
