/*
 * Turns the receive and transmit register maps into one sorted list of lines and renders that list
 * as CSV or HTML text. Register_List collects the lines through add_map, which pairs each with a
 * sort key and, when the catalogue has a definition for the frame's PGN, lets describe fill the
 * catalogue columns; the keys are dropped after sorting. Both writers take their cells from
 * fields_of, so cell order is settled there and has to agree with Columns. Export_Register_List
 * picks the writer and hands the finished text to write_file_atomic.
 */
#include "register_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "byte_fields.h"
#include "file_io.h"
#include "pgn_catalogue.h"

namespace fw {

namespace {

// The catalogue's columns stand after the first ten, which keep their order and format.
constexpr std::array<const char*, 15> Columns = {"Direction", "Register",  "Frame",    "PGN",           "Source Address",
                                                 "Priority",  "High Byte", "Low Byte", "Send on Write", "Mnemonic",
                                                 "Field",     "Bits",      "Scale",    "Unit",          "Signed"};
constexpr const char* Utf8_Byte_Order_Mark = "\xEF\xBB\xBF";
constexpr const char* Csv_Line_End = "\r\n";

const char* direction_word(Map_Direction d) { return d == Map_Direction::transmit ? "transmit" : "receive"; }
std::string byte_word(int byte) { return byte == 0 ? "none" : std::to_string(byte); }

// The fields of a line in column order; the texts that come from the documents are marked.
struct Field {
    std::string text;
    // Read only by csv_field, to decide on the apostrophe; the HTML writer escapes every cell
    // regardless.
    bool from_document;
};
// The order must match Columns entry by entry, and numeric_column relies on the same positions.
// The array's size catches an entry too many, but a forgotten one still compiles, shifts the later
// cells and leaves the last column empty.
std::array<Field, Columns.size()> fields_of(const Register_Line& l) {
    // Send on Write stays empty on a receive line, which is different from a transmit line's "no".
    const bool transmit = l.direction == Map_Direction::transmit;
    return {{{direction_word(l.direction), false},
             {l.Index, true},
             {std::to_string(l.frame_row), false},
             {l.PGN, true},
             {l.Source_Address, true},
             {l.Priority, true},
             {byte_word(l.HiPart), false},
             {byte_word(l.LoPart), false},
             {transmit ? (l.Write ? "yes" : "no") : "", false},
             {l.Mnemonic, true},
             {l.Field, true},
             {l.Bits, false},
             {l.Scale, false},
             {l.Unit, true},
             {l.Signed, false}}};
}

// What one field of the register holds: its bits there, and whether the register's high half
// holds bits below those of its low half (the frame's bytes put in the wrong halves).
struct Field_In_Register {
    // Index into the definition's fields; describe also sorts by it.
    int field;
    int first_bit;
    int last_bit;
    int high_first_bit = -1;  // the lowest bit held by the high half, -1 when none
    int low_last_bit = -1;    // the highest bit held by the low half, -1 when none
};

// The catalogue's columns of a register of a frame whose byte 1 is message byte `first_byte`.
void describe(Register_Line& l, const catalogue::Definition& d, int first_byte) {
    // One entry per field, merged over both halves: if the low half's byte carries bits 0-7 of a
    // field and the high half's byte bits 8-15, the two become one entry with bits 0-15.
    std::vector<Field_In_Register> held;
    for (const auto& [part, high] : {std::pair{l.LoPart, false}, std::pair{l.HiPart, true}}) {
        if (part <= 0) continue;
        // Both counts start at 1, hence the minus one: with first_byte 3, part 2 is message byte
        // 4.
        for (const catalogue::Byte_Piece& p : catalogue::Pieces_In_Byte(d, first_byte + part - 1)) {
            auto it = std::find_if(held.begin(), held.end(), [&](const Field_In_Register& h) { return h.field == p.field; });
            // insert returns the iterator to use from here on, since growing the vector may move
            // its entries.
            if (it == held.end()) it = held.insert(held.end(), {p.field, p.first_bit, p.last_bit});
            it->first_bit = std::min(it->first_bit, p.first_bit);
            it->last_bit = std::max(it->last_bit, p.last_bit);
            if (high) it->high_first_bit = p.first_bit;
            else it->low_last_bit = p.last_bit;
        }
    }
    // Back to the definition's field order; the halves were visited low first, so fields could
    // otherwise appear in the order of the halves.
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.field < b.field; });
    for (std::size_t i = 0; i < held.size(); ++i) {
        const Field_In_Register& h = held[i];
        const catalogue::Field& f = d.fields[static_cast<std::size_t>(h.field)];
        // Needs the field in both halves. With bits 0-7 in the high half and 8-15 in the low, 0 <
        // 15 marks a swap; the right way round, 8 < 7 is false.
        const bool swapped = h.high_first_bit >= 0 && h.low_last_bit >= 0 && h.high_first_bit < h.low_last_bit;
        // One entry per field in every column, so the columns line up. Appended piece by piece:
        // GCC 12 at -O3 warns falsely on a literal joined to a string.
        if (i > 0) {
            // The separator is added even where a field has no text for the column, so a missing
            // unit still keeps its place.
            for (std::string* column : {&l.Field, &l.Bits, &l.Scale, &l.Unit, &l.Signed}) column->append("; ");
        }
        l.Field.append(f.name);
        l.Bits.append(std::to_string(h.first_bit)).append("-").append(std::to_string(h.last_bit)).append(" of ");
        l.Bits.append(std::to_string(f.bit_length)).append(swapped ? " (bytes swapped)" : "");
        l.Scale.append(f.resolution);
        l.Unit.append(f.unit);
        l.Signed.append(f.is_signed ? "yes" : "no");
    }
}

