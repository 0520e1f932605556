// The arguments from the wide command line, split by the same rules the C runtime uses.
#include "arguments.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

#include <shellapi.h>

namespace fw::platform {

std::vector<std::string> Utf8_Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return {argv, argv + argc};  // the code page's text is better than none
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(win32::utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

}  // namespace fw::platform
