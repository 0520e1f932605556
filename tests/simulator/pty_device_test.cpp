// The simulated device on a real pseudo-terminal, driven from the host's side as the updater does.
#include <gtest/gtest.h>

#ifdef _WIN32

// On Windows this single skipped test stands in for the suite, so the report gives the reason.
TEST(PtyDevice, NeedsAPseudoTerminal) {
    GTEST_SKIP() << "the simulated device lives on a pseudo-terminal, which Windows does not have; these cases run on Linux";
}

#else

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "frame_text.h"
#include "host_port.h"
#include "simulated_device.h"
#include "temp_folder.h"

namespace {

using namespace std::chrono_literals;
using fw::sim::Options;
using fw::sim::Simulated_Device;
using fw::sim::test::Host_Port;
using namespace fw::sim::test;

// A failed start is recorded and comes back as null, because ASSERT cannot be used in a function
// that returns a value. Each caller must therefore assert the pointer before using it.
std::unique_ptr<Simulated_Device> start_device(Options options) {
    auto started = Simulated_Device::start(options);
    EXPECT_TRUE(started) << started.message();
    return started ? std::move(started.value()) : nullptr;
}

// A baud rate of 0 gives every byte a time of zero, so these tests do not wait for the line.
Options unpaced() {
    Options o;
    o.baud = 0;
    return o;
}

// The updater's way into the boot loader: boot command, close, reopen (a real USB device
// re-enumerates meanwhile).
std::unique_ptr<Host_Port> boot(const Simulated_Device& device) {
    {
        // Lives only in this block: its destructor gives up exclusive use and closes the port
        // before the wait and the reopening below.
        Host_Port app(device.port_path());
        EXPECT_TRUE(app.is_open());
        EXPECT_TRUE(app.write(boot_text));
    }
    // The device takes the command in its own time, so this looks every 5 ms, for about a second
    // at most. Running out is not reported here; tests that depend on the mode check it
    // themselves.
    for (int i = 0; i < 200 && !device.boot_mode(); ++i) std::this_thread::sleep_for(5ms);
    auto port = std::make_unique<Host_Port>(device.port_path());
    EXPECT_TRUE(port->is_open()) << "the port must survive the host's close";
    return port;
}

TEST(PtyDevice, SurvivesCloseAndReopenAfterTheBootCommandAndAnswersTheIdentity) {
    auto device = start_device(unpaced());
    ASSERT_TRUE(device);
    // With position 0, rfind can match only at the start, so this checks the prefix.
    EXPECT_EQ(device->port_path().rfind("/dev/pts/", 0), 0u) << device->port_path();
    auto port = boot(*device);
    ASSERT_TRUE(device->boot_mode());
    ASSERT_TRUE(port->write("00078000030080\r"));
    EXPECT_EQ(port->read(258, 2s), identity_answer);
    EXPECT_EQ(port->read_until_quiet(50ms), "") << "nothing after the checksum";
}

// Goes through an update as a host would: three blocks, the checksum record, a read back and the
// reset. Waiting for each O.K. before the next frame keeps the steps in order. The block of zeros
// shows that written 00 is kept apart from erased FF.
TEST(PtyDevice, UpdateRoundTrip) {
    auto device = start_device(unpaced());
    ASSERT_TRUE(device);
    auto port = boot(*device);
    const auto a = pattern(1), b = pattern(2), zero = std::vector<std::uint8_t>(128, 0);
    for (auto [address, block] : {std::pair{0x008000u, a}, {0x008080u, b}, {0x008100u, zero}}) {
        ASSERT_TRUE(port->write(data_frame(address, 0x02, block)));
        EXPECT_EQ(port->read(6, 2s), ok_text) << std::hex << address;
    }
    const std::vector<std::uint8_t> record{0x00, 0x80, 0x00, 0x00, 0x00, 0x81, 0x00, 0x00, 0x10, 0x20, 0x00, 0x00};
    ASSERT_TRUE(port->write(data_frame(0x078100, 0x0B, record)));
    EXPECT_EQ(port->read(6, 2s), ok_text);
    ASSERT_TRUE(port->write(read_frame(0x008080)));
    EXPECT_EQ(port->read(258, 2s), read_answer(b));
    ASSERT_TRUE(port->write(reset_text));
    // With no answer to wait for, the quiet time also lets the device act on the reset before its
    // state is examined.
    EXPECT_EQ(port->read_until_quiet(100ms), "") << "reset has no answer";

    EXPECT_EQ(device->resets(), 1);
    EXPECT_FALSE(device->boot_mode());
    EXPECT_EQ(device->memory(0x008000, 128), a);
    EXPECT_EQ(device->memory(0x008100, 128), zero);
    const auto stored = device->checksum_record();
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::vector<std::uint8_t>(stored->begin(), stored->end()), record);
    const std::vector<std::string> frames = device->frames();
    // Three writes, the record, the read and the reset make six; the boot command is not counted.
    ASSERT_EQ(frames.size(), 6u);
    // 14 + 256 + 2 = 272 digits, which leaves out the CR.
    EXPECT_EQ(frames[0], data_frame(0x008000, 0x02, a).substr(0, 272));
    EXPECT_EQ(frames[4], "00008080030080");
    EXPECT_EQ(frames[5], "00000000410000");
}

