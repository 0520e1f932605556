// The serial ports present on Windows: every COM number that answers an open.
#include "com_ports.h"
#include "win32_text.h"

#include <map>

#include <windows.h>  // last: it must not change how the C++ headers above are read
#include <setupapi.h>

namespace fw::platform {
namespace {

constexpr int highest_port = 256;  // COM numbers the NT family allows
constexpr std::string_view device_prefix = R"(\\.\)";  // opens COM10 and above too

// The setup API's class of serial and parallel ports, {4D36E978-E325-11CE-BFC1-08002BE10318}.
constexpr GUID ports_class = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// Each present port's friendly name ("USB Serial Port (COM3)") by its COM name: the port name is a
// value of the device's own registry key, the friendly name a property the setup API gives.
std::map<std::string, std::string> friendly_names() {
    std::map<std::string, std::string> names;
    HDEVINFO set = SetupDiGetClassDevsW(&ports_class, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return names;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) continue;
        wchar_t port[64] = {};
        DWORD size = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const bool has_port = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(port), &size) ==
                                  ERROR_SUCCESS && type == REG_SZ;
        RegCloseKey(key);
        wchar_t friendly[256] = {};
        if (has_port && SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_FRIENDLYNAME, nullptr,
                                                          reinterpret_cast<BYTE*>(friendly),
                                                          sizeof friendly - sizeof(wchar_t), nullptr)) {
            names[win32::utf8(port)] = win32::utf8(friendly);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return names;
}

std::vector<Com_Port> probe_ports() {
    const std::map<std::string, std::string> friendly = friendly_names();
    std::vector<Com_Port> ports;
    for (int n = 1; n <= highest_port; ++n) {
        Com_Port port = Named_Port("COM" + std::to_string(n));
        if (const auto it = friendly.find(port.name); it != friendly.end()) port.description = it->second;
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
