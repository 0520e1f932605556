// Record serialisation and image decoding against bytes written out by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "bank_fixture.h"
#include "bank_layout.h"

namespace {

using namespace fw::bank;
using Bytes = std::vector<std::uint8_t>;

// Copies a fixed-size record into a vector, so that EXPECT_EQ can compare it with a brace list,
// length included, and so that Image can wrap it. N is deduced, which lets the 8, 32 and 328 byte
// outputs share one helper.
template <std::size_t N>
Bytes bytes_of(const std::array<std::uint8_t, N>& a) {
    return Bytes(a.begin(), a.end());
}

// Multi-byte fields are stored low byte first, so the identifier 0x01F11210 becomes 10 12 F1 01.
// The flags take byte 4, byte 5 stays zero, and the 16-bit fields start at 6, 8 and 10. The 32-bit
// time follows at 12, and bytes 16 to 31 are zero.
TEST(BankLayout, ReceiveFrameRecordBytes) {
    Rx_Frame_Record r;
    r.can_id = 0x01F11210;
    r.flags = 0x0B;
    r.start_byte = 0xFFFF;
    r.byte_count = 0x0123;
    r.data_offset = 0x07D0;
    r.on_request_time = 0x89ABCDEF;
    std::array<std::uint8_t, 32> out;
    out.fill(0xEE);  // every byte must be written, reserved ones as zero
    r.write(out);
    EXPECT_EQ(bytes_of(out), (Bytes{0x10, 0x12, 0xF1, 0x01, 0x0B, 0x00, 0xFF, 0xFF, 0x23, 0x01, 0xD0, 0x07,
                                    0xEF, 0xCD, 0xAB, 0x89, 0,    0,    0,    0,    0,    0,    0,    0,
                                    0,    0,    0,    0,    0,    0,    0,    0}));
    // A round trip alone would also pass if read and write agreed on a wrong offset. The literal
    // bytes above pin the layout first, so this line has to prove just the reading side.
    EXPECT_EQ(Rx_Frame_Record::read(out), r);
}

// The data offset has two places in a transmit record, at bytes 6 and 10. The test gives them
// different values, 0x0102 and 0x0506, so that swapping them or writing one twice shows up. Bytes
// 12 to 15 are zero, which puts the timer at 16 and add_num_byte at 20.
TEST(BankLayout, TransmitFrameRecordBytes) {
    Tx_Frame_Record t;
    t.can_id = 0x19F11223;
    t.flags = 0x1F;
    t.data_offset_copy = 0x0102;
    t.byte_count = 0x0304;
    t.data_offset = 0x0506;
    t.timer_period = 0x0A0B0C0D;
    t.add_num_byte = 0xBEEF;
    std::array<std::uint8_t, 32> out;
    out.fill(0xEE);
    t.write(out);
    EXPECT_EQ(bytes_of(out), (Bytes{0x23, 0x12, 0xF1, 0x19, 0x1F, 0x00, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05,
                                    0,    0,    0,    0,    0x0D, 0x0C, 0x0B, 0x0A, 0xEF, 0xBE, 0,    0,
                                    0,    0,    0,    0,    0,    0,    0,    0}));
    EXPECT_EQ(Tx_Frame_Record::read(out), t);
}

// An entry is four 16-bit words in a row, low byte first, with no gaps: 0x8002 is stored as 02 80
// and 18 as 12 00 in hex.
TEST(BankLayout, RegisterEntryBytes) {
    const Register_Entry e{0x1234, 0x8002, 18, 0x0A0B};
    std::array<std::uint8_t, 8> out{};
    e.write(out);
    EXPECT_EQ(bytes_of(out), (Bytes{0x34, 0x12, 0x02, 0x80, 18, 0, 0x0B, 0x0A}));
    EXPECT_EQ(Register_Entry::read(out), e);
}

TEST(BankLayout, GeneralParameterOffsets) {
    // Each field gets a value whose bytes are distinct, so a field at a wrong offset shows up.
    General_Param p;
    p.can_bit_rate = 0x04030201;
    p.serial_baud_rate = 0x14131211;
    p.constant_16 = 0x1716;
    p.serial_parity = 0x1918;
    p.modbus_address = 0x24232221;
    p.nmea2000_device_id = 0x28272625;
    p.constant_52 = 0x3534;
    p.constant_60 = 0x3C3B3A39;
    p.constant_64 = 0x4140;
    p.option_flags = 0x98979695;
    p.timeout_mod_reg = 0xFCFBFAF9;
    p.feca_time = 0x03020107;
    p.rx_register_count = 0x07060504;
    p.tx_register_count = 0x0B0A0908;
    p.rx_registers_address = 0x0F0E0D0C;
    p.tx_registers_address = 0x13121110;
    p.data_timeout = 0x17161514;
    p.rx_frame_count = 0x38373635;
    p.tx_frame_count = 0x3C3B3A39;
    p.rx_frames_address = 0x40404040;
    p.tx_frames_address = 0x44434241;
    std::array<std::uint8_t, 328> out;
    // The record has long gaps between its fields. Starting from 0xEE makes a gap that write
    // leaves untouched count as nonzero below.
    out.fill(0xEE);
    p.write(out);
    const bank_test::Image img{bytes_of(out)};
    const std::vector<std::pair<std::size_t, std::uint32_t>> u32s = {
        {0, 0x04030201},   {12, 0x14131211},  {24, 0x24232221},  {28, 0x28272625},  {60, 0x3C3B3A39},
        {152, 0x98979695}, {252, 0xFCFBFAF9}, {256, 0x03020107}, {260, 0x07060504}, {264, 0x0B0A0908},
        {268, 0x0F0E0D0C}, {272, 0x13121110}, {276, 0x17161514}, {312, 0x38373635}, {316, 0x3C3B3A39},
        {320, 0x40404040}, {324, 0x44434241}};
    for (auto [offset, value] : u32s) EXPECT_EQ(img.u32(offset), value) << "offset " << offset;
    const std::vector<std::pair<std::size_t, std::uint16_t>> u16s = {
        {16, 0x1716}, {18, 0x1918}, {52, 0x3534}, {64, 0x4140}};
    for (auto [offset, value] : u16s) EXPECT_EQ(img.u16(offset), value) << "offset " << offset;
    // Everything else is zero.
    std::size_t nonzero = 0;
    // None of the values set above contains a zero byte, so the expected count is exact: 17
    // four-byte and 4 two-byte fields give 76 nonzero bytes out of 328. A stray byte in a gap
    // raises the count. Keep new test values free of zero bytes, or this sum no longer holds.
    for (std::uint8_t b : out) nonzero += b != 0 ? 1u : 0u;
    EXPECT_EQ(nonzero, 17u * 4u + 4u * 2u);
    EXPECT_EQ(General_Param::read(out), p);
}

// The two 0xFF bytes sit on the first and last summed positions, so a range that is one short at
// either end gives 255 instead of 510. Adding them as signed bytes would give -2.
TEST(BankLayout, ChecksumSumsTheFirst2044BytesUnsigned) {
    std::array<std::uint8_t, 2048> block{};
    block[0] = 0xFF;
    block[2043] = 0xFF;
    block[2044] = 0x77;  // the checksum's own bytes are not summed
    block[2047] = 0x77;
    EXPECT_EQ(block_checksum(block), 510u);
    // The largest possible sum is 2044 * 255 = 521220, which does not fit in 16 bits, so the total
    // has to be kept in a wider type.
    block.fill(0xFF);
    EXPECT_EQ(block_checksum(block), 2044u * 255u);
}

TEST(BankDecode, RefusesAnyOtherLength) {
    // The accepted size is 256 * 32 bytes for each of the two frame tables, 4096 * 8 for each of
    // the two register tables, and 2048 for the parameter block: 83968 in total. The list tries
    // one byte less and one byte more as well as an empty input.
    for (std::size_t length : {std::size_t{0}, std::size_t{83967}, std::size_t{83969}, std::size_t{100000}}) {
        const Bytes bytes(length, 0);
        const auto decoded = decode_bank(bytes);
        ASSERT_FALSE(decoded) << length;
        EXPECT_NE(decoded.message().find("83968"), std::string::npos) << decoded.message();
        EXPECT_NE(decoded.message().find(std::to_string(length)), std::string::npos) << decoded.message();
    }
}

// The probes go into the last record of each table, because a wrong record size or table start
// shows most clearly there. For example, receive record 255 starts at 255 * 32 = 0x1FE0, and the
// transmit table begins at 0x2000.
TEST(BankDecode, ReadsRecordsAtTheirOffsetsAndChecksTheChecksum) {
    Bytes bytes(83968, 0);
    bytes[0x01FE0] = 0x07;  // receive record 255, CAN identifier
    bytes[0x03FE0 + 8] = 0x2B;  // transmit record 255, byte count
    bytes[0x0BFF8] = 0xFF;  // receive entry 4095, index
    // Offset 3 is the high byte of the entry's frame word, so 0x80 here reads back as 0x8000.
    bytes[0x13FF8 + 3] = 0x80;  // transmit entry 4095, send-on-write
    bytes[0x14000 + 312] = 2;  // receive frame count
    // The frame count is the one nonzero summed byte in the block, so the sum is 2. The bytes set
    // in the four tables lie outside the block and do not enter it.
    bytes[0x14000 + 2044] = 2;  // checksum of that block
    auto decoded = decode_bank(bytes);
    ASSERT_TRUE(decoded) << decoded.message();
    EXPECT_EQ(decoded->rx_frames[255].can_id, 7u);
    EXPECT_EQ(decoded->tx_frames[255].byte_count, 0x2Bu);
    EXPECT_EQ(decoded->rx_registers[4095].index, 0xFFu);
    EXPECT_EQ(decoded->tx_registers[4095].frame, 0x8000u);
    EXPECT_EQ(decoded->general.rx_frame_count, 2u);
    EXPECT_TRUE(decoded->checksum_ok());
    EXPECT_EQ(decoded->nonzero_reserved_bytes, 0u);

    // The sum is now 2 + 1 = 3, from the frame count and the byte at 1000, while 9 is stored. The
    // byte in receive record 0 adds nothing to the checksum but does count as reserved, which
    // makes two.
    bytes[0x14000 + 2044] = 9;
    bytes[0x00000 + 20] = 1;  // a reserved byte of receive record 0
    bytes[0x14000 + 1000] = 1;  // in the zero area of the block
    decoded = decode_bank(bytes);
    // A wrong checksum or a nonzero reserved byte does not fail the decoding. It is reported in
    // the result, and the caller decides what to do with it.
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded->checksum_ok());
    EXPECT_EQ(decoded->computed_checksum, 3u);
    EXPECT_EQ(decoded->stored_checksum, 9u);
    EXPECT_EQ(decoded->nonzero_reserved_bytes, 2u);
}

}  // namespace
