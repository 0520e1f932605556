// The automatic sequence: command line, status table, read-back copies and the sequence's paths over
// a scripted boot loader.
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <numeric>

#include <gtest/gtest.h>

#include "scripted_port.h"
#include "update_sequence.h"
#include "temp_folder.h"

namespace fw::updater {
namespace {

using namespace std::chrono_literals;
using testing::factory;
using testing::Memory_Device;
using testing::Port_Script;

// Pins down how tokens are read: case does not matter, but the whole token must match, so "FWX"
// and "P W" count as not asked for. A read-back holds only together with its own write.
TEST(CommandLine, TokensAndFiles) {
    struct Case {
        std::vector<std::string> args;
        bool fw, fr, pw, pr;
    };
    // The four flags stand in the order of tokens 1 to 4. In the fifth row "FWX" fails, which also
    // switches off the valid "FR" after it, and "P W" does the same to "PR". The last row checks
    // that an empty command line is accepted.
    const std::vector<Case> cases = {
        {{"\\\\.\\COM5", "FW", "FR", "PW", "PR", "a.sim", "b.bin"}, true, true, true, true},
        {{"/dev/ttyACM0", "fw", "fr", "pw", "pr", "a", "b"}, true, true, true, true},
        {{"COM", "NO", "FR", "PW", "PR", "a", "b"}, false, false, true, true},  // no read-back without the write
        {{"COM", "FW", "NO", "NO", "PR", "a", "b"}, true, false, false, false},
        {{"COM", "FWX", "FR", "P W", "PR"}, false, false, false, false},
        {{"COM", "FW"}, true, false, false, false},
        {{}, false, false, false, false},
    };
    for (const auto& c : cases) {
        const auto r = parse_command_line(c.args);
        const std::string where = c.args.empty() ? "no arguments" : c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.PCount, static_cast<int>(c.args.size())) << where;
        // Comparing both sets of flags as one array reports all four values when one of them is
        // wrong.
        EXPECT_EQ((std::array{r.PFirm, r.PRFirm, r.PProj, r.PRProj}), (std::array{c.fw, c.fr, c.pw, c.pr})) << where;
    }
    const auto full = parse_command_line(cases[0].args);
    EXPECT_EQ(full.Com_Port, "\\\\.\\COM5");
    EXPECT_EQ(full.Firm_File, "a.sim");
    EXPECT_EQ(full.Proj_File, "b.bin");
    // Row 5 is {"COM", "FW"}: it ends before the firmware file's position, so the name must stay
    // empty.
    EXPECT_EQ(parse_command_line(cases[5].args).Firm_File, "");
}

TEST(StatusTable, TextsAndColours) {
    struct Case {
        // A function pointer lets the three look-up functions share one table of cases.
        Status_Look (*look)(int);
        int code;
        std::string text;
        Rgb colour;
    };
    // Codes do not mean the same for both sections: 8 is PROTECTION for the firmware but "Erase
    // Memory" for the project, whose PROTECTION is 9. Codes outside a table, such as -1 or 11,
    // give a grey "Error", and only the colour tells it from the red "Error" of code 5.
    const std::vector<Case> cases = {
        {init_status, 0, "Waiting...", Black},      {init_status, 1, "OK", Lime},
        {init_status, 2, "Device Not Found", Red},  {init_status, 3, "PROTECTION", Red},
        {init_status, 4, "Error", Grey},            {init_status, 9, "Error", Grey},
        {firm_status, 0, "Not Used", Grey},         {firm_status, 1, "Waiting...", Black},
        {firm_status, 2, "OK", Lime},               {firm_status, 3, "Write in Progress...", Green},
        {firm_status, 4, "Read in Progress...", Blue}, {firm_status, 5, "Error", Red},
        {firm_status, 6, "Error After Read", Red},  {firm_status, 7, "File Firmware not found", Red},
        {firm_status, 8, "PROTECTION", Red},        {firm_status, 9, "Error", Grey},
        {proj_status, 7, "File Project not found", Red}, {proj_status, 8, "Erase Memory", Yellow},
        {proj_status, 9, "PROTECTION", Red},        {proj_status, -1, "Error", Grey},
        {proj_status, 3, "Write in Progress...", Green},
        {firm_status, 10, "File Firmware too large", Red}, {proj_status, 10, "File Project wrong size", Red},
        {firm_status, 11, "Error", Grey},           {proj_status, 11, "Error", Grey},
    };
    for (const auto& c : cases) {
        const auto look = c.look(c.code);
        EXPECT_EQ(look.text, c.text) << c.code;
        EXPECT_EQ(look.colour, c.colour) << c.text;
    }
}

TEST(ReadBackCopies, NamesFromTheLocalTimeWithoutLeadingZeros) {
    // The seven numbers are run together without padding or separators: 2026, 3, 7, 9, 5, 0, 42
    // becomes 20263795042. Single digits and the zero are there to show up a leading zero or a
    // dropped field.
    const Stamp stamp{2026, 3, 7, 9, 5, 0, 42};
    // The firmware copy takes a new name in the source file's folder, with either kind of path
    // separator, while the project copy below appends to the source's full file name. The two
    // adjacent literals join into one string.
    EXPECT_EQ(firmware_copy_name("C:\\App\\MASTER\\sim38104.sim", stamp), "C:\\App\\MASTER\\USB2026379504" "2.b79");
    EXPECT_EQ(firmware_copy_name("/opt/fw/MASTER/sim38104.sim", stamp), "/opt/fw/MASTER/USB20263795042.b79");
    EXPECT_EQ(project_copy_name("C:\\App\\PROJECTS\\Boat\\bin\\bank.bin", stamp),
              "C:\\App\\PROJECTS\\Boat\\bin\\bank.binParGen_20263795042.b79");
}

class FilesTest : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of its statement, so the bytes are in the file
    // before the path is returned. Writing the same name again replaces the file, which keeps the
    // folder's file count steady over repeated runs.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& data) {
        const auto path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }
    // The shift makes 128-byte blocks differ, so a block stored at the wrong place is noticed.
    // With i * 31 + seed alone the bytes repeat after 256: for seed 1, d[0] and d[256] would both
    // be 1, but the exclusive or with 256 >> 7 = 2 turns d[256] into 3.
    static std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) {
        std::vector<std::uint8_t> d(size);
        for (std::size_t i = 0; i < size; ++i) d[i] = static_cast<std::uint8_t>((i * 31 + seed) ^ (i >> 7));
        return d;
    }
    // Counts the entries of this folder itself, not of subfolders; {} stands for the end iterator.
    std::size_t files_in_folder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    // Must stay declared before folder: members are initialised in order of declaration, and
    // folder is taken from temp_.path().
    fw::test::Temp_Folder temp_;
    const std::filesystem::path folder = temp_.path();
};

