#pragma once
// Frames as the host writes them, built by hand from the wire layout: memory type, address,
// command, length, then data and their XOR; CR at the end.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fw::sim::test {

inline std::string hex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

inline std::uint8_t xor_of(const std::vector<std::uint8_t>& bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

inline std::string data_frame(std::uint32_t address, std::uint8_t command, const std::vector<std::uint8_t>& data) {
    char head[15];
    std::snprintf(head, sizeof head, "00%06X%02X%04X", static_cast<unsigned>(address), command,
                  static_cast<unsigned>(data.size()));
    return head + hex(data) + hex({xor_of(data)}) + "\r";
}

inline std::string read_frame(std::uint32_t address) {
    char f[16];
    std::snprintf(f, sizeof f, "00%06X030080\r", static_cast<unsigned>(address));
    return f;
}

// What the device answers to a read of `block`.
inline std::string read_answer(const std::vector<std::uint8_t>& block) { return hex(block) + hex({xor_of(block)}); }

// 128 bytes that differ from each other and from erased memory.
inline std::vector<std::uint8_t> pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> b(128);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

inline const std::string boot_text = "GO_TO_BOOTO\r";
inline const std::string ok_text = "O.K.\r\n";
inline const std::string reset_text = "00000000410000\r";
// Identity read answer of the default device: 00 03 81 04, 124 erased bytes, XOR 0x86.
inline const std::string identity_answer = "00038104" + std::string(248, 'F') + "86";

}  // namespace fw::sim::test
