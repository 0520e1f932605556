#pragma once
// Files that survive a power cut, not only a crash: the bytes reach the disk before the file is
// renamed into place, and the rename itself reaches the disk before the caller hears of success.
// One source file per OS.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace fw::platform {

// Empty when the step succeeded; otherwise the system's reason.
struct Disk_Result {
    std::string reason;
    explicit operator bool() const { return reason.empty(); }
};

// Creates `file` (emptying one that is there), writes `bytes`, and returns once the system has put
// them on the disk.
Disk_Result write_flushed(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

// Renames `from` over `to`, replacing it, and returns once the new name is on the disk.
Disk_Result replace_flushed(const std::filesystem::path& from, const std::filesystem::path& to);

// Renames `from` (a file or a folder) to `to` only while nothing stands there: an existing file or
// folder, even an empty one, is never replaced, also when it appears between a check and the rename.
// Returns once the new name is on the disk.
Disk_Result rename_new_flushed(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace fw::platform
