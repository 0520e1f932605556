// The link and the sequence over a real pseudo-terminal, against the device simulator (unpaced).
#include <filesystem>
#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

#include "arm_usb.h"
#include "simulated_device.h"
#include "update_sequence.h"
#include "temp_folder.h"

namespace fw::updater {
namespace {

using namespace std::chrono_literals;

// Fixture for the runs against the simulator: SetUp shortens the waits, start_device puts a
// simulated device on a pseudo-terminal, and a test then drives either a Tarm_SER link directly or
// the whole sequence through Auto_Update. GoogleTest builds a new fixture for each test, so
// changes to settings and files in the folder do not carry over.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.make_port = fw::platform::make_serial_port;
        settings.link.boot_pump_step = 1ms;
        settings.link.ok_empty_polls = 50;
        settings.link.slow_answer = 100ms;
        settings.after_start = settings.after_init = settings.after_write = settings.after_stage = 0ms;
        settings.after_crc = 50ms;  // the checksum record must be through before the read-back starts
        // Sinks that act from inside progress() depend on this period, so the stop and unplug
        // tests lower it further, to 5 ms.
        settings.progress_period = 10ms;
        settings.bank_image_size = bank_size;  // short images keep the transfers short
    }

    // GoogleTest's ASSERT macros need a function returning void, so the started device goes into
    // the member instead of being returned. A baud of 0 leaves the device unpaced.
    void start_device(fw::sim::Faults faults = {}, std::uint32_t identity = fw::sim::default_identity) {
        fw::sim::Options options;
        options.identity = identity;
        options.baud = 0;
        options.faults = faults;
        auto started = fw::sim::Simulated_Device::start(options);
        ASSERT_TRUE(started) << started.message();
        device = std::move(started.value());
    }

    // The i >> 8 term keeps blocks 256 bytes apart from being equal, since i * 13 alone repeats
    // modulo 256. With seed 1, byte 0 is 1 and byte 256 is 3328 + 1 + 1, which is 2 after the
    // cast. A block written at the wrong address therefore shows up in a comparison.
    std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed) const {
        std::vector<std::uint8_t> d(size);
        for (std::size_t i = 0; i < size; ++i) d[i] = static_cast<std::uint8_t>(i * 13 + seed + (i >> 8));
        return d;
    }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& data) {
        const auto path = (folder / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed to the code that reads it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path;
    }
    // Counts the entries directly in the folder by walking to the default-constructed end
    // iterator. The tests compare this with the number of input files they wrote, so an extra file
    // means a leftover copy.
    std::size_t files_in_folder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
    }

    // Five blocks of 128 bytes. The bank.bin files of these tests are made this long, matching the
    // bank_image_size that SetUp puts in the settings.
    static constexpr std::size_t bank_size = 640;
    // Must stay declared before folder, whose initialiser calls temp_.path(): members are
    // initialised in order of declaration.
    fw::test::Temp_Folder temp_;
    const std::filesystem::path folder = temp_.path();
    Sequence_Settings settings;
    std::unique_ptr<fw::sim::Simulated_Device> device;
};

// The device works on its own thread: give it a moment to take the last frame.
template <class Check>
bool eventually(Check check) {
    // Sleeps at most 200 times 5 ms, about one second, and then checks once more. The check runs
    // again after it has succeeded, so it must have no side effects.
    for (int i = 0; i < 200 && !check(); ++i) std::this_thread::sleep_for(5ms);
    return check();
}

// The simulator lists frames without their closing CR, while data_frame ends with it. The frame
// must not be empty, as pop_back requires.
std::string without_cr(std::string frame) {
    frame.pop_back();
    return frame;
}

