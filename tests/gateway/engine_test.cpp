// The gateway engine against hand-made bank images: which frames it keeps, where their bytes go,
// what the registers read, and which bytes written registers give the transmit frames.
#include <gtest/gtest.h>

#include <vector>

#include "gateway_engine.h"
#include "image_maker.h"
#include "reassembly.h"

namespace fw::gateway {
namespace {

using bank::rx_flag::FastPacket;
using bank::rx_flag::MultiFrame;
using test::Image_Maker;

// The frame's length is the number of bytes listed, so a short list makes a short frame: {0x55}
// gives length 1. The copy has no limit of its own, so a list must fit the frame's data, eight
// bytes at most in these tests.
Can_Frame frame(std::uint32_t id, std::vector<std::uint8_t> data) {
    Can_Frame f;
    f.id = id;
    f.length = static_cast<std::uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.data.begin());
    return f;
}

// Searches the engine's register views in order and returns the first with this index. A missing
// index returns 0, which is also a real register value, so the failure recorded here is what tells
// the two apart; it does not stop the test.
std::uint16_t value_of(const Gateway_Engine& engine, std::uint16_t index) {
    for (const Register_View& v : engine.receive_registers()) {
        if (v.index == index) return v.value;
    }
    ADD_FAILURE() << "no receive register " << index;
    return 0;
}

// --- Identifiers ---------------------------------------------------------------------------------

struct Id_Case {
    std::uint32_t id;
    std::uint8_t priority;
    std::uint32_t pgn;
    std::uint8_t source;
    std::uint8_t destination;
};

class Identifier : public ::testing::TestWithParam<Id_Case> {};

// Each identifier is taken apart and put together again. In 0x18EA2311 the byte 0x23 is a
// destination, so it leaves the PGN, which is 0xEA00 = 59904. In 0x09F20011 the byte in that place
// belongs to the PGN, 0x1F200 = 127488, and the destination reads 255.
TEST_P(Identifier, GivesPriorityPgnAndAddresses) {
    const Id_Case& c = GetParam();
    const Can_Id id = decode_can_id(c.id);
    EXPECT_EQ(id.priority, c.priority);
    EXPECT_EQ(id.pgn, c.pgn);
    EXPECT_EQ(id.source, c.source);
    EXPECT_EQ(id.destination, c.destination);
    // The way back must put the destination in only where the PGN has room for it. For 0x19F11223
    // the destination is 255, yet the byte 0x12 is part of the PGN and has to survive.
    EXPECT_EQ(encode_can_id(id.priority, id.pgn, id.source, id.destination), c.id);
}

INSTANTIATE_TEST_SUITE_P(
    Pdu, Identifier,
    ::testing::Values(Id_Case{0x09F20011, 2, 127488, 0x11, 255},   // PDU2, data page 1: engine parameters
                      Id_Case{0x19F11223, 6, 127250, 0x23, 255},   // heading
                      Id_Case{0x18FF0823, 6, 65288, 0x23, 255},    // PDU2 proprietary, data page 0
                      Id_Case{0x18EA2311, 6, 59904, 0x11, 0x23},   // PDU1: ISO request to 0x23
                      Id_Case{0x18EAFF11, 6, 59904, 0x11, 255},    // PDU1 to everyone
                      Id_Case{0x1DEF1020, 7, 0x1EF00, 0x20, 0x10}, // PDU1 with data page 1
                      Id_Case{0x1CECFF05, 7, 60416, 0x05, 255}));  // TP.CM broadcast

// --- Receive ---------------------------------------------------------------------------------------

TEST(Receive, SingleFrameFillsRegistersFromItsBytes) {
    Image_Maker m;
    const auto f = m.rx_frame(127488, 0x11);
    m.rx_register(16, f, 3, 2);  // engine speed: bytes 2-3, little-endian
    m.rx_register(17, f, 0, 1);  // instance alone
    m.rx_register(18, f, 8, 0);
    Gateway_Engine engine(m.image);
    EXPECT_EQ(value_of(engine, 16), 0) << "every byte is 0 before any frame";

    // Positions count from 1, so register 16 takes byte 3 (0x17) as its high half and byte 2
    // (0x70) as its low half: 0x1770 = 6000. Register 18 has no low source, so only byte 8 shows:
    // 0xAB00.
    engine.receive(frame(0x09F20011, {0x00, 0x70, 0x17, 0xD0, 0x07, 0x05, 0xFF, 0xAB}));
    EXPECT_EQ(value_of(engine, 16), 6000);
    EXPECT_EQ(value_of(engine, 17), 0x0000);
    EXPECT_EQ(value_of(engine, 18), 0xAB00);

    const auto regs = engine.receive_registers();
    ASSERT_EQ(regs.size(), 3u);
    EXPECT_EQ(regs[0].pgn, 127488u);
    EXPECT_EQ(regs[0].source, 0x11);
    EXPECT_EQ(regs[0].frame, 0u);
    EXPECT_EQ(regs[0].high_byte, 3);
    EXPECT_EQ(regs[0].low_byte, 2);
    // Position 0 in the map means no byte, and the view reports that as an empty optional, not as
    // byte 0.
    EXPECT_EQ(regs[1].high_byte, std::nullopt);
}

TEST(Receive, OnlyTheRecordsPgnAndSourceMatch) {
    Image_Maker m;
    m.rx_register(1, m.rx_frame(127488, 0x11), 0, 1);
    m.rx_register(2, m.rx_frame(59904, 0x11), 0, 1);  // PDU1: the destination is not part of the PGN
    Gateway_Engine engine(m.image);

    // Each frame to be ignored carries its own nonzero byte, so a wrong match would show in
    // register 1 and tell which frame caused it.
    engine.receive(frame(0x09F20012, {0x55}));  // another source
    engine.receive(frame(0x08F20011, {0x66}));  // data page 0: PGN 61952, not 127488
    engine.receive(frame(0x09F21011, {0x77}));  // another PGN
    EXPECT_EQ(value_of(engine, 1), 0);

    engine.receive(frame(0x18EA2311, {0x42}));  // request addressed to 0x23
    EXPECT_EQ(value_of(engine, 2), 0x42);
    engine.receive(frame(0x18EAFF11, {0x43}));  // and the same PGN to everyone
    EXPECT_EQ(value_of(engine, 2), 0x43);
}

TEST(Receive, DataOffsetsOfSeveralFramesKeepTheirBytesApart) {
    // Byte counts 8, 20 and 8 give data offsets 0, 8 and 28.
    Image_Maker m;
    const auto a = m.rx_frame(127250, 1);
    const auto b = m.rx_frame(129029, 2, FastPacket, 0, 20);
    const auto c = m.rx_frame(127257, 3);
    m.rx_register(1, a, 1, 2);
    m.rx_register(2, b, 1, 20);
    m.rx_register(3, c, 2, 1);
    // The values expected below rest on this layout, so the test stops here if the maker's running
    // offsets differ.
    ASSERT_EQ(m.image.rx_frames[c].data_offset, 28);
    Gateway_Engine engine(m.image);

    // The frames on both sides of the 20-byte area are filled first. If the long message were
    // copied too far or to the wrong offset, it would overwrite bytes that registers 1 and 3 read
    // afterwards.
    engine.receive(frame(0x09F11201, {0xA1, 0xA2, 3, 4, 5, 6, 7, 8}));
    engine.receive(frame(0x09F11903, {0xC1, 0xC2, 3, 4, 5, 6, 7, 8}));
    std::vector<std::uint8_t> message(20);
    // Position p of the message holds 0xB0 + p - 1, so a register value names the bytes it came
    // from: positions 1 and 20 give 0xB0 and 0xC3.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(0xB0 + i);
    // The first byte holds the sequence number in its top three bits and the frame counter in the
    // lower five: 0x20 is sequence 1, frame 0. Frame 0 also gives the total length and carries 6
    // bytes, later ones 7, so 20 = 6 + 7 + 7.
    engine.receive(frame(0x0DF80502, {0x20, 20, message[0], message[1], message[2], message[3], message[4], message[5]}));
    engine.receive(frame(0x0DF80502, {0x21, message[6], message[7], message[8], message[9], message[10], message[11], message[12]}));
    engine.receive(frame(0x0DF80502, {0x22, message[13], message[14], message[15], message[16], message[17], message[18], message[19]}));

    EXPECT_EQ(value_of(engine, 1), 0xA1A2);
    EXPECT_EQ(value_of(engine, 2), 0xB0C3);
    EXPECT_EQ(value_of(engine, 3), 0xC2C1);
}

TEST(Receive, FastPacketKeepsTheByteWindowOfStartByteAndByteCount) {
    Image_Maker m;
    // The start is stored from 0, so 2 skips 0x00 and 0x11 and the window holds 0x22, 0x33, 0x44
    // and 0x55. Register positions count within the window, not within the message: position 1 is
    // 0x22.
    const auto f = m.rx_frame(129029, 0x07, FastPacket, 2, 4);  // StartByte 3: bytes 3 to 6 of the message
    m.rx_register(10, f, 1, 2);
    m.rx_register(11, f, 3, 4);
    m.rx_register(12, f, 4, 5);  // position 5 lies past the window: the area's next byte, never written
    Gateway_Engine engine(m.image);

    engine.receive(frame(0x0DF80507, {0x40, 15, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(value_of(engine, 10), 0) << "a message is kept only once whole";
    engine.receive(frame(0x0DF80507, {0x41, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC}));
    // Of the 15 bytes announced, 6 and 7 came in the first two frames, so only 0xDD and 0xEE
    // belong to the message and the rest is fill.
    engine.receive(frame(0x0DF80507, {0x42, 0xDD, 0xEE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(value_of(engine, 10), 0x2233);
    EXPECT_EQ(value_of(engine, 11), 0x4455);
    EXPECT_EQ(value_of(engine, 12), 0x5500);
}

TEST(Receive, FastPacketsFromTwoSourcesInterleaved) {
    Image_Maker m;
    m.rx_register(1, m.rx_frame(130306, 0x01, FastPacket, 0, 9), 9, 1);
    m.rx_register(2, m.rx_frame(130306, 0x02, FastPacket, 0, 9), 9, 1);
    Gateway_Engine engine(m.image);

    // The message from 0x02 begins and ends while the one from 0x01 is half received, so partial
    // messages have to be kept apart by source. Both have the same PGN, and their ninth bytes,
    // 0x19 and 0x29, show which message reached which register.
    engine.receive(frame(0x09FD0201, {0x60, 9, 0x11, 2, 3, 4, 5, 6}));
    engine.receive(frame(0x09FD0202, {0xA0, 9, 0x21, 2, 3, 4, 5, 6}));
    engine.receive(frame(0x09FD0202, {0xA1, 7, 8, 0x29, 0xFF, 0xFF, 0xFF, 0xFF}));
    engine.receive(frame(0x09FD0201, {0x61, 7, 8, 0x19, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(value_of(engine, 1), 0x1911);
    EXPECT_EQ(value_of(engine, 2), 0x2921);
}

TEST(Receive, FastPacketWithALostOrStrayFrameIsDropped) {
    Image_Maker m;
    m.rx_register(1, m.rx_frame(129029, 0x07, FastPacket, 0, 16), 16, 1);
    Gateway_Engine engine(m.image);
    const std::uint32_t id = 0x0DF80507;

    // frame 1 lost
    engine.receive(frame(id, {0x20, 16, 0x01, 2, 3, 4, 5, 6}));
    // The counter goes from 0 to 2. Frame 1 carried bytes 7 to 13, so the message cannot be
    // completed and nothing of it may reach the registers.
    engine.receive(frame(id, {0x22, 14, 15, 0x16, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(value_of(engine, 1), 0);
    // another sequence's frame in the middle
    engine.receive(frame(id, {0x40, 16, 0x02, 2, 3, 4, 5, 6}));
    // 0x61 is frame 1 of sequence 3, while the open message is sequence 2 (0x40). Its counter is
    // the one expected, so only the sequence number gives it away.
    engine.receive(frame(id, {0x61, 7, 8, 9, 10, 11, 12, 13}));
    engine.receive(frame(id, {0x42, 14, 15, 0x26, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(value_of(engine, 1), 0);
    // a whole one afterwards is taken
    engine.receive(frame(id, {0x60, 16, 0x03, 2, 3, 4, 5, 6}));
    engine.receive(frame(id, {0x61, 7, 8, 9, 10, 11, 12, 13}));
    engine.receive(frame(id, {0x62, 14, 15, 0x36, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Bytes 16 and 1 are 0x36 and 0x03. The two dropped messages left no state behind that would
    // block or mix with this one.
    EXPECT_EQ(value_of(engine, 1), 0x3603);
}

TEST(Receive, TransportProtocolBroadcast) {
    Image_Maker m;
    const auto f = m.rx_frame(126996, 0x05, MultiFrame, 1, 19);  // StartByte 2: bytes 2 to 20
    m.rx_register(1, f, 1, 2);
    m.rx_register(2, f, 18, 19);
    Gateway_Engine engine(m.image);

    const std::uint32_t cm = 0x1CECFF05;
    const std::uint32_t dt = 0x1CEBFF05;
    // 20 bytes of PGN 126996 (0x01F014) in 3 packets
    engine.receive(frame(cm, {32, 20, 0, 3, 0xFF, 0x14, 0xF0, 0x01}));
    // Each packet starts with its number, from 1, and carries 7 bytes: 20 = 7 + 7 + 6, with one
    // byte of fill in the last. The window skips the first byte, 0x10, so register 1 reads 0x11
    // and 0x12.
    engine.receive(frame(dt, {1, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16}));
    engine.receive(frame(dt, {2, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D}));
    EXPECT_EQ(value_of(engine, 1), 0);
    engine.receive(frame(dt, {3, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0xFF}));
    EXPECT_EQ(value_of(engine, 1), 0x1112);
    EXPECT_EQ(value_of(engine, 2), 0x2223);

    // A packet out of order drops the message; the registers keep what they had.
    engine.receive(frame(cm, {32, 20, 0, 3, 0xFF, 0x14, 0xF0, 0x01}));
    // These bytes differ from the first message's, so register 1 would read 0x9192 if the message
    // were kept in spite of packet 3 coming before packet 2.
    engine.receive(frame(dt, {1, 0x00, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96}));
    engine.receive(frame(dt, {3, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xFF}));
    engine.receive(frame(dt, {2, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D}));
    EXPECT_EQ(value_of(engine, 1), 0x1112);
    // A BAM of another PGN from the same source is not this record's.
    engine.receive(frame(cm, {32, 9, 0, 2, 0xFF, 0x15, 0xF0, 0x01}));
    engine.receive(frame(dt, {1, 0x00, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}));
    engine.receive(frame(dt, {2, 0x55, 0x55, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(value_of(engine, 1), 0x1112);
}

// --- Transmit --------------------------------------------------------------------------------------

TEST(Transmit, WrittenRegisterSetsItsBytesAndTheRestStayNotAvailable) {
    Image_Maker m;
    const auto a = m.tx_frame(65288, 35, 6);
    const auto b = m.tx_frame(127250, 35, 2);
    m.tx_register(65, a, 2, 3);
    m.tx_register(66, b, 0, 8);
    Gateway_Engine engine(m.image);

    // A write returns the numbers of the frames whose bytes it changed. The high half goes to byte
    // 2 and the low half to byte 3; bytes without a written source stay 0xFF.
    EXPECT_EQ(engine.write_register(65, 0x0102), std::vector<std::size_t>{a});
    EXPECT_EQ(engine.transmit_bytes(a), (std::vector<std::uint8_t>{0xFF, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(engine.transmit_bytes(b), std::vector<std::uint8_t>(8, 0xFF));
    const auto frames = engine.transmit_frames(a);
    ASSERT_EQ(frames.size(), 1u);
    // Priority 6 shifted left by 26 bits is 0x18000000, PGN 65288 is 0xFF08 and source 35 is 0x23.
    EXPECT_EQ(frames[0].id, 0x18FF0823u);

    // Register 66 has no high source, so 0xBE reaches no frame byte. Reading back the whole 0xBEEF
    // shows that the written value itself is kept, not rebuilt from the frame.
    EXPECT_EQ(engine.write_register(66, 0xBEEF), std::vector<std::size_t>{b});
    EXPECT_EQ(engine.transmit_bytes(b)[7], 0xEF);
    EXPECT_EQ(engine.read_register(66), 0xBEEF) << "a transmit register reads its last written value";
    EXPECT_EQ(engine.read_register(65), 0x0102);
    EXPECT_TRUE(engine.write_register(67, 1).empty()) << "no transmit register 67";
}

TEST(Transmit, AByteSourcePastItsFrameBelongsToTheNextFrame) {
    Image_Maker m;
    const auto a = m.tx_frame(65288, 35, 6);
    const auto b = m.tx_frame(65289, 35, 6);
    m.tx_register(70, a, 9, 1);  // byte 9 of an 8-byte frame: the first byte of the next one
    Gateway_Engine engine(m.image);
    // The register entry names frame a, but its high source is position 9 of the data area, where
    // b begins after a's 8 bytes. Both frames must be reported as changed, or b's new byte would
    // go unnoticed.
    EXPECT_EQ(engine.write_register(70, 0x1234), (std::vector<std::size_t>{a, b}));
    EXPECT_EQ(engine.transmit_bytes(a)[0], 0x34);
    EXPECT_EQ(engine.transmit_bytes(b)[0], 0x12);
}

// The frames a multi-frame transmit record goes out as, read back by the receive side's assemblers.
TEST(Transmit, FastPacketAndBamFramesReassembleToTheRecordsBytes) {
    Image_Maker m;
    const auto fast = m.tx_frame(129029, 35, 3, bank::tx_flag::Fast_Prot, 43);
    const auto tp = m.tx_frame(126996, 35, 6, bank::tx_flag::Trans_Prot, 30);
    // Using the first and last byte of each record makes a lost start or a cut end show up in the
    // comparison below.
    m.tx_register(1, fast, 1, 43);
    m.tx_register(2, tp, 1, 30);
    Gateway_Engine engine(m.image);
    engine.write_register(1, 0xA55A);
    engine.write_register(2, 0x1234);

    // The second argument is the sequence number, found again in the top three bits of each
    // frame's first byte.
    const auto fast_frames = engine.transmit_frames(fast, 5);
    ASSERT_EQ(fast_frames.size(), 7u);  // 6 + 6 x 7 >= 43
    Fast_Packet_Assembler assembler;
    std::optional<std::vector<std::uint8_t>> message;
    for (const Can_Frame& f : fast_frames) {
        EXPECT_EQ(f.id, 0x0DF80523u);
        EXPECT_EQ(f.data[0] >> 5, 5);
        if (auto whole = assembler.add(f.bytes())) message = std::vector<std::uint8_t>(whole->begin(), whole->end());
    }
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, engine.transmit_bytes(fast));

    const auto tp_frames = engine.transmit_frames(tp);
    ASSERT_EQ(tp_frames.size(), 6u);  // announcement and 5 packets
    // The transport frames go out with priority 7 and the protocol's own PGNs, not with the
    // record's priority 6 and PGN 126996. Only the source, 0x23, carries over; the record's PGN
    // travels inside the announcement.
    EXPECT_EQ(tp_frames[0].id, 0x1CECFF23u);
    Bam_Assembler bam;
    bam.control(tp_frames[0].bytes());
    std::optional<Transport_Message> carried;
    for (std::size_t i = 1; i < tp_frames.size(); ++i) {
        EXPECT_EQ(tp_frames[i].id, 0x1CEBFF23u);
        // Each packet's result replaces the one before, so the message has to be complete exactly
        // at the last packet for the check after the loop to pass.
        carried = bam.data(tp_frames[i].bytes());
    }
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->pgn, 126996u);
    EXPECT_EQ(carried->bytes, engine.transmit_bytes(tp));
}

TEST(Registers, ReadableAndWritableFollowTheMaps) {
    Image_Maker m;
    m.rx_register(100, m.rx_frame(127488, 1), 0, 1);
    m.tx_register(200, m.tx_frame(65288, 2, 6), 0, 1);
    Gateway_Engine engine(m.image);
    // Registers of both maps can be read, those of the transmit map alone can be written, and an
    // index in neither map, such as 101, cannot be read.
    EXPECT_TRUE(engine.readable(100));
    EXPECT_TRUE(engine.readable(200));
    EXPECT_FALSE(engine.readable(101));
    EXPECT_FALSE(engine.writable(100));
    EXPECT_TRUE(engine.writable(200));
    EXPECT_EQ(engine.read_register(200), 0) << "0 before any write";
}

}  // namespace
}  // namespace fw::gateway
