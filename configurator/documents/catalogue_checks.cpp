/*
 * Compares frame tables and register maps with the catalogue and words each mismatch as a warning.
 * Both checks turn the row's PGN text into a number and take the catalogue's first definition of
 * it; a row without one is passed over in silence. The two frame tables share one template, and
 * the register check compares byte positions with the definition's length.
 */
#include "catalogue_checks.h"

#include "pgn_catalogue.h"
#include "reading_rules.h"

namespace fw {

namespace {

// "PGN 127489 Engine Parameters, Dynamic"
std::string pgn_named(std::uint32_t pgn, const catalogue::Definition& d) {
    return "PGN " + std::to_string(pgn) + " " + d.name;
}

std::string kind_of(catalogue::Pgn_Type type) {
    switch (type) {
        case catalogue::Pgn_Type::single: return "a single frame";
        case catalogue::Pgn_Type::fast: return "a fast-packet message";
        case catalogue::Pgn_Type::iso: return "a transport protocol message";
        case catalogue::Pgn_Type::mixed: return "a single frame or a fast-packet message";
    }
    return {};
}

// Starts with a space because it is joined straight onto kind_of's words, as in "a fast-packet
// message of 26 bytes".
std::string length_of(const catalogue::Definition& d) {
    return d.length != catalogue::Unknown ? " of " + std::to_string(d.length) + " bytes" : " of variable length";
}

// The warning for one frame row, if any.
void check_row(std::vector<std::string>& out, int row, const std::string& pgn_text, const std::string& transport,
               const std::string& fast, const catalogue::Catalogue& c) {
    const auto pgn = Catalogue_Pgn(pgn_text);
    const catalogue::Definition* d = pgn ? c.First(*pgn) : nullptr;
    // From here on pgn holds a number, since a definition is looked up only when it does.
    if (d == nullptr) return;
    const bool is_transport = Builder_Rules::flag(transport.c_str());
    const bool is_fast = Builder_Rules::flag(fast.c_str());
    const std::string head = "row " + std::to_string(row) + ": " + pgn_named(*pgn, *d) + " is " + kind_of(d->type);
    // Mixed PGNs are in neither branch below: they may travel either way, so no marking
    // contradicts the catalogue.
    const bool multi_packet = d->type == catalogue::Pgn_Type::fast || d->type == catalogue::Pgn_Type::iso;
    if (multi_packet && !is_transport && !is_fast) {
        out.push_back(head + length_of(*d) +
                      ", but the row is marked neither fast packet nor transport protocol: the gateway keeps only "
                      "its first 8 bytes");
    } else if (d->type == catalogue::Pgn_Type::single && (is_transport || is_fast)) {
        // With both flags set, the warning names transport protocol.
        out.push_back(head + ", but the row is marked " + (is_transport ? "transport protocol" : "fast packet"));
    }
}

// The two row types name their flag columns differently, so the caller passes them as member
// pointers; the PGN column has the same name in both.
template <class Row>
std::vector<std::string> table_warnings(const std::vector<Row>& rows, int table_rows, const catalogue::Catalogue& c,
                                        std::string Row::*transport, std::string Row::*fast) {
    std::vector<std::string> out;
    // Stops at the smaller of the two counts: rows stored beyond table_rows are not checked, and a
    // table_rows larger than the list reads nothing past its end.
    for (int i = 0; i < table_rows && i < static_cast<int>(rows.size()); ++i) {
        const Row& r = rows[static_cast<std::size_t>(i)];
        check_row(out, i + 1, r.PGN, r.*transport, r.*fast, c);
    }
    return out;
}

}  // namespace

std::vector<std::string> Frame_Table_Warnings(const std::vector<RCobDef_Row>& rows, int table_rows,
                                              const catalogue::Catalogue& c) {
    return table_warnings(rows, table_rows, c, &RCobDef_Row::MultiFrame, &RCobDef_Row::FastPacket);
}

std::vector<std::string> Frame_Table_Warnings(const std::vector<TCobDef_Row>& rows, int table_rows,
                                              const catalogue::Catalogue& c) {
    return table_warnings(rows, table_rows, c, &TCobDef_Row::Trans_Prot, &TCobDef_Row::Fast_Prot);
}

std::vector<std::string> Register_Map_Warnings(const Register_Map& map, const catalogue::Catalogue& c) {
    std::vector<std::string> out;
    const auto& frames = map.Lista_NMEA2000_Frame;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto pgn = Catalogue_Pgn(frames[f].PGN);
        const catalogue::Definition* d = pgn ? c.First(*pgn) : nullptr;
        // Without a fixed length there is no last byte to compare with.
        if (d == nullptr || d->length == catalogue::Unknown) continue;
        for (const TMod_Reg& r : frames[f].Lista_Mod_Reg) {
            for (int part : {r.HiPart, r.LoPart}) {
                // Parts count from 1 within the frame's own bytes, so First_Byte shifts them to
                // the message: with First_Byte 3, part 7 is message byte 9, which is beyond a
                // length of 8. A part of 0 or less is skipped.
                const int message_byte = frames[f].First_Byte + part - 1;
                if (part <= 0 || message_byte <= d->length) continue;
                out.push_back("frame row " + std::to_string(f + 1) + ": " + pgn_named(*pgn, *d) + " has " +
                              std::to_string(d->length) + " bytes, but the register with Index \"" + r.Ind_Mod +
                              "\" takes byte " + std::to_string(message_byte) + " of the message");
                // One warning for each register is enough. HiPart is tried first, so its byte is
                // the one named when both lie beyond the end.
                break;
            }
        }
    }
    return out;
}

}  // namespace fw
