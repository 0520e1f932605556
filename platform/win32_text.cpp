/*
 * Converts text between UTF-8 and UTF-16 with the Win32 converters and words a system error code
 * as UTF-8. Each conversion calls its converter twice, first with no output buffer to learn the
 * length, then to fill a string of that size.
 */
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform::win32 {

std::wstring wide(const std::string& utf8_text) {
    // A length of zero is an error to the converter, so empty text returns before the call.
    if (utf8_text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), static_cast<int>(utf8_text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8_text.data(), static_cast<int>(utf8_text.size()), out.data(), n);
    return out;
}

std::string utf8(const std::wstring& wide_text) {
    if (wide_text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide_text.data(), static_cast<int>(wide_text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide_text.data(), static_cast<int>(wide_text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string error_text(unsigned long error_code) {
    wchar_t* buffer = nullptr;
    // Without the ignore-inserts flag, a system message with placeholders such as %1 would ask for
    // arguments that are not passed here.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error_code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring();
    // The system allocated the buffer, so it is released here, after its text was copied.
    if (buffer != nullptr) LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    const std::string code = "(error " + std::to_string(error_code) + ")";
    return text.empty() ? code : utf8(text) + " " + code;
}

}  // namespace fw::platform::win32
