// The engine against what others write: frames converted by can-utils, and field layouts of known
// PGNs from canboat's descriptions.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "../support/temp_folder.h"
#include "canboat_fields.h"
#include "candump.h"
#include "gateway_engine.h"
#include "image_maker.h"
#include "process.h"

namespace fw::gateway {
namespace {

// A field's raw value placed in a message; the register taking its two bytes (high byte the
// second, as NMEA 2000 is little-endian) must read the same value.
class Canboat_Layout : public ::testing::TestWithParam<test::Canboat_Field> {};

// Places a known value in a message, sends it as CAN frames through a Gateway_Engine and reads it
// back from a register; the can-utils tests pass log text through converters in both directions
// and skip without them. This helper splits a message the fast-packet way: byte 0 holds sequence 1
// in its top three bits and the frame number in the lower five, and frame 0 also carries the total
// length. Frame 0 thus takes 6 message bytes and later ones 7: 26 bytes need 4 frames, 6+7+7+6,
// the last padded with 0xFF.
std::vector<Can_Frame> fast_packet_frames(std::uint32_t id, const std::vector<std::uint8_t>& message) {
    std::vector<Can_Frame> frames;
    std::size_t at = 0;
    for (std::uint8_t n = 0; at < message.size(); ++n) {
        Can_Frame f;
        f.id = id;
        f.length = 8;
        f.data.fill(0xFF);
        f.data[0] = static_cast<std::uint8_t>(0x20 | n);
        std::size_t put = 1;
        if (n == 0) f.data[put++] = static_cast<std::uint8_t>(message.size());
        while (put < 8 && at < message.size()) f.data[put++] = message[at++];
        frames.push_back(f);
    }
    return frames;
}

TEST_P(Canboat_Layout, RegisterReadsTheFieldsRawValue) {
    const test::Canboat_Field& field = GetParam();
    test::Image_Maker m;
    const std::uint8_t source = 0x2A;
    const auto frame = m.rx_frame(field.pgn, source, field.fast_packet ? bank::rx_flag::FastPacket : 0, 0,
                                  field.fast_packet ? field.length : 8);
    // Register byte positions count from 1 while field.offset counts from 0: a field at offset 1
    // has its low byte at position 2 and its high byte at 3.
    m.rx_register(100, frame, field.offset + 2, field.offset + 1);
    Gateway_Engine engine(m.image);

    // The filler and the two value bytes all differ, so a wrong position reads 0xFF somewhere and
    // swapped bytes read 0x3412.
    std::vector<std::uint8_t> message(field.length, 0xFF);
    message[field.offset] = 0x34;
    message[field.offset + 1u] = 0x12;
    // Priority 3, then the PGN, then the source address: PGN 127488 (0x1F200) from 0x2A gives
    // 0x0DF2002A.
    const std::uint32_t id = (3u << 26) | (field.pgn << 8) | source;
    if (field.fast_packet) {
        for (const Can_Frame& f : fast_packet_frames(id, message)) engine.receive(f);
    } else {
        Can_Frame f;
        f.id = id;
        f.length = 8;
        // Entries without fast_packet must have a length of 8 or less, as the whole message goes
        // into one frame.
        std::copy(message.begin(), message.end(), f.data.begin());
        engine.receive(f);
    }
    EXPECT_EQ(engine.read_register(100), 0x1234) << field.name;
}

INSTANTIATE_TEST_SUITE_P(KnownPgns, Canboat_Layout, ::testing::ValuesIn(test::Canboat_Fields));

// can-utils' own converters, where they are installed (Linux): asc2log writes candump log lines.
std::string can_utils_tool(const char* name) {
#ifdef _WIN32
    (void)name;
    return {};
#else
    // An empty result, as on Windows, makes the calling test skip instead of fail.
    const std::filesystem::path p = std::filesystem::path("/usr/bin") / name;
    return std::filesystem::exists(p) ? p.string() : std::string{};
#endif
}

TEST(Can_Utils, LogLinesWrittenByAsc2logAreRead) {
    const std::string asc2log = can_utils_tool("asc2log");
    if (asc2log.empty()) GTEST_SKIP() << "can-utils' asc2log is not installed here";
    test::Temp_Folder folder;
    // The trailing x marks a 29-bit identifier; 123 has none, so it is the line the reader must
    // count as a note and leave out of the frames.
    const std::string in = folder.write("in.asc",
                                        "date Wed Dec 16 12:00:00 pm 2026\n"
                                        "base hex  timestamps absolute\n"
                                        "no internal events logged\n"
                                        "   0.001000 1  9F20011x        Rx   d 8 00 70 17 D0 07 05 FF FF\n"
                                        "   0.002000 1  123             Rx   d 2 01 02\n"
                                        "   0.003000 1  18EA2311x       Rx   d 3 00 EE 00\n");
    const std::string out = folder / "out.log";
    const auto run = platform::Run_And_Wait(asc2log, {"-I", in, "-O", out}, std::chrono::seconds(20));
    ASSERT_TRUE(run.started && run.finished && run.exit_code == 0) << run.error;
    std::istringstream log(test::read_bytes(out));
    Candump_Reader reader(log);
    std::vector<Log_Frame> frames;
    while (auto f = reader.next()) frames.push_back(*f);
    EXPECT_EQ(reader.error_count(), 0u) << (reader.errors().empty() ? "" : reader.errors()[0]);
    EXPECT_EQ(reader.note_count(), 1u) << "the standard identifier";
    ASSERT_EQ(frames.size(), 2u) << test::read_bytes(out);
    EXPECT_EQ(frames[0].frame.id, 0x09F20011u);
    EXPECT_EQ(hex_bytes(frames[0].frame.bytes()), "007017D00705FFFF");
    EXPECT_EQ(frames[1].frame.id, 0x18EA2311u);
    EXPECT_EQ(hex_bytes(frames[1].frame.bytes()), "00EE00");
}

TEST(Can_Utils, LinesWeWriteAreReadByLog2asc) {
    const std::string log2asc = can_utils_tool("log2asc");
    if (log2asc.empty()) GTEST_SKIP() << "can-utils' log2asc is not installed here";
    test::Temp_Folder folder;
    Can_Frame f;
    f.id = 0x18FF0823;
    f.length = 8;
    f.data = {0xFF, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // log2asc converts the interfaces named on its command line, so the written line has to carry
    // can0 to match the argument below.
    const std::string in = folder.write("in.log", candump_line(f, Log_Time{1718000000, 123456}) + "\n");
    const std::string out = folder / "out.asc";
    const auto run = platform::Run_And_Wait(log2asc, {"-I", in, "-O", out, "can0"}, std::chrono::seconds(20));
    ASSERT_TRUE(run.started && run.finished && run.exit_code == 0) << run.error;
    // The match begins at the identifier, which leaves the timestamp and channel columns
    // unchecked.
    EXPECT_NE(test::read_bytes(out).find("18FF0823x       Rx   d 8 FF 01 02 FF FF FF FF FF"), std::string::npos)
        << test::read_bytes(out);
}

}  // namespace
}  // namespace fw::gateway