// A copy may be longer than its source, as with 300 bytes read back in blocks of 128 (3 * 128 =
// 384). The extra tail is not compared, but a copy shorter than the source is unequal.
TEST_F(FilesTest, CompareFilesAlwaysDeletesTheCopy) {
    const auto source = pattern(300, 1);
    auto longer = source;
    longer.resize(384, 0);
    auto changed = longer;
    // Index 299 is the last byte that still belongs to the source, so this also catches a
    // comparison that stops one byte early.
    changed[299] ^= 0x80;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> copy;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"longer copy, equal over the source", longer, true},
        {"one byte differs", changed, false},
        {"copy ends early", std::vector<std::uint8_t>(source.begin(), source.begin() + 200), false},
    };
    const std::string src = write("source", source);
    for (const auto& c : cases) {
        // Written anew for each case, because the comparison before has deleted it.
        const std::string copy = write("copy", c.copy);
        EXPECT_EQ(Compare_Files(src, copy), c.equal) << c.what;
        EXPECT_FALSE(std::filesystem::exists(copy)) << c.what;
    }
    EXPECT_FALSE(Compare_Files(src, (folder / "missing").string()));
    // The copy has to go even when there is no source to compare it with; the next line checks
    // that.
    EXPECT_FALSE(Compare_Files((folder / "missing").string(), write("copy", longer)));
    EXPECT_FALSE(std::filesystem::exists(folder / "copy"));
}

