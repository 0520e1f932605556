#pragma once
// The serial ports present on this computer.
#include <string>
#include <string_view>
#include <vector>

namespace fw::platform {

struct Com_Port {
    std::string name;    // what the user sees: "COM3" on Windows, the device path "/dev/ttyUSB0" on Linux
    std::string device;  // what opens it: "\\.\COM3", "/dev/ttyUSB0"
    // What the system calls the device, where it says: the friendly name on Windows ("USB Serial
    // Port (COM3)"), the USB maker and product or the /dev/serial/by-id name on Linux; else empty.
    std::string description = {};

    friend bool operator==(const Com_Port&, const Com_Port&) = default;
};

// Ports named in this environment variable, separated by the system's path-list separator, are
// listed before the ports found: a simulated device, or a device behind a driver the search does
// not know, can then be chosen.
inline constexpr const char* Ports_Variable = "FRAMEWRIGHT_PORTS";
// ':' on Linux, ';' on Windows (where ':' belongs to drive names).
extern const char Path_List_Separator;

// The ports named in FRAMEWRIGHT_PORTS, then the ports present, each once.
std::vector<Com_Port> Find_COM_Ports();

// Where Linux keeps its devices and their descriptions; a test points these at a folder of its own.
// Windows has no such folders and ignores them.
struct Device_Folders {
    std::string dev = "/dev";
    std::string sys_tty = "/sys/class/tty";
    std::string by_id = "/dev/serial/by-id";
};

// Ports present, in increasing order. On Windows the devices "\\.\COM1" to "\\.\COM256" are
// probed; a port in use by another program ("access denied") counts as present. On Linux the
// USB serial devices (ttyUSB*, ttyACM*) and the ttyS* ports backed by real hardware are listed,
// in natural order (ttyUSB2 before ttyUSB10), whether or not this user may open them: the update
// then says why it cannot.
std::vector<Com_Port> Find_COM_Ports(const Device_Folders& folders);

// The line a port list shows: the name, and the description after it where there is one (alone
// where it names the port already, as Windows' friendly names do).
std::string Port_Label(const Com_Port& port);

// A port as the user names it: on Windows "COM7" or "\\.\COM7", on Linux a device path. An empty
// text gives the port without a name ("\\.\" on Windows), which no open accepts.
Com_Port Named_Port(std::string_view text);

// The ports of `named` (a FRAMEWRIGHT_PORTS value, split at the path-list separator, empty parts
// dropped) followed by `found`; a port named twice, or named and found, is listed once, first.
std::vector<Com_Port> With_Named_Ports(std::string_view named, const std::vector<Com_Port>& found);

}  // namespace fw::platform
