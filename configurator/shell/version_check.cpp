#include "version_check.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace fw {

namespace {

constexpr std::string_view Version_Path = "/home/download/GetversionSW.asp";
// What the server answers for a code it knows no version of.
constexpr std::string_view Unknown_Version = "VER. 0.000";

// Blanks and control characters at both ends go, as the server may end its answer with a line end.
std::string_view trim(std::string_view s) {
    const auto is_space = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

std::string upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return out;
}

}  // namespace

int Conv_Version(std::string_view Ver_str) {
    const auto blank = Ver_str.find(' ');
    const std::string_view t = trim(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
    if (t.size() < 5) return -1;
    // "d.ddd": the point is skipped, anything after the fifth character is ignored.
    const char digits[4] = {t[0], t[2], t[3], t[4]};
    int value = 0;
    const auto [end, ec] = std::from_chars(digits, digits + 4, value);
    if (ec != std::errc() || end != digits + 4) return -1;
    return value;
}

bool Is_Newer_Version(std::string_view answer, std::string_view program_version) {
    const std::string_view text = trim(answer);
    if (text.empty() || upper(text) == Unknown_Version) return false;
    const int ours = Conv_Version(program_version);
    const int theirs = Conv_Version(text);
    return ours != -1 && theirs != -1 && theirs > ours;
}

std::string Version_Url(std::string_view web_server, std::string_view sw_code) {
    return "http://" + std::string(web_server) + std::string(Version_Path) + "?nomesw=" + std::string(sw_code);
}

}  // namespace fw