// Records what the window would show.
class Recording_Sink final : public Status_Sink {
public:
    // Joins the three texts into one line, so a test can compare a whole state, or a whole history
    // of states, as plain strings.
    void Show_Status(int init, int firmware, int project) override {
        std::lock_guard lock(m);
        statuses.push_back(std::string(init_status(init).text) + " | " + firm_status(firmware).text + " | " +
                           proj_status(project).text);
    }
    void progress(int percent) override {
        std::lock_guard lock(m);
        // Keeps the highest value, so a later stage that starts again from a low percentage does
        // not hide that 100 was reached.
        max_progress = std::max(max_progress, percent);
    }
    void retrying(const Tarm_SER::Retry_Note& note) override {
        std::lock_guard lock(m);
        // Notes with retrying unset are ignored, so the list holds one address for each note that
        // reports a retry.
        if (note.retrying) retry_addresses.push_back(note.address);
    }
    void error(const std::string& message) override {
        std::lock_guard lock(m);
        errors.push_back(message);
    }
    // Reads without taking m, so call it after the update has returned, as the tests do.
    std::string last() const { return statuses.empty() ? "" : statuses.back(); }

    std::mutex m;
    std::vector<std::string> statuses;
    std::vector<std::uint32_t> retry_addresses;
    std::vector<std::string> errors;
    int max_progress = 0;
};

class SequenceTest : public FilesTest {
protected:
    // Wires the fixture together: the update gets its port from the factory, the port hands each
    // frame to device, and device keeps the memory and the frames for the checks. The pauses are
    // cut to nothing where the order of events does not depend on them.
    void SetUp() override {
        // The factory holds its own pointer to this script. A test that replaces script must also
        // build a new factory, or the ports would go on using the old one.
        settings.make_port = factory(script);
        settings.link.boot_pump_step = 0ms;
        // Decides how long an unanswered frame holds up a test: going by the 11 s that 1100 polls
        // take further down, 20 polls are about 0.2 s.
        settings.link.ok_empty_polls = 20;
        settings.after_start = settings.after_init = settings.after_write = settings.after_stage = 0ms;
        settings.after_crc = 20ms;  // the checksum record must be through before the read-back starts
        settings.progress_period = 5ms;
        // Passed by reference, so the tests see the frames and memory of the very device that
        // answers, and assigning a new Memory_Device to device resets it without wiring it again.
        script->answer = std::ref(device);
        // 300 bytes make three blocks of 128, the last one partly filled. The frame counts in the
        // tests below rest on this size.
        firmware = pattern(300, 5);
        bank = pattern(512, 9);
        settings.bank_image_size = 512;  // short images keep the transfers short
    }

    // Builds the command line as port, four tokens, firmware file, bank file. The tokens must
    // number at least four, or the file names would slide into token positions. A fifth entry
    // replaces the firmware file and a sixth the bank file; whatever is left out is written from
    // firmware and bank.
    Sequence_Outcome run(std::vector<std::string> tokens) {
        std::vector<std::string> args = {"/dev/fake"};
        args.insert(args.end(), tokens.begin(), tokens.end());
        if (args.size() < 6) args.push_back(write("sim38104.sim", firmware));
        if (args.size() < 7) args.push_back(write("bank.bin", bank));
        // Kept in the fixture because all_ok and the checks after the run need to know which steps
        // were asked for.
        request = parse_command_line(args);
        return Auto_Update(request, settings, sink, stop.get_token());
    }

    // Takes the two hex digits at offset 8, where Memory_Device reads the command too. Frames that
    // the device left unanswered are included, since it records a frame before deciding on the
    // answer; writes that failed in the port are not.
    std::vector<std::string> commands() const {  // the command of every frame the device saw
        std::vector<std::string> out;
        for (const auto& f : device.frames) out.push_back(f == "GO_TO_BOOTO\r" ? "boot" : f.substr(8, 2));
        return out;
    }
    bool memory_holds(std::uint32_t at, const std::vector<std::uint8_t>& data) const {
        return std::equal(data.begin(), data.end(), device.memory.begin() + at);
    }

    std::shared_ptr<Port_Script> script = std::make_shared<Port_Script>();
    Memory_Device device{static_cast<std::uint32_t>(Expected_Protection)};
    Sequence_Settings settings;
    Recording_Sink sink;
    Update_Request request;
    // A stop request cannot be taken back, so a test that makes one can run the update only once.
    std::stop_source stop;
    std::vector<std::uint8_t> firmware, bank;
};

