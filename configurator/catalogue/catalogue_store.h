#pragma once
// The application's catalogue file, read on first use: the configurator starts as fast without it,
// and a missing or unreadable file leaves the catalogue empty with the reason kept for whoever asks.
#include <string>
#include <string_view>

#include "app_folders.h"
#include "catalogue.h"

namespace fw::catalogue {

inline constexpr const char* File_Name = "pgns.txt";

// <application folder>/CATALOGUE/pgns.txt
std::string Catalogue_Path(std::string_view app_dir);

class Catalogue_Store {
public:
    // The catalogue of the file, read the first time it is asked for and again only for another
    // path. A file that cannot be read gives an empty catalogue.
    const Catalogue& Get(const std::string& path);
    // Why the file last read gave an empty catalogue (its path and the reason); "" when it did not.
    const std::string& Fault() const { return fault_; }

private:
    bool loaded_ = false;
    std::string path_;
    Catalogue catalogue_;
    std::string fault_;
};

}  // namespace fw::catalogue
