// The boot loader link over a scripted port: the bytes of every frame, the answers it takes and
// refuses, retries and the start methods' results.
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>

#include <gtest/gtest.h>

#include "arm_usb.h"
#include "scripted_port.h"
#include "temp_folder.h"

namespace fw::updater {
namespace {

using testing::factory;
using testing::Memory_Device;
using testing::Port_Script;
using namespace std::chrono_literals;

// Checks the boot loader link from single frames up to whole transfers. The first cases call the
// frame builders and the answer decoder directly; the LinkTest cases run a Tarm_SER on a
// Port_Script, which records the frames written and plays the answers a case supplies. A
// transfer's start method returns at once, 1 when started, -1 when busy and -2 when its file
// cannot be opened, and the work goes on in the background. So timings and a replacement script
// are set before make_link, and finish comes before results are compared.
std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// A command frame is two digits, six of address, two of command, four of length and a CR. The
// third case gives its fields different digits, so a swapped or cut field shows.
TEST(Frames, AreAsciiHexWithCrAndXorOfTheData) {
    struct Case {
        std::string frame;
        std::string expected;
    };
    // The checksum is the XOR of the data alone: 01 xor A0 is A1, and A1 xor FF is 5E. Without
    // data it is 00.
    const std::vector<std::uint8_t> three = {0x01, 0xA0, 0xFF};
    const std::vector<Case> cases = {
        {command_frame(0, Identity_Address, Cmd_Read_Block, 128), "00078000030080\r"},
        {command_frame(0, 0, Cmd_Reset, 0), "00000000410000\r"},
        {command_frame(0x1B, 0xABCDEF, 0xC4, 0x1234), "1BABCDEFC41234\r"},
        {data_frame(0, 0x008080, Cmd_Write_Block, three), "000080800200" "03" "01A0FF" "5E\r"},
        {data_frame(0, 0, 0, {}), "00000000000000" "00\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.frame, c.expected);
    // The largest frame has to fill the buffer exactly: 14 header digits, 256 data digits, 2
    // checksum digits and the CR make 273 characters.
    EXPECT_EQ(data_frame(0, 0, 2, std::vector<std::uint8_t>(128, 0x55)).size(), Frame_Buffer_Size);
}

TEST(Frames, ChecksumRecordIsLeastSignificantByteFirst) {
    // The words are start, end and byte sum; the end is the address just past the last byte, so
    // 256 bytes from 0x8000 end at 0x8100.
    const auto r = crc_fw_record(0x00008000, 0x00008100, 0x01020304);
    const std::array<std::uint8_t, 12> expected = {0x00, 0x80, 0, 0, 0x00, 0x81, 0, 0, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(r, expected);
}

// A device answers with data and checksum only. This cuts the 14 header digits and the CR off a
// data frame: a block of 128 bytes leaves 258 digits.
std::string answer_for(const std::vector<std::uint8_t>& block) {
    return data_frame(0, 0, 0, block).substr(14, 2 * block.size() + 2);
}

TEST(DataAnswer, DecodesAndRejects) {
    std::vector<std::uint8_t> block(128);
    // Runs from 0xA0 past 0xFF round to 0x1F, so the data digits contain letters for the
    // lower-case copy to change.
    std::iota(block.begin(), block.end(), std::uint8_t{0xA0});
    const std::string good = answer_for(block);
    std::string lower_data = good;
    std::transform(lower_data.begin(), lower_data.end() - 2, lower_data.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
    std::string lower_checksum = good;
    std::transform(lower_checksum.end() - 2, lower_checksum.end(), lower_checksum.end() - 2, [](char c) { return static_cast<char>(std::tolower(c)); });
    std::string bad_checksum = good;
    // Picks a digit that differs from the real one whatever that is, so the answer keeps its
    // length and form and only the checksum is wrong.
    bad_checksum.back() = bad_checksum.back() == '0' ? '1' : '0';

    struct Case {
        const char* what;
        std::string answer;
        int expected;
    };
    // Stray characters are skipped before and between the digits but not behind them: the checksum
    // must be the last two characters of the answer.
    const std::vector<Case> cases = {
        {"plain", good, 128},
        {"noise before and between digits is skipped", "\r\n:" + good.substr(0, 100) + " -" + good.substr(100), 128},
        {"checksum digits in lower case", lower_checksum, 128},
        {"data digits in lower case are skipped, so the checksum fails", lower_data, -1},
        {"wrong checksum", bad_checksum, -1},
        {"more digits than the buffer holds", "0000" + good, -1},
        {"a line end after the checksum", good + "\r", -1},
        {"too short", "0", -1},
    };
    for (const auto& c : cases) {
        // 129 bytes match the 258 digits of a full answer, the block and its checksum; the result
        // counts the 128 data bytes only.
        std::array<std::uint8_t, 129> out{};
        const std::vector<std::uint8_t> raw = bytes_of(c.answer);
        EXPECT_EQ(decode_data_answer(raw, out), c.expected) << c.what;
        if (c.expected == 128) {
            EXPECT_TRUE(std::equal(block.begin(), block.end(), out.begin())) << c.what;
        }
    }
}

// Gives each case its own folder, script and shortened timings. gtest builds a new fixture for
// every case, so changes to them do not carry over.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        timing.boot_pump_step = 1ms;
        // The stop case below puts 1100 polls at 11 s, or 10 ms each; 20 polls therefore give up
        // on a missing answer after about 0.2 s.
        timing.ok_empty_polls = 20;
    }

    // Steps of 7 make neighbouring blocks differ: byte 128 is 896 above byte 0, which is 128 after
    // wrapping, so a block sent twice or out of turn shows. The file is named by its size, so a
    // second one of the same size replaces the first.
    std::string file_with(std::size_t size, std::uint8_t first = 1) {
        std::vector<char> data(size);
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(first + i * 7);
        const auto path = (folder / ("data" + std::to_string(size))).string();
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
        return path;
    }

    // Returns once the link has finished starting, whether or not the port opened, so the caller
    // can ask for the connection at once.
    std::unique_ptr<Tarm_SER> make_link() {
        auto link = std::make_unique<Tarm_SER>("/dev/fake", factory(script), timing);
        link->wait_started();
        return link;
    }

    // A failed ASSERT leaves only this function; the calling case goes on to its own checks.
    static void finish(Tarm_SER& link) { ASSERT_TRUE(link.wait_idle(10s)) << "the operation never ended"; }

    // Declared before folder, whose initializer reads it; members are built in the order of
    // declaration.
    fw::test::Temp_Folder temp_;
    const std::filesystem::path folder = temp_.path();
    Link_Timing timing;
    // Shared with the port, so a case can still read the recorded frames after the link is gone.
    std::shared_ptr<Port_Script> script = std::make_shared<Port_Script>();
};

TEST_F(LinkTest, FirmwareOf256BytesIsThreeBlocksThenTheChecksumRecord) {
    Memory_Device device(0x00038104);
    // Passed by reference, otherwise the script would hold its own copy of the device and a case
    // could not see the memory change.
    script->answer = std::ref(device);
    const std::string path = file_with(256);
    auto link = make_link();
    link->filename = path;
    std::int32_t size = 0;
    // Area 0 starts at 0x008000 and area 1 at 0x054000; size receives the length of the file.
    ASSERT_EQ(link->write_mem_prg(0, size), 1);
    EXPECT_EQ(size, 256);
    finish(*link);
    // The record describes the image just sent, so the transfer has to end first; a start while
    // busy is refused.
    ASSERT_EQ(link->write_CRC_FW(), 1);
    finish(*link);

    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::uint8_t> zeros(128, 0);
    // 256 is an exact multiple of 128, and a block of zeros still follows. It adds nothing to the
    // byte sum, and the record's end stays at 0x8100.
    const std::vector<std::string> expected = {
        data_frame(0, 0x008000, 0x02, std::span(data).subspan(0, 128)),
        data_frame(0, 0x008080, 0x02, std::span(data).subspan(128, 128)),
        data_frame(0, 0x008100, 0x02, zeros),
        data_frame(0, 0x078100, 0x0B, crc_fw_record(0x8000, 0x8100, std::accumulate(data.begin(), data.end(), 0u))),
    };
    EXPECT_EQ(script->written(), expected);
    EXPECT_EQ(link->ErrorLastCommand(), 0);
    // Three blocks bring the address to 0x8180, which is 384 bytes of 256, or 150 percent.
    EXPECT_EQ(link->progress(), 150);  // the address runs past the end after the extra block
}

TEST_F(LinkTest, ThreeHundredByteFileEndsWithZeroFilledBlock) {
    Memory_Device device(0x00038104);
    script->answer = std::ref(device);
    const std::string path = file_with(300);
    auto link = make_link();
    link->filename = path;
    std::int32_t size = 0;
    ASSERT_EQ(link->write_mem_prg(1, size), 1);
    finish(*link);
    const auto frames = script->written();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].substr(0, 14), "00054100020080");
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    // Two full blocks take 256 of the 300 bytes; the third, at 0x054100, holds the remaining 44
    // and 84 zeros.
    std::vector<std::uint8_t> last(data.begin() + 256, data.end());
    last.resize(128, 0);
    EXPECT_EQ(frames[2], data_frame(0, 0x054100, 0x02, last));
}

TEST_F(LinkTest, UnansweredOrRefusedBlockIsResentUnchanged) {
    struct Case {
        const char* what;
        std::string first_answer;
    };
    for (const Case& c : {Case{"no answer", ""}, Case{"refused", "ERR\r\n"}, Case{"refused without line end", "NO!!"}}) {
        script = std::make_shared<Port_Script>();
        int calls = 0;
        // Only the second frame gets the bad answer. The 200 bytes make two blocks, so one resend
        // brings the count to three frames, the last two alike.
        script->answer = [&](const std::string&) { return ++calls == 2 ? c.first_answer : std::string("O.K.\r\n"); };
        const std::string path = file_with(200);
        auto link = make_link();
        link->filename = path;
        std::int32_t size = 0;
        ASSERT_EQ(link->write_mem_prg(0, size), 1);
        finish(*link);
        const auto frames = script->written();
        ASSERT_EQ(frames.size(), 3u) << c.what;
        EXPECT_EQ(frames[1], frames[2]) << c.what;
        EXPECT_EQ(frames[1].substr(0, 8), "00008080") << c.what;
        EXPECT_EQ(link->ErrorLastCommand(), 1) << c.what;
        // The note must be cleared once the resent block is accepted, though the error count keeps
        // the 1.
        EXPECT_FALSE(link->retry_note().retrying) << c.what;
    }
}

TEST_F(LinkTest, OkAnswerMayCarryAnythingAfterIt) {
    script->answer = [](const std::string&) { return std::string("O.K. and more\r\n"); };
    auto link = make_link();
    link->filename = file_with(10);
    std::int32_t size = 0;
    ASSERT_EQ(link->write_mem_prg(0, size), 1);
    finish(*link);
    // A single frame means that the answer was accepted at the first try: its start decides, not
    // its whole text.
    EXPECT_EQ(script->written().size(), 1u);
    EXPECT_EQ(link->ErrorLastCommand(), 0);
}

TEST_F(LinkTest, ReadBlocksIntoFileAndRetryBadAnswers) {
    Memory_Device device(0x00038104);
    for (std::size_t i = 0; i < 384; ++i) device.memory[0x054000 + i] = static_cast<std::uint8_t>(i * 3);
    int calls = 0;
    script->answer = [&](const std::string& frame) {
        std::string a = device(frame);
        // Changing one data digit breaks the checksum, so the link must ask for the block again.
        if (++calls == 2) a[0] = a[0] == '0' ? '1' : '0';  // the second block arrives damaged once
        return a;
    };
    auto link = make_link();
    link->filename = (folder / "copy").string();
    // The block count is size / 128 + 1, as for writing: 256 gives three blocks and 0 gives one.
    ASSERT_EQ(link->read_mem_prg(1, 256), 1);
    finish(*link);
    const std::vector<std::string> expected = {"00054000030080\r", "00054080030080\r", "00054080030080\r",
                                               "00054100030080\r"};
    EXPECT_EQ(script->written(), expected);
    std::ifstream in(link->filename, std::ios::binary);
    std::vector<std::uint8_t> copy((std::istreambuf_iterator<char>(in)), {});
    // Three whole blocks of 128: the copy is not cut to the 256 asked for, and the damaged answer
    // left nothing in it.
    ASSERT_EQ(copy.size(), 384u);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), device.memory.begin() + 0x054000));
    EXPECT_EQ(link->ErrorLastCommand(), 1);
}

