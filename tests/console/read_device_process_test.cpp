// `framewright read-device` as a process against the simulated device paced at 115200: the image
// read is the one the device holds and comes back as a configuration; a wrong identity, a silent
// device and a device unplugged mid-read each end with their status and leave nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

// The argument test needs no device and runs on every platform; the others start a simulated
// device on a pseudo-terminal and run the tool against its port as a child process. A test
// prepares the device's image and options, starts the device, runs the tool to its end, then
// checks the exit code, the printed text, the files on disk and the frames the device received.
// The device must be started before the tool, because its port path is one of the tool's
// arguments.
TEST(ReadDeviceProcess, BadArgumentsExitWithTwo) {
    // In turn: no arguments at all, a port without a destination folder, and an option the tool
    // does not know.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read-device"}, {"read-device", "COM3"}, {"read-device", "COM3", "x", "--frob"}}) {
        const fw::test::Tool_Run r = fw::test::run_framewright(args, fw::test::Streams::together);
        EXPECT_EQ(r.exit_code, 2) << r.out;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << r.out;
    }
}

#ifndef _WIN32  // the simulated device lives on a pseudo-terminal

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "USaveBincc.h"
#include "document.h"
#include "file_io.h"
#include "../support/child_process.h"
#include "simulated_device.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The length of a bank image in bytes. It sizes the filler images and the stretch of device memory
// compared after a read, and the builder's own image is asserted to have it.
constexpr std::size_t Image_Size = 83968;

// The names in the temporary folder matter: what the tool is asked to create starts with "read" in
// the failing tests, while the fixture's own files (made, tool.log) do not, so leftovers can be
// told apart by prefix.
class ReadDevice : public ::testing::Test {
protected:
    // A configured device: one received frame with two registers, one sent frame, a few settings.
    std::vector<std::uint8_t> configured_image() {
        const std::string project = folder_.str() + "/made";
        fs::create_directories(project);
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and this function
        // has to return an image.
        EXPECT_TRUE(fw::doc::write_parameters(project + "/ParGen.xml", "GeneralParameter",
                                              {{"BaudRateCAN", "6"}, {"Baud_Ser", "4"}, {"IDDev_Ser", "17"}}));
        EXPECT_TRUE(fw::doc::write_rows(project + "/RCobDef.xml", "COBID",
                                        {{{"DataPage", "1"}, {"PGN", "127250"}, {"ID_DEV", "1"}, {"MultiFrame", "N"},
                                          {"FastPacket", "N"}, {"Delete", "N"}}}));
        // 131073 = 2 * 65536 + 1 places register 40 in bytes 2 and 1; 3 gives register 41 byte 3
        // alone.
        EXPECT_TRUE(fw::doc::write_rows(project + "/RInfoCob.xml", "RInfoCob",
                                        {{{"Index", "40"}, {"NrPdo", "1"}, {"PosComp", "131073"}},
                                         {{"Index", "41"}, {"NrPdo", "1"}, {"PosComp", "3"}}}));
        fw::bank::Bank_Builder builder;
        EXPECT_TRUE(builder.Build_Bank(fw::Configuration_Files::in(project)));
        const auto image = builder.image();
        // The bytes are copied into a vector because the builder ends with this function.
        return {image.begin(), image.end()};
    }

    // The options are taken by value, so the caller's bank_image is still there to compare with
    // afterwards. The baud rate set here replaces whatever the caller chose.
    void start_device(fw::sim::Options options) {
        options.baud = 115200;
        auto started = fw::sim::Simulated_Device::start(options);
        ASSERT_TRUE(started) << started.message();
        device_ = std::move(started.value());
    }

    // Runs the tool to its end (or `limit`), its output in a file.
    struct Run {
        fw::test::Child_End end;
        std::string out;
    };
    // Needs a running device. The tool's output goes to a file that is read once the child has
    // been waited for; if that file cannot be read, the text stays empty and the callers' searches
    // fail.
    Run read_device(const std::vector<std::string>& extra, std::chrono::seconds limit,
                    const std::function<void()>& meanwhile = {}) {
        std::vector<std::string> args = {"read-device", device_->port_path(), project()};
        args.insert(args.end(), extra.begin(), extra.end());
        const std::string log = folder_.str() + "/tool.log";
        fw::test::Child child(fw::test::framewright_path(), args, {}, log);
        EXPECT_TRUE(child.started());
        // Runs while the tool is working. After wait it would be too late to disturb the read, as
        // wait returns only when the child has ended or the limit is over.
        if (meanwhile) meanwhile();
        Run r;
        r.end = child.wait(limit);
        const auto bytes = fw::read_file(log);
        if (bytes) r.out.assign(bytes->begin(), bytes->end());
        return r;
    }

    std::string project() const { return folder_.str() + "/read"; }

    // Nothing of a failed read stays: neither the folder nor the image read beside it.
    void expect_nothing_left() const {
        EXPECT_FALSE(fs::exists(project()));
        // Looks through the whole temporary folder, so a partial or temporary file is found too,
        // whatever follows "read" in its name.
        for (const auto& entry : fs::directory_iterator(folder_.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.rfind("read", 0), std::string::npos) << "left behind: " << name;
        }
    }

    // Frames that write to the device: block writes (02) and the checksum record (0B).
    std::size_t write_frames() const {
        std::size_t n = 0;
        for (const std::string& f : device_->frames()) {
            // The record type is the two characters after the first eight. The length test comes
            // first because substr throws when its start lies past the end of a short frame.
            if (f.size() >= 10 && (f.substr(8, 2) == "02" || f.substr(8, 2) == "0B")) ++n;
        }
        return n;
    }

