// The serial ports present on Linux.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "com_ports.h"

namespace fw::platform {
namespace {

constexpr int port_unknown = 0;  // PORT_UNKNOWN: a ttyS slot the kernel reserves without hardware

bool starts_with_digits_after(std::string_view name, std::string_view prefix) {
    return name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Linux creates ttyS0 to ttyS31 whether or not a UART is there; only those with a known port type
// are real. The type is read from sysfs, which needs no open: opening a ttyS port toggles its modem
// lines and can disturb what hangs on it (often the machine's own console). Where sysfs does not
// say, the device is asked with TIOCGSERIAL.
bool has_real_uart(const Device_Folders& folders, const std::string& name) {
    std::ifstream type_file(folders.sys_tty + "/" + name + "/type");
    int type = port_unknown;
    if (type_file >> type) return type != port_unknown;

    const std::string device = folders.dev + "/" + name;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    serial_struct info{};
    const bool real = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != port_unknown;
    ::close(fd);
    return real;
}

// ttyACM2 < ttyACM10: runs of digits compare by value, everything else by character.
bool natural_less(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ie = i, je = j;
            while (ie < a.size() && digit(a[ie])) ++ie;
            while (je < b.size() && digit(b[je])) ++je;
            std::string_view na(a.data() + i, ie - i), nb(b.data() + j, je - j);
            while (na.size() > 1 && na.front() == '0') na.remove_prefix(1);
            while (nb.size() > 1 && nb.front() == '0') nb.remove_prefix(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ie;
            j = je;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

std::string first_line(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// The USB device a tty hangs on keeps its maker's and product's names a few folders above the tty's
// own device folder: the interface for ttyACM, the serial port below the interface for ttyUSB.
std::string usb_strings(const Device_Folders& folders, const std::string& name) {
    constexpr int Levels_Up = 3;
    std::error_code error;
    std::filesystem::path at = std::filesystem::canonical(folders.sys_tty + "/" + name + "/device", error);
    for (int i = 0; !error && i <= Levels_Up && at.has_relative_path(); ++i, at = at.parent_path()) {
        const std::string product = first_line(at / "product");
        if (product.empty()) continue;
        const std::string maker = first_line(at / "manufacturer");
        return maker.empty() || product.rfind(maker, 0) == 0 ? product : maker + " " + product;
    }
    return {};
}

// udev's stable name for the device: the link in /dev/serial/by-id that leads to it.
std::string by_id_name(const Device_Folders& folders, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folders.by_id, error)) {
        std::error_code ignored;
        if (entry.is_symlink(ignored) && std::filesystem::read_symlink(entry.path(), ignored).filename() == name) {
            return entry.path().filename().string();
        }
    }
    return {};
}

std::string description_of(const Device_Folders& folders, const std::string& name) {
    std::string text = usb_strings(folders, name);
    return text.empty() ? by_id_name(folders, name) : text;
}

}  // namespace

std::vector<Com_Port> Find_COM_Ports(const Device_Folders& folders) {
    std::vector<Com_Port> ports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folders.dev, error)) {
        const std::string name = entry.path().filename().string();
        const bool usb = starts_with_digits_after(name, "ttyUSB") || starts_with_digits_after(name, "ttyACM");
        if (usb || (starts_with_digits_after(name, "ttyS") && has_real_uart(folders, name))) {
            Com_Port port = Named_Port(folders.dev + "/" + name);
            port.description = description_of(folders, name);
            ports.push_back(std::move(port));
        }
    }
    std::sort(ports.begin(), ports.end(), [](const Com_Port& a, const Com_Port& b) { return natural_less(a.name, b.name); });
    return ports;
}

const char Path_List_Separator = ':';

// The device path is what the user sees: Linux has no shorter name that opens the port.
Com_Port Named_Port(std::string_view text) { return {std::string(text), std::string(text)}; }

std::vector<Com_Port> Find_COM_Ports() {
    const char* named = std::getenv(Ports_Variable);
    return With_Named_Ports(named ? named : "", Find_COM_Ports(Device_Folders{}));
}

}  // namespace fw::platform