TEST_F(LinkTest, IdentityReadGivesTheWordMostSignificantByteFirst) {
    // Four different bytes, so any other byte order would give a different number.
    Memory_Device device(0x12345678);
    script->answer = std::ref(device);
    auto link = make_link();
    ASSERT_EQ(link->read_protection(), 1);
    finish(*link);
    EXPECT_EQ(link->get_Protection(), 0x12345678);
    EXPECT_EQ(script->written(), std::vector<std::string>{"00078000030080\r"});
}

TEST_F(LinkTest, IdentityReadWithoutAnswerIsMinusOneThenZero) {
    auto link = make_link();
    ASSERT_EQ(link->read_protection(), 1);
    EXPECT_EQ(link->get_Protection(), -1);
    // 100 ms is shorter than the wait for the answer, so the read is still under way and its value
    // must stay -1; 0 appears only after it has given up.
    EXPECT_FALSE(link->wait_idle(100ms));
    EXPECT_EQ(link->get_Protection(), -1);
    finish(*link);
    EXPECT_EQ(link->get_Protection(), 0);
    EXPECT_EQ(link->ErrorLastCommand(), 1);
}

TEST_F(LinkTest, StartWhileBusyChangesNothingAndMissingFileStartsNothing) {
    auto link = make_link();  // nothing answers: the identity read stays busy for half a second
    ASSERT_EQ(link->read_protection(), 1);
    link->filename = file_with(100);
    // A value no start method would set, to show that a refused start leaves the caller's size
    // alone.
    std::int32_t size = -7;
    EXPECT_EQ(link->write_mem_prg(0, size), -1);
    EXPECT_EQ(size, -7);
    EXPECT_EQ(link->read_mem_prg(0, 0), -1);
    EXPECT_EQ(link->read_protection(), -1);
    EXPECT_EQ(link->get_stato(), State_Identity);
    finish(*link);

    link->filename = (folder / "missing").string();
    EXPECT_EQ(link->write_mem_prg(0, size), -2);
    // The folder does not exist, so the file to read into cannot be created.
    link->filename = (folder / "no-such-folder" / "copy").string();
    EXPECT_EQ(link->read_mem_prg(0, 128), -2);
    EXPECT_EQ(link->get_stato(), State_Idle);
    // The one frame is the identity read: it was not repeated without an answer, and the starts
    // that failed put nothing on the line.
    EXPECT_EQ(script->written().size(), 1u);
}

