// The port list's part that is the same on every OS: the ports the user names come first.
#include <algorithm>
#include <string>

#include "com_ports.h"

namespace fw::platform {

std::vector<Com_Port> With_Named_Ports(std::string_view named, const std::vector<Com_Port>& found) {
    std::vector<Com_Port> ports;
    const auto add = [&ports](const Com_Port& port) {
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const Com_Port& p) { return p.device == port.device; });
        if (!listed) ports.push_back(port);
    };
    while (!named.empty()) {
        const std::size_t end = std::min(named.find(Path_List_Separator), named.size());
        if (end > 0) add(Named_Port(named.substr(0, end)));
        named.remove_prefix(std::min(end + 1, named.size()));
    }
    for (const Com_Port& port : found) add(port);
    return ports;
}

std::string Port_Label(const Com_Port& port) {
    if (port.description.empty()) return port.name;
    if (port.description.find(port.name) != std::string::npos) return port.description;
    return port.name + " (" + port.description + ")";
}

}  // namespace fw::platform