std::vector<std::string> repeat(const std::string& command, std::size_t times) {
    return std::vector<std::string>(times, command);
}
// Has to be visible from the tests' own namespace: for vectors of strings, argument-dependent
// lookup searches std alone.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SequenceTest, Paths) {
    struct Case {
        std::vector<std::string> tokens;
        std::string final_status;
        std::vector<std::string> commands;  // every frame after the boot command and the identity read
    };
    // 300 bytes of firmware give three "02" frames, then "0B" for the checksum record, and three
    // "03" frames if read back. The bank takes five frames each way. A single "41" ends each path.
    // In the second row "FR" comes without "FW", so the firmware stays "Not Used" and nothing of
    // it is read.
    const std::vector<Case> cases = {
        {{"FW", "NO", "NO", "NO"}, "OK | OK | Not Used", repeat("02", 3) + std::vector<std::string>{"0B", "41"}},
        {{"NO", "FR", "PW", "PR"}, "OK | Not Used | OK", repeat("02", 5) + repeat("03", 5) + std::vector<std::string>{"41"}},
        {{"fw", "fr", "pw", "pr"}, "OK | OK | OK",
         repeat("02", 3) + std::vector<std::string>{"0B"} + repeat("03", 3) + repeat("02", 5) + repeat("03", 5) + std::vector<std::string>{"41"}},
        {{"FW", "FR", "PW", "NO"}, "OK | OK | OK",
         repeat("02", 3) + std::vector<std::string>{"0B"} + repeat("03", 3) + repeat("02", 5) + std::vector<std::string>{"41"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokens[0] + " " + c.tokens[1] + " " + c.tokens[2] + " " + c.tokens[3]);
        // Clears the frames and the memory, so that data from the case before cannot satisfy the
        // checks of this one.
        device = Memory_Device(static_cast<std::uint32_t>(Expected_Protection));
        sink.statuses.clear();
        const auto out = run(c.tokens);
        EXPECT_EQ(sink.last(), c.final_status);
        EXPECT_TRUE(out.all_ok(request));
        const std::vector<std::string> start = {"boot", "03"};
        EXPECT_EQ(commands(), start + c.commands);
        if (request.PFirm) {
            EXPECT_TRUE(memory_holds(0x008000, firmware));
        }
        if (request.PProj) {
            EXPECT_TRUE(memory_holds(0x054000, bank));
        }
        // The two files are the sources that run writes, whether or not the tokens use them; a
        // third would be a copy.
        EXPECT_EQ(files_in_folder(), 2u) << "a read-back copy was left behind";
    }
}

TEST_F(SequenceTest, StatusesOfAFullRun) {
    run({"FW", "FR", "PW", "PR"});
    // The whole list is compared, so a state that is repeated, skipped or out of order fails the
    // test.
    const std::vector<std::string> expected = {
        "Waiting... | Waiting... | Waiting...",
        "OK | Waiting... | Waiting...",
        "OK | Write in Progress... | Waiting...",
        "OK | Read in Progress... | Waiting...",
        "OK | OK | Waiting...",
        "OK | OK | Write in Progress...",
        "OK | OK | Read in Progress...",
        "OK | OK | OK",
    };
    EXPECT_EQ(sink.statuses, expected);
    EXPECT_EQ(sink.max_progress, 100);
}

TEST_F(SequenceTest, WrongIdentityWritesNothing) {
    // Stored high byte first as 00 03 81 05, which is not the expected identity. The sequence must
    // end after the identity read, before the first write.
    device = Memory_Device(0x00038105);
    const auto out = run({"FW", "FR", "PW", "PR"});
    EXPECT_EQ(sink.last(), "PROTECTION | PROTECTION | PROTECTION");
    EXPECT_FALSE(out.all_ok(request));
    EXPECT_EQ(commands(), (std::vector<std::string>{"boot", "03"}));
}

TEST_F(SequenceTest, DeviceSilentAfterBootIsProtection) {
    // Memory_Device does not answer the boot command either, so that silence is normal. The
    // unanswered identity read is what leads to PROTECTION, the same status as for a wrong
    // identity.
    script->answer = [](const std::string&) { return std::string(); };
    run({"FW", "NO", "NO", "NO"});
    EXPECT_EQ(sink.last(), "PROTECTION | PROTECTION | PROTECTION");
}

TEST_F(SequenceTest, PortGoneAfterBootIsDeviceNotFound) {
    // The port is already open when the boot command arrives, so fail_open takes effect at the
    // next opening, the one after the boot command. Taking m here cannot deadlock, because the
    // port's write releases it before it calls the answer function.
    script->answer = [this](const std::string& frame) {
        if (frame == "GO_TO_BOOTO\r") {
            std::lock_guard lock(script->m);
            script->fail_open = true;
        }
        return device(frame);
    };
    run({"FW", "NO", "PW", "NO"});
    EXPECT_EQ(sink.last(), "Device Not Found | Waiting... | Waiting...");
    EXPECT_EQ(commands(), std::vector<std::string>{"boot"});
}