TEST_F(LinkTest, ResetFrameAwaitsNoAnswer) {
    auto link = make_link();
    // Returns 0 where the transfers return 1, and still sends its frame.
    EXPECT_EQ(link->reset_scheda(), 0);
    finish(*link);
    EXPECT_EQ(script->written(), std::vector<std::string>{"00000000410000\r"});
}

TEST_F(LinkTest, GoToBootSendsTheBootCommandAndReopens) {
    auto link = make_link();
    ASSERT_EQ(link->res_connessione(), 1);
    int pumped = 0;
    // Works until it is done before returning, so no finish is needed. The callback runs once per
    // pump step, ten times here.
    ASSERT_TRUE(link->Go_To_Boot([&] { ++pumped; }));
    EXPECT_EQ(script->written(), std::vector<std::string>{"GO_TO_BOOTO\r"});
    EXPECT_EQ(pumped, 10);
    // The first open belongs to the link's start, the second follows the boot command; the close
    // lies between them.
    EXPECT_EQ(script->opens, 2);
    EXPECT_EQ(script->closes, 1);
    EXPECT_EQ(link->res_connessione(), 1);
}

TEST_F(LinkTest, PortThatDoesNotOpen) {
    // Set before make_link, because the link opens its port while starting.
    script->fail_open = true;
    auto link = make_link();
    EXPECT_EQ(link->res_connessione(), 0);
    const auto r = link->Go_To_Boot();
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find("/dev/fake"), std::string::npos) << r.message();
    EXPECT_TRUE(script->written().empty());
}

