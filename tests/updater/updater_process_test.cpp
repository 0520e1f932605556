// USB_38104_Update as a process, as the configurator starts it: its exit code, and a clean end on
// SIGTERM and SIGINT in the middle of a read-back (port closed, no copy file left, no restart).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "child_process.h"
#include "serial_port.h"
#include "simulated_device.h"

namespace fw::updater {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using fw::test::Child;

// Offscreen, and without the leak checker of the debug build: the desktop libraries keep a few
// buffers to the end.
const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen", "ASAN_OPTIONS=detect_leaks=0"};

class UpdaterProcess : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("fw-updater-process-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    void start_device(unsigned baud, std::uint32_t identity = fw::sim::default_identity) {
        fw::sim::Options options;
        options.baud = baud;
        options.identity = identity;
        auto started = fw::sim::Simulated_Device::start(options);
        ASSERT_TRUE(started) << started.message();
        device = std::move(started.value());
    }
    std::string firmware(std::size_t size) {
        const fs::path path = folder / "sim38104.sim";
        std::ofstream(path, std::ios::binary) << std::string(size, '\x5A');
        return path.string();
    }
    // Waits until the device has received `frame` (its text without the CR).
    bool device_saw(const std::string& frame, std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            for (const std::string& f : device->frames()) {
                if (f == frame) return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    bool copies_left() const {
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() == ".b79") return true;
        }
        return false;
    }

    fs::path folder;
    std::unique_ptr<fw::sim::Simulated_Device> device;
};

constexpr const char* first_firmware_read = "00008000030080";
constexpr const char* identity_read = "00078000030080";

TEST_F(UpdaterProcess, StopSignalDuringAReadBackEndsAsClosingTheWindowDoes) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        start_device(115200);  // paced: the read-back takes seconds
        Child updater(FW_UPDATER_PROGRAM, {device->port_path(), "FW", "FR", "NO", "NO", firmware(128 * 80), "x"},
                      environment);
        ASSERT_TRUE(updater.started());
        ASSERT_TRUE(device_saw(first_firmware_read, 60s)) << "the read-back never started";
        updater.signal(signal);
        const auto end = updater.wait(5s);
        EXPECT_TRUE(end.ended);
        EXPECT_FALSE(end.by_signal) << "ended by signal " << end.code << " instead of returning from main";
        EXPECT_EQ(end.code, 1) << "a stopped update did not end OK";
        EXPECT_FALSE(copies_left());
        EXPECT_EQ(device->resets(), 0);
        auto port = fw::platform::make_serial_port();
        EXPECT_TRUE(port->open(device->port_path())) << "the port is still held";
        device.reset();
    }
}

TEST_F(UpdaterProcess, ExitCodeSaysWhetherEveryRequestedStageEndedOK) {
    struct Case {
        std::string what;
        std::uint32_t identity;
        int code;
    };
    const std::vector<Case> cases = {
        {"this product's device", fw::sim::default_identity, 0},
        {"another device", 0x00038105, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_device(0, c.identity);
        Child updater(FW_UPDATER_PROGRAM, {device->port_path(), "FW", "NO", "NO", "NO", firmware(1000), "x"}, environment);
        ASSERT_TRUE(device_saw(identity_read, 60s));
        // The window stays open with the final statuses: the user closes it once the device is
        // restarted, or once the wrong device has been turned away.
        if (c.code == 0) {
            for (int i = 0; i < 1000 && device->resets() == 0; ++i) std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(500ms);
        updater.signal(SIGTERM);
        const auto end = updater.wait(5s);
        EXPECT_TRUE(end.ended && !end.by_signal);
        EXPECT_EQ(end.code, c.code);
        device.reset();
    }
}

TEST_F(UpdaterProcess, WithoutArgumentsOrWithNothingRequested) {
    // No arguments: the idle window, which ends OK. Arguments that request nothing: the error box,
    // then the end, not OK.
    Child idle(FW_UPDATER_PROGRAM, {}, environment);
    ASSERT_TRUE(idle.wait_catches(SIGTERM, 30s));
    idle.signal(SIGTERM);
    const auto idle_end = idle.wait(5s);
    EXPECT_TRUE(idle_end.ended && !idle_end.by_signal);
    EXPECT_EQ(idle_end.code, 0);

    Child nothing(FW_UPDATER_PROGRAM, {"/dev/null", "NO", "FR", "NO", "PR", "a", "b"}, environment);
    ASSERT_TRUE(nothing.wait_catches(SIGTERM, 30s));
    nothing.signal(SIGTERM);  // closes the error box, as its OK button would
    const auto nothing_end = nothing.wait(5s);
    EXPECT_TRUE(nothing_end.ended && !nothing_end.by_signal);
    EXPECT_EQ(nothing_end.code, 1);
}

}  // namespace
}  // namespace fw::updater
