// The serial ports present on Windows: every COM number that answers an open.
#include "com_ports.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform {
namespace {

constexpr int highest_port = 256;  // COM numbers the NT family allows
constexpr std::string_view device_prefix = R"(\\.\)";  // opens COM10 and above too

std::vector<Com_Port> probe_ports() {
    std::vector<Com_Port> ports;
    for (int n = 1; n <= highest_port; ++n) {
        const Com_Port port = Named_Port("COM" + std::to_string(n));
        HANDLE h = CreateFileW(win32::wide(port.device).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            ports.push_back(port);
        } else if (GetLastError() == ERROR_ACCESS_DENIED) {
            ports.push_back(port);  // present, held by another program
        }
    }
    return ports;
}

// The variable as UTF-8: the ANSI copy getenv gives cannot hold every path.
std::string named_ports_text() {
    const std::wstring name = win32::wide(Ports_Variable);
    const DWORD size = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name.c_str(), value.data(), size);
    value.resize(length < size ? length : 0);
    return win32::utf8(value);
}

}  // namespace

const char Path_List_Separator = ';';

Com_Port Named_Port(std::string_view text) {
    if (text.substr(0, device_prefix.size()) == device_prefix) text.remove_prefix(device_prefix.size());
    return {std::string(text), std::string(device_prefix) + std::string(text)};
}

std::vector<Com_Port> Find_COM_Ports() { return With_Named_Ports(named_ports_text(), probe_ports()); }

std::vector<Com_Port> Find_COM_Ports(const Device_Folders&) { return probe_ports(); }

}  // namespace fw::platform