TEST_F(SequenceTest, PortThatCannotBeOpenedEndsWithTheSerialError) {
    script->fail_open = true;
    const auto out = run({"FW", "NO", "NO", "NO"});
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("/dev/fake"), std::string::npos);
    // Why the port could not be opened (no rights, held by another program), as the system said.
    EXPECT_NE(sink.errors[0].find("(cannot open /dev/fake)"), std::string::npos) << sink.errors[0];
    // A port that fails at the first opening leaves the starting statuses as they are and reports
    // through error, unlike one lost after the boot command, which shows "Device Not Found".
    EXPECT_EQ(sink.last(), "Waiting... | Waiting... | Not Used");
    EXPECT_FALSE(out.all_ok(request));
    EXPECT_TRUE(device.frames.empty());
}

TEST_F(SequenceTest, MissingFiles) {
    struct Case {
        std::vector<std::string> tokens;
        std::string final_status;
        std::vector<std::string> commands;
    };
    const std::string missing = (folder / "missing.bin").string();
    // A missing file is noticed after the identity read, hence the two frames. A missing firmware
    // file also ends the sequence before the project, which stays at "Waiting...".
    const std::vector<Case> cases = {
        {{"FW", "FR", "PW", "PR", missing}, "OK | File Firmware not found | Waiting...", {"boot", "03"}},
        {{"NO", "NO", "PW", "PR", missing, missing}, "OK | Not Used | File Project not found", {"boot", "03"}},
    };
    for (const auto& c : cases) {
        device = Memory_Device(static_cast<std::uint32_t>(Expected_Protection));
        run(c.tokens);
        EXPECT_EQ(sink.last(), c.final_status);
        EXPECT_EQ(commands(), c.commands);
    }
}

