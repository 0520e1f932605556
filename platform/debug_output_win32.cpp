// The debug output through OutputDebugStringA: the narrow form, which Wine prints too (its
// +debugstr channel), where the wide form Qt's logging uses shows nothing.
#include "debug_output.h"

#include <string>

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform {

void Debug_Output(std::string_view line) {
    std::string text(line);
    text += '\n';
    OutputDebugStringA(text.c_str());
}

}  // namespace fw::platform
