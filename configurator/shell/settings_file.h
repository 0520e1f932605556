#pragma once
// Framewright.xml: read at start-up, written by Save_Setting.
#include <cstdint>
#include <span>
#include <string>

#include "UComon.h"
#include "result.h"

namespace fw {

// A missing file, or one that is not XML, gives the defaults; a missing element gives its own
// default and leaves the others alone.
Settings Read_Settings(const std::string& path);
// The same from the file's bytes.
Settings Parse_Settings(std::span<const std::uint8_t> bytes);
std::string Settings_Text(const Settings& settings);
Result Save_Setting(const std::string& path, const Settings& settings);

}  // namespace fw