TEST_F(SequenceTest, FilesTheirSectionsCannotTakeAreRefusedBeforeThePortIsOpened) {
    struct Case {
        std::size_t firmware_size, bank_size;
        std::vector<std::string> tokens;
        std::string final_status;
        std::vector<std::string> in_message;
    };
    // The firmware has an upper limit, so one byte more than 114688 is refused, while the bank
    // must match bank_image_size exactly: 511 and 513 both fail. The last row breaks both rules,
    // and one message has to name both files.
    const std::vector<Case> cases = {
        {Firmware_Section_Size + 1, 512, {"FW", "FR", "PW", "PR"}, "Error | File Firmware too large | Waiting...",
         {"sim38104.sim", "114689", "114688"}},
        {300, 511, {"NO", "NO", "PW", "NO"}, "Error | Not Used | File Project wrong size", {"bank.bin", "511", "512"}},
        {300, 513, {"FW", "NO", "PW", "PR"}, "Error | Waiting... | File Project wrong size", {"bank.bin", "513"}},
        {Firmware_Section_Size + 128, 0, {"FW", "NO", "PW", "NO"}, "Error | File Firmware too large | File Project wrong size",
         {"sim38104.sim", "bank.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.final_status);
        firmware = pattern(c.firmware_size, 1);
        bank = pattern(c.bank_size, 2);
        sink.errors.clear();
        const auto out = run(c.tokens);
        EXPECT_EQ(sink.last(), c.final_status);
        EXPECT_FALSE(out.all_ok(request));
        ASSERT_EQ(sink.errors.size(), 1u);
        for (const std::string& part : c.in_message) EXPECT_NE(sink.errors[0].find(part), std::string::npos) << sink.errors[0];
        EXPECT_NE(sink.errors[0].find("Nothing was written to the device"), std::string::npos) << sink.errors[0];
        // The script is shared by all cases and its count is not reset, so zero here also covers
        // the cases before.
        EXPECT_EQ(script->opens, 0) << "the port was opened";
        EXPECT_TRUE(device.frames.empty());
    }
}

TEST_F(SequenceTest, CorruptReadBackIsErrorAfterReadWithoutReset) {
    // This is frame 8. The device changes the byte before it builds the answer, so the answer is
    // well formed and the fault is left for the file comparison to find.
    device.corrupt_read_at = 2 + 3 + 1 + 2;  // boot, identity, three writes, the record, then the second read
    const auto out = run({"FW", "FR", "PW", "PR"});
    EXPECT_EQ(sink.last(), "OK | Error After Read | Waiting...");
    EXPECT_FALSE(out.all_ok(request));
    // The last frame is a read: neither a reset nor a project write followed the failed
    // comparison.
    EXPECT_EQ(commands().back(), "03");
    EXPECT_EQ(files_in_folder(), 2u) << "the read-back copy was left behind";
}

TEST_F(SequenceTest, DroppedAnswerIsRetriedAndReported) {
    // Resent frames are counted as well, so frames 4 and 5 are the block and its first resend;
    // frame 6 gets the answer. These are indices 3, 4 and 5 below, which must be identical.
    device.drop_answer_at = 2 + 2;  // the second block of the firmware, twice
    device.drops = 2;
    const auto out = run({"FW", "FR", "NO", "NO"});
    EXPECT_EQ(sink.last(), "OK | OK | Not Used");
    EXPECT_TRUE(out.all_ok(request));
    EXPECT_EQ(device.frames[3], device.frames[4]);
    EXPECT_EQ(device.frames[3], device.frames[5]);
    ASSERT_FALSE(sink.retry_addresses.empty());
    // The second block starts 0x80 bytes after 0x008000.
    EXPECT_EQ(sink.retry_addresses.front(), 0x008080u);
}

TEST_F(SequenceTest, StopInTheMiddleOfATransfer) {
    settings.link.ok_empty_polls = 1100;
    device.drop_answer_at = 4;  // the link would wait 11 s for this answer
    // Watches the port's writes under m instead of device.frames, which has no lock. The fourth
    // write is the frame whose answer is dropped, so the stop arrives while the link waits.
    std::thread stopper([&] {
        while (true) {
            {
                std::lock_guard lock(script->m);
                if (script->writes.size() >= 4) break;
            }
            std::this_thread::sleep_for(1ms);
        }
        stop.request_stop();
    });
    const auto asked = std::chrono::steady_clock::now();
    const auto out = run({"FW", "FR", "PW", "PR"});
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_TRUE(out.stopped);
    EXPECT_FALSE(out.all_ok(request));
    // No resend and no reset after the stop.
    EXPECT_EQ(device.frames.size(), 4u);
    EXPECT_FALSE(script->port_open);
}

// Faults of the line and the port during a whole update: it ends with the status the fault calls
// for, within the link's time-outs, and after resent blocks the checksum record still holds the
// sum of the firmware file.
TEST_F(SequenceTest, LineFaults) {
    struct Case {
        const char* what;
        std::function<void()> fault;
        std::string final_status;
        bool lost;
    };
    // A read frame is 15 characters long with command "03"; frames that carry data are longer.
    auto read_command = [](const std::string& frame) { return frame.size() == 15 && frame.substr(8, 2) == "03"; };
    // The cuts 2, 3 and 130 split "O.K." CR LF into "O.", "K" and the rest, and 130 falls inside a
    // block's data. For the lost ports the sums count the writes that still succeed: 2 + 2 lets
    // two firmware blocks through, and 2 + 3 + 1 + 3 + 5 + 2 = 16 ends after two bank reads.
    const std::vector<Case> cases = {
        {"answers byte by byte, the wait ending early",
         [this] { script->byte_by_byte = true, script->gap = 0us, script->early_wakeups = true; },
         "OK | OK | OK", false},
        {"answers split inside O.K. and inside the data",
         [this] { script->cuts = {2, 3, 130}, script->gap = 2ms, script->early_wakeups = true; },
         "OK | OK | OK", false},
        {"stray bytes before every data answer",
         [this, read_command] {
             // The two stray bytes plus 2 * 128 hex digits make 258, so the cut below holds back
             // the last two characters of a full block's answer.
             script->answer = [this, read_command](const std::string& f) { return (read_command(f) ? "\r\n" : "") + device(f); };
             script->cuts = {258}, script->gap = 2ms;
         },
         "OK | OK | OK", false},
        {"stale bytes queued before the first frame of each opening",
         [this] { script->on_open = "BOOT 1.2\r\nO.K.\r\n" + std::string(300, 'F') + "\r\n"; }, "OK | OK | OK", false},
        {"blocks resent", [this] { device.drop_answer_at = 3, device.drops = 3; }, "OK | OK | OK", false},
        // Frames: boot command, identity read, three firmware blocks, then the checksum record. Its
        // resend takes far longer than the pause after it: the read-back must still wait for it.
        {"checksum record resent", [this] { device.drop_answer_at = 2 + 3 + 1; }, "OK | OK | OK", false},
        {"device gone in the firmware write",
         [this] { script->writes_before_failure = 2 + 2; }, "OK | Error | Waiting...", true},
        {"device gone in the bank image read-back",
         [this] { script->writes_before_failure = 2 + 3 + 1 + 3 + 5 + 2; }, "OK | OK | Error", true},
        {"every write fails after the identity read",
         [this] { script->writes_before_failure = 2; }, "OK | Error | Waiting...", true},
    };
    // A quiet pause well above the gaps between pieces, even where a sleep of 2 ms takes 15 (Windows),
    // and time for a slow line to bring a whole answer.
    settings.link.poll = 40ms;
    settings.link.answer_polls = 100;
    // Ten waits of 40 ms make a dropped answer cost about 400 ms, against the 20 ms of after_crc.
    settings.link.ok_empty_polls = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new script, so that the line faults of one case do not carry over into the next; the
        // factory and the answer function must then be set again.
        script = std::make_shared<Port_Script>();
        settings.make_port = factory(script);
        device = Memory_Device(static_cast<std::uint32_t>(Expected_Protection));
        script->answer = std::ref(device);
        sink.statuses.clear();
        sink.errors.clear();
        // Has to come after the script and the device are renewed, since it sets its fault on
        // whichever ones the fixture holds at this moment.
        c.fault();
        const auto out = run({"FW", "FR", "PW", "PR"});
        EXPECT_EQ(sink.last(), c.final_status);
        EXPECT_EQ(out.all_ok(request), !c.lost);
        EXPECT_EQ(files_in_folder(), 2u) << "a read-back copy was left behind";
        if (c.lost) {
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_NE(sink.errors[0].find("The port /dev/fake was lost"), std::string::npos) << sink.errors[0];
            EXPECT_EQ(out.error, sink.errors[0]);
            EXPECT_EQ(device.resets, 0);
            // The write may have ended halfway, so the memory is not compared.
            continue;
        }
        EXPECT_TRUE(sink.errors.empty());
        EXPECT_TRUE(memory_holds(0x008000, firmware));
        EXPECT_TRUE(memory_holds(0x054000, bank));
        // The end address is exclusive: 0x8000 + 300 = 0x812C. Starting from 0u makes the sum
        // unsigned int, so it is not cut to the width of a byte.
        const auto record = crc_fw_record(0x8000, 0x8000 + static_cast<std::uint32_t>(firmware.size()),
                                          std::accumulate(firmware.begin(), firmware.end(), 0u));
        EXPECT_TRUE(std::equal(record.begin(), record.end(), device.memory.begin() + Checksum_Record_Address));
        EXPECT_EQ(device.resets, 1);
    }
}

// Stopped while the worker is inside a frame of the read-back: the copy it holds open is removed
// only once the worker has let it go (Windows refuses to remove an open file).
TEST_F(SequenceTest, StopDuringTheReadBackRemovesTheCopyAfterTheWorkerEnds) {
    const auto copy_on_disk = [this] {
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            // The sources end in .sim and .bin, so this extension marks a read-back copy.
            if (e.path().extension() == ".b79") return true;
        }
        return false;
    };
    std::atomic<bool> in_frame{false};
    std::atomic<bool> removed_while_held{false};
    script->answer = [&](const std::string& frame) {
        const std::string a = device(frame);
        // The device has already recorded this frame, so the count of 8 includes it.
        if (device.frames.size() == 2 + 3 + 1 + 2) {  // the second block of the read-back
            in_frame = true;
            // The worker is inside this frame, its copy open, for a while after the stop.
            std::this_thread::sleep_for(300ms);
            // Looks after the pause, when the stop has long been requested: the copy must still be
            // there while this frame is unfinished.
            removed_while_held = !copy_on_disk();
        }
        return a;
    };
    // Ends only once frame 8 has been sent, so the count above must be kept in step with the
    // firmware's size.
    std::thread stopper([&] {
        while (!in_frame) std::this_thread::sleep_for(1ms);
        stop.request_stop();
    });
    const auto out = run({"FW", "FR", "NO", "NO"});
    stopper.join();
    EXPECT_TRUE(out.stopped);
    EXPECT_FALSE(removed_while_held) << "the copy was removed while the worker still held it open";
    EXPECT_FALSE(copy_on_disk());
}

}  // namespace
}  // namespace fw::updater
