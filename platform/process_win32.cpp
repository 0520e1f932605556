// Starting a program and waiting for it on Windows: CreateProcessW, never a shell.
#include <algorithm>
#include <optional>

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

// A file the child writes its output to, opened inheritable; closed here once the child has it.
class Output_Handle {
public:
    explicit Output_Handle(const std::string& path) {
        SECURITY_ATTRIBUTES inherit{};
        inherit.nLength = sizeof inherit;
        inherit.bInheritHandle = TRUE;
        handle_ = CreateFileW(win32::wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) error_ = "Cannot create " + path + ": " + win32::error_text(GetLastError());
    }
    ~Output_Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Output_Handle(const Output_Handle&) = delete;
    Output_Handle& operator=(const Output_Handle&) = delete;

    HANDLE get() const { return handle_; }
    const std::string& error() const { return error_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::string error_;
};

}  // namespace

Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits,
                             const Output_Files& output) {
    Process_Outcome outcome;
    std::wstring command_line = quoted(win32::wide(program));
    for (const auto& a : arguments) command_line += L" " + quoted(win32::wide(a));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::optional<Output_Handle> out_file, err_file;
    if (!output.out.empty()) out_file.emplace(output.out);
    if (!output.err.empty() && output.err != output.out) err_file.emplace(output.err);
    for (const auto* file : {&out_file, &err_file}) {
        if (*file && !(*file)->error().empty()) {
            outcome.error = "Cannot start " + program + ": " + (*file)->error();
            return outcome;
        }
    }
    const bool redirected = out_file || err_file;
    if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out_file ? out_file->get() : GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = err_file ? err_file->get()
                            : (!output.err.empty() && out_file) ? out_file->get()
                                                                : GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION info{};
    // No application name: Windows then looks for the program beside this one and along PATH, and
    // adds ".exe", as a user typing its name would expect. Handles are inherited only to hand over
    // the output files.
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, redirected ? TRUE : FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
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