TEST_F(LinkTest, DeviceGoneAfterBootCommand) {
    auto link = make_link();
    // Set after the first open succeeded, so only the reopening fails. Go_To_Boot still reports
    // success; the lost device shows in res_connessione.
    script->fail_open = true;
    ASSERT_TRUE(link->Go_To_Boot());
    EXPECT_EQ(link->res_connessione(), 0);
}

TEST_F(LinkTest, StopDuringATransferClosesThePortAndKeepsAnUnansweredBlock) {
    timing.ok_empty_polls = 1100;  // a silent device would keep the link waiting for 11 s
    // Atomic because the link's thread counts while the test's thread watches for the third frame.
    std::atomic<int> calls = 0;
    script->answer = [&](const std::string&) { return ++calls < 3 ? std::string("O.K.\r\n") : std::string(); };
    auto link = make_link();
    link->filename = file_with(128 * 20);
    std::int32_t size = 0;
    ASSERT_EQ(link->write_mem_prg(0, size), 1);
    while (calls < 3) std::this_thread::sleep_for(1ms);
    const auto asked = std::chrono::steady_clock::now();
    link->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 2s) << "stop waited for the answer's time-out";
    EXPECT_FALSE(script->port_open);
    EXPECT_EQ(link->res_connessione(), 0);
    // Two blocks were accepted, 0x8000 + 2 * 0x80 = 0x8100, so the address still points at the
    // block without an answer and not past it.
    EXPECT_EQ(link->next_address(), 0x008100u);
    EXPECT_EQ(script->written().size(), 3u);
}

