// Starting a program and waiting for it on Windows: CreateProcessW, never a shell.
#include <algorithm>

#include "process.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read

namespace fw::platform {
namespace {

constexpr DWORD wait_step_ms = 10;  // how often the end is checked

// Quotes one argument so that the C runtime's parser (CommandLineToArgvW rules) hands it back
// unchanged: backslashes double only where a quote follows them.
std::wstring quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

}  // namespace

Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits) {
    Process_Outcome outcome;
    std::wstring command_line = quoted(win32::wide(program));
    for (const auto& a : arguments) command_line += L" " + quoted(win32::wide(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // No application name: Windows then looks for the program beside this one and along PATH, and
    // adds ".exe", as a user typing its name would expect.
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        outcome.error = "Cannot start " + program + ": " + win32::error_text(GetLastError());
        return outcome;
    }
    CloseHandle(info.hThread);
    outcome.started = true;

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (WaitForSingleObject(info.hProcess, wait_step_ms) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            outcome.finished = true;
            outcome.exit_code = static_cast<int>(code);
            break;
        }
        if (std::chrono::steady_clock::now() - start >= limit) break;  // it keeps running
        if (between_waits) between_waits();
    }
    CloseHandle(info.hProcess);
    return outcome;
}

}  // namespace fw::platform
