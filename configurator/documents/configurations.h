#pragma once
// Configurations: one folder per configuration below PROJECTS, created with its bin folder, listed
// for the open dialog, and found again by name without regard to the case of a to z.
#include <string>
#include <string_view>
#include <vector>

#include "configuration_files.h"

namespace fw {

// Language texts of the create dialog's refusals.
inline constexpr int Text_Name_Not_Valid = 105;    // "Error! Name project is not valid"
inline constexpr int Text_Folder_Exists = 106;     // "... because directory already exists"
inline constexpr int Text_Name_Empty = 107;        // "Error! Name Project is not valid"

struct New_Configuration {
    int error_text = 0;   // 0 when created, else the language text to show
    std::string reason;   // why, in words, for the console and the tests
    std::string Dir_Conf; // the new folder when created

    bool ok() const { return error_text == 0; }
};

// The name must stay one folder inside PROJECTS, valid on Windows too, since configurations are
// carried between machines: no path separator, not "." or "..", none of < > : " | ? * and no
// control character, and no blank or full stop at its end (Windows drops those, so the folder
// made would not be the one Dir_Conf names and every save into it would fail).
bool Is_Valid_Configuration_Name(std::string_view name);

// A folder of that name exists in Dir_Projects, letters a to z compared without case, as a
// Windows file system sees it.
bool Configuration_Exists(const std::string& Dir_Projects, std::string_view name);

// Checks the name as typed (not trimmed) in order: empty (107), refused name (105), existing folder
// (106); then creates the folder (105 when the file system refuses it) and its bin folder (a bin
// folder that cannot be made is not reported: the configuration exists all the same).
New_Configuration Create_Configuration(const std::string& Dir_Projects, const std::string& name);

// The configuration folders in Dir_Projects (files left out). Sorted by name without regard to
// case, the order Windows lists them in; an unreadable or missing folder gives an empty list.
std::vector<std::string> List_Configurations(const std::string& Dir_Projects);

// Index of the first name equal to snc, a to z compared without case, or -1.
int Search_Open_Conf(const std::vector<std::string>& SL, std::string_view snc);

// The configuration name that Dir_Conf names inside Dir_Projects; empty while none is open.
std::string Current_Conf_Name(const std::string& Dir_Projects, const std::string& Dir_Conf);

}  // namespace fw
