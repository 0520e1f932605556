#pragma once
// The serial ports present on this computer.
#include <string>
#include <vector>

namespace fw::platform {

struct Com_Port {
    std::string name;    // what the user sees: "COM3", "ttyUSB0"
    std::string device;  // what opens it: "\\.\COM3", "/dev/ttyUSB0"
};

// Ports present, in increasing order. On Windows the devices "\\.\COM1" to "\\.\COM256" are
// probed; a port in use by another program ("access denied") counts as present.
std::vector<Com_Port> Find_COM_Ports();

}  // namespace fw::platform
