/*
 * Creates, lists and finds configuration folders directly below a projects folder, and keeps no
 * state between calls. Create_Configuration starts with Check_Configuration_Name, which tests the
 * spelling of the name and then looks for a clash on disk, and it makes a folder only when that
 * result is ok. List_Configurations reads the folder afresh for the clash check and for the open
 * dialog, and the lookups by name share one ASCII case rule.
 */
#include "configurations.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "file_io.h"

namespace fw {

namespace fs = std::filesystem;

namespace {

// Changes A to Z only and ignores the locale, so the bytes of a multi-byte UTF-8 letter pass
// through untouched.
char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes must be compared first: this form of std::equal reads as many characters from b as
    // a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

bool less_ignoring_case(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower_ascii(x) < lower_ascii(y); });
}

}  // namespace

bool Is_Valid_Configuration_Name(std::string_view name) {
    if (name.empty()) return false;
    // Windows drops a blank or full stop at the end of a folder name; "." and ".." end so too.
    if (name.back() == ' ' || name.back() == '.') return false;
    for (const char c : name) {
        // Without the cast, a signed char would make UTF-8 bytes such as 0xC3 negative (-61), and
        // accented names would be refused.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos) return false;
    }
    return true;
}

bool Configuration_Exists(const std::string& Dir_Projects, std::string_view name) {
    // The direct probe settles an exact match; the scan below finds "boat" for "Boat" where the
    // file system tells the two apart.
    if (folder_exists(join_path(Dir_Projects, name))) return true;
    for (const std::string& existing : List_Configurations(Dir_Projects)) {
        if (equal_ignoring_case(existing, name)) return true;
    }
    return false;
}

// Creates nothing: on success Dir_Conf is only the proposed path, and each refusal leaves it
// empty.
New_Configuration Check_Configuration_Name(const std::string& Dir_Projects, const std::string& name) {
    New_Configuration out;
    if (name.empty()) {
        out.error_text = Text_Name_Empty;
        out.reason = "the name is empty";
        return out;
    }
    if (!Is_Valid_Configuration_Name(name)) {
        out.error_text = Text_Name_Not_Valid;
        out.reason = "\"" + name + "\" is not a folder name: no / \\ < > : \" | ? *, no control character, no blank or full stop at the end";
        return out;
    }
    if (Configuration_Exists(Dir_Projects, name)) {
        out.error_text = Text_Folder_Exists;
        out.reason = "a configuration named \"" + name + "\" already exists in " + Dir_Projects;
        return out;
    }
    out.Dir_Conf = join_path(Dir_Projects, name);
    return out;
}

New_Configuration Create_Configuration(const std::string& Dir_Projects, const std::string& name) {
    New_Configuration out = Check_Configuration_Name(Dir_Projects, name);
    if (!out.ok()) return out;
    const std::string dir = out.Dir_Conf;
    // Emptied until the folder is made, so a failed creation does not hand back a path.
    out.Dir_Conf.clear();
    std::error_code ec;
    // One level only: a missing PROJECTS folder is a failure, not something to make here.
    if (!fs::create_directory(utf8_path(dir), ec) || ec) {
        out.error_text = Text_Name_Not_Valid;
        out.reason = dir + ": cannot create the folder: " + (ec ? ec.message() : std::string("it already exists"));
        return out;
    }
    std::error_code ignored;
    fs::create_directories(utf8_path(join_path(dir, Bin_Folder_Name)), ignored);
    out.Dir_Conf = dir;
    return out;
}

std::vector<std::string> List_Configurations(const std::string& Dir_Projects) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(utf8_path(Dir_Projects), ec);
    // An error while stepping ends the loop and keeps the names read so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind_ec;
        if (it->is_directory(kind_ec)) names.push_back(path_utf8(it->path().filename()));
    }
    std::stable_sort(names.begin(), names.end(), less_ignoring_case);
    return names;
}

int Search_Open_Conf(const std::vector<std::string>& SL, std::string_view snc) {
    for (std::size_t i = 0; i < SL.size(); ++i) {
        if (equal_ignoring_case(SL[i], snc)) return static_cast<int>(i);
    }
    return -1;
}

std::string Current_Conf_Name(const std::string& Dir_Projects, const std::string& Dir_Conf) {
    if (Dir_Conf.empty()) return {};
    const fs::path conf = utf8_path(Dir_Conf);
    // Compares the paths as written, without asking the disk, so both must spell the projects
    // folder alike.
    if (conf.parent_path() != utf8_path(Dir_Projects)) return {};
    return path_utf8(conf.filename());
}

}  // namespace fw
