#pragma once
// The register list for whoever programs the Modbus master: one line per register of both maps,
// receive first, then transmit, each by register index, with the frame it belongs to and the bytes
// it takes. Written as CSV (RFC 4180, UTF-8, for spreadsheets) or as one self-contained HTML page
// that prints on A4.
#include <string>
#include <string_view>
#include <vector>

#include "catalogue.h"
#include "register_maps.h"
#include "result.h"

namespace fw {

struct Register_Line {
    Map_Direction direction = Map_Direction::receive;
    std::string Index;      // decimal when it reads as a register index, else the text as stored
    int frame_row = 0;      // the frame's row in its frame table, from 1 (NrPdo)
    std::string PGN;        // as the editor lists it, with the data page folded in
    std::string Source_Address;
    std::string Priority;   // transmit only
    int HiPart = 0;         // 0 none, k byte k of the frame
    int LoPart = 0;
    bool Write = false;     // transmit only: the frame is sent when the master writes the register
    std::string Mnemonic;
    // From the catalogue, what the register's bytes carry; several fields separated by "; ", all
    // empty when the catalogue does not know the PGN.
    std::string Field;   // the fields' names
    std::string Bits;    // the bits of each field the register holds: "0-15 of 16", "8-15 of 16 (bytes swapped)"
    std::string Scale;   // the resolution: value = raw x scale
    std::string Unit;
    std::string Signed;  // "yes" / "no"

    bool operator==(const Register_Line&) const = default;
};

// The lines of both maps: receive before transmit, by register index within a direction (indexes
// that are not numbers after all others), registers with equal indexes in map order. With a
// catalogue, each line says which fields the register's bytes carry.
std::vector<Register_Line> Register_List(const Register_Map& receive, const Register_Map& transmit,
                                         const catalogue::Catalogue* c = nullptr);

enum class Export_Format { csv, html };

// HTML for a file ending in .html or .htm (any case), else CSV.
Export_Format Export_Format_Of(std::string_view path);

// A header line, then one line per register, CR LF line ends, after a UTF-8 byte-order mark so that
// spreadsheets take the text as UTF-8. Texts from the documents that a spreadsheet would take for a
// formula (starting with = + - @, a tab or CR) are written with a leading apostrophe.
std::string Register_List_CSV(const std::vector<Register_Line>& lines);
// One page titled with the configuration's name, every text escaped, no outside resources.
std::string Register_List_HTML(const std::vector<Register_Line>& lines, const std::string& configuration_name);

// Writes the list in the format, replacing the file only once the new one is complete.
Result Export_Register_List(const std::string& path, Export_Format format, const std::vector<Register_Line>& lines,
                            const std::string& configuration_name);

}  // namespace fw
