// The port list: on Linux from a device folder the test lays out, on every OS from the machine.
#include "com_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "file_io.h"
#include "loopback.h"
#include "serial_port.h"

namespace fw::platform {
namespace {

namespace fs = std::filesystem;
constexpr bool on_windows = FW_TEST_ON_WINDOWS;

class Device_Folder_Test : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("fw_com_ports_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "dev");
        fs::create_directories(root_ / "sys");
    }
    void TearDown() override { fs::remove_all(root_); }

    void device(const std::string& name) { std::ofstream(root_ / "dev" / name).put('\0'); }
    void uart_type(const std::string& name, const std::string& type) {
        fs::create_directories(root_ / "sys" / name);
        std::ofstream(root_ / "sys" / name / "type") << type << "\n";
    }
    Device_Folders folders() const { return {path_utf8(root_ / "dev"), path_utf8(root_ / "sys")}; }
    std::string dev(const std::string& name) const { return folders().dev + "/" + name; }

    fs::path root_;
};

TEST_F(Device_Folder_Test, ListsUsbPortsAndRealUartsInNaturalOrder) {
    if (on_windows) GTEST_SKIP() << "Windows probes COM1 to COM256 and has no device folder to lay out";
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS1", "ttyS0", "ttyS12", "ttyS3",
                             "tty0", "ttyUSB", "ttyUSBx", "console", "ttyprintk", "ttyACM1.bak"})
        device(name);
    uart_type("ttyS0", "4");   // 16550A: a real UART
    uart_type("ttyS1", "0");   // a slot the kernel reserves without hardware
    uart_type("ttyS12", "4");
    // ttyS3 has no sysfs entry and is a plain file here: asking the device fails, so it is no port.

    // The user sees the device path, where Windows shows "COM3".
    std::vector<Com_Port> expected;
    for (const char* name : {"ttyACM0", "ttyS0", "ttyS12", "ttyUSB2", "ttyUSB10"}) expected.push_back({dev(name), dev(name)});
    EXPECT_EQ(Find_COM_Ports(folders()), expected);
}

TEST_F(Device_Folder_Test, PortThisUserMayNotOpenIsListed) {
    if (on_windows) GTEST_SKIP() << "Windows probes COM1 to COM256 and has no device folder to lay out";
    device("ttyACM0");
    fs::permissions(root_ / "dev" / "ttyACM0", fs::perms::none);
    EXPECT_EQ(Find_COM_Ports(folders()), (std::vector<Com_Port>{{dev("ttyACM0"), dev("ttyACM0")}}));
}

TEST_F(Device_Folder_Test, NoDevicesAndNoFolderGiveAnEmptyList) {
    if (on_windows) GTEST_SKIP() << "Windows probes COM1 to COM256 and has no device folder to lay out";
    EXPECT_TRUE(Find_COM_Ports(folders()).empty());
    EXPECT_TRUE(Find_COM_Ports(Device_Folders{path_utf8(root_ / "missing"), path_utf8(root_ / "missing")}).empty());
}

// What the user names in FRAMEWRIGHT_PORTS comes first, each port once.
TEST(Named_Ports, ComeFirstInTheirOrderAndEachPortOnce) {
    const std::string sep(1, Path_List_Separator);
    const Com_Port a = Named_Port(on_windows ? "COM7" : "/tmp/fw-device");
    const Com_Port b = Named_Port(on_windows ? "COM9" : "/dev/ttyUSB3");
    const Com_Port c = Named_Port(on_windows ? "COM1" : "/dev/ttyACM0");
    struct Case {
        std::string named;
        std::vector<Com_Port> found;
        std::vector<Com_Port> expected;
    };
    const std::vector<Case> cases = {
        {"", {c}, {c}},
        {a.name, {}, {a}},
        {a.name + sep + b.name, {c}, {a, b, c}},
        {b.name + sep + a.name, {c}, {b, a, c}},
        {sep + a.name + sep + sep, {}, {a}},         // empty parts name nothing
        {a.name + sep + a.name, {}, {a}},            // named twice
        {c.name + sep + a.name, {a, c}, {c, a}},     // named and found: at its named place
    };
    for (const Case& t : cases) EXPECT_EQ(With_Named_Ports(t.named, t.found), t.expected) << t.named;
}

TEST(Named_Ports, WindowsNamesOpenThroughTheDevicePrefix) {
    if (!on_windows) {
        EXPECT_EQ(Named_Port("/dev/ttyUSB0"), (Com_Port{"/dev/ttyUSB0", "/dev/ttyUSB0"}));
        EXPECT_EQ(Named_Port("").device, "");
        return;
    }
    EXPECT_EQ(Named_Port("COM12"), (Com_Port{"COM12", R"(\\.\COM12)"}));
    EXPECT_EQ(Named_Port(R"(\\.\COM12)"), (Com_Port{"COM12", R"(\\.\COM12)"}));
    EXPECT_EQ(Named_Port("").device, R"(\\.\)");
}

TEST(Com_Port_Probe, PortInUseIsListedAndAnAbsentNumberIsNot) {
    if (!on_windows) GTEST_SKIP() << "Linux lists USB and UART devices; the loopback line is a pseudo-terminal it rightly leaves out";
    std::string why_not;
    auto line = fw::test::Loopback::open(why_not);
    if (!line) GTEST_SKIP() << why_not;
    auto holder = make_serial_port();
    ASSERT_TRUE(holder->open(line->port()));

    const auto ports = Find_COM_Ports();
    const auto in_list = [&](const std::string& device) {
        return std::any_of(ports.begin(), ports.end(), [&](const Com_Port& p) { return p.device == device; });
    };
    EXPECT_TRUE(in_list(line->port())) << line->port() << " is held open here and must still be listed";
    // Under Wine every COM number the prefix reserves answers an open, so only Windows itself
    // can show a number without a device.
    if (!fw::test::running_under_wine()) {
        EXPECT_FALSE(in_list(R"(\\.\COM250)"));
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].device, R"(\\.\)" + ports[i].name);
        if (i > 0) {
            EXPECT_LT(std::stoi(ports[i - 1].name.substr(3)), std::stoi(ports[i].name.substr(3)));
        }
    }
}

}  // namespace
}  // namespace fw::platform
