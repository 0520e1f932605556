/*
 * Reads typed numbers strictly: a sign, a blank or a trailing character makes the whole text fail
 * instead of being skipped.
 */
#include "register_write.h"

#include <charconv>
#include <string>

namespace fw::gateway {

std::optional<std::uint16_t> parse_register_number(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // Five characters cannot overflow 32 bits, so the range is left to the 0xFFFF test below:
    // 99999 parses and is then refused. Leading zeros count too, so 000001 is refused.
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc{} || end != text.data() + text.size() || v > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

Expected<Register_Write> parse_register_write(std::string_view text) {
    // Splits at the first equals sign; a second one falls into the value and makes it fail.
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return Expected<Register_Write>::fail("not REG=VALUE");
    const auto reg = parse_register_number(text.substr(0, eq));
    if (!reg) return Expected<Register_Write>::fail("register \"" + std::string(text.substr(0, eq)) + "\" is not a number from 0 to 65535");
    const auto value = parse_register_number(text.substr(eq + 1));
    if (!value) return Expected<Register_Write>::fail("value \"" + std::string(text.substr(eq + 1)) + "\" is not a number from 0 to 65535");
    return Register_Write{*reg, *value};
}

}  // namespace fw::gateway
