/*
 * Finds which bits of each field fall in one data byte by cutting the field's bit range to the
 * byte's.
 */
#include "byte_fields.h"

#include <algorithm>

namespace fw::catalogue {

std::vector<Byte_Piece> Pieces_In_Byte(const Definition& d, int message_byte) {
    std::vector<Byte_Piece> pieces;
    if (message_byte < 1) return pieces;
    const int byte_start = (message_byte - 1) * Bits_Per_Byte;
    const int byte_end = byte_start + Bits_Per_Byte - 1;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const Field& f = d.fields[i];
        if (!f.has_position()) continue;
        // Bit positions count from the message's first bit. A 16-bit field at offset 8 meets byte
        // 3 (bits 16 to 23) in its own bits 8 to 15.
        const int from = std::max(f.bit_offset, byte_start);
        const int to = std::min(f.bit_offset + f.bit_length - 1, byte_end);
        if (from > to) continue;
        pieces.push_back({static_cast<int>(i), from - f.bit_offset, to - f.bit_offset, from - byte_start, to - byte_start});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Byte_Piece& a, const Byte_Piece& b) { return a.byte_first_bit < b.byte_first_bit; });
    return pieces;
}

}  // namespace fw::catalogue
