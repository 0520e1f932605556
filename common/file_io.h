#pragma once
// Whole-file reads and crash-safe whole-file writes, with paths given as UTF-8 text.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fw {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): only such text can
// become a path on Windows, where paths are UTF-16.
bool is_utf8(std::string_view text);

// UTF-8 text to a path and back, the same on every platform (Windows paths are UTF-16 inside).
std::filesystem::path utf8_path(std::string_view utf8);
std::string path_utf8(const std::filesystem::path& path);

// Joins a folder and a name with the platform's separator; no separator at the end. Every
// separator of the result is the platform's own (on Windows a '/' in the folder becomes a backslash).
std::string join_path(std::string_view folder, std::string_view name);

bool file_exists(std::string_view path);
bool folder_exists(std::string_view path);
// Anything at all stands at the path (a file, a folder, a device).
bool path_exists(std::string_view path);

// Ok for a regular file; otherwise says what stands there instead (nothing, a folder, a device).
Result check_regular_file(std::string_view path);

// The whole of a regular file; anything else (a folder, a device) is refused with the reason.
Expected<std::vector<std::uint8_t>> read_file(std::string_view path);

// Writes to a temporary file beside the target, flushes it to the disk and renames it over the
// target, so a failed write (full disk, no rights, a crash, a power cut) never leaves a half-written
// or empty file: the previous file then stays. A read-only target is refused, as Windows refuses
// it. Temporary files of the same target that a killed write left behind are removed.
// Writes of one file from two processes at once are not supported: one of them may fail.
Result write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes);
Result write_file_atomic(std::string_view path, std::string_view text);

// A file as it stood, to be put back when a save that changes several files fails half-way, so
// that the files stay consistent with each other.
class File_Snapshot {
public:
    // The file's bytes, or that there was no file; a file that exists but cannot be read fails.
    static Expected<File_Snapshot> take(std::string_view path);
    // Writes the bytes back (crash-safe), or removes the file when there was none.
    Result restore() const;

private:
    std::string path_;
    bool existed_ = false;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace fw
