#pragma once
// The languages the options dialog offers: the language files in the LANGUAGE folder, and the
// pages of six slots they are shown on.
#include <string>
#include <string_view>
#include <vector>

namespace fw {

inline constexpr int Lang_Slots_Per_Page = 6;
inline constexpr const char* Default_Flag_File = "DefaultFlag.bmp";
inline constexpr const char* Flag_File_Extension = ".bmp";

// File names (with ".lng") of the language files in the folder, sorted without regard to letter
// case. An extension in other capitals (".LNG") counts where the file system ignores case, since
// the language is then loaded from it. Folders and read-only files are left out: a file without
// write permission for its owner counts as read-only (on Windows the read-only attribute clears
// that permission).
std::vector<std::string> Language_Files(const std::string& Dir_Language);

// The language a file name stands for: the name without its extension ".lng".
std::string Language_Of_File(std::string_view file_name);

// The flag picture of a language: "<name>.bmp", else DefaultFlag.bmp, else empty (no picture).
std::string Flag_File(const std::string& Dir_Language, const std::string& language);

// What one page of the language tab shows.
struct Lang_Page {
    int pages = 0;         // (files + 5) / 6; 0 without files
    int first = 0;         // index in the file list of slot 1
    int count = 0;         // slots shown, 0 to 6
    bool prev_visible = false;
    bool next_visible = false;
};
Lang_Page Lang_Page_Of(int page, int file_count);

}  // namespace fw
