// A configuration as an installer would make it: heading, GNSS position and product information
// received; heading, GNSS position, product information and battery status sent; registers both
// ways. Every field of the image is checked against values worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "USaveBincc.h"
#include "bank_fixture.h"

namespace {

using namespace bank_test;

// Expected receive record, with its fields in image order. The zero bytes at 5 and from 16 on are
// left out here and checked directly in the loop.
struct RxFrame {
    std::uint32_t can_id;
    std::uint8_t flags;
    std::uint16_t start, count, offset;
    std::uint32_t on_request_time;
};

// Expected transmit record. It holds one offset although the image stores it twice, so both places
// are compared with the same value.
struct TxFrame {
    std::uint32_t can_id;
    std::uint8_t flags;
    std::uint16_t offset, count;
    std::uint32_t timer;
    std::uint16_t add_num_byte;
};

// Expected register entry, in the order of its four 16-bit words. The values high and low are byte
// positions in the whole data area, not within one frame.
struct Entry {
    std::uint16_t index, frame, high, low;
};

class RealisticConfiguration : public ProjectFolder {
protected:
    void SetUp() override {
        // An override replaces the base version, so the folder setup has to be called explicitly,
        // and before any documents are written.
        ProjectFolder::SetUp();
        write_documents(realistic_documents());
    }
};

// The checks run on the file read back from disk, not on the builder's memory, so they cover
// saving as well as building.
TEST_F(RealisticConfiguration, EveryFieldOfTheImage) {
    fw::bank::Bank_Builder builder;
    const fw::Result built = builder.Build_Bank(fw::Configuration_Files::in(dir()));
    ASSERT_TRUE(built) << built.message();
    ASSERT_TRUE(builder.Save_Bank(dir()));
    const Image img{read_bytes(bank_file())};
    // The size has to be right before going on, since the reads below use fixed offsets up to the
    // end of the image.
    ASSERT_EQ(img.bytes.size(), image_size);

    // Each offset is the sum of the counts before it: 0, 8, 8 + 16 = 24, 24 + 32 = 56. The
    // identifier holds the PGN above the source address: 127250 is 0x1F112, and with address 1 it
    // gives 0x01F11201.
    const std::vector<RxFrame> rx = {
        {0x01F11201, 0x00, 0, 8, 0, 0},
        {0x01F80502, 0x02, 7, 16, 8, 0},
        {0x01F01403, 0x09, 4, 32, 24, 5000},
        {0x01FD0204, 0x04, 0, 8, 56, 0},
    };
    for (std::size_t i = 0; i < rx.size(); ++i) {
        SCOPED_TRACE("receive frame " + std::to_string(i));
        const std::size_t at = rx_frame(i);
        EXPECT_EQ(img.u32(at + 0), rx[i].can_id);
        EXPECT_EQ(img.u8(at + 4), rx[i].flags);
        EXPECT_EQ(img.u8(at + 5), 0);
        EXPECT_EQ(img.u16(at + 6), rx[i].start);
        EXPECT_EQ(img.u16(at + 8), rx[i].count);
        EXPECT_EQ(img.u16(at + 10), rx[i].offset);
        EXPECT_EQ(img.u32(at + 12), rx[i].on_request_time);
        EXPECT_EQ(img.first_nonzero(at + 16, at + 32), -1);
    }
    // The end of the range is exclusive, and -1 means that nothing was found. This covers the
    // unused receive records from 4 up to the start of the transmit table.
    EXPECT_EQ(img.first_nonzero(rx_frame(4), tx_frame(0)), -1);

    // Transmit identifiers also carry the priority, from bit 26 up: priority 2 adds 0x08000000,
    // which gives 0x09F11223 for address 35. Offsets run on as in the receive table: 8, 8 + 43 =
    // 51, 51 + 134 = 185.
    const std::vector<TxFrame> tx = {
        {0x09F11223, 0x04, 0, 8, 100, 0},
        {0x19F80523, 0x12, 8, 43, 0, 0},
        {0x19F01423, 0x09, 51, 134, 0, 2},
        {0x0DF21423, 0x04, 185, 8, 1000, 0},
    };
    for (std::size_t i = 0; i < tx.size(); ++i) {
        SCOPED_TRACE("transmit frame " + std::to_string(i));
        const std::size_t at = tx_frame(i);
        EXPECT_EQ(img.u32(at + 0), tx[i].can_id);
        EXPECT_EQ(img.u8(at + 4), tx[i].flags);
        EXPECT_EQ(img.u8(at + 5), 0);
        EXPECT_EQ(img.u16(at + 6), tx[i].offset);
        EXPECT_EQ(img.u16(at + 8), tx[i].count);
        EXPECT_EQ(img.u16(at + 10), tx[i].offset);
        EXPECT_EQ(img.u32(at + 12), 0u);
        EXPECT_EQ(img.u32(at + 16), tx[i].timer);
        EXPECT_EQ(img.u16(at + 20), tx[i].add_num_byte);
        EXPECT_EQ(img.first_nonzero(at + 22, at + 32), -1);
    }
    EXPECT_EQ(img.first_nonzero(tx_frame(4), rx_entry(0)), -1);

    const std::vector<Entry> rx_entries = {{0, 0, 3, 2}, {1, 1, 10, 9}, {2, 2, 0, 25}, {16, 3, 60, 0}};
    // Bit 15 of the frame word marks send-on-write and the low bits give the frame, so 0x8003 is
    // frame 3 with the mark set. Its positions 190 and 189 fall inside that frame's bytes, 185 to
    // 192.
    const std::vector<Entry> tx_entries = {{100, 0x8000, 3, 2}, {101, 1, 20, 19}, {102, 2, 0, 52}, {103, 0x8003, 190, 189}};
    for (auto [base, entries] : {std::pair{rx_entry(0), rx_entries}, std::pair{tx_entry(0), tx_entries}}) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE("register entry at " + std::to_string(base + 8 * i));
            EXPECT_EQ(img.u16(base + 8 * i + 0), entries[i].index);
            EXPECT_EQ(img.u16(base + 8 * i + 2), entries[i].frame);
            EXPECT_EQ(img.u16(base + 8 * i + 4), entries[i].high);
            EXPECT_EQ(img.u16(base + 8 * i + 6), entries[i].low);
        }
    }
    EXPECT_EQ(img.first_nonzero(rx_entry(4), tx_entry(0)), -1);
    EXPECT_EQ(img.first_nonzero(tx_entry(4), param(0)), -1);

    EXPECT_EQ(img.u32(param(0)), 250000u);
    EXPECT_EQ(img.u32(param(12)), 19200u);
    EXPECT_EQ(img.u16(param(18)), 2u);
    EXPECT_EQ(img.u32(param(24)), 17u);
    EXPECT_EQ(img.u32(param(28)), 35u);
    EXPECT_EQ(img.u32(param(152)), 2u);
    EXPECT_EQ(img.u32(param(252)), 200u);
    EXPECT_EQ(img.u32(param(256)), 100u);
    EXPECT_EQ(img.u32(param(260)), 4u);
    EXPECT_EQ(img.u32(param(264)), 4u);
    EXPECT_EQ(img.u32(param(276)), 10000u);
    EXPECT_EQ(img.u32(param(312)), 4u);
    EXPECT_EQ(img.u32(param(316)), 4u);
    // The stored sum is 0x057A = 1402. The parameter values checked above account for 857 of it.
    // The other 545 comes from block bytes that no line here reads, so changing one of those
    // fields can break this check too.
    EXPECT_EQ(img.slice(param(2044), 4), (std::vector<std::uint8_t>{0x7A, 0x05, 0x00, 0x00}));
}

}  // namespace
