// The serial ports present on Windows: every COM number that answers an open.
#include "com_ports.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform {
namespace {

constexpr int highest_port = 256;  // COM numbers the NT family allows

}  // namespace

std::vector<Com_Port> Find_COM_Ports() {
    std::vector<Com_Port> ports;
    for (int n = 1; n <= highest_port; ++n) {
        const std::string name = "COM" + std::to_string(n);
        const std::string device = "\\\\.\\" + name;
        HANDLE h = CreateFileW(win32::wide(device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            ports.push_back({name, device});
        } else if (GetLastError() == ERROR_ACCESS_DENIED) {
            ports.push_back({name, device});  // present, held by another program
        }
    }
    return ports;
}

std::vector<Com_Port> Find_COM_Ports(const Device_Folders&) { return Find_COM_Ports(); }

}  // namespace fw::platform
