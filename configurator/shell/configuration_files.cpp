/*
 * Turns a folder name into the paths of its five documents, listed in the order in which the
 * struct declares its members.
 */
#include "configuration_files.h"

#include "file_io.h"

namespace fw {

Configuration_Files Configuration_Files::in(const std::string& dir_conf) {
    if (dir_conf.empty()) return {};
    return {join_path(dir_conf, ParGen_File_Name), join_path(dir_conf, RCobDef_File_Name),
            join_path(dir_conf, TCobDef_File_Name), join_path(dir_conf, RInfoCob_File_Name),
            join_path(dir_conf, TInfoCob_File_Name)};
}

}  // namespace fw
