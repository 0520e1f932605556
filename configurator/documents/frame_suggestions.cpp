#include "frame_suggestions.h"

#include <string>

namespace fw {

namespace {

constexpr char Checked = 'Y';
constexpr int First_Message_Byte = 1;

std::string& cell(Grid_Row& row, int column) { return row[static_cast<std::size_t>(column)]; }

// Every cell but the fixed, hidden and PGN ones is empty.
template <std::size_t N>
bool only_pgn(const Grid_Row& row, const Cell_Kind (&kinds)[N], int pgn_column) {
    for (std::size_t c = 0; c < N && c < row.size(); ++c) {
        if (kinds[c] == Cell_Kind::fixed || kinds[c] == Cell_Kind::hidden || static_cast<int>(c) == pgn_column) continue;
        if (!row[c].empty()) return false;
    }
    return true;
}

bool is_fast(const catalogue::Definition& d) { return d.type == catalogue::Pgn_Type::fast; }
bool is_transport(const catalogue::Definition& d) { return d.type == catalogue::Pgn_Type::iso; }
// A length the catalogue does not give is left for the user to fill.
std::string length_of(const catalogue::Definition& d) {
    return d.length != catalogue::Unknown ? std::to_string(d.length) : std::string();
}

}  // namespace

bool Suggest_Receive_Row(Grid_Row& row, const catalogue::Definition& d) {
    if (row.size() < static_cast<std::size_t>(rx_col::Count) || !only_pgn(row, rx_col::Kinds, rx_col::PGN)) return false;
    if (is_fast(d) || is_transport(d)) {
        // One character assigned, not a literal: GCC 12 at -O3 warns falsely on the literal's copy.
        cell(row, is_fast(d) ? rx_col::Fast_Packet : rx_col::Transport_Protocol).assign(1, Checked);
        cell(row, rx_col::Start_Byte) = std::to_string(First_Message_Byte);
        cell(row, rx_col::Num_Bytes) = length_of(d);
    }
    cell(row, rx_col::Mnemonic) = d.name;
    return true;
}

bool Suggest_Transmit_Row(Grid_Row& row, const catalogue::Definition& d) {
    if (row.size() < static_cast<std::size_t>(tx_col::Count) || !only_pgn(row, tx_col::Kinds, tx_col::PGN)) return false;
    if (d.priority != catalogue::Unknown) cell(row, tx_col::Priority) = std::to_string(d.priority);
    if (is_fast(d) || is_transport(d)) {
        cell(row, is_fast(d) ? tx_col::Fast_Packet : tx_col::Transport_Protocol).assign(1, Checked);
        cell(row, tx_col::Max_Byte) = length_of(d);
    }
    cell(row, tx_col::Mnemonic) = d.name;
    return true;
}

}  // namespace fw
