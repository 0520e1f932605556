// fw_window_driver: drives the top-level windows of the programs started under Wine, from the same
// Wine session, the way a user at the keyboard would. The real starts of the window programs use
// it to see a window appear, to type into it and to close it with its close box.
//
//   fw_window_driver wait TITLE [SECONDS]     a visible window whose caption starts with TITLE
//                                             appears; prints its caption
//   fw_window_driver gone TITLE [SECONDS]     no such window is left
//   fw_window_driver close TITLE              asks each such window to close (WM_CLOSE, as its
//                                             close box does)
//   fw_window_driver keys TITLE KEY...        brings the window to the front and types: a key
//                                             name (enter, escape, tab, space, up, down, left,
//                                             right, f1 to f12), a letter or digit, each joined
//                                             by + to alt, ctrl or shift, or text:TEXT
// Exit code 0 when done, 1 when the window did not appear or go in time, 2 on bad arguments.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cwctype>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Default_Seconds = 60;
constexpr auto Poll_Interval = std::chrono::milliseconds(100);
constexpr auto Key_Interval = std::chrono::milliseconds(150);  // lets the window take each key in turn

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t caption[512] = {};
    GetWindowTextW(window, caption, 512);
    if (std::wstring(caption).starts_with(search->title)) search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> windows_titled(const std::wstring& title) {
    Search search{title, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until `done` holds or the seconds run out.
template <typename Done>
bool wait_for(int seconds, Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= limit) return false;
        std::this_thread::sleep_for(Poll_Interval);
    }
    return true;
}

void print_utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, utf8.data(), size, nullptr, nullptr);
    std::printf("%s\n", utf8.c_str());
}

INPUT key_input(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

INPUT char_input(wchar_t c, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = c;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

WORD virtual_key(const std::wstring& name) {
    static const struct {
        const wchar_t* name;
        WORD key;
    } keys[] = {{L"enter", VK_RETURN}, {L"escape", VK_ESCAPE}, {L"tab", VK_TAB},   {L"space", VK_SPACE},
                {L"up", VK_UP},        {L"down", VK_DOWN},     {L"left", VK_LEFT}, {L"right", VK_RIGHT},
                {L"alt", VK_MENU},     {L"ctrl", VK_CONTROL},  {L"shift", VK_SHIFT}};
    for (const auto& k : keys) {
        if (name == k.name) return k.key;
    }
    if (name.size() >= 2 && name[0] == L'f') {
        const int n = _wtoi(name.c_str() + 1);
        if (n >= 1 && n <= 12) return static_cast<WORD>(VK_F1 + n - 1);
    }
    if (name.size() == 1 && std::iswalnum(name[0])) return static_cast<WORD>(std::towupper(name[0]));
    return 0;
}

// The inputs handed to the system; false, said on stderr, when it took not all of them (another
// program's window in front, or input blocked): the keys would be lost without a word.
bool send(std::vector<INPUT>& inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent == inputs.size()) return true;
    std::fprintf(stderr, "fw_window_driver: the system took %u of %zu key events (error %lu)\n", sent, inputs.size(),
                 GetLastError());
    return false;
}

enum class Typed { ok, unknown_key, not_sent };

// "alt+u": the keys down in order, then up in reverse.
Typed type_chord(const std::wstring& chord) {
    std::vector<WORD> keys;
    size_t start = 0;
    while (start <= chord.size()) {
        const size_t plus = chord.find(L'+', start);
        const std::wstring name = chord.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start);
        const WORD key = virtual_key(name);
        if (key == 0) return Typed::unknown_key;
        keys.push_back(key);
        if (plus == std::wstring::npos) break;
        start = plus + 1;
    }
    std::vector<INPUT> inputs;
    for (WORD key : keys) inputs.push_back(key_input(key, false));
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) inputs.push_back(key_input(*it, true));
    return send(inputs) ? Typed::ok : Typed::not_sent;
}

bool type_text(const std::wstring& text) {
    for (wchar_t c : text) {
        std::vector<INPUT> inputs = {char_input(c, false), char_input(c, true)};
        if (!send(inputs)) return false;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: fw_window_driver wait|gone TITLE [SECONDS] | close TITLE | keys TITLE KEY...\n");
    return 2;
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (argv == nullptr || count < 3) return usage();
    const std::wstring command = argv[1];
    const std::wstring title = argv[2];
    const int seconds = count > 3 ? _wtoi(argv[3]) : Default_Seconds;

    if (command == L"wait") {
        std::vector<HWND> found;
        if (!wait_for(seconds, [&] { return !(found = windows_titled(title)).empty(); })) {
            std::fprintf(stderr, "fw_window_driver: no window appeared in %d s\n", seconds);
            return 1;
        }
        wchar_t caption[512] = {};
        GetWindowTextW(found.front(), caption, 512);
        print_utf8(caption);
        return 0;
    }
    if (command == L"gone") {
        if (!wait_for(seconds, [&] { return windows_titled(title).empty(); })) {
            std::fprintf(stderr, "fw_window_driver: the window is still there after %d s\n", seconds);
            return 1;
        }
        return 0;
    }
    const std::vector<HWND> found = windows_titled(title);
    if (found.empty()) {
        std::fprintf(stderr, "fw_window_driver: no such window\n");
        return 1;
    }
    if (command == L"close") {
        for (HWND window : found) PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"keys") {
        // Refused now and then by the system's rules on who may take the foreground; the keys then
        // go wherever the focus is, and the script's next wait says so.
        if (!SetForegroundWindow(found.front())) std::fprintf(stderr, "fw_window_driver: the window did not come to the front\n");
        std::this_thread::sleep_for(Key_Interval);
        for (int i = 3; i < count; ++i) {
            const std::wstring key = argv[i];
            const Typed typed = key.starts_with(L"text:") ? (type_text(key.substr(5)) ? Typed::ok : Typed::not_sent)
                                                          : type_chord(key);
            if (typed == Typed::unknown_key) {
                std::fprintf(stderr, "fw_window_driver: unknown key %ls\n", argv[i]);
                return 2;
            }
            if (typed == Typed::not_sent) return 1;
            std::this_thread::sleep_for(Key_Interval);
        }
        return 0;
    }
    return usage();
}