struct Sort_Key {
    int direction;
    // false sorts before true, which puts the numeric indexes first.
    bool not_a_number;
    std::int32_t value;
    // Empty for a numeric index, so that two texts read as the same number compare equal and keep
    // their map order.
    std::string text;
};
Sort_Key key_of(Map_Direction direction, const std::string& Ind_Mod) {
    const std::optional<std::int32_t> index = Register_Index(Ind_Mod);
    return {direction == Map_Direction::transmit ? 1 : 0, !index, index.value_or(0), index ? std::string() : Ind_Mod};
}
bool operator<(const Sort_Key& a, const Sort_Key& b) {
    return std::tie(a.direction, a.not_a_number, a.value, a.text) < std::tie(b.direction, b.not_a_number, b.value, b.text);
}

void add_map(std::vector<std::pair<Sort_Key, Register_Line>>& out, const Register_Map& map, Map_Direction direction,
             const catalogue::Catalogue* c) {
    const auto& frames = map.Lista_NMEA2000_Frame;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto pgn = Catalogue_Pgn(frames[f].PGN);
        // Stays null without a catalogue, without a usable PGN or when the lookup finds nothing;
        // the catalogue columns are then left empty.
        const catalogue::Definition* d = c != nullptr && pgn ? c->First(*pgn) : nullptr;
        for (const TMod_Reg& r : frames[f].Lista_Mod_Reg) {
            Register_Line l;
            l.direction = direction;
            const std::optional<std::int32_t> index = Register_Index(r.Ind_Mod);
            l.Index = index ? std::to_string(*index) : r.Ind_Mod;
            l.frame_row = static_cast<int>(f) + 1;
            l.PGN = frames[f].PGN;
            l.Source_Address = frames[f].Source_Address;
            if (direction == Map_Direction::transmit) l.Priority = frames[f].Priority;
            l.HiPart = r.HiPart;
            l.LoPart = r.LoPart;
            // Only a stored 1 counts as yes; other values read as no.
            l.Write = direction == Map_Direction::transmit && r.Write == 1;
            l.Mnemonic = frames[f].Mnemonic;
            if (d != nullptr) describe(l, *d, frames[f].First_Byte);
            // The key comes from the stored text in r, so it doesn't depend on l, which is moved
            // from here.
            out.emplace_back(key_of(direction, r.Ind_Mod), std::move(l));
        }
    }
}

