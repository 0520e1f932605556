#pragma once
// The list of COM ports that the update dialog and the read dialog share: each port shown by its
// description where the system has one, and the port itself handed on.
#include <functional>
#include <string>
#include <vector>

#include "com_ports.h"

class QComboBox;

namespace fw {

using Find_Ports = std::function<std::vector<platform::Com_Port>()>;

// Fills the list with the ports `find` gives (none without it), the first chosen; returns them.
std::vector<platform::Com_Port> Fill_Port_List(QComboBox* list, const Find_Ports& find);

// The device of the port chosen in the list. Without one, a port named "" stands in: what runs
// with it then says that it cannot use the port.
std::string Chosen_Port(const QComboBox* list, const std::vector<platform::Com_Port>& ports);

}  // namespace fw
