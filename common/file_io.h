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

// UTF-8 text to a path and back, the same on every platform (Windows paths are UTF-16 inside).
std::filesystem::path utf8_path(std::string_view utf8);
std::string path_utf8(const std::filesystem::path& path);

// Joins a folder and a name with the platform's separator; no separator at the end. Every
// separator of the result is the platform's own (on Windows a '/' in the folder becomes a backslash).
std::string join_path(std::string_view folder, std::string_view name);

bool file_exists(std::string_view path);
bool folder_exists(std::string_view path);

Expected<std::vector<std::uint8_t>> read_file(std::string_view path);

// Writes to a temporary file beside the target and renames it over the target, so a failed write
// (full disk, no rights, crash) never leaves a half-written file; the previous file then stays.
Result write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes);
Result write_file_atomic(std::string_view path, std::string_view text);

}  // namespace fw