// Drives the link by hand, without the sequence, and compares the complete list of frames the
// device received. Each wait_idle lets one operation finish before the next is queued, which keeps
// the expected order fixed. The two images cover both endings: 256 bytes is an exact number of
// blocks, 300 is not.
TEST_F(SimulatorTest, FramesByteForByte) {
    start_device();
    const auto small = pattern(256, 1);
    const auto odd = pattern(300, 2);
    Tarm_SER link(device->port_path(), settings.make_port, settings.link);
    link.wait_started();
    ASSERT_EQ(link.res_connessione(), 1);
    ASSERT_TRUE(link.Go_To_Boot());
    ASSERT_EQ(link.res_connessione(), 1);
    ASSERT_EQ(link.read_protection(), 1);
    ASSERT_TRUE(link.wait_idle(2s));
    EXPECT_EQ(link.get_Protection(), Expected_Protection);

    std::int32_t size = 0;
    // The link takes the image path from this member, so it must be set before the write_mem_prg
    // call that uses it.
    link.filename = write("small", small);
    ASSERT_EQ(link.write_mem_prg(0, size), 1);
    ASSERT_TRUE(link.wait_idle(5s));
    ASSERT_EQ(link.write_CRC_FW(), 1);
    ASSERT_TRUE(link.wait_idle(5s));
    link.filename = write("odd", odd);
    ASSERT_EQ(link.write_mem_prg(1, size), 1);
    ASSERT_TRUE(link.wait_idle(5s));
    // The success value expected here is 0, unlike write_mem_prg and write_CRC_FW above, which
    // must return 1.
    ASSERT_EQ(link.reset_scheda(), 0);
    ASSERT_TRUE(link.wait_idle(5s));
    link.stop();

    // Of the 300 bytes, 44 remain after two full blocks, and the last frame carries them followed
    // by 84 zeros.
    std::vector<std::uint8_t> odd_last(odd.begin() + 256, odd.end());
    odd_last.resize(128, 0);
    const std::vector<std::uint8_t> zeros(128, 0);
    // The 0u start value makes this a plain unsigned sum of the bytes, not one cut to 8 bits. The
    // checksum record covers 0x8000 to 0x8100, the 256 bytes of the file; the extra zero block
    // starts at 0x8100 and would not change the sum anyway.
    const auto sum = std::accumulate(small.begin(), small.end(), 0u);
    // The 256-byte image is followed by a whole block of zeros at 0x008100, while the 300-byte one
    // ends with its padded third block. Image 0 starts at 0x008000 and image 1 at 0x054000.
    const std::vector<std::string> expected = {
        "00078000030080",
        without_cr(data_frame(0, 0x008000, 0x02, std::span(small).subspan(0, 128))),
        without_cr(data_frame(0, 0x008080, 0x02, std::span(small).subspan(128, 128))),
        without_cr(data_frame(0, 0x008100, 0x02, zeros)),
        without_cr(data_frame(0, 0x078100, 0x0B, crc_fw_record(0x8000, 0x8100, sum))),
        without_cr(data_frame(0, 0x054000, 0x02, std::span(odd).subspan(0, 128))),
        without_cr(data_frame(0, 0x054080, 0x02, std::span(odd).subspan(128, 128))),
        without_cr(data_frame(0, 0x054100, 0x02, odd_last)),
        "00000000410000",
    };
    // The result is ignored on purpose: if frames are missing, the comparison below prints both
    // lists, which says more than a timeout.
    eventually([&] { return device->frames().size() >= expected.size(); });
    EXPECT_EQ(device->frames(), expected);
    EXPECT_EQ(device->checksum_record(), crc_fw_record(0x8000, 0x8100, sum));
    EXPECT_TRUE(eventually([&] { return device->resets() == 1; }));
}

// Keeps the last set of statuses as one line, "init | firmware | project", so a test can compare
// the final state with a single string. Errors are kept in order of arrival.
class Recording_Sink final : public Status_Sink {
public:
    void Show_Status(int init, int firmware, int project) override {
        last = std::string(init_status(init).text) + " | " + firm_status(firmware).text + " | " + proj_status(project).text;
    }
    void progress(int) override {}
    // Once set, the flag stays set, so a later note that is not a retry does not hide an earlier
    // one.
    void retrying(const Tarm_SER::Retry_Note& note) override { retried = retried || note.retrying; }
    void error(const std::string& message) override { errors.push_back(message); }
    std::string last;
    bool retried = false;
    std::vector<std::string> errors;
};

