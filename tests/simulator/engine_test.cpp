// The boot loader engine on bytes: frames in, answers out, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "device_engine.h"
#include "file_io.h"
#include "frame_text.h"
#include "temp_folder.h"

namespace {

using fw::sim::Device_Engine;
using fw::sim::Faults;
using namespace fw::sim::test;

// Sent most significant byte first, this word reads 00 03 81 04 at address 0x078000.
constexpr std::uint32_t identity = 0x00038104;

// Hands the engine one byte at a time and joins whatever each byte produces. The engine keeps its
// state between calls, so a call may hold part of a frame or several frames, and an empty result
// means that none of the bytes was answered.
std::string feed(Device_Engine& e, const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        const std::vector<std::uint8_t> a = e.receive(static_cast<std::uint8_t>(c));
        out.append(a.begin(), a.end());
    }
    return out;
}

// Splits a read answer into its 128 data bytes and its checksum byte; fails the test on a bad shape.
struct Read_Answer {
    std::vector<std::uint8_t> data;
    std::uint8_t checksum = 0;
};
// A good answer is 129 bytes as 258 hex digits: indexes 0 to 255 are data, and the pair at 256 is
// the checksum. ASSERT needs a void function, so a wrong size is only recorded and the loop still
// runs; i + 1 < size keeps it to whole pairs.
Read_Answer decode(const std::string& answer) {
    Read_Answer r;
    EXPECT_EQ(answer.size(), 258u) << answer;
    for (std::size_t i = 0; i + 1 < answer.size(); i += 2) {
        const auto byte = static_cast<std::uint8_t>(std::stoul(answer.substr(i, 2), nullptr, 16));
        if (i < 256) r.data.push_back(byte); else r.checksum = byte;
    }
    return r;
}

// An engine starts in the application, so the boot command has to go in before any frame is
// answered. That command is not recorded in frames(), which lets the tests count from the first
// frame they send themselves.
Device_Engine booted(Faults faults = {}) {
    Device_Engine e(identity, faults);
    feed(e, "GO_TO_BOOTO\r");
    return e;
}

const std::string& ok = ok_text;

// Before the boot command a well-formed read is neither answered nor recorded. The CR after the
// stray xx ends that line, so the command behind it is matched on its own.
TEST(DeviceEngine, ApplicationIgnoresFramesUntilTheBootCommand) {
    Device_Engine e(identity);
    EXPECT_EQ(feed(e, read_frame(0x078000)), "");
    EXPECT_FALSE(e.boot_mode());
    EXPECT_TRUE(e.frames().empty());
    // The boot command counts even after stray bytes.
    EXPECT_EQ(feed(e, "xx\rGO_TO_BOOTO\r"), "");
    EXPECT_TRUE(e.boot_mode());
}

// The texts differ from the command by a missing letter, by case, by no line end, by LF in place
// of CR and by an extra letter. Each gets a new engine, or the unfinished third text would run
// into the fourth.
TEST(DeviceEngine, OnlyTheExactBootCommandStartsTheBootLoader) {
    for (const char* text : {"GO_TO_BOOT\r", "go_to_booto\r", "GO_TO_BOOTO", "GO_TO_BOOTO\n", "GO_TO_BOOTOO\r"}) {
        Device_Engine e(identity);
        feed(e, text);
        EXPECT_FALSE(e.boot_mode()) << text;
    }
}

// The frame reads as memory type 00, address 078000, command 03 and length 0080, which is 128
// bytes. The answer is 8 + 248 + 2 = 258 digits, and frames() holds the frame without its CR.
TEST(DeviceEngine, IdentityReadAnswersTheWordMostSignificantByteFirst) {
    Device_Engine e = booted();
    // 00 03 81 04 then 124 erased bytes; the XOR of an even count of 0xFF is 0, so 0x03^0x81^0x04.
    EXPECT_EQ(feed(e, "00078000030080\r"), "00038104" + std::string(248, 'F') + "86");
    EXPECT_EQ(e.frames(), std::vector<std::string>{"00078000030080"});
}

// The block fills 0x008080 to 0x0080FF. The checks on the 128 bytes before it and on the byte at
// 0x008100 catch a write that lands early or runs over. The block is compared both through a read
// frame and through memory(), so an error in one of the two paths shows.
TEST(DeviceEngine, WrittenBlockReadsBackAndNeighboursStayErased) {
    Device_Engine e = booted();
    const std::vector<std::uint8_t> block = pattern(3);
    EXPECT_EQ(feed(e, data_frame(0x008080, 0x02, block)), ok);
    EXPECT_EQ(feed(e, read_frame(0x008080)), read_answer(block));
    EXPECT_EQ(e.memory(0x008080, 128), block);
    EXPECT_EQ(e.memory(0x008000, 128), std::vector<std::uint8_t>(128, 0xFF));
    EXPECT_EQ(e.memory(0x008100, 1), std::vector<std::uint8_t>{0xFF});
    // A read of memory never written is all erased.
    EXPECT_EQ(feed(e, read_frame(0x054000)), std::string(256, 'F') + "00");
}

