// The module file name of the running program, grown until it fits (paths may exceed MAX_PATH).
#include "program_folder.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

#include <string>

namespace fw::platform {

std::string Program_Folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::string() : win32::utf8(path.substr(0, slash));
}

}  // namespace fw::platform
