#pragma once
// Text conversions the Win32 sources of this folder share. Windows takes UTF-16; the rest of the
// system speaks UTF-8.
#include <string>

namespace fw::platform::win32 {

std::wstring wide(const std::string& utf8);
std::string utf8(const std::wstring& wide_text);
// The system's text for an error code, followed by the code: "Access is denied. (error 5)".
std::string error_text(unsigned long error_code);

}  // namespace fw::platform::win32
