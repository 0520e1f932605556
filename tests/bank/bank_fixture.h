#pragma once
// A temporary project folder, document writers for it, and a reader of bank images that knows the
// layout by its own hand-written offsets (it shares nothing with the library's layout code).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document.h"

namespace bank_test {

namespace fs = std::filesystem;
using Fields = fw::doc::Fields;

// Offsets of the image, written out by hand.
constexpr std::size_t image_size = 83968;
constexpr std::size_t rx_frame(std::size_t n) { return 0x00000 + 32 * n; }
constexpr std::size_t tx_frame(std::size_t n) { return 0x02000 + 32 * n; }
constexpr std::size_t rx_entry(std::size_t n) { return 0x04000 + 8 * n; }
constexpr std::size_t tx_entry(std::size_t n) { return 0x0C000 + 8 * n; }
constexpr std::size_t param(std::size_t offset) { return 0x14000 + offset; }

struct Image {
    std::vector<std::uint8_t> bytes;

    std::uint8_t u8(std::size_t at) const { return bytes.at(at); }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(bytes.at(at) | bytes.at(at + 1) << 8); }
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes.at(at)) | static_cast<std::uint32_t>(bytes.at(at + 1)) << 8 |
               static_cast<std::uint32_t>(bytes.at(at + 2)) << 16 | static_cast<std::uint32_t>(bytes.at(at + 3)) << 24;
    }
    // Offset of the first non-zero byte in [from, to), or -1 when all are zero.
    long first_nonzero(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to; ++i) {
            if (bytes.at(i) != 0) return static_cast<long>(i);
        }
        return -1;
    }
    std::vector<std::uint8_t> slice(std::size_t at, std::size_t n) const {
        return {bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n)};
    }
};

inline std::vector<std::uint8_t> read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Sets an attribute, replacing it where the row already has one.
inline Fields with(Fields row, const Fields& changes) {
    for (const auto& [name, value] : changes) {
        bool found = false;
        for (auto& field : row) {
            if (field.first == name) {
                field.second = value;
                found = true;
            }
        }
        if (!found) row.emplace_back(name, value);
    }
    return row;
}

inline Fields without(Fields row, const std::string& name) {
    std::erase_if(row, [&](const auto& field) { return field.first == name; });
    return row;
}

// Rows as the frame table dialogs write them: a single frame, no flags.
inline Fields rx_frame_row(const std::string& pgn, const std::string& id, const Fields& changes = {}) {
    return with({{"DataPage", "0"}, {"PGN", pgn}, {"ID_DEV", id}, {"MultiFrame", "N"}, {"FastPacket", "N"},
                 {"StartByte", ""}, {"NByte", ""}, {"Delete", "N"}, {"OnRequest", "N"}, {"OnReq_Time", "0"},
                 {"Mnemonic", ""}},
                changes);
}

inline Fields tx_frame_row(const std::string& priority, const std::string& pgn, const std::string& id,
                           const Fields& changes = {}) {
    return with({{"Priority", priority}, {"DP", "0"}, {"PGN", pgn}, {"ID_DEV", id}, {"Trans_Prot", "N"},
                 {"Fast_Prot", "N"}, {"Max_Bytes", "8"}, {"Add_Num_Byte", "0"}, {"OnRequest", "N"},
                 {"OnDataChange", "N"}, {"OnTimer", "N"}, {"OnTimer_Time", "0"}, {"Mnemonic", ""}},
                changes);
}

inline Fields map_row(const std::string& index, const std::string& nr_pdo, const std::string& pos_comp) {
    return {{"Index", index}, {"NrPdo", nr_pdo}, {"PosComp", pos_comp}};
}

inline Fields tx_map_row(const std::string& index, const std::string& nr_pdo, const std::string& pos_comp,
                         const std::string& write) {
    return {{"Index", index}, {"NrPdo", nr_pdo}, {"PosComp", pos_comp}, {"Write_J1939", write}};
}

class ProjectFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("fw_bank_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir_ = fs::temp_directory_path() / name;
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bin");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string dir() const { return dir_.string(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    fs::path bank_file() const { return dir_ / "bin" / "bank.bin"; }

    void write_text(const std::string& name, const std::string& text) const {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    void write_pargen(const Fields& parameters) const {
        ASSERT_TRUE(fw::doc::write_parameters(path("ParGen.xml"), "GeneralParameter", parameters));
    }
    void write_rcobdef(const std::vector<Fields>& rows) const {
        ASSERT_TRUE(fw::doc::write_rows(path("RCobDef.xml"), "COBID", rows));
    }
    void write_tcobdef(const std::vector<Fields>& rows) const {
        ASSERT_TRUE(fw::doc::write_rows(path("TCobDef.xml"), "COBID", rows));
    }
    void write_rinfocob(const std::vector<Fields>& rows) const {
        ASSERT_TRUE(fw::doc::write_rows(path("RInfoCob.xml"), "RInfoCob", rows));
    }
    // The current form: a Version element with Index "2", the rows under Rows.
    void write_tinfocob(const std::vector<Fields>& rows) const {
        pugi::xml_document doc;
        pugi::xml_node root = fw::doc::begin_document(doc, "TInfoCob");
        root.append_child("Version").append_attribute("Index").set_value("2");
        pugi::xml_node rows_node = root.append_child("Rows");
        for (const Fields& row : rows) fw::doc::append_row(rows_node, row);
        ASSERT_TRUE(fw::doc::save(doc, path("TInfoCob.xml")));
    }

    fs::path dir_;
};

}  // namespace bank_test
