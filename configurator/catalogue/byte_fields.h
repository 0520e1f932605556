#pragma once
// Which fields of a message one data byte holds, and which of their bits: what the register map
// editors name beside each byte, and what the register list and the field mapping are built on.
// NMEA 2000 numbers bits from the least significant bit of the first data byte, and a field's bits
// run on into the next byte, so a 16-bit field in bytes 2 and 3 has its low 8 bits in byte 2.
#include <vector>

#include "catalogue.h"

namespace fw::catalogue {

// The part of one field that one byte holds.
struct Byte_Piece {
    int field;           // position in the definition's fields
    int first_bit;       // bits of the field held in the byte, 0 its least significant
    int last_bit;
    int byte_first_bit;  // the same bits as bits of the byte, 0 to 7
    int byte_last_bit;

    // The field lies wholly inside this byte.
    bool whole_field(const Field& f) const { return first_bit == 0 && last_bit == f.bit_length - 1; }
    bool operator==(const Byte_Piece&) const = default;
};

// The pieces of the fields that data byte `message_byte` (from 1) holds, in bit order. Fields
// without a position (after one of variable length) hold none.
std::vector<Byte_Piece> Pieces_In_Byte(const Definition& d, int message_byte);

}  // namespace fw::catalogue