TEST_F(SimulatorTest, SequencePaths) {
    // One run of the sequence: the four stage tokens, the device's behaviour and identity, and
    // what must be left at the end in the statuses, the device memory and the restart count.
    struct Case {
        std::vector<std::string> tokens;
        fw::sim::Faults faults;
        std::uint32_t identity;
        std::string final_status;
        bool firmware_written, bank_written;
        int resets;
    };
    const std::uint32_t ours = fw::sim::default_identity;
    fw::sim::Faults dropped;
    // 0x008080 is the second 128-byte firmware block, so both faults strike after a first block
    // has gone through.
    dropped.drop_answer_at = 0x008080;
    fw::sim::Faults corrupt;
    corrupt.corrupt_read_at = 0x008080;
    // Lower-case tokens must work like upper-case ones. A foreign identity blocks all stages
    // before anything is written. A lost answer is recovered by a retry, but a corrupted read-back
    // ends the run: the bank stays at "Waiting..." and the device is not restarted, although the
    // firmware in its memory is right.
    const std::vector<Case> cases = {
        {{"FW", "NO", "NO", "NO"}, {}, ours, "OK | OK | Not Used", true, false, 1},
        {{"NO", "NO", "PW", "PR"}, {}, ours, "OK | Not Used | OK", false, true, 1},
        {{"fw", "fr", "pw", "pr"}, {}, ours, "OK | OK | OK", true, true, 1},
        {{"FW", "FR", "PW", "PR"}, {}, 0x00038105, "PROTECTION | PROTECTION | PROTECTION", false, false, 0},
        {{"FW", "FR", "NO", "NO"}, dropped, ours, "OK | OK | Not Used", true, false, 1},
        {{"FW", "FR", "PW", "PR"}, corrupt, ours, "OK | Error After Read | Waiting...", true, false, 0},
    };
    const auto firmware = pattern(1000, 3);
    const auto bank = pattern(bank_size, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tokens[0] + " " + c.tokens[1] + " " + c.tokens[2] + " " + c.tokens[3] + " -> " + c.final_status);
        start_device(c.faults, c.identity);
        std::vector<std::string> args = {device->port_path()};
        args.insert(args.end(), c.tokens.begin(), c.tokens.end());
        // Both files are written in each case, even when a stage is not requested, and under the
        // same names, so the folder must hold exactly two files after every run.
        args.push_back(write("sim38104.sim", firmware));
        args.push_back(write("bank.bin", bank));
        Recording_Sink sink;
        const auto request = parse_command_line(args);
        const auto out = Auto_Update(request, settings, sink);
        EXPECT_EQ(sink.last, c.final_status);
        // "Waiting..." and "Not Used" do not count as failures here; the corrupted case is not OK
        // because of its firmware error.
        EXPECT_EQ(out.all_ok(request), c.final_status.find("Error") == std::string::npos &&
                                           c.final_status.find("PROTECTION") == std::string::npos);
        EXPECT_EQ(device->memory(0x008000, firmware.size()) == firmware, c.firmware_written);
        EXPECT_EQ(device->memory(0x054000, bank.size()) == bank, c.bank_written);
        if (!c.firmware_written && !c.bank_written) {
            // 0xFF is what the simulator's memory holds where nothing was written.
            EXPECT_EQ(device->memory(0x008000, 128), std::vector<std::uint8_t>(128, 0xFF));
        }
        // Gives an expected restart time to arrive; when none is expected the condition holds at
        // once.
        eventually([&] { return device->resets() == c.resets; });
        EXPECT_EQ(device->resets(), c.resets);
        EXPECT_EQ(sink.retried, c.faults.drop_answer_at.has_value());
        EXPECT_EQ(files_in_folder(), 2u) << "a read-back copy was left behind";
        device.reset();
    }
}

// The identity read is the one frame the device receives: a missing firmware file also keeps the
// bank from being written, though its own file is there.
TEST_F(SimulatorTest, MissingFirmwareFileWritesNothing) {
    start_device();
    Recording_Sink sink;
    const auto request = parse_command_line({device->port_path(), "FW", "FR", "PW", "PR",
                                             (folder / "missing.sim").string(), write("bank.bin", pattern(bank_size, 1))});
    Auto_Update(request, settings, sink);
    EXPECT_EQ(sink.last, "OK | File Firmware not found | Waiting...");
    EXPECT_EQ(device->frames(), std::vector<std::string>{"00078000030080"});
}

