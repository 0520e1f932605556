/*
 * Builds the catalogue file's path and keeps one catalogue in memory, replaced when another path
 * is asked for.
 */
#include "catalogue_store.h"

#include "file_io.h"

namespace fw::catalogue {

std::string Catalogue_Path(std::string_view app_dir) { return join_path(join_path(app_dir, Catalogue_Folder_Name), File_Name); }

const Catalogue& Catalogue_Store::Get(const std::string& path) {
    if (loaded_ && path == path_) return catalogue_;
    // Set before reading, so a failed path is not tried again.
    loaded_ = true;
    path_ = path;
    auto read = Catalogue::Read(path);
    fault_ = read ? std::string() : read.message();
    catalogue_ = read ? std::move(read.value()) : Catalogue();
    return catalogue_;
}

}  // namespace fw::catalogue
