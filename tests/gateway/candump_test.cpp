// The candump log reader: the three forms candump writes, and lines that are none of them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "candump.h"

namespace fw::gateway {
namespace {

using Kind = Line_Reading::Kind;

// The defaults suit a line that gives no frame: such a case names its kind and, where one is
// expected, a piece of the message. A frame case fills in id and data, and seconds only if the
// line carries a time.
struct Line_Case {
    const char* line;
    Kind kind;
    std::uint32_t id = 0;
    std::string data = "";          // hex of the frame's bytes
    std::int64_t seconds = -1;      // -1: no time
    const char* message_part = "";  // in the error or note
};

class Candump_Line : public ::testing::TestWithParam<Line_Case> {};

TEST_P(Candump_Line, ReadsAsCandumpWroteIt) {
    const Line_Case& c = GetParam();
    const Line_Reading r = read_candump_line(c.line);
    // Stops here on a wrong kind, since the frame and the message below mean something only for
    // the kind that was expected.
    ASSERT_EQ(r.kind, c.kind) << c.line << " -> " << r.message;
    if (c.kind == Kind::frame) {
        EXPECT_EQ(r.frame.frame.id, c.id);
        // The expected hex is in capitals whatever the line used: 007017d0 in the log is compared
        // as 007017D0.
        EXPECT_EQ(hex_bytes(r.frame.frame.bytes()), c.data);
        // Zero counts as a time, which is why -1 marks its absence: (0.000001) has to give a time
        // whose seconds are 0. The microseconds are not compared here.
        EXPECT_EQ(r.frame.time.has_value(), c.seconds >= 0);
        if (r.frame.time) {
            EXPECT_EQ(r.frame.time->seconds, c.seconds);
        }
    } else {
        // An empty message_part is found in any string, so the blank-line cases pass whatever the
        // message holds.
        EXPECT_NE(r.message.find(c.message_part), std::string::npos) << r.message;
    }
}

// A well-formed line of a sort the gateway does not use, such as an 11-bit id, a remote frame or
// CAN FD, is passed over, while a malformed one is an error. The id cases show the difference: 123
// is passed over, 09F2001 fails for having seven digits, and 3FFFFFFF has eight digits but needs
// 30 bits.
INSTANTIATE_TEST_SUITE_P(
    Forms, Candump_Line,
    ::testing::Values(
        Line_Case{"(1718000000.123456) can0 09F20011#007017D00705FFFF", Kind::frame, 0x09F20011, "007017D00705FFFF", 1718000000},
        Line_Case{"(1718000000.123456) vcan0 09f20011#007017d0", Kind::frame, 0x09F20011, "007017D0", 1718000000},
        Line_Case{"(0.000001) can0 18EA2311#", Kind::frame, 0x18EA2311, "", 0},
        Line_Case{"(1718000000.123456) can0 09F20011#0070 R", Kind::frame, 0x09F20011, "0070", 1718000000},
        Line_Case{"can0  09F20011   [8]  00 70 17 D0 07 05 FF FF", Kind::frame, 0x09F20011, "007017D00705FFFF"},
        Line_Case{" (1718000000.500000)  can1  19F11223   [3]  01 02 0a", Kind::frame, 0x19F11223, "01020A", 1718000000},
        Line_Case{"can0  09F20011   [2]  00 70   '.p'", Kind::frame, 0x09F20011, "0070"},
        Line_Case{"<0x09f20011> [8] 00 70 17 D0 07 05 FF FF", Kind::frame, 0x09F20011, "007017D00705FFFF"},
        Line_Case{"", Kind::empty},
        Line_Case{"   \r", Kind::empty},
        Line_Case{"(1718000000.123456) can0 123#0102", Kind::passed_over, 0, "", -1, "standard 11-bit"},
        Line_Case{"can0  123   [2]  01 02", Kind::passed_over, 0, "", -1, "standard 11-bit"},
        Line_Case{"(1718000000.123456) can0 09F20011#R", Kind::passed_over, 0, "", -1, "remote"},
        Line_Case{"(1718000000.123456) can0 09F20011##1001122", Kind::passed_over, 0, "", -1, "CAN FD"},
        Line_Case{"(1718000000.123456) can0 09F20011#0070170", Kind::error, 0, "", -1, "odd number"},
        Line_Case{"(1718000000.123456) can0 09F20011#007017D00705FFFF00", Kind::error, 0, "", -1, "more than 8"},
        Line_Case{"(1718000000.123456) can0 09G20011#00", Kind::error, 0, "", -1, "not hexadecimal"},
        Line_Case{"(1718000000.123456) can0 3FFFFFFF#00", Kind::error, 0, "", -1, "29 bits"},
        Line_Case{"(1718000000.123456) can0 09F2001#00", Kind::error, 0, "", -1, "8 hexadecimal"},
        Line_Case{"(1718000000.123456) can0 09F20011#0X", Kind::error, 0, "", -1, "not hexadecimal"},
        Line_Case{"(1718000000.12) can0 09F20011#00", Kind::error, 0, "", -1, "seconds.microseconds"},
        Line_Case{"(1718000000.123456)", Kind::error, 0, "", -1, "nothing after"},
        Line_Case{"can0  09F20011   [8]  00 70 17", Kind::error, 0, "", -1, "fewer data bytes"},
        Line_Case{"can0  09F20011   [2]  00 70 17", Kind::error, 0, "", -1, "more data bytes"},
        Line_Case{"can0  09F20011   [9]  00", Kind::error, 0, "", -1, "[0] to [8]"},
        Line_Case{"can0  09F20011   [1]  0x", Kind::error, 0, "", -1, "two hexadecimal"},
        Line_Case{"<09f20011> [1] 00", Kind::error, 0, "", -1, "<0x...>"},
        Line_Case{"hello world", Kind::error, 0, "", -1, "not a candump line"},
        Line_Case{"can0 09F20011#00\x01", Kind::error, 0, "", -1, "not text"}));

TEST(Candump_Reader, ErrorsNameTheirLineAndTheRestStillCounts) {
    std::istringstream in(
        "(1.000000) can0 09F20011#01\n"
        "garbage\n"
        "\n"
        "(2.000000) can0 123#01\n"
        "(3.000000) can0 09F20011#0\n"
        "can0  09F20012   [1]  02\n");
    Candump_Reader reader(in);
    std::vector<Log_Frame> frames;
    while (auto f = reader.next()) frames.push_back(*f);
    // The size checks assert rather than expect because the lines after them index into the
    // vectors.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].frame.id, 0x09F20012u);
    ASSERT_EQ(reader.errors().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(reader.errors()[0].rfind("line 2: ", 0), 0u) << reader.errors()[0];
    EXPECT_EQ(reader.errors()[1].rfind("line 5: ", 0), 0u) << reader.errors()[1];
    ASSERT_EQ(reader.notes().size(), 1u);
    EXPECT_EQ(reader.notes()[0].rfind("line 4: ", 0), 0u);
}

TEST(Candump_Reader, BinaryAndEndlessLinesAreRefusedWithoutHoldingThem) {
    // Ten megabytes without a line end, NUL bytes among them, then a good line.
    std::string text(10'000'000, '\0');
    // Steps of 7 pass through all 256 byte values, because 7 and 256 share no factor. Line feeds
    // come up too: at i = 266 the low byte is 10.
    for (std::size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>(i & 0xFF);
    // A line feed left inside would split the text into several lines, and the single error
    // expected below would no longer hold.
    for (char& c : text) {
        if (c == '\n') c = 'x';
    }
    text += "\n(1.000000) can0 09F20011#AA\n";
    std::istringstream in(text);
    Candump_Reader reader(in);
    const auto f = reader.next();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->frame.data[0], 0xAA);
    EXPECT_FALSE(reader.next());
    // The whole ten megabytes count as one error, not one for each piece read.
    ASSERT_EQ(reader.error_count(), 1u);
    EXPECT_NE(reader.errors()[0].find("line 1: longer than"), std::string::npos) << reader.errors()[0];
}

TEST(Candump_Reader, KeepsTheFirstErrorsAndCountsAll) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "nonsense\n";
    std::istringstream in(text);
    Candump_Reader reader(in);
    // One call goes through all 1000 bad lines, since next() returns only with a frame or at the
    // end of the input.
    EXPECT_FALSE(reader.next());
    // The count goes on after the list of kept messages is full, so a caller can tell how many
    // errors were left out.
    EXPECT_EQ(reader.error_count(), 1000u);
    EXPECT_EQ(reader.errors().size(), Candump_Reader::Max_Kept_Messages);
}

TEST(Candump_Line, WrittenLinesReadBack) {
    Can_Frame f;
    f.id = 0x18FF0823;
    f.length = 8;
    f.data = {0xFF, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // 42 microseconds must be padded to .000042: the reader refuses a fraction with fewer digits,
    // as the .12 case above shows.
    const std::string line = candump_line(f, Log_Time{1718000000, 42});
    EXPECT_EQ(line, "(1718000000.000042) can0 18FF0823#FF0102FFFFFFFFFF");
    const Line_Reading back = read_candump_line(line);
    ASSERT_EQ(back.kind, Kind::frame);
    EXPECT_EQ(back.frame.frame, f);
    EXPECT_EQ(back.frame.time, (Log_Time{1718000000, 42}));
}

}  // namespace
}  // namespace fw::gateway
