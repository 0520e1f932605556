// Linux names the running program's file in /proc/self/exe, whatever folder it was started from
// and however it was found (argv[0] may be a bare name looked up in PATH).
#include "program_folder.h"

#include <filesystem>
#include <system_error>

namespace fw::platform {

std::string Program_Folder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

}  // namespace fw::platform
