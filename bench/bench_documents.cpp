/*
 * Writes a synthetic configuration to disk and loads documents back with pugixml. Both frame
 * tables are collected as rows of fields and written whole, while the transmit map is built node
 * by node in memory and saved last. The folder for each register count is remembered for the life
 * of the process, so later calls return its path without touching the disk.
 */
#include "bench_documents.h"

#include <filesystem>
#include <map>
#include <vector>

#include <pugixml.hpp>

#include "document.h"

namespace fw::bench {

namespace fs = std::filesystem;
using doc::Fields;

std::string Largest_Configuration(int registers) {
    static std::map<int, std::string> written;
    if (const auto found = written.find(registers); found != written.end()) return found->second;
    const fs::path p = fs::temp_directory_path() / ("fw_bench_configuration_" + std::to_string(registers));
    // Clears what an earlier run left behind, since the map above knows only this process.
    fs::remove_all(p);
    fs::create_directories(p / "bin");
    const auto at = [&](const char* name) { return (p / name).string(); };
    doc::write_parameters(at("ParGen.xml"), "GeneralParameter",
                          {{"BaudRateCAN", "5"}, {"CANType", "0"}, {"TimeOut_Data", "5"}, {"TO_ModReg", "100"},
                           {"Peer_to_Peer", "0"}, {"NMEA2000_DEVICE_ID", "35"}, {"Filter_FECA", "1"},
                           {"TimeOut_FECA", "50"}, {"Serial", "1"}, {"Baud_Ser", "7"}, {"Par_Ser", "0"},
                           {"IDDev_Ser", "1"}});
    std::vector<Fields> rx, tx, rmap;
    for (int i = 0; i < Frames; ++i) {
        const std::string pgn = std::to_string(126976 + i);
        const std::string sa = std::to_string(i % 254);
        rx.push_back({{"DataPage", "1"}, {"PGN", pgn}, {"ID_DEV", sa}, {"MultiFrame", "N"}, {"FastPacket", "N"},
                      {"StartByte", "1"}, {"NByte", "8"}, {"Delete", "N"}, {"OnRequest", "N"},
                      {"OnReq_Time", "1000"}, {"Mnemonic", "Frame " + pgn}});
        tx.push_back({{"Priority", "6"}, {"DP", "1"}, {"PGN", pgn}, {"ID_DEV", "35"}, {"Trans_Prot", "N"},
                      {"Fast_Prot", "N"}, {"Max_Bytes", "8"}, {"Add_Num_Byte", "0"}, {"OnRequest", "N"},
                      {"OnDataChange", "Y"}, {"OnTimer", "Y"}, {"OnTimer_Time", "1000"}, {"Mnemonic", "Frame " + pgn}});
    }
    doc::write_rows(at("RCobDef.xml"), "COBID", rx);
    doc::write_rows(at("TCobDef.xml"), "COBID", tx);
    pugi::xml_document tmap;
    pugi::xml_node rows = doc::begin_document(tmap, "TInfoCob");
    rows.append_child("Version").append_attribute("Index").set_value("2");
    // From here the handle means the Rows element, so registers become its children and Version
    // stays its sibling.
    rows = rows.append_child("Rows");
    for (int i = 0; i < registers; ++i) {
        // Divides by the constant Registers, not the parameter, so entry i keeps its frame in a
        // smaller map: 0 to 16 give frame 1, 17 gives 2 and 4095 gives 250.
        const std::string frame = std::to_string(1 + i * Frames / Registers);
        // Two byte positions from 1 to 8 packed into one number, the second following the first
        // and wrapping: i = 0 gives 65538 (1 and 2), i = 7 gives 524289 (8 and 1).
        const std::string pos = std::to_string((1 + i % 8) * 65536 + 1 + (i + 1) % 8);
        rmap.push_back({{"Index", std::to_string(i)}, {"NrPdo", frame}, {"PosComp", pos}});
        doc::append_row(rows, {{"Index", std::to_string(i)}, {"NrPdo", frame}, {"PosComp", pos},
                               {"Write_J1939", std::to_string(i % 2)}});
    }
    doc::write_rows(at("RInfoCob.xml"), "RInfoCob", rmap);
    doc::save(tmap, at("TInfoCob.xml"));
    return written[registers] = p.string();
}

void Parse_Documents(const std::vector<std::string>& paths, benchmark::State& state) {
    for (const std::string& path : paths) {
        // A new document for each path, so allocating and freeing its tree count in the caller's
        // timing.
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(path.c_str());
        if (!r) state.SkipWithError(r.description());
        benchmark::DoNotOptimize(doc.first_child());
    }
}

}  // namespace fw::bench
