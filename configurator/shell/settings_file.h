#pragma once
// Framewright.xml: read at start-up, written by Save_Setting.
#include <string>

#include "UComon.h"
#include "result.h"

namespace fw {

// A missing file, or one that is not XML, gives the defaults; a missing element gives its own
// default and leaves the others alone.
Settings Read_Settings(const std::string& path);
std::string Settings_Text(const Settings& settings);
Result Save_Setting(const std::string& path, const Settings& settings);

}  // namespace fw