    fw::test::Temp_Folder folder_;
    std::unique_ptr<fw::sim::Simulated_Device> device_;
};

TEST_F(ReadDevice, ReadsWhatTheDeviceHoldsIntoANewConfiguration) {
    fw::sim::Options options;
    options.bank_image = configured_image();
    ASSERT_EQ(options.bank_image.size(), Image_Size);
    start_device(options);
    const std::string kept = folder_.str() + "/kept.bin";
    const Run r = read_device({"--bank-out", kept}, 60s);
    // Whether the tool ended is settled first, since a run cut off by the limit has no exit code
    // worth judging.
    ASSERT_TRUE(r.end.ended) << r.out;
    EXPECT_EQ(r.end.code, 0) << r.out;
    for (const char* line : {"INIT: OK", "PROJECT: Read in Progress...", "PROJECT: OK",
                             "1 receive frames, 0 transmit frames, 2 receive registers, 0 transmit registers"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " not in:\n" << r.out;
    }
    const auto read = fw::read_file(kept);
    ASSERT_TRUE(read) << read.message();
    // Compared with the device's memory now and, below, with the image it was given. Together they
    // show that the read is exact and that the device's contents did not change.
    EXPECT_EQ(read.value(), device_->memory(0x054000, Image_Size));
    EXPECT_EQ(read.value(), options.bank_image);
    // The imported configuration builds the image the device holds.
    fw::bank::Bank_Builder builder;
    ASSERT_TRUE(builder.Build_Bank(fw::Configuration_Files::in(project())));
    // The form of std::equal with both ends compares the lengths as well, so a shorter image that
    // agrees as far as it goes does not pass.
    EXPECT_TRUE(std::equal(builder.image().begin(), builder.image().end(), options.bank_image.begin(),
                           options.bank_image.end()));
    EXPECT_EQ(write_frames(), 0u) << "a read writes nothing to the device";
    EXPECT_EQ(device_->resets(), 1) << "the device is restarted at the end";
}

// Both cases must stop at the identity check: the reading line is never printed, the device is not
// restarted and no output stays. A silence after 0 frames means that not even the first request is
// answered, and it ends with the same message as a wrong identity.
TEST_F(ReadDevice, FailedReadsEndWithTheirStatusAndLeaveNothing) {
    struct Case {
        const char* name;
        std::uint32_t identity;
        std::optional<int> silent_after;
        const char* says;
    };
    for (const Case& c : {Case{"wrong identity", 0x00012345, std::nullopt, "INIT: PROTECTION"},
                          Case{"silent device", 0x00038104, 0, "INIT: PROTECTION"}}) {
        SCOPED_TRACE(c.name);
        fw::sim::Options options;
        options.identity = c.identity;
        options.faults.silent_after_frames = c.silent_after;
        options.bank_image = std::vector<std::uint8_t>(Image_Size, 0x11);
        start_device(options);
        // The image file is named read-kept.bin, not kept.bin, so that the search for leftovers
        // covers it as well.
        const Run r = read_device({"--bank-out", folder_.str() + "/read-kept.bin"}, 30s);
        ASSERT_TRUE(r.end.ended) << r.out;
        EXPECT_EQ(r.end.code, 1) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("PROJECT: Read in Progress"), std::string::npos) << r.out;
        EXPECT_EQ(device_->resets(), 0);
        expect_nothing_left();
        // Ends this device before the next round. Otherwise start_device would have the new one
        // running before its assignment destroyed the old.
        device_.reset();
    }
}

TEST_F(ReadDevice, UnpluggedMidReadEndsSayingSoAndLeavesNothing) {
    fw::sim::Options options;
    options.bank_image = std::vector<std::uint8_t>(Image_Size, 0x22);
    start_device(options);
    const Run r = read_device({}, 30s, [this] {
        // Waits until the device has received 40 frames, so that the read is well under way, but
        // for no more than about 3000 * 5 ms = 15 s. The 30 s limit starts only after this
        // function returns.
        for (int i = 0; i < 3000 && device_->frames().size() < 40; ++i) std::this_thread::sleep_for(5ms);
        device_->stop();  // the pseudo-terminal's device side is gone, as a pulled cable
    });
    ASSERT_TRUE(r.end.ended) << r.out;
    EXPECT_EQ(r.end.code, 1) << r.out;
    // An error under PROJECT and not INIT shows that the tool had passed the identity check when
    // the line went dead.
    EXPECT_NE(r.out.find("PROJECT: Error"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("was lost"), std::string::npos) << r.out;
    expect_nothing_left();
}

TEST_F(ReadDevice, AnExistingFolderIsRefusedBeforeTheDeviceIsReached) {
    start_device({});
    fs::create_directory(project());
    const Run r = read_device({}, 10s);
    ASSERT_TRUE(r.end.ended) << r.out;
    EXPECT_EQ(r.end.code, 1) << r.out;
    EXPECT_NE(r.out.find("already exists"), std::string::npos) << r.out;
    // No frame received and no boot mode show that the refusal came before any exchange with the
    // device. The folder must also still exist and be empty, so the user's folder is neither
    // filled nor removed.
    EXPECT_TRUE(device_->frames().empty());
    EXPECT_FALSE(device_->boot_mode());
    EXPECT_TRUE(fs::is_empty(project()));
}

}  // namespace

#endif