// The record goes to 0x078100 with command 0B and length 000C. Its 12 bytes must come back in the
// order sent, both from checksum_record() and from memory, so the engine may not swap them into
// words.
TEST(DeviceEngine, ChecksumRecordIsStoredAsSent) {
    Device_Engine e = booted();
    EXPECT_FALSE(e.checksum_record().has_value());
    // start 0x8000, stop 0x8100, sum 0x00012345: each least significant byte first.
    const std::vector<std::uint8_t> record{0x00, 0x80, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x45, 0x23, 0x01, 0x00};
    EXPECT_EQ(feed(e, data_frame(0x078100, 0x0B, record)), ok);
    const auto stored = e.checksum_record();
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(stored->begin(), stored->end()), record);
    EXPECT_EQ(e.memory(0x078100, 12), record);
}

// The reset frame is command 41 with address and length zero, and it has no answer; the mode and
// the reset count are the evidence that it was taken. Only a second boot command makes the block
// readable again, which shows that the memory outlived the restart.
TEST(DeviceEngine, ResetReturnsToTheApplicationAndKeepsMemory) {
    Device_Engine e = booted();
    const std::vector<std::uint8_t> block = pattern(9);
    feed(e, data_frame(0x054000, 0x02, block));
    EXPECT_EQ(feed(e, "00000000410000\r"), "");
    EXPECT_FALSE(e.boot_mode());
    EXPECT_EQ(e.resets(), 1);
    EXPECT_EQ(feed(e, read_frame(0x054000)), "") << "the application does not answer boot loader frames";
    feed(e, "GO_TO_BOOTO\r");
    EXPECT_EQ(feed(e, read_frame(0x054000)), read_answer(block));
}

struct Malformed {
    // Also the source of the test's name, so it must stay unique once the other characters have
    // become underscores.
    const char* why;
    std::string frame;  // without the CR
    std::string answer;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.why; }

class MalformedFrame : public ::testing::TestWithParam<Malformed> {};

// A refused frame gets one error line and is still recorded in frames(). The write cases aim at or
// just past 0x008000 with data other than FF, so a write that slipped through would show in that
// block. The closing read proves that no leftover of the bad frame is put in front of the next
// one.
TEST_P(MalformedFrame, GetsAClearErrorAndChangesNothing) {
    const Malformed& m = GetParam();
    Device_Engine e = booted();
    EXPECT_EQ(feed(e, m.frame + "\r"), m.answer + "\r\n");
    EXPECT_EQ(e.memory(0x008000, 128), std::vector<std::uint8_t>(128, 0xFF));
    EXPECT_FALSE(e.checksum_record().has_value());
    EXPECT_TRUE(e.boot_mode());
    EXPECT_EQ(e.resets(), 0);
    ASSERT_EQ(e.frames().size(), 1u);
    // The boot loader is still in step: the next good frame is answered.
    EXPECT_EQ(feed(e, read_frame(0x008000)).size(), 258u);
}

// Takes off the CR, because the test adds its own, and so leaves a text whose digits the cases can
// change or cut.
std::string write_text(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    std::string f = data_frame(address, 0x02, data);
    f.pop_back();
    return f;
}

// Works on its own copy of the text; the position must lie inside it.
std::string with_char(std::string s, std::size_t at, char c) {
    s[at] = c;
    return s;
}

// Zeros differ from erased FF, and their XOR is 00, so one changed digit is enough to break the
// checksum.
const std::vector<std::uint8_t> zeros_block(128, 0);

