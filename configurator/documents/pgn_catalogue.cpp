/*
 * Builds the texts that describe a PGN: a one-line summary, a tooltip and the names of the fields
 * in one message byte. Pgn_Line and Pgn_Tooltip take the same path: Catalogue_Pgn reads the typed
 * text, Lookup finds the definitions, and the first of them supplies type, length and timing. Text
 * that is no usable PGN gives an empty string, a number without a definition the not_known line.
 * Fixed words come from the caller's text function, names and figures from the catalogue.
 */
#include "pgn_catalogue.h"

#include "byte_fields.h"
#include "text_to_int.h"

namespace fw {

namespace {

// 131071, the largest 17-bit number: the data page bit and the 16 bits below it.
constexpr std::int32_t Max_Pgn = 0x1FFFF;

std::string range(int first, int last) { return std::to_string(first) + "-" + std::to_string(last); }

// "single frame, 8 bytes" and, for transmit, ", priority 2, every 100 ms".
std::string particulars(const catalogue::Definition& d, bool transmit, const Text_Of& text) {
    std::string line = Pgn_Type_Text(d.type, text) + ", ";
    // No blank is added between a number and its word here, so the language texts must bring their
    // own.
    line += d.length != catalogue::Unknown ? std::to_string(d.length) + text(cat_text::Bytes) : text(cat_text::Variable_Length);
    if (!transmit) return line;
    // Appended piece by piece: GCC 12 at -O3 warns falsely on a short literal joined to a string.
    if (d.priority != catalogue::Unknown) line.append(", ").append(text(cat_text::Priority)).append(std::to_string(d.priority));
    // A known interval wins over the irregular mark; with neither, the line says nothing about
    // timing.
    if (d.interval != catalogue::Unknown) {
        line.append(", ").append(text(cat_text::Every)).append(std::to_string(d.interval)).append(text(cat_text::Ms));
    } else if (d.irregular) {
        line.append(", ").append(text(cat_text::When_Needed));
    }
    return line;
}

// A fault that is not empty follows in brackets, so a PGN that is merely absent can be told from a
// catalogue that could not be read.
std::string not_known(std::uint32_t pgn, const std::string& fault, const Text_Of& text) {
    std::string line = text(cat_text::PGN) + std::to_string(pgn) + ": " + text(cat_text::Not_In_Catalogue);
    if (!fault.empty()) line.append(" (").append(text(cat_text::Unreadable)).append(fault).append(")");
    return line;
}

}  // namespace

std::optional<std::uint32_t> Catalogue_Pgn(std::string_view pgn_text) {
    // The fallback of -1 sends text that is no number through the same range test as a negative
    // one. 129025 passes, 131072 gives nullopt.
    const std::int32_t pgn = Text_To_Int_Def(pgn_text, -1);
    if (pgn < 0 || pgn > Max_Pgn) return std::nullopt;
    return static_cast<std::uint32_t>(pgn);
}

std::string Pgn_Type_Text(catalogue::Pgn_Type type, const Text_Of& text) {
    // There is no default case, so compilers can warn when a new type is not handled; such a value
    // would give an empty text.
    switch (type) {
        case catalogue::Pgn_Type::single: return text(cat_text::Single_Frame);
        case catalogue::Pgn_Type::fast: return text(cat_text::Fast_Packet);
        case catalogue::Pgn_Type::iso: return text(cat_text::Transport_Protocol);
        case catalogue::Pgn_Type::mixed: return text(cat_text::Single_Or_Fast);
    }
    return {};
}

std::string Pgn_Line(const catalogue::Catalogue& c, const std::string& fault, std::string_view pgn_text, bool transmit,
                     const Text_Of& text) {
    const auto pgn = Catalogue_Pgn(pgn_text);
    if (!pgn) return {};
    const auto found = c.Lookup(*pgn);
    if (found.empty()) return not_known(*pgn, fault, text);
    const catalogue::Definition& d = found.front();
    std::string line = text(cat_text::PGN) + std::to_string(*pgn) + ": " + d.name + "; " + particulars(d, transmit, text);
    // Counts the definitions beyond the one described: three found give 2 here.
    if (found.size() > 1) line.append("; ").append(std::to_string(found.size() - 1)).append(text(cat_text::More_Definitions));
    return line;
}

std::string Pgn_Tooltip(const catalogue::Catalogue& c, const std::string& fault, std::string_view pgn_text,
                        bool transmit, const Text_Of& text) {
    const auto pgn = Catalogue_Pgn(pgn_text);
    if (!pgn) return {};
    const auto found = c.Lookup(*pgn);
    if (found.empty()) return not_known(*pgn, fault, text);
    // The particulars are those of the first definition only; the lines below add the name of each
    // definition, the first included.
    std::string tip = text(cat_text::PGN) + std::to_string(*pgn) + ": " + particulars(found.front(), transmit, text);
    for (const catalogue::Definition& d : found) tip.append("\n").append(d.name);
    return tip;
}

std::string Byte_Fields_Text(const catalogue::Definition& d, int message_byte, const Text_Of& text) {
    std::string names;
    for (const catalogue::Byte_Piece& p : catalogue::Pieces_In_Byte(d, message_byte)) {
        // The piece holds an index into the fields of this same definition, so the pieces must
        // come from d.
        const catalogue::Field& f = d.fields[static_cast<std::size_t>(p.field)];
        if (!names.empty()) names += ", ";
        names += f.name;
        // A piece that is only part of its field shows its bit range and the field's full length.
        // A whole field shorter than a byte shows the bits it takes within the byte, and one that
        // fills the byte shows its name alone.
        if (!p.whole_field(f)) {
            names.append(" (").append(text(cat_text::Bits)).append(range(p.first_bit, p.last_bit));
            names.append(text(cat_text::Of)).append(std::to_string(f.bit_length)).append(")");
        } else if (f.bit_length < catalogue::Bits_Per_Byte) {
            names.append(" (").append(text(cat_text::Bits)).append(range(p.byte_first_bit, p.byte_last_bit)).append(")");
        }
    }
    return names;
}

}  // namespace fw
