#pragma once
// The serial ports present on this computer.
#include <string>
#include <vector>

namespace fw::platform {

struct Com_Port {
    std::string name;    // what the user sees: "COM3", "ttyUSB0"
    std::string device;  // what opens it: "\\.\COM3", "/dev/ttyUSB0"

    friend bool operator==(const Com_Port&, const Com_Port&) = default;
};

// Ports present, in increasing order. On Windows the devices "\\.\COM1" to "\\.\COM256" are
// probed; a port in use by another program ("access denied") counts as present. On Linux the
// USB serial devices (ttyUSB*, ttyACM*) and the ttyS* ports backed by real hardware are listed,
// in natural order (ttyUSB2 before ttyUSB10).
std::vector<Com_Port> Find_COM_Ports();

// Where Linux keeps its devices and their descriptions; a test points these at a folder of its own.
// Windows has no such folders and ignores them.
struct Device_Folders {
    std::string dev = "/dev";
    std::string sys_tty = "/sys/class/tty";
};
std::vector<Com_Port> Find_COM_Ports(const Device_Folders& folders);

}  // namespace fw::platform
