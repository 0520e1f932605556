#pragma once
// A temporary project folder, document writers for it, and a reader of bank images that knows the
// layout by its own hand-written offsets (it shares nothing with the library's layout code).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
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

// The five documents of a configuration; a document left out is not written. A text given in
// `*_text` is written as it stands instead of rows (old forms, hand edits).
struct Documents {
    std::optional<Fields> pargen{};
    std::optional<std::vector<Fields>> rcobdef{}, tcobdef{}, rinfocob{}, tinfocob{};
    std::string tinfocob_text{};
};

// An installer's configuration: heading, GNSS position and product information received; heading,
// GNSS position, product information and battery status sent; registers both ways.
inline Documents realistic_documents() {
    Documents d;
    d.pargen = Fields{{"BaudRateCAN", "5"}, {"CANType", "0"}, {"TimeOut_Data", "10"}, {"TO_ModReg", "200"},
                      {"Peer_to_Peer", "0"}, {"NMEA2000_DEVICE_ID", "35"}, {"Filter_FECA", "1"},
                      {"TimeOut_FECA", "100"}, {"Serial", "1"}, {"Baud_Ser", "4"}, {"Par_Ser", "2"},
                      {"IDDev_Ser", "17"}};
    d.rcobdef = std::vector<Fields>{
        rx_frame_row("127250", "1", {{"DataPage", "1"}, {"Mnemonic", "Vessel Heading"}}),
        rx_frame_row("129029", "2",
                     {{"DataPage", "1"}, {"FastPacket", "Y"}, {"StartByte", "8"}, {"NByte", "16"},
                      {"Mnemonic", "GNSS Position: latitude, longitude"}}),
        rx_frame_row("126996", "3",
                     {{"DataPage", "1"}, {"MultiFrame", "Y"}, {"StartByte", "5"}, {"NByte", "32"},
                      {"OnRequest", "Y"}, {"OnReq_Time", "5000"}, {"Mnemonic", "Product Information: model"}}),
        rx_frame_row("130306", "4", {{"DataPage", "1"}, {"Delete", "Y"}, {"Mnemonic", "Wind Data"}}),
    };
    d.rinfocob = std::vector<Fields>{
        map_row("0", "1", "196610"),     // heading: bytes 3 and 2
        map_row("1", "2", "131073"),     // latitude: bytes 2 and 1 of the kept bytes
        map_row("5", "9", "1"),          // names a frame the table does not have
        map_row("2", "3", "1"),          // model id: byte 1, low half only
        map_row("0x10", "4", "262144"),  // wind: byte 4, high half only
    };
    d.tcobdef = std::vector<Fields>{
        tx_frame_row("2", "127250", "35", {{"DP", "1"}, {"OnTimer", "Y"}, {"OnTimer_Time", "100"}}),
        tx_frame_row("6", "129029", "35",
                     {{"DP", "1"}, {"Fast_Prot", "Y"}, {"Max_Bytes", "43"}, {"OnDataChange", "Y"},
                      {"OnTimer_Time", "1000"}}),
        tx_frame_row("6", "126996", "35",
                     {{"DP", "1"}, {"Trans_Prot", "Y"}, {"Max_Bytes", "134"}, {"OnRequest", "Y"},
                      {"Add_Num_Byte", "2"}}),
        tx_frame_row("3", "127508", "35",
                     {{"DP", "1"}, {"Max_Bytes", "100"}, {"OnTimer", "Y"}, {"OnTimer_Time", "1000"}}),
    };
    d.tinfocob = std::vector<Fields>{
        tx_map_row("100", "1", "196610", "1"),
        tx_map_row("101", "2", "786443", "0"),
        tx_map_row("102", "3", "1", "0"),
        tx_map_row("103", "4", "327684", "1"),
    };
    return d;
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
    void write_documents(const Documents& d) const {
        if (d.pargen) write_pargen(*d.pargen);
        if (d.rcobdef) write_rcobdef(*d.rcobdef);
        if (d.tcobdef) write_tcobdef(*d.tcobdef);
        if (d.rinfocob) write_rinfocob(*d.rinfocob);
        if (d.tinfocob) write_tinfocob(*d.tinfocob);
        if (!d.tinfocob_text.empty()) write_text("TInfoCob.xml", d.tinfocob_text);
    }

    fs::path dir_;
};

}  // namespace bank_test
