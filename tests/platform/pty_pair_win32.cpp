/*
 * Reports that there are no pseudo-terminals here, and recognises Wine by the wine_get_version
 * function its ntdll.dll exports.
 */
#include "pty_pair.h"

#include <windows.h>

namespace fw::test {

std::unique_ptr<Pty_Pair> Pty_Pair::open(std::string& why_not) {
    why_not = "pseudo-terminals do not exist on Windows";
    return nullptr;
}

bool running_under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace fw::test
