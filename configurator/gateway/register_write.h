#pragma once
// Register numbers and values as a person types them: decimal, or hexadecimal after "0x".
#include <cstdint>
#include <optional>
#include <string_view>

#include "result.h"

namespace fw::gateway {

// 0 to 65535, decimal or "0x" hexadecimal; nullopt for anything else.
std::optional<std::uint16_t> parse_register_number(std::string_view text);

struct Register_Write {
    std::uint16_t reg = 0;
    std::uint16_t value = 0;
};

// "REG=VALUE"; the message says which half is wrong.
Expected<Register_Write> parse_register_write(std::string_view text);

}  // namespace fw::gateway
