#pragma once
// The shipped catalogue file read a second, plainer way (columns split at tabs, no conversions), so
// the tests hold the reader against the catalogue itself rather than against numbers copied here.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"

namespace fw::test {

struct Raw_Definition {
    std::vector<std::string> columns;               // P, pgn, type, length, priority, interval, name
    std::vector<std::vector<std::string>> fields;   // F, offset, length, resolution, signed, unit, type, match, name
};

inline std::vector<std::string> columns_of(const std::string& line) {
    std::vector<std::string> columns;
    std::stringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) columns.push_back(c);
    return columns;
}

inline std::string catalogue_text() {
    std::ifstream in(FW_CATALOGUE_FILE, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << FW_CATALOGUE_FILE;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every definition of the PGN as the file lists it, in file order.
inline std::vector<Raw_Definition> raw_definitions(std::uint32_t pgn) {
    std::vector<Raw_Definition> found;
    std::stringstream in(catalogue_text());
    bool mine = false;
    for (std::string line; std::getline(in, line);) {
        const auto c = columns_of(line);
        if (c.empty()) continue;
        if (c[0] == "P") {
            mine = c[1] == std::to_string(pgn);
            if (mine) found.push_back({c, {}});
        } else if (c[0] == "F" && mine) {
            found.back().fields.push_back(c);
        }
    }
    return found;
}

inline const catalogue::Catalogue& shipped_catalogue() {
    static const catalogue::Catalogue c = [] {
        auto read = catalogue::Catalogue::Read(FW_CATALOGUE_FILE);
        EXPECT_TRUE(read) << read.message();
        return read ? read.value() : catalogue::Catalogue();
    }();
    return c;
}

}  // namespace fw::test