// A full write is 14 header digits, 256 data digits and 2 checksum digits, 272 in all. Cutting at
// 270 therefore removes the checksum, index 271 is its last digit, index 14 is the first data
// digit and index 1 is the low digit of the memory type. Putting 8 at index 14 makes the first
// byte 80, so the data XOR is 80 while the frame still says 00.
INSTANTIATE_TEST_SUITE_P(
    BootLoader, MalformedFrame,
    ::testing::Values(
        Malformed{"empty", "", "ERR FRAME"},
        Malformed{"short", "0007800003", "ERR FRAME"},
        Malformed{"odd length", "000780000300800", "ERR FRAME"},
        Malformed{"lower-case hex", "0007800003008a", "ERR FRAME"},
        Malformed{"not hex", "00078000030G80", "ERR FRAME"},
        Malformed{"line feed before frame", "\n00078000030080", "ERR FRAME"},
        Malformed{"overlong garbage", std::string(900, 'A'), "ERR FRAME"},
        Malformed{"unknown command", "00008000050080", "ERR COMMAND"},
        Malformed{"read of 64 bytes", "00008000030040", "ERR LENGTH"},
        Malformed{"read carrying data", "0000800003008000", "ERR LENGTH"},
        Malformed{"write of 64 bytes", write_text(0x008000, std::vector<std::uint8_t>(64, 1)), "ERR LENGTH"},
        Malformed{"write missing its checksum", write_text(0x008000, zeros_block).substr(0, 270), "ERR LENGTH"},
        Malformed{"write with a wrong XOR", with_char(write_text(0x008000, zeros_block), 271, '1'), "ERR CHECKSUM"},
        Malformed{"write with a changed data digit", with_char(write_text(0x008000, zeros_block), 14, '8'),
                  "ERR CHECKSUM"},
        Malformed{"write off a block start", write_text(0x008001, zeros_block), "ERR ADDRESS"},
        Malformed{"write to memory type 1", with_char(write_text(0x008000, zeros_block), 1, '1'), "ERR ADDRESS"},
        Malformed{"record at another address", [] {
                      // Twelve bytes is the right length for a record and the XOR is correct,
                      // which leaves the address as the only error.
                      std::string f = data_frame(0x008000, 0x0B, std::vector<std::uint8_t>(12, 1));
                      f.pop_back();
                      return f;
                  }(),
                  "ERR ADDRESS"},
        Malformed{"record of 8 bytes", [] {
                      // Here the address is right and the length is not: 8 bytes in place of 12.
                      std::string f = data_frame(0x078100, 0x0B, std::vector<std::uint8_t>(8, 1));
                      f.pop_back();
                      return f;
                  }(),
                  "ERR LENGTH"},
        Malformed{"reset with a length", "00000000410001", "ERR LENGTH"},
        Malformed{"reset with an address", "00008000410000", "ERR ADDRESS"},
        Malformed{"boot command again", "GO_TO_BOOTO", "ERR FRAME"}),
    [](const ::testing::TestParamInfo<Malformed>& param_info) {
        // GoogleTest takes only letters, digits and underscores in a test name, so "odd length"
        // becomes odd_length. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name;
        for (char c : std::string(param_info.param.why)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// The fault acts on the answer, after the block has been stored, and is used up by the first hit.
// A host that times out and sends the same block again gets its O.K. and the memory stays the
// same.
TEST(DeviceEngineFaults, DroppedAnswerStillWritesAndOnlyOnce) {
    Device_Engine e = booted(Faults{.drop_answer_at = 0x008080});
    const std::vector<std::uint8_t> block = pattern(1);
    EXPECT_EQ(feed(e, data_frame(0x008000, 0x02, block)), ok) << "other blocks are answered";
    EXPECT_EQ(feed(e, data_frame(0x008080, 0x02, block)), "");
    EXPECT_EQ(e.memory(0x008080, 128), block) << "the answer was lost, not the write";
    EXPECT_EQ(feed(e, data_frame(0x008080, 0x02, block)), ok) << "the resend is answered";
}

// The checksum is made over the altered data, so checking it cannot reveal the error; only
// comparing the block with what was written does. The second read of the same address is correct,
// since the fault works once.
TEST(DeviceEngineFaults, CorruptReadKeepsAConsistentChecksumOnce) {
    Device_Engine e = booted(Faults{.corrupt_read_at = 0x008000});
    const std::vector<std::uint8_t> block = pattern(5);
    feed(e, data_frame(0x008000, 0x02, block));
    const Read_Answer first = decode(feed(e, read_frame(0x008000)));
    EXPECT_NE(first.data, block);
    EXPECT_EQ(first.checksum, xor_of(first.data)) << "the link must accept the answer";
    std::size_t differing = 0;
    // The bound on first.data matters because decode goes on after an answer of the wrong size.
    for (std::size_t i = 0; i < block.size() && i < first.data.size(); ++i) differing += first.data[i] != block[i];
    EXPECT_EQ(differing, 1u);
    EXPECT_EQ(e.memory(0x008000, 128), block) << "memory itself is intact";
    EXPECT_EQ(decode(feed(e, read_frame(0x008000))).data, block);
}

// The reverse of the corrupt read: the data is right and only the checksum byte is wrong, so a
// host can notice it from the answer alone. Asking again gives a matching pair.
TEST(DeviceEngineFaults, BadChecksumOnTheFirstReadOnly) {
    Device_Engine e = booted(Faults{.bad_checksum_at = 0x078000});
    const Read_Answer first = decode(feed(e, "00078000030080\r"));
    EXPECT_EQ(first.data, e.memory(0x078000, 128));
    EXPECT_NE(first.checksum, xor_of(first.data));
    const Read_Answer second = decode(feed(e, "00078000030080\r"));
    EXPECT_EQ(second.checksum, xor_of(second.data));
}

// The count starts after the boot command: the write and the read are frames 1 and 2 and are
// answered. The write and the reset that follow are recorded but not carried out, so the second
// block stays FF and the mode does not change.
TEST(DeviceEngineFaults, SilentAfterFramesAnswersAndDoesNothing) {
    Device_Engine e = booted(Faults{.silent_after_frames = 2});
    const std::vector<std::uint8_t> block = pattern(7);
    EXPECT_EQ(feed(e, data_frame(0x008000, 0x02, block)), ok);
    EXPECT_EQ(feed(e, read_frame(0x008000)).size(), 258u);
    EXPECT_EQ(feed(e, data_frame(0x008080, 0x02, block)), "");
    EXPECT_EQ(feed(e, "00000000410000\r"), "");
    EXPECT_EQ(e.memory(0x008080, 128), std::vector<std::uint8_t>(128, 0xFF));
    EXPECT_TRUE(e.boot_mode()) << "a silent device does not restart either";
    EXPECT_EQ(e.frames().size(), 4u) << "frames are still seen on the line";
}

TEST(DeviceEngineDump, WritesTheRegionsAnUpdateFills) {
    Device_Engine e = booted();
    const std::vector<std::uint8_t> first = pattern(11), extra(128, 0);
    feed(e, data_frame(0x008000, 0x02, first));
    feed(e, data_frame(0x054000 + 83968, 0x02, extra));  // the block after a whole bank image
    const std::vector<std::uint8_t> record{0x00, 0x80, 0x00, 0x00, 0x80, 0x80, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04};
    feed(e, data_frame(0x078100, 0x0B, record));

    const fw::test::Temp_Folder temp_folder;

    const std::filesystem::path& temp = temp_folder.path();
    // The test does not make this folder, so write_dump has to.
    const std::string dir = (temp / "nested").string();
    ASSERT_TRUE(fw::sim::write_dump(e, dir));

    auto firmware = fw::read_file(fw::join_path(dir, "firmware.bin"));
    auto bank = fw::read_file(fw::join_path(dir, "bank.bin"));
    auto rec = fw::read_file(fw::join_path(dir, "checksum_record.bin"));
    // Stops here if a file could not be read, since the lines below use the values.
    ASSERT_TRUE(firmware && bank && rec);
    // The firmware file covers 0x8000 up to 0x24000, 114688 bytes, with FF wherever nothing was
    // written.
    ASSERT_EQ(firmware.value().size(), 0x24000u - 0x8000u);
    EXPECT_EQ(std::vector<std::uint8_t>(firmware.value().begin(), firmware.value().begin() + 128), first);
    EXPECT_EQ(firmware.value()[128], 0xFF);
    EXPECT_EQ(firmware.value().back(), 0xFF);
    // The bank file starts at 0x054000 and takes in the extra block: 83968 + 128 = 84096 bytes.
    ASSERT_EQ(bank.value().size(), 83968u + 128u);
    EXPECT_EQ(bank.value()[0], 0xFF);
    EXPECT_EQ(std::vector<std::uint8_t>(bank.value().end() - 128, bank.value().end()), extra);
    EXPECT_EQ(rec.value(), record);
}

// A regular file stands where a parent folder is needed, so making the folder fails for any user,
// root included. The message has to name the path.
TEST(DeviceEngineDump, ReportsAFolderThatCannotBeMade) {
    const fw::test::Temp_Folder temp_folder;
    const std::filesystem::path& temp = temp_folder.path();
    const std::string file = (temp / "fw_sim_dump_blocker").string();
    ASSERT_TRUE(fw::write_file_atomic(file, std::string_view{"x"}));
    const fw::Result r = fw::sim::write_dump(Device_Engine(identity), fw::join_path(file, "dump"));
    EXPECT_FALSE(r);
    EXPECT_NE(r.message().find("fw_sim_dump_blocker"), std::string::npos) << r.message();
}

}  // namespace
