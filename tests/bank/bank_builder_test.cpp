// The builder against hand-computed images: every expected value below was worked out from the
// layout by hand, and the image is read back through the fixture's own offsets.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "USaveBincc.h"
#include "bank_fixture.h"

namespace {

using namespace bank_test;
using fw::bank::Bank_Builder;

// Base of the image tests: a test writes its documents into the project folder, builds, and reads
// numbers back out of the image at the fixture's offsets.
class BankBuild : public ProjectFolder {
protected:
    // Builds the project and returns its image; fails the test when the build is refused.
    Image build() {
        const fw::Result r = builder_.Build_Bank(fw::Configuration_Files::in(dir()));
        EXPECT_TRUE(r) << r.message();
        // A copy, so an image stays as it was when the same builder builds again; the tests that
        // compare two builds depend on this.
        Image image{std::vector<std::uint8_t>(builder_.image().begin(), builder_.image().end())};
        EXPECT_EQ(image.bytes.size(), image_size);
        return image;
    }
    fw::Result refused_build() { return builder_.Build_Bank(fw::Configuration_Files::in(dir())); }

    // One builder serves the whole test, so a second build() in a test also shows whether anything
    // is left over from the first.
    Bank_Builder builder_;
};

TEST_F(BankBuild, NoDocumentsGiveTheEmptyImageWithChecksum1065) {
    const Image img = build();
    // first_nonzero() gives -1 when the range holds nothing but zeros, so this line covers
    // everything in front of the parameter block.
    EXPECT_EQ(img.first_nonzero(0, param(0)), -1) << "frame records and register entries must all be zero";
    EXPECT_EQ(img.u32(param(0)), 250000u);
    EXPECT_EQ(img.u32(param(12)), 9600u);
    EXPECT_EQ(img.u16(param(16)), 8u);
    EXPECT_EQ(img.u16(param(18)), 0u);
    EXPECT_EQ(img.u32(param(24)), 0u);
    EXPECT_EQ(img.u32(param(28)), 0u);
    EXPECT_EQ(img.u16(param(52)), 10000u);
    EXPECT_EQ(img.u32(param(60)), 9600u);
    EXPECT_EQ(img.u16(param(64)), 8u);
    EXPECT_EQ(img.u32(param(268)), 0x58000u);
    EXPECT_EQ(img.u32(param(272)), 0x60000u);
    EXPECT_EQ(img.u32(param(320)), 0x54000u);
    EXPECT_EQ(img.u32(param(324)), 0x56000u);
    // Numbers of entries and frames: 260 and 264 count receive and transmit map entries, 312 and
    // 316 receive and transmit frames. Later tests read the same offsets with documents present.
    for (std::size_t count_offset : {260u, 264u, 312u, 316u}) EXPECT_EQ(img.u32(param(count_offset)), 0u);
    EXPECT_EQ(img.first_nonzero(param(328), param(2044)), -1);
    // The checksum is the sum of the image's bytes, stored low byte first. For example, 250000 is
    // 0x03D090 and adds 0x90 + 0xD0 + 0x03 = 355, and each 9600 (0x2580) adds 165. With the other
    // values above the total is 1065 = 0x0429.
    EXPECT_EQ(img.slice(param(2044), 4), (std::vector<std::uint8_t>{0x29, 0x04, 0x00, 0x00}));
}

// A document without elements is not the same as no document: the serial rate becomes 115200
// instead of 9600, and offsets 24, 28, 256 and 276 get values too.
TEST_F(BankBuild, EmptyParGenGivesEveryDefaultAndChecksum1302) {
    write_text("ParGen.xml", "<GeneralParameter/><!--SW_VERSION = 1.000-->");
    const Image img = build();
    EXPECT_EQ(img.u32(param(0)), 250000u);
    EXPECT_EQ(img.u32(param(12)), 115200u);
    EXPECT_EQ(img.u16(param(18)), 0u);
    EXPECT_EQ(img.u32(param(24)), 1u);
    EXPECT_EQ(img.u32(param(28)), 1u);
    EXPECT_EQ(img.u32(param(152)), 0u);
    EXPECT_EQ(img.u32(param(252)), 0u);
    EXPECT_EQ(img.u32(param(256)), 50u);
    EXPECT_EQ(img.u32(param(276)), 5000u);
    // From 1065 the sum grows by 30 for 115200 in place of 9600 (195 against 165), by 1 and 1 for
    // the two ones, by 50, and by 155 for 5000 (0x1388). That makes 1302 = 0x0516.
    EXPECT_EQ(img.slice(param(2044), 4), (std::vector<std::uint8_t>{0x16, 0x05, 0x00, 0x00}));
}

TEST_F(BankBuild, EmptyElementsReadLikeMissingOnes) {
    write_pargen({{"BaudRateCAN", ""}, {"TimeOut_Data", ""}, {"TO_ModReg", ""}, {"Peer_to_Peer", ""},
                  {"NMEA2000_DEVICE_ID", ""}, {"Filter_FECA", ""}, {"TimeOut_FECA", ""}, {"Baud_Ser", ""},
                  {"Par_Ser", ""}, {"IDDev_Ser", ""}});
    const Image img = build();
    // The same sum as for the empty document above, so an element with empty text has to add the
    // same bytes as a missing one; one comparison covers the ten elements.
    EXPECT_EQ(img.slice(param(2044), 4), (std::vector<std::uint8_t>{0x16, 0x05, 0x00, 0x00}));
}

// One ParGen element at a time: its text, where it lands, how wide, and what must stand there.
struct ParGenCase {
    const char* element;
    const char* text;
    std::size_t offset;
    // In bytes: 2 reads 16 bits, and any other value is read as 32 bits.
    int width;
    std::uint32_t expected;
};

// Case names instead of the struct's bytes in ctest's list.
void PrintTo(const ParGenCase& c, std::ostream* os) { *os << c.element << "=\"" << c.text << '"'; }

class ParGenValues : public BankBuild, public ::testing::WithParamInterface<ParGenCase> {};

// The project holds just this one element, so the value found comes from its text or from its
// default.
TEST_P(ParGenValues, LandInTheBlock) {
    const ParGenCase& c = GetParam();
    write_pargen({{c.element, c.text}});
    const Image img = build();
    const std::uint32_t value = c.width == 2 ? img.u16(param(c.offset)) : img.u32(param(c.offset));
    EXPECT_EQ(value, c.expected) << c.element << " = \"" << c.text << "\"";
}

// The rate elements hold a code, not a rate: CAN code 4 gives 125000, while 9 and -1 have no rate
// and fall back to 250000. Numbers may be hexadecimal, as in $6 or 0x1F. TimeOut_Data is
// multiplied by 1000, so 12 gives 12000. Par_Ser keeps 16 bits, so 65537 (0x10001) becomes 1. The
// two switches compare text: " 1" and "01" do not count as "1".
INSTANTIATE_TEST_SUITE_P(
    Elements, ParGenValues,
    ::testing::Values(ParGenCase{"BaudRateCAN", "0", 0, 4, 10000}, ParGenCase{"BaudRateCAN", "4", 0, 4, 125000},
                      ParGenCase{"BaudRateCAN", "8", 0, 4, 1000000}, ParGenCase{"BaudRateCAN", "9", 0, 4, 250000},
                      ParGenCase{"BaudRateCAN", "-1", 0, 4, 250000}, ParGenCase{"BaudRateCAN", "$6", 0, 4, 500000},
                      ParGenCase{"Baud_Ser", "0", 12, 4, 1200}, ParGenCase{"Baud_Ser", "3", 12, 4, 9600},
                      ParGenCase{"Baud_Ser", "8", 12, 4, 115200}, ParGenCase{"Baud_Ser", "abc", 12, 4, 115200},
                      ParGenCase{"TimeOut_Data", "12", 276, 4, 12000}, ParGenCase{"TimeOut_Data", "x", 276, 4, 5000},
                      ParGenCase{"TO_ModReg", "0x1F", 252, 4, 31}, ParGenCase{"TO_ModReg", "-1", 252, 4, 0xFFFFFFFF},
                      ParGenCase{"NMEA2000_DEVICE_ID", "77", 28, 4, 77}, ParGenCase{"TimeOut_FECA", "250", 256, 4, 250},
                      ParGenCase{"Par_Ser", "2", 18, 2, 2}, ParGenCase{"Par_Ser", "65537", 18, 2, 1},
                      ParGenCase{"IDDev_Ser", "247", 24, 4, 247}, ParGenCase{"Peer_to_Peer", "1", 152, 4, 1},
                      ParGenCase{"Peer_to_Peer", " 1", 152, 4, 0}, ParGenCase{"Peer_to_Peer", "01", 152, 4, 0},
                      ParGenCase{"Filter_FECA", "1", 152, 4, 2}, ParGenCase{"Filter_FECA", "Y", 152, 4, 0}));

TEST_F(BankBuild, PeerToPeerAndFecaFilterShareTheOptionWord) {
    write_pargen({{"Peer_to_Peer", "1"}, {"Filter_FECA", "1"}, {"CANType", "1"}, {"Serial", "1"}});
    // Peer_to_Peer adds 1 and Filter_FECA adds 2, giving 3; CANType and Serial must leave this
    // word alone.
    EXPECT_EQ(build().u32(param(152)), 3u);
}

TEST_F(BankBuild, CanIdentifiersFoldTheDataPageAndAddPriority) {
    write_rcobdef({rx_frame_row("61714", "16", {{"DataPage", "1"}})});
    write_tcobdef({tx_frame_row("6", "127250", "35")});
    const Image img = build();
    // PGN 61714 is 0xF112, and data page 1 makes it 0x1F112. Shifted up by 8 bits with source 16
    // added, that is 0x01F11210, stored low byte first.
    EXPECT_EQ(img.slice(rx_frame(0), 4), (std::vector<std::uint8_t>{0x10, 0x12, 0xF1, 0x01}));
    // PGN 127250 is already 0x1F112. Priority 6 shifted by 26 bits adds 0x18000000 and source 35
    // adds 0x23, so the identifier is 0x19F11223.
    EXPECT_EQ(img.slice(tx_frame(0), 4), (std::vector<std::uint8_t>{0x23, 0x12, 0xF1, 0x19}));
}

// Parts are added, not or-ed, so values out of range spill into the neighbouring bits; the
// device reads them that way.
struct CanIdCase {
    const char* name;
    Fields frame;  // transmit row changes
    std::uint32_t expected;
};

void PrintTo(const CanIdCase& c, std::ostream* os) { *os << c.name; }

class TransmitCanIds : public BankBuild, public ::testing::WithParamInterface<CanIdCase> {};

TEST_P(TransmitCanIds, AreAddedFieldByField) {
    // Priority, PGN and source start at 0, so the expected identifier comes from the changes in
    // the case alone.
    write_tcobdef({tx_frame_row("0", "0", "0", GetParam().frame)});
    EXPECT_EQ(build().u32(tx_frame(0)), GetParam().expected);
}

// Source 300 is 0x12C, so it carries 1 into the PGN's lowest byte: 0x00EA0000 + 0x12C =
// 0x00EA012C. Priority 9 reaches one bit above the three a priority normally has. Data page 1
// leaves a PGN that already holds bit 16 unchanged, and data page 2 adds nothing. Text that is not
// a whole number, even "7 " with its trailing blank, counts as 0.
INSTANTIATE_TEST_SUITE_P(
    Parts, TransmitCanIds,
    ::testing::Values(
        CanIdCase{"SourceAbove255", {{"ID_DEV", "300"}, {"PGN", "59904"}}, 0x00EA0000u + 300u},
        CanIdCase{"DataPageOnAlreadyFoldedPgn", {{"DP", "1"}, {"PGN", "0x1F00F"}}, 0x01F00F00u},
        CanIdCase{"DataPageFolded", {{"DP", "1"}, {"PGN", "0xF00F"}}, 0x01F00F00u},
        CanIdCase{"DataPageTwoIsNotFolded", {{"DP", "2"}, {"PGN", "0xF00F"}}, 0x00F00F00u},
        CanIdCase{"PgnAbove17Bits", {{"PGN", "0x20000"}, {"Priority", "1"}}, 0x02000000u + 0x04000000u},
        CanIdCase{"PriorityAbove7", {{"Priority", "9"}}, 9u << 26},
        CanIdCase{"NonNumericPartsCountZero", {{"Priority", "high"}, {"PGN", "1.5"}, {"ID_DEV", "7 "}}, 0u}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BankBuild, ReceiveFramesTakeByteCountsOnlyForMultiPacketMessages) {
    write_rcobdef({
        rx_frame_row("127250", "1", {{"StartByte", "5"}, {"NByte", "20"}}),                        // single frame
        rx_frame_row("126996", "2", {{"MultiFrame", "Y"}, {"StartByte", "3"}, {"NByte", "12"}}),  // transport
        rx_frame_row("129029", "3", {{"FastPacket", "y"}, {"StartByte", "1"}, {"NByte", "20"}}),  // lower case
        rx_frame_row("129029", "4", {{"FastPacket", " Y"}, {"StartByte", "1"}, {"NByte", "20"}}), // blank: not set
        rx_frame_row("126464", "5", {{"MultiFrame", "Y"}, {"StartByte", ""}, {"NByte", "4"}}),
        rx_frame_row("126464", "6", {{"MultiFrame", "Y"}, {"StartByte", "0"}, {"NByte", "x"}}),
    });
    const Image img = build();
    struct Expect {
        std::uint8_t flags;
        // The start is kept counting from 0, so StartByte 3 is stored as 2. An empty or zero
        // StartByte becomes -1, which reads as 0xFFFF in 16 bits.
        std::uint16_t start, count, offset;
    };
    // Each offset is the sum of the counts before it: 0, 8, 8 + 12 = 20, 20 + 20 = 40, 40 + 8 =
    // 48, 48 + 4 = 52. Rows without a set protocol flag get 8 bytes whatever NByte says, and the
    // unreadable NByte of the last row counts 0.
    const std::vector<Expect> expected = {
        {0x00, 0, 8, 0}, {0x01, 2, 12, 8}, {0x02, 0, 20, 20}, {0x00, 0, 8, 40}, {0x01, 0xFFFF, 4, 48}, {0x01, 0xFFFF, 0, 52},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("receive record " + std::to_string(i));
        EXPECT_EQ(img.u8(rx_frame(i) + 4), expected[i].flags);
        EXPECT_EQ(img.u16(rx_frame(i) + 6), expected[i].start);
        EXPECT_EQ(img.u16(rx_frame(i) + 8), expected[i].count);
        EXPECT_EQ(img.u16(rx_frame(i) + 10), expected[i].offset);
    }
    EXPECT_EQ(img.u32(param(312)), 6u);
}

TEST_F(BankBuild, ReceiveFlagsAndOnRequestTime) {
    write_rcobdef({
        rx_frame_row("60928", "1", {{"Delete", "Y"}, {"OnRequest", "Y"}, {"OnReq_Time", "2500"}}),
        without(without(rx_frame_row("60928", "2"), "OnRequest"), "OnReq_Time"),
    });
    const Image img = build();
    // Delete and OnRequest together give 0x0C; the second row, which lacks the request attributes,
    // must give plain zeros.
    EXPECT_EQ(img.u8(rx_frame(0) + 4), 0x0C);
    EXPECT_EQ(img.u32(rx_frame(0) + 12), 2500u);
    EXPECT_EQ(img.u8(rx_frame(1) + 4), 0x00);
    EXPECT_EQ(img.u32(rx_frame(1) + 12), 0u);
}

TEST_F(BankBuild, ThreeFramesOf8And20And8HaveDataOffsets0And8And28AndRegistersPointIntoThem) {
    write_rcobdef({
        rx_frame_row("127250", "1"),
        rx_frame_row("126996", "2", {{"MultiFrame", "Y"}, {"StartByte", "1"}, {"NByte", "20"}}),
        rx_frame_row("127251", "1"),
    });
    // Low byte = byte 2 of the second frame, no high byte.
    write_rinfocob({map_row("7", "2", "2")});
    const Image img = build();
    EXPECT_EQ(img.u16(rx_frame(0) + 10), 0u);
    EXPECT_EQ(img.u16(rx_frame(1) + 10), 8u);
    EXPECT_EQ(img.u16(rx_frame(2) + 10), 28u);
    // An entry is four 16-bit numbers: register index, frame, high byte and low byte. The frame is
    // stored counting from 0, so NrPdo 2 becomes 1.
    EXPECT_EQ(img.u16(rx_entry(0) + 0), 7u);
    EXPECT_EQ(img.u16(rx_entry(0) + 2), 1u);
    EXPECT_EQ(img.u16(rx_entry(0) + 4), 0u);
    // The second frame's data starts at 8 and its byte 2 is wanted, so 8 + 2 = 10. The missing
    // high byte stays 0 instead of getting the frame's offset.
    EXPECT_EQ(img.u16(rx_entry(0) + 6), 10u);
}

TEST_F(BankBuild, TransmitFramesTimerByteCountAndBothDataOffsets) {
    write_tcobdef({
        tx_frame_row("6", "130306", "1", {{"OnTimer", "N"}, {"OnTimer_Time", "500"}, {"Max_Bytes", "30"}}),
        tx_frame_row("6", "130306", "1", {{"OnTimer", "Y"}, {"OnTimer_Time", "500"}}),
        tx_frame_row("6", "130306", "1", {{"OnTimer", "Y"}, {"OnTimer_Time", "soon"}}),
        without(tx_frame_row("6", "130306", "1", {{"OnTimer", "y"}}), "OnTimer_Time"),
        tx_frame_row("6", "129029", "1", {{"Fast_Prot", "Y"}, {"Max_Bytes", "43"}, {"Add_Num_Byte", "3"}}),
        without(tx_frame_row("6", "126996", "1", {{"Trans_Prot", "Y"}}), "Max_Bytes"),
        tx_frame_row("6", "126996", "1", {{"Trans_Prot", "Y"}, {"Max_Bytes", "many"}}),
        tx_frame_row("6", "126996", "1", {{"Trans_Prot", " Y"}, {"Max_Bytes", "100"}}),
        tx_frame_row("6", "126996", "1", {{"OnRequest", "Y"}, {"OnDataChange", "Y"}}),
    });
    const Image img = build();
    struct Expect {
        std::uint8_t flags;
        std::uint32_t timer;
        std::uint16_t count, offset, add;
    };
    // Flags: 0x04 timer, 0x08 Trans_Prot, 0x10 Fast_Prot, and 0x03 for OnRequest with
    // OnDataChange. An unreadable timer time gives 1000, a missing one 0, and without the timer
    // flag the 500 is dropped. Max_Bytes counts with a protocol flag alone, so just the fifth row
    // differs from 8; that is why the offsets go 32, 32 + 43 = 75, 83.
    const std::vector<Expect> expected = {
        {0x00, 0, 8, 0, 0},     {0x04, 500, 8, 8, 0},   {0x04, 1000, 8, 16, 0}, {0x04, 0, 8, 24, 0},
        {0x10, 0, 43, 32, 3},   {0x08, 0, 8, 75, 0},    {0x08, 0, 8, 83, 0},    {0x00, 0, 8, 91, 0},
        {0x03, 0, 8, 99, 0},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("transmit record " + std::to_string(i));
        EXPECT_EQ(img.u8(tx_frame(i) + 4), expected[i].flags);
        // The data offset stands twice in a transmit record, at 6 and at 10, and both places must
        // agree.
        EXPECT_EQ(img.u16(tx_frame(i) + 6), expected[i].offset);
        EXPECT_EQ(img.u16(tx_frame(i) + 8), expected[i].count);
        EXPECT_EQ(img.u16(tx_frame(i) + 10), expected[i].offset);
        EXPECT_EQ(img.u32(tx_frame(i) + 12), 0u);
        EXPECT_EQ(img.u32(tx_frame(i) + 16), expected[i].timer);
        EXPECT_EQ(img.u16(tx_frame(i) + 20), expected[i].add);
    }
    EXPECT_EQ(img.u32(param(316)), 9u);
}

// A hand-edited document may hold the attributes in any order, and names that only start or end
// like a wanted one; each value is still taken by its exact name.
TEST_F(BankBuild, AttributesAreTakenByExactNameInAnyOrder) {
    write_text("TCobDef.xml",
               R"(<TCobDef><row PGNX="9" OnTimer_Time="250" OnTimer="Y" P="3" ID_DEV="35" PG="1" PGN="127250" )"
               R"(DP="0" Priority="6" Fast_Prot="Y" Max_Bytes_="99" Max_Bytes="20" Mnemonic="Heading"/></TCobDef>)");
    write_text("TInfoCob.xml", R"(<TInfoCob><Version Index="2"/><Rows>)"
                               R"(<row PosComp="65538" Index2="9" Write_J1939="1" NrPdo="1" Index="500" I="7"/>)"
                               R"(</Rows></TInfoCob>)");
    const Image img = build();
    // The row also holds P, PG and PGNX; a search for part of a name could pick up 3, 1 or 9
    // instead of PGN 127250.
    EXPECT_EQ(img.u32(tx_frame(0)), 35u + 256u * 127250u + (6u << 26));
    // Fast_Prot (0x10) and the timer (0x04) together.
    EXPECT_EQ(img.u8(tx_frame(0) + 4), 0x14);
    EXPECT_EQ(img.u16(tx_frame(0) + 8), 20u);
    EXPECT_EQ(img.u32(tx_frame(0) + 16), 250u);
    EXPECT_EQ(img.u16(tx_entry(0) + 0), 500u);
    // Bit 15 is the send-on-write mark; the remaining bits are the frame, here the first, 0.
    EXPECT_EQ(img.u16(tx_entry(0) + 2), 0x8000u);
    // PosComp 65538 is 1 * 65536 + 2: high byte 1, low byte 2, with the frame's data starting at
    // 0.
    EXPECT_EQ(img.u16(tx_entry(0) + 4), 1u);
    EXPECT_EQ(img.u16(tx_entry(0) + 6), 2u);
}

TEST_F(BankBuild, MapRowsNamingNoFrameUseNoEntry) {
    write_rcobdef({rx_frame_row("127250", "1"), rx_frame_row("127251", "1")});
    write_rinfocob({
        map_row("1", "0", "1"),                       // frame 0 does not exist
        map_row("2", "3", "1"),                       // beyond the two frames
        without(map_row("3", "", "1"), "NrPdo"),      // no frame named
        {{"NrPdo", "-4"}},                            // no frame named, so no Index needed
        {{"NrPdo", "-2147483648"}},                   // the lowest number: one less is no number
        map_row("abc", "2", "0"),                     // takes entry 0, Index falls back to 100
        without(map_row("9", "1", ""), "PosComp"),    // entry 1, no byte named
        map_row("65537", "1", "0x00090000"),          // byte 9 of an 8-byte frame: not checked
    });
    const Image img = build();
    // Three of the eight rows name one of the two frames. The others leave no gap, so the entries
    // stay packed from 0.
    EXPECT_EQ(img.u32(param(260)), 3u);
    // The frame is the second, whose data starts at 8, yet both byte fields are 0: a choice of 0
    // means no byte and is not moved by the offset.
    EXPECT_EQ(img.slice(rx_entry(0), 8), (std::vector<std::uint8_t>{100, 0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(img.slice(rx_entry(1), 8), (std::vector<std::uint8_t>{9, 0, 0, 0, 0, 0, 0, 0}));
    // Index 65537 keeps its low 16 bits, 1. PosComp 0x00090000 has 9 in the upper half, so the
    // high byte is 9 and no low byte is named.
    EXPECT_EQ(img.slice(rx_entry(2), 8), (std::vector<std::uint8_t>{1, 0, 0, 0, 9, 0, 0, 0}));
    EXPECT_EQ(img.first_nonzero(rx_entry(3), tx_entry(0)), -1);
}

TEST_F(BankBuild, ByteBeyondAFrameLandsOnTheNextFramesFirstByte) {
    write_rcobdef({rx_frame_row("127250", "1"), rx_frame_row("127251", "1")});
    write_rinfocob({map_row("0", "1", "9")});
    const Image img = build();
    // The first frame has 8 bytes and starts at 0, so its byte 9 is simply 0 + 9; the position is
    // not held inside the frame.
    EXPECT_EQ(img.u16(rx_entry(0) + 6), 9u);
    EXPECT_EQ(img.u16(rx_frame(1) + 10) + 1u, 9u) << "byte 1 of the second frame has the same source";
}

TEST_F(BankBuild, TransmitMapSendOnWriteBitAndVersion2PosComp) {
    write_tcobdef({tx_frame_row("3", "127508", "1"), tx_frame_row("3", "127508", "2"),
                   tx_frame_row("3", "127508", "3", {{"Fast_Prot", "Y"}, {"Max_Bytes", "20"}})});
    write_tinfocob({
        tx_map_row("500", "3", "131073", "1"),   // high byte 2, low byte 1 of frame 3 (data offset 16)
        tx_map_row("501", "1", "0", "0"),
        without(tx_map_row("502", "2", "1", ""), "Write_J1939"),
        tx_map_row("503", "2", "1", "true"),
    });
    const Image img = build();
    EXPECT_EQ(img.u32(param(264)), 4u);
    EXPECT_EQ(img.u16(tx_entry(0) + 0), 500u);
    // Frame 3 is stored as 2, with bit 15 added because Write_J1939 is 1.
    EXPECT_EQ(img.u16(tx_entry(0) + 2), 0x8002u);
    // 131073 is 2 * 65536 + 1, so the high byte is 16 + 2 = 18 and the low byte 16 + 1 = 17. The
    // third frame's own 20 bytes do not move its start.
    EXPECT_EQ(img.u16(tx_entry(0) + 4), 18u);
    EXPECT_EQ(img.u16(tx_entry(0) + 6), 17u);
    EXPECT_EQ(img.u16(tx_entry(1) + 2), 0x0000u);
    EXPECT_EQ(img.u16(tx_entry(2) + 2), 0x0001u);
    EXPECT_EQ(img.u16(tx_entry(2) + 6), 9u);
    EXPECT_EQ(img.u16(tx_entry(3) + 2), 0x0001u) << "only the number 1 asks for send-on-write";
}

TEST_F(BankBuild, ReceiveEntriesNeverCarryTheSendOnWriteBit) {
    write_rcobdef({rx_frame_row("127250", "1")});
    write_rinfocob({{{"Index", "1"}, {"NrPdo", "1"}, {"PosComp", "1"}, {"Write_J1939", "1"}}});
    // The receive row carries Write_J1939 as well, but the field must hold just the frame number,
    // 0 for the first frame.
    EXPECT_EQ(build().u16(rx_entry(0) + 2), 0u);
}

// Version detection of the transmit map: what the document looks like, and which entries result.
struct VersionCase {
    const char* name;
    const char* document;
    std::uint32_t count;
    // Positions with the frame's data offset of 16 already added, or 0 where no byte is named.
    std::uint16_t high, low;  // of entry 0 when count > 0
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class TransmitMapVersions : public BankBuild, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(TransmitMapVersions, DecideWhereRowsAreAndHowPosCompReads) {
    // Frame 2 is the one with data offset 16 (8 + 8).
    write_tcobdef({tx_frame_row("6", "127250", "1"), tx_frame_row("6", "127250", "2"),
                   tx_frame_row("6", "127250", "3")});
    write_text("TInfoCob.xml", GetParam().document);
    const Image img = build();
    // ASSERT ends the test here on a wrong count, so entry 0 is not compared when it was never
    // filled.
    ASSERT_EQ(img.u32(param(264)), GetParam().count);
    if (GetParam().count > 0) {
        EXPECT_EQ(img.u16(tx_entry(0) + 4), GetParam().high);
        EXPECT_EQ(img.u16(tx_entry(0) + 6), GetParam().low);
    }
}

// Version 1 packs both choices into one byte: 33 is 0x21, so high 2 and low 1 give 18 and 17, and
// $1F3 loses the bit above 0xFF and gives 15 and 3. From version 2 on the value splits at 16 bits,
// so 33 is low byte 33 with no high byte, and 65537 is 1 and 1. Rows stand under the root in
// version 1 and under Rows later.
INSTANTIATE_TEST_SUITE_P(
    Documents, TransmitMapVersions,
    ::testing::Values(
        VersionCase{"Version1PosComp33", R"(<TInfoCob><row Index="1" NrPdo="3" PosComp="33"/></TInfoCob>)", 1, 18, 17},
        VersionCase{"Version1DropsBitsAbove7",
                    R"(<TInfoCob><row Index="1" NrPdo="3" PosComp="$1F3"/></TInfoCob>)", 1, 16 + 15, 16 + 3},
        VersionCase{"VersionWithoutIndexIsVersion1",
                    R"(<TInfoCob><Version/><row Index="1" NrPdo="3" PosComp="33"/></TInfoCob>)", 1, 18, 17},
        VersionCase{"Version2UsesPosCompAsRead",
                    R"(<TInfoCob><Version Index="2"/><Rows><row Index="1" NrPdo="3" PosComp="33"/></Rows>)"
                    R"(</TInfoCob>)",
                    1, 0, 16 + 33},
        VersionCase{"Version3ReadsLikeVersion2",
                    R"(<TInfoCob><Version Index="3"/><Rows><row Index="1" NrPdo="3" PosComp="65537"/></Rows>)"
                    R"(</TInfoCob>)",
                    1, 17, 17},
        VersionCase{"Version2IgnoresRowsUnderTheRoot",
                    R"(<TInfoCob><Version Index="2"/><Rows/><row Index="1" NrPdo="3" PosComp="1"/></TInfoCob>)", 0,
                    0, 0},
        VersionCase{"VersionNotANumberMeansNoRows",
                    R"(<TInfoCob><Version Index="abc"/><Rows><row Index="1" NrPdo="3" PosComp="1"/></Rows>)"
                    R"(</TInfoCob>)",
                    0, 0, 0},
        VersionCase{"VersionZeroMeansNoRows",
                    R"(<TInfoCob><Version Index="0"/><row Index="1" NrPdo="3" PosComp="1"/></TInfoCob>)", 0, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(BankBuild, IndexIsTruncatedTo16Bits) {
    write_rcobdef({rx_frame_row("127250", "1")});
    write_rinfocob({map_row("0x12345", "1", "0"), map_row("-1", "1", "0")});
    const Image img = build();
    // 0x12345 loses its top digit, and -1 has all 16 low bits set.
    EXPECT_EQ(img.u16(rx_entry(0)), 0x2345u);
    EXPECT_EQ(img.u16(rx_entry(1)), 0xFFFFu);
}

// Fills the frame tables with 256 records and the maps with 4096 entries, then reads the last of
// each. Literal addresses are used here, so the end of each table is pinned without the fixture's
// offset helpers.
TEST_F(BankBuild, TheFullestTablesFillRecord255AndEntry4095) {
    std::vector<Fields> rx, tx, rmap, tmap;
    for (int i = 0; i < 256; ++i) {
        rx.push_back(rx_frame_row(std::to_string(0xFF00 + i), "7"));
        tx.push_back(tx_frame_row("7", "130000", "9"));
    }
    for (int i = 0; i < 4096; ++i) {
        rmap.push_back(map_row(std::to_string(i), "256", "1"));
        tmap.push_back(tx_map_row(std::to_string(i), "256", "65536", "1"));
    }
    write_rcobdef(rx);
    write_tcobdef(tx);
    write_rinfocob(rmap);
    write_tinfocob(tmap);
    const Image img = build();
    // A frame record takes 32 bytes, so record 255 starts at 255 * 32 = 0x1FE0. Its PGN is 0xFF00
    // + 255 = 0xFFFF and its source 7.
    EXPECT_EQ(img.u32(0x01FE0), 0x00FFFF07u);
    EXPECT_EQ(img.u16(0x01FE0 + 10), 255u * 8u);
    EXPECT_EQ(img.u32(0x03FE0), (7u << 26) + 130000u * 256u + 9u);
    // Entry 4095 of 8-byte entries. Index 4095 is FF 0F and frame 256 is stored as 255. Low byte 1
    // of data starting at 255 * 8 = 2040 is 2041, or F9 07.
    EXPECT_EQ(img.slice(0x0BFF8, 8), (std::vector<std::uint8_t>{0xFF, 0x0F, 0xFF, 0x00, 0x00, 0x00, 0xF9, 0x07}));
    // PosComp 65536 names the high byte alone, so F9 07 stands in the third field here, and bit 15
    // turns frame 00FF into 80FF.
    EXPECT_EQ(img.slice(0x13FF8, 8), (std::vector<std::uint8_t>{0xFF, 0x0F, 0xFF, 0x80, 0xF9, 0x07, 0x00, 0x00}));
    EXPECT_EQ(img.u32(param(312)), 256u);
    EXPECT_EQ(img.u32(param(316)), 256u);
    EXPECT_EQ(img.u32(param(260)), 4096u);
    EXPECT_EQ(img.u32(param(264)), 4096u);
}

TEST_F(BankBuild, ABuildAfterALargerOneKeepsNothingOfIt) {
    write_rcobdef({rx_frame_row("127250", "1"), rx_frame_row("127251", "1")});
    write_rinfocob({map_row("1", "1", "1"), map_row("2", "2", "1")});
    write_pargen({{"Peer_to_Peer", "1"}});
    const Image first = build();
    write_rcobdef({rx_frame_row("127250", "1")});
    write_rinfocob({map_row("1", "1", "1")});
    // Takes the document away instead of emptying it, since an empty one would give the 115200
    // default and not the starting values.
    fs::remove(path("ParGen.xml"));
    const Image second = build();
    // The second build has one frame and one entry, so what the larger build put into the second
    // record and the second entry must be zero again.
    EXPECT_EQ(second.first_nonzero(rx_frame(1), tx_frame(0)), -1);
    EXPECT_EQ(second.first_nonzero(rx_entry(1), tx_entry(0)), -1);
    EXPECT_EQ(second.u32(param(152)), 0u);
    EXPECT_EQ(second.u32(param(12)), 9600u) << "without ParGen.xml the starting values stand";
    EXPECT_NE(first.bytes, second.bytes);
}

TEST_F(BankBuild, TwoBuildsOfTheSameDocumentsAreIdentical) {
    write_rcobdef({rx_frame_row("127250", "1")});
    write_tcobdef({tx_frame_row("2", "127250", "35")});
    write_rinfocob({map_row("1", "1", "131073")});
    write_tinfocob({tx_map_row("2", "1", "1", "1")});
    const Image first = build();
    Bank_Builder other;
    ASSERT_TRUE(other.Build_Bank(fw::Configuration_Files::in(dir())));
    // builder_ has built once before and `other` is new, so the result may depend neither on an
    // earlier build nor on the object used.
    EXPECT_EQ(first.bytes, build().bytes);
    EXPECT_EQ(first.bytes, std::vector<std::uint8_t>(other.image().begin(), other.image().end()));
}

TEST(FoldDataPage, SetsBit16OnlyForDataPage1AndNonNegativePgn) {
    using fw::bank::Fold_Data_Page;
    EXPECT_EQ(Fold_Data_Page(1, 61714), 0x1F112);
    // Bit 16 is already set, so folding again must not add it a second time.
    EXPECT_EQ(Fold_Data_Page(1, 0x1F112), 0x1F112);
    EXPECT_EQ(Fold_Data_Page(0, 61714), 61714);
    EXPECT_EQ(Fold_Data_Page(2, 61714), 61714);
    EXPECT_EQ(Fold_Data_Page(1, -5), -5);
}

TEST(ConvertPosComp, SplitsTheByteIntoHighAndLowChoices) {
    using fw::bank::Convert_PosComp_V1_to_V2;
    EXPECT_EQ(Convert_PosComp_V1_to_V2(0x21), 131073);
    // Just the low byte counts: 0x1F3 becomes 0xF3, so high 15 and low 3.
    EXPECT_EQ(Convert_PosComp_V1_to_V2(0x1F3), 15 * 65536 + 3);
    // The low byte of -1 is 0xFF, so both halves are 15 and the result is positive.
    EXPECT_EQ(Convert_PosComp_V1_to_V2(-1), 15 * 65536 + 15);
}

}  // namespace
