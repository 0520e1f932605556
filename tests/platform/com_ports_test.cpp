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

// Installers carry several USB adapters: each is described by its maker and product from sysfs, else
// by udev's by-id name; a UART and an adapter the system says nothing of have no description.
TEST_F(Device_Folder_Test, UsbPortsAreDescribedBySysfsOrByTheirById_Name) {
    if (on_windows) GTEST_SKIP() << "Windows takes the friendly names from the setup API";
    for (const char* name : {"ttyACM0", "ttyUSB1", "ttyUSB2", "ttyUSB3", "ttyS0"}) device(name);
    uart_type("ttyS0", "4");
    const auto usb_device = [&](const std::string& tty, const fs::path& interface_dir, const fs::path& usb_dir) {
        fs::create_directories(interface_dir);
        fs::create_directories(root_ / "sys" / tty);
        fs::create_directory_symlink(interface_dir, root_ / "sys" / tty / "device");
        std::ofstream(usb_dir / "product") << "Gateway Link\n";
    };
    // ttyACM: the interface folder hangs right below the USB device folder.
    usb_device("ttyACM0", root_ / "usb" / "1-1" / "1-1:1.0", root_ / "usb" / "1-1");
    std::ofstream(root_ / "usb" / "1-1" / "manufacturer") << "Velmora\n";
    // ttyUSB: one folder further down, the serial port below its interface; no maker named.
    usb_device("ttyUSB1", root_ / "usb" / "2-1" / "2-1:1.0" / "ttyUSB1", root_ / "usb" / "2-1");
    fs::create_directories(root_ / "by-id");
    fs::create_symlink("../../ttyUSB2", root_ / "by-id" / "usb-Prolific_PL2303-if00-port0");
    fs::create_symlink("../../ttyUSB9", root_ / "by-id" / "usb-Other-if00-port0");

    Device_Folders where = folders();
    where.by_id = path_utf8(root_ / "by-id");
    const std::vector<Com_Port> expected = {{dev("ttyACM0"), dev("ttyACM0"), "Velmora Gateway Link"},
                                            {dev("ttyS0"), dev("ttyS0"), ""},
                                            {dev("ttyUSB1"), dev("ttyUSB1"), "Gateway Link"},
                                            {dev("ttyUSB2"), dev("ttyUSB2"), "usb-Prolific_PL2303-if00-port0"},
                                            {dev("ttyUSB3"), dev("ttyUSB3"), ""}};
    EXPECT_EQ(Find_COM_Ports(where), expected);
}

// The list shows the name with its description; what is chosen and opened stays the port itself.
TEST(Port_Labels, NameAndDescription) {
    struct Case {
        Com_Port port;
        std::string label;
    };
    const std::vector<Case> cases = {
        {{"COM3", R"(\\.\COM3)", ""}, "COM3"},
        {{"COM3", R"(\\.\COM3)", "USB Serial Port (COM3)"}, "USB Serial Port (COM3)"},
        {{"/dev/ttyACM0", "/dev/ttyACM0", "Velmora Gateway Link"}, "/dev/ttyACM0 (Velmora Gateway Link)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Port_Label(c.port), c.label);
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
