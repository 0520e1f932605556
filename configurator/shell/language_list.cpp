#include "language_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "ULanguage.h"
#include "file_io.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return s;
}

// Names equal but for letter case keep a fixed order.
bool less_ignoring_case(const std::string& a, const std::string& b) {
    const std::string la = lower(a), lb = lower(b);
    return la != lb ? la < lb : a < b;
}

bool ends_with_ignoring_case(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && lower(std::string(s.substr(s.size() - tail.size()))) == lower(std::string(tail));
}

// The loader opens "<name>.lng". A file whose extension is written otherwise is taken only where
// that name reaches the same file, as on Windows, whose file systems ignore letter case.
bool loader_finds(const fs::path& file) {
    if (file.extension() == utf8_path(Language_File_Extension)) return true;
    fs::path as_loaded = file;
    as_loaded.replace_extension(utf8_path(Language_File_Extension));
    std::error_code ec;
    return fs::equivalent(file, as_loaded, ec) && !ec;
}

}  // namespace

std::vector<std::string> Language_Files(const std::string& Dir_Language) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(utf8_path(Dir_Language), ec)) {
        const std::string name = path_utf8(e.path().filename());
        if (!ends_with_ignoring_case(name, Language_File_Extension) || name.size() == 4) continue;
        if (!loader_finds(e.path())) continue;
        std::error_code status_ec;
        const fs::file_status status = e.status(status_ec);
        if (status_ec || !fs::is_regular_file(status)) continue;
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), less_ignoring_case);
    return names;
}

std::string Language_Of_File(std::string_view file_name) {
    const std::size_t ext = std::string_view(Language_File_Extension).size();
    return std::string(file_name.substr(0, file_name.size() >= ext ? file_name.size() - ext : 0));
}

std::string Flag_File(const std::string& Dir_Language, const std::string& language) {
    const std::string own = join_path(Dir_Language, language + Flag_File_Extension);
    if (file_exists(own)) return own;
    const std::string fallback = join_path(Dir_Language, Default_Flag_File);
    if (file_exists(fallback)) return fallback;
    return {};
}

Lang_Page Lang_Page_Of(int page, int file_count) {
    Lang_Page p;
    p.pages = (file_count + Lang_Slots_Per_Page - 1) / Lang_Slots_Per_Page;
    p.first = (page - 1) * Lang_Slots_Per_Page;
    p.count = std::clamp(file_count - p.first, 0, Lang_Slots_Per_Page);
    p.prev_visible = page > 1;
    // Without files there are 0 pages, so the button shows on page 1 but leads nowhere.
    p.next_visible = page != p.pages;
    return p;
}

}  // namespace fw
