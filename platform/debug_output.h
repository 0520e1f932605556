#pragma once
// One line for the developer's debug output: DebugView (or a debugger) on Windows, standard error
// elsewhere. For following a window program that has no console.
#include <string_view>

namespace fw::platform {

void Debug_Output(std::string_view line);

}  // namespace fw::platform