// A spreadsheet runs a cell that starts with one of these as a formula.
bool looks_like_formula(const std::string& text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string csv_field(const Field& f) {
    // The apostrophe goes in before quoting, so it ends up inside the quotes: =A1,"x" is written
    // as "'=A1,""x""". A document text such as -1 gets one too.
    std::string text = f.from_document && looks_like_formula(f.text) ? "'" + f.text : f.text;
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Works in a single pass over the input, so the ampersands it writes are not escaped again. Bytes
// of multi-byte UTF-8 characters pass through unchanged.
std::string html_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// The table-header-group rule repeats the headings on each printed page, and the break rules keep
// a row from being split. The class names n and first-transmit must match those Register_List_HTML
// writes.
constexpr const char* Html_Style =
    "@page{size:A4 portrait;margin:12mm}"
    "body{font-family:sans-serif;font-size:9pt;margin:0}"
    "h1{font-size:14pt;margin:0 0 2mm}"
    "p{margin:0 0 4mm}"
    "table{border-collapse:collapse;width:100%}"
    "thead{display:table-header-group}"
    "tr{page-break-inside:avoid;break-inside:avoid}"
    "th,td{border:0.5pt solid #888;padding:1pt 3pt;text-align:left;vertical-align:top}"
    "th{background:#eee}"
    "td.n{text-align:right}"
    "tr.first-transmit td{border-top:1.5pt solid #444}";

// Columns whose values are numbers, right-aligned.
bool numeric_column(std::size_t column) { return column == 1 || column == 2 || column == 6 || column == 7; }

}  // namespace

std::vector<Register_Line> Register_List(const Register_Map& receive, const Register_Map& transmit,
                                         const catalogue::Catalogue* c) {
    std::vector<std::pair<Sort_Key, Register_Line>> keyed;
    add_map(keyed, receive, Map_Direction::receive, c);
    add_map(keyed, transmit, Map_Direction::transmit, c);
    // The sort has to be stable: registers with equal keys keep the order in which add_map
    // appended them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Register_Line> lines;
    lines.reserve(keyed.size());
    for (auto& k : keyed) lines.push_back(std::move(k.second));
    return lines;
}

Export_Format Export_Format_Of(std::string_view path) {
    std::string lower(path);
    // Lowers ASCII letters only, so the result doesn't depend on the locale.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    for (std::string_view ending : {".html", ".htm"}) {
        // The length is tested first because the subtraction would wrap around for a path shorter
        // than the ending.
        if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0) {
            return Export_Format::html;
        }
    }
    return Export_Format::csv;
}

// An empty list still gives the byte-order mark and the header line.
std::string Register_List_CSV(const std::vector<Register_Line>& lines) {
    std::string out = Utf8_Byte_Order_Mark;
    for (std::size_t c = 0; c < Columns.size(); ++c) {
        if (c > 0) out += ',';
        out += Columns[c];
    }
    out += Csv_Line_End;
    for (const Register_Line& l : lines) {
        const auto fields = fields_of(l);
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (c > 0) out += ',';
            out += csv_field(fields[c]);
        }
        out += Csv_Line_End;
    }
    return out;
}

std::string Register_List_HTML(const std::vector<Register_Line>& lines, const std::string& configuration_name) {
    const std::string name = html_escaped(configuration_name);
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + name +
                      ": Modbus registers</title>\n<style>" + Html_Style + "</style>\n</head>\n<body>\n<h1>" + name +
                      "</h1>\n<p>Modbus registers of the configuration: " + std::to_string(lines.size()) +
                      ", receive before transmit, each by register index.</p>\n<table>\n<thead><tr>";
    for (const char* c : Columns) out += std::string("<th>") + c + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    bool transmit_seen = false;
    for (const Register_Line& l : lines) {
        // True for one row at most. Its thicker top border divides the two directions only if the
        // lines come sorted, receive first, as Register_List returns them.
        const bool first_transmit = l.direction == Map_Direction::transmit && !transmit_seen;
        transmit_seen = transmit_seen || first_transmit;
        out += first_transmit ? "<tr class=\"first-transmit\">" : "<tr>";
        const auto fields = fields_of(l);
        for (std::size_t c = 0; c < fields.size(); ++c) {
            out += numeric_column(c) ? "<td class=\"n\">" : "<td>";
            out += html_escaped(fields[c].text);
            out += "</td>";
        }
        out += "</tr>\n";
    }
    return out + "</tbody>\n</table>\n</body>\n</html>\n";
}

Result Export_Register_List(const std::string& path, Export_Format format, const std::vector<Register_Line>& lines,
                            const std::string& configuration_name) {
    // The whole text is built in memory before the file is touched; the caller gets the write's
    // own result.
    const std::string text =
        format == Export_Format::html ? Register_List_HTML(lines, configuration_name) : Register_List_CSV(lines);
    return write_file_atomic(path, text);
}

}  // namespace fw
