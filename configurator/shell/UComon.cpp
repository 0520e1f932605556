/*
 * Derives the configurator's folders and file paths from two roots, Dir_App and Dir_Conf.
 * Setup_Folders must run before settings_file is used, and Set_Files again whenever Dir_Conf
 * changes.
 */
#include "UComon.h"

#include <filesystem>
#include <system_error>

#include "app_folders.h"
#include "file_io.h"

namespace fw {

std::string Comon::settings_file() const { return join_path(Dir_App, Settings_File_Name); }

void Setup_Folders(Comon& comon, const std::string& dir_app) {
    comon.Dir_App = dir_app;
    comon.Dir_Master = join_path(dir_app, Master_Folder_Name);
    comon.Dir_Projects = join_path(dir_app, Projects_Folder_Name);
    comon.Dir_Language = join_path(dir_app, Language_Folder_Name);
    for (const std::string* dir : {&comon.Dir_Master, &comon.Dir_Projects, &comon.Dir_Language}) {
        std::error_code ignored;
        // Creates one level only, so dir_app itself must exist. A folder already there is no
        // error.
        std::filesystem::create_directory(utf8_path(*dir), ignored);
    }
}

// Assigns the Configuration_Files base alone; the settings and folders in comon keep their values.
void Set_Files(Comon& comon) { static_cast<Configuration_Files&>(comon) = Configuration_Files::in(comon.Dir_Conf); }

}  // namespace fw