// The changed identity shows in the first 8 digits of the read, and the dropped answer shows as
// silence followed by an O.K. for the resend. Both settings must get from the options to the
// engine for this to pass.
TEST(PtyDevice, FaultsFromOptionsReachTheLine) {
    Options o = unpaced();
    o.faults.drop_answer_at = 0x008000;
    o.identity = 0x12345678;
    auto device = start_device(o);
    ASSERT_TRUE(device);
    auto port = boot(*device);
    ASSERT_TRUE(port->write("00078000030080\r"));
    EXPECT_EQ(port->read(258, 2s).substr(0, 8), "12345678");
    ASSERT_TRUE(port->write(data_frame(0x008000, 0x02, pattern(4))));
    EXPECT_EQ(port->read_until_quiet(200ms), "");
    ASSERT_TRUE(port->write(data_frame(0x008000, 0x02, pattern(4))));
    EXPECT_EQ(port->read(6, 2s), ok_text);
}

// Pacing is a property of the line, not a speed goal: answers must not come faster than 115200 8N1
// carries them. Only the lower bound is checked; the time taken is printed.
TEST(PtyDevice, PacedReadTakesAtLeastTheWireTime) {
    // Default options keep the pacing on, unlike the other tests here.
    auto device = start_device(Options{});
    ASSERT_TRUE(device);
    auto port = boot(*device);
    // Started before the write, so the time covers the 15 characters of the frame as well as the
    // 258 of the answer.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(port->write("00078000030080\r"));
    const std::string answer = port->read(258, 5s);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer, identity_answer);
    const double ms = std::chrono::duration<double, std::milli>(took).count();
    const double wire_ms = (15 + 258) * 10 * 1000.0 / 115200;  // 23.7 ms
    std::printf("identity read at 115200: %.1f ms (wire time %.1f ms)\n", ms, wire_ms);
    // Allows 2 percent below the computed time: 23.7 ms becomes a limit of about 23.2 ms.
    EXPECT_GE(ms, wire_ms * 0.98);
}

// A dangling link already at the path must be replaced by one to the new terminal, and opening the
// link must reach the device. Stopping takes the link away.
TEST(PtyDevice, LinkFollowsTheDeviceAndGoesWithIt) {
    const fw::test::Temp_Folder dir_folder;
    const std::filesystem::path& dir = dir_folder.path();
    const std::string link = (dir / "ttyDEVICE").string();
    std::filesystem::create_symlink("/nonexistent", link);  // a stale link from an earlier run

    Options o = unpaced();
    o.link_path = link;
    auto device = start_device(o);
    ASSERT_TRUE(device);
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), device->port_path());
    {
        Host_Port app(link);
        ASSERT_TRUE(app.is_open());
        ASSERT_TRUE(app.write(boot_text));
    }
    for (int i = 0; i < 200 && !device->boot_mode(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(device->boot_mode());

    device->stop();
    // symlink_status looks at the link itself. Following it would also say "not there" for a link
    // left pointing at a closed terminal.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_TRUE(device->boot_mode()) << "state stays readable after stop";
}

// Only a link may be replaced. An ordinary file at the path makes the start fail with a message
// naming it.
TEST(PtyDevice, RefusesToReplaceAFileWithItsLink) {
    const fw::test::Temp_Folder dir_folder;
    const std::filesystem::path& dir = dir_folder.path();
    const auto file = dir / "not_a_link";
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    Options o = unpaced();
    o.link_path = file.string();
    auto started = Simulated_Device::start(o);
    EXPECT_FALSE(started);
    EXPECT_NE(started.message().find(file.string()), std::string::npos) << started.message();
    EXPECT_TRUE(std::filesystem::is_regular_file(file)) << "the file is left alone";
}

// The host's port stays open across the stop, so the hang-up it sees comes from the device's end
// closing.
TEST(PtyDevice, StopHangsThePortUp) {
    auto device = start_device(unpaced());
    ASSERT_TRUE(device);
    Host_Port port(device->port_path());
    ASSERT_TRUE(port.is_open());
    device->stop();
    device->stop();  // twice is harmless
    EXPECT_TRUE(port.hung_up());
}

}  // namespace

#endif
