// Which fields, and which of their bits, each data byte holds.
#include <gtest/gtest.h>

#include <string>

#include "byte_fields.h"
#include "catalogue_records.h"

namespace {

using fw::catalogue::Byte_Piece;
using fw::catalogue::Definition;
using fw::catalogue::Field;
using fw::catalogue::Pieces_In_Byte;
using fw::test::shipped_catalogue;

// Over every field of the catalogue with a position: walking its bytes, the pieces give its bits
// in order, least significant first, each at the byte bits its offset puts it at.
TEST(Byte_Fields, EveryFieldOfTheCatalogueIsFoundWholeInItsBytes) {
    int checked = 0;
    for (const Definition& d : shipped_catalogue().definitions()) {
        for (std::size_t i = 0; i < d.fields.size(); ++i) {
            const Field& f = d.fields[i];
            if (!f.has_position()) continue;
            SCOPED_TRACE(std::to_string(d.pgn) + " " + d.name + " / " + f.name);
            int next_bit = 0;
            for (int byte = f.first_byte(); byte <= f.last_byte(); ++byte) {
                int pieces_of_field = 0;
                for (const Byte_Piece& p : Pieces_In_Byte(d, byte)) {
                    if (p.field != static_cast<int>(i)) continue;
                    ++pieces_of_field;
                    EXPECT_EQ(p.first_bit, next_bit);
                    EXPECT_EQ((byte - 1) * 8 + p.byte_first_bit, f.bit_offset + p.first_bit);
                    EXPECT_EQ(p.last_bit - p.first_bit, p.byte_last_bit - p.byte_first_bit);
                    next_bit = p.last_bit + 1;
                }
                EXPECT_EQ(pieces_of_field, 1) << "byte " << byte;
            }
            EXPECT_EQ(next_bit, f.bit_length);
            EXPECT_TRUE(Pieces_In_Byte(d, f.first_byte() - 1).empty() ||
                        Pieces_In_Byte(d, f.first_byte() - 1).back().field != static_cast<int>(i));
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// Engine speed: bytes 2 and 3, its low bits in byte 2. The wind reference: the low three bits of
// its byte, beside the reserved bits.
TEST(Byte_Fields, MultiByteAndBitFieldsAsTheEditorsNameThem) {
    const Definition* engine = shipped_catalogue().First(127488);
    ASSERT_NE(engine, nullptr);
    const auto byte3 = Pieces_In_Byte(*engine, 3);
    ASSERT_EQ(byte3.size(), 1u);
    EXPECT_EQ(engine->fields[static_cast<std::size_t>(byte3[0].field)].name, "Speed");
    EXPECT_EQ(byte3[0], (Byte_Piece{byte3[0].field, 8, 15, 0, 7}));
    EXPECT_FALSE(byte3[0].whole_field(engine->fields[static_cast<std::size_t>(byte3[0].field)]));

    const Definition* wind = shipped_catalogue().First(130306);
    ASSERT_NE(wind, nullptr);
    const auto byte6 = Pieces_In_Byte(*wind, 6);
    ASSERT_EQ(byte6.size(), 2u);
    const Field& reference = wind->fields[static_cast<std::size_t>(byte6[0].field)];
    EXPECT_EQ(reference.name, "Reference");
    EXPECT_EQ(byte6[0].byte_first_bit, 0);
    EXPECT_EQ(byte6[0].byte_last_bit, reference.bit_length - 1);
    EXPECT_TRUE(byte6[0].whole_field(reference));
    EXPECT_EQ(byte6[1].byte_first_bit, reference.bit_length);
    EXPECT_EQ(byte6[1].byte_last_bit, 7);
}

TEST(Byte_Fields, BytesOutsideTheMessageHoldNothing) {
    const Definition* engine = shipped_catalogue().First(127488);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(Pieces_In_Byte(*engine, 0).empty());
    EXPECT_TRUE(Pieces_In_Byte(*engine, engine->length + 1).empty());
    EXPECT_FALSE(Pieces_In_Byte(*engine, engine->length).empty());
}

}  // namespace
