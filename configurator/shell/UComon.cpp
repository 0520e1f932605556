#include "UComon.h"

#include <filesystem>
#include <system_error>

#include "file_io.h"

namespace fw {

std::string Comon::settings_file() const { return join_path(Dir_App, Settings_File_Name); }

void Setup_Folders(Comon& comon, const std::string& dir_app) {
    comon.Dir_App = dir_app;
    comon.Dir_Master = join_path(dir_app, "MASTER");
    comon.Dir_Projects = join_path(dir_app, "PROJECTS");
    comon.Dir_Language = join_path(dir_app, "LANGUAGE");
    for (const std::string* dir : {&comon.Dir_Master, &comon.Dir_Projects, &comon.Dir_Language}) {
        std::error_code ignored;
        std::filesystem::create_directory(utf8_path(*dir), ignored);
    }
}

void Set_Files(Comon& comon) {
    const auto in_conf = [&](const char* name) { return comon.Dir_Conf.empty() ? std::string() : join_path(comon.Dir_Conf, name); };
    comon.File_ParGen = in_conf("ParGen.xml");
    comon.File_RCobDef = in_conf("RCobDef.xml");
    comon.File_TCobDef = in_conf("TCobDef.xml");
    comon.File_RInfoCob = in_conf("RInfoCob.xml");
    comon.File_TInfoCob = in_conf("TInfoCob.xml");
}

}  // namespace fw