// No device is started. The path lies in an existing folder, so opening it fails with the system's
// "No such file or directory", which must reach the user along with the port name.
TEST_F(SimulatorTest, PortThatCannotBeOpened) {
    Recording_Sink sink;
    const auto missing = (folder / "no-such-port").string();
    const auto request = parse_command_line({missing, "FW", "NO", "NO", "NO", write("f", pattern(10, 1))});
    const auto out = Auto_Update(request, settings, sink);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find(missing), std::string::npos) << sink.errors[0];
    EXPECT_NE(sink.errors[0].find("No such file or directory"), std::string::npos) << "the system's reason: " << sink.errors[0];
    EXPECT_EQ(sink.last, "Waiting... | Waiting... | Not Used");
    EXPECT_FALSE(out.all_ok(request));
}

TEST_F(SimulatorTest, StopInTheMiddleOfATransfer) {
    fw::sim::Faults faults;
    faults.silent_after_frames = 5;  // identity read and four blocks answered: the link waits on the fifth
    start_device(faults);
    settings.progress_period = 5ms;
    std::stop_source stop;
    struct Stopping_Sink final : public Status_Sink {
        std::stop_source* stop = nullptr;
        const fw::sim::Simulated_Device* device = nullptr;
        void Show_Status(int, int, int) override {}
        // Six frames are the identity read, four answered blocks and the fifth block, which gets
        // no answer. Further calls are harmless, because request_stop does nothing once a stop has
        // been requested.
        void progress(int) override {
            if (device->frames().size() >= 6) stop->request_stop();
        }
        void retrying(const Tarm_SER::Retry_Note&) override {}
        void error(const std::string&) override {}
    } sink;
    sink.stop = &stop;
    sink.device = device.get();
    const auto request = parse_command_line({device->port_path(), "FW", "FR", "NO", "NO", write("f", pattern(128 * 40, 1))});
    // Taken before the sequence starts, so the 3 s limit covers the whole run and not just the
    // reaction to the stop.
    const auto asked = std::chrono::steady_clock::now();
    const auto out = Auto_Update(request, settings, sink, stop.get_token());
    EXPECT_TRUE(out.stopped);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);
    EXPECT_EQ(device->resets(), 0);
    // Still six: the unanswered block was not sent again after the stop.
    EXPECT_EQ(device->frames().size(), 6u);
    // The port was closed: the device can be reached again at once.
    auto port = fw::platform::make_serial_port();
    EXPECT_TRUE(port->open(device->port_path())) << "the link still holds the port";
}

// The device unplugged in the middle of the firmware write: the real port's writes fail from then
// on, the link gives the port up and the sequence ends saying so, instead of resending for ever.
TEST_F(SimulatorTest, DeviceUnpluggedDuringTheWrite) {
    start_device();
    struct Unplugging_Sink final : public Status_Sink {
        fw::sim::Simulated_Device* device = nullptr;
        std::string last;
        std::vector<std::string> errors;
        void Show_Status(int init, int firmware, int project) override {
            last = std::string(init_status(init).text) + " | " + firm_status(firmware).text + " | " + proj_status(project).text;
        }
        void progress(int) override {
            if (device->frames().size() >= 6) device->stop();  // the pseudo-terminal's device side is gone
        }
        void retrying(const Tarm_SER::Retry_Note&) override {}
        void error(const std::string& message) override { errors.push_back(message); }
    } sink;
    sink.device = device.get();
    settings.progress_period = 5ms;
    // The firmware is 200 blocks long, so the write is far from finished when the sixth frame
    // makes the sink stop the device.
    const auto request = parse_command_line({device->port_path(), "FW", "FR", "PW", "PR",
                                             write("sim38104.sim", pattern(128 * 200, 1)), write("bank.bin", pattern(bank_size, 2))});
    const auto out = Auto_Update(request, settings, sink);
    EXPECT_EQ(sink.last, "OK | Error | Waiting...");
    // One message for the lost port, not one for each write that fails.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("The port " + device->port_path() + " was lost"), std::string::npos) << sink.errors[0];
    EXPECT_FALSE(out.all_ok(request));
    EXPECT_EQ(device->resets(), 0);
    EXPECT_EQ(files_in_folder(), 2u);
}

}  // namespace
}  // namespace fw::updater