// Answers that arrive in pieces or behind stray bytes are taken whole, at the first try.
TEST_F(LinkTest, AnswersInPiecesAreTakenWhole) {
    struct Case {
        const char* what;
        bool read;  // a block read (data answer) or a block write ("O.K.")
        std::string noise;
        // Positions in the whole answer, noise included. With two stray characters a cut at 258
        // holds back just the checksum, though as many characters as a full answer has are already
        // there; counting characters alone would end the read too soon.
        std::vector<std::size_t> cuts;
        bool byte_by_byte;
        std::chrono::microseconds gap;
        bool early_wakeups;
    };
    const std::vector<Case> cases = {
        {"O.K. split inside, the wait ending early", false, "", {3}, false, 3000us, true},
        {"O.K. byte by byte, the wait ending early", false, "", {}, true, 1000us, true},
        {"data answer byte by byte at the line's pace", true, "", {}, true, 90us, false},
        {"data answer split inside, the wait ending early", true, "", {100, 200}, false, 3000us, true},
        {"stray bytes before a data answer, its checksum late", true, "\r\n", {258}, false, 3000us, false},
        {"stray bytes before a data answer, checksum late, wait ending early", true, "\r\nX", {258}, false, 3000us, true},
    };
    std::vector<std::uint8_t> block(128);
    std::iota(block.begin(), block.end(), std::uint8_t{7});
    // A quiet pause well above the gaps between pieces, even where a sleep of 3 ms takes 15 (Windows),
    // and time for a slow line to bring a whole answer.
    timing.poll = 40ms;
    timing.answer_polls = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = std::make_shared<Port_Script>();
        Memory_Device device(0x00038104);
        std::copy(block.begin(), block.end(), device.memory.begin() + Bank_Start);
        // The lambda refers to device and c, which outlive the link: it is declared later in the
        // loop and so goes first.
        script->answer = [&](const std::string& frame) { return c.noise + device(frame); };
        script->cuts = c.cuts;
        script->byte_by_byte = c.byte_by_byte;
        script->gap = c.gap;
        script->early_wakeups = c.early_wakeups;
        auto link = make_link();
        if (c.read) {
            link->filename = (folder / "copy").string();
            ASSERT_EQ(link->read_mem_prg(1, 0), 1);  // one block
        } else {
            link->filename = file_with(100);
            std::int32_t size = 0;
            ASSERT_EQ(link->write_mem_prg(1, size), 1);
        }
        finish(*link);
        // Ends the link before the checks, so nothing can still add a frame or write to the copy.
        link.reset();
        EXPECT_EQ(script->written().size(), 1u) << "the block was sent again";
        if (c.read) {
            std::ifstream in(folder / "copy", std::ios::binary);
            const std::vector<std::uint8_t> copy((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(copy, block);
        }
    }
}

// The line the tests play is one line: an answer still arriving in pieces ends before the answer to
// the next frame begins, as on a serial line; a link test would otherwise see bytes no device sends.
TEST(Scripted_Line, AnswersArriveInTheOrderOfTheirFrames) {
    auto script = std::make_shared<Port_Script>();
    script->answer = [](const std::string& frame) { return frame == "1" ? std::string("ABCDEF") : std::string("XY"); };
    // Splits the first answer into A and, 20 ms later, BCDEF. The second frame is written in that
    // gap, so a port that timed each answer on its own could slip X in between.
    script->cuts = {1};
    script->gap = 20ms;
    testing::Scripted_Port port(script);
    ASSERT_TRUE(port.open("line"));
    const std::uint8_t first[] = {'1'};
    const std::uint8_t second[] = {'2'};
    ASSERT_TRUE(port.write(first));
    ASSERT_TRUE(port.write(second));
    std::string arrived;
    // 8 is the length of both answers together. A second of silence also ends the loop, so a lost
    // piece fails the comparison and does not hang the test.
    while (arrived.size() < 8 && port.wait_for_input(1s)) {
        std::uint8_t buffer[16];
        const std::size_t n = port.read(buffer);
        arrived.append(buffer, buffer + n);
    }
    EXPECT_EQ(arrived, "ABCDEFXY");
}

// A port that refuses every frame (its device unplugged) ends the operation after a few tries,
// each after the wait a missing answer would take, and says the port is lost.
TEST_F(LinkTest, PortThatFailsEveryWriteEndsTheOperation) {
    struct Case {
        const char* what;
        std::function<int(Tarm_SER&)> start;
    };
    const std::vector<Case> cases = {
        {"write", [this](Tarm_SER& l) { l.filename = file_with(1000); std::int32_t size = 0; return l.write_mem_prg(0, size); }},
        {"read", [this](Tarm_SER& l) { l.filename = (folder / "copy").string(); return l.read_mem_prg(1, 1000); }},
        {"checksum record", [](Tarm_SER& l) { return l.write_CRC_FW(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script = std::make_shared<Port_Script>();
        // Even the first write fails; -1 would let all of them through.
        script->writes_before_failure = 0;
        auto link = make_link();
        ASSERT_EQ(c.start(*link), 1);
        finish(*link);
        // The exact number shows that the link gives up at its limit, neither sooner nor later.
        EXPECT_EQ(script->failed_writes, Write_Failures_Port_Lost) << "the link resent without waiting";
        EXPECT_NE(link->port_lost().find("/dev/fake"), std::string::npos) << link->port_lost();
        EXPECT_NE(link->port_lost().find("Input/output error"), std::string::npos) << link->port_lost();
        EXPECT_EQ(link->ErrorLastCommand(), 1);
    }
}

TEST_F(LinkTest, OneRefusedWriteIsResentAndThePortStaysUsable) {
    Memory_Device device(0x00038104);
    int writes = 0;
    script->answer = std::ref(device);
    script->writes_before_failure = 1;  // the second frame fails, then the port comes back
    auto link = make_link();
    link->filename = file_with(200);
    std::int32_t size = 0;
    ASSERT_EQ(link->write_mem_prg(0, size), 1);
    while (script->failed_writes == 0) std::this_thread::sleep_for(1ms);
    {
        // The link's thread uses the script too. Under the lock, lifting the failure and counting
        // the recorded writes are one step, so a resent frame cannot slip in between.
        std::lock_guard lock(script->m);
        script->writes_before_failure = -1;
        writes = static_cast<int>(script->writes.size());
    }
    finish(*link);
    // Only the first block was recorded at that moment; a refused frame counts in failed_writes
    // and not among the writes.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(script->failed_writes, 1);
    EXPECT_EQ(link->port_lost(), "");
    std::ifstream in(link->filename, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(data.size(), 200u);
    // The 200 bytes span two blocks, so a match shows that the refused one reached 0x8080 when it
    // was resent.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), device.memory.begin() + Firmware_Start));
}

}  // namespace
}  // namespace fw::updater
