/*
 * Turns the cell texts of a frame table into either the first broken rule or a byte total. Both
 * jobs first ask Find_Table_End how far the table reaches and then walk the grid rows from 1 up to
 * that end. Controllo_dati feeds the rows to a check object that lives for one run and carries the
 * byte total and, for transmit rows, the addresses already taken, so each row must be passed once
 * and in order. Counted_Bytes shares row_bytes with the checks but goes on past bad counts instead
 * of stopping.
 */
#include "frame_checks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "reading_rules.h"
#include "text_to_int.h"

namespace fw {

namespace {

// Cells are checked with a fallback that every range rejects.
constexpr std::int32_t Not_A_Number = -1;

// 17 bits, because the PGN cell carries its data page in bit 16: 0x10000 to 0x1FFFF are the PGNs
// of data page 1.
constexpr std::int64_t Max_Pgn = 0x1FFFF;
constexpr std::int64_t Max_Source_Address = 255;
constexpr std::int64_t Max_Priority = 7;
constexpr std::int64_t Transport_Bytes = 1785;  // the largest transport protocol message
constexpr std::int64_t Fast_Packet_Bytes = 223;  // the largest fast-packet message
constexpr std::int64_t Max_Byte_Address = 65535;
constexpr std::int64_t Max_Receive_Time = 10000000;
constexpr std::int64_t Max_Transmit_Time = 100000000;

// A column past the end of a short row reads as empty; the static string keeps the returned
// reference valid. The row is not checked, so callers must stay below the grid's size, as rows
// below end_row do.
const std::string& cell(const Grid& grid, int row, int column) {
    static const std::string empty;
    const auto& cells = grid[static_cast<std::size_t>(row)];
    const auto c = static_cast<std::size_t>(column);
    return c < cells.size() ? cells[c] : empty;
}

std::int64_t number(const Grid& grid, int row, int column) {
    return Text_To_Int_Def(cell(grid, row, column), Not_A_Number);
}

bool in_range(std::int64_t v, std::int64_t min, std::int64_t max) { return v >= min && v <= max; }

bool checked(const Grid& grid, int row, int column) { return Dialog_Rules::is_checked(cell(grid, row, column)); }

// The bytes a row keeps: its byte count cell for a multi-packet row, else 8. Transport protocol
// wins when both boxes are checked.
std::int64_t row_bytes(const Grid& grid, int row, int transport, int fast_packet, int count_column) {
    // The count may come back as Not_A_Number, so a caller has to range-check it or clamp it
    // before adding it up.
    if (checked(grid, row, transport) || checked(grid, row, fast_packet)) return number(grid, row, count_column);
    return Editor_Rules::Single_Frame_Bytes;
}

struct Receive_Check {
    std::int64_t total = 0;

    // The text of the row's first failing check, 0 when it passes.
    int row(const Grid& g, int r) {
        using namespace rx_col;
        // The order of the checks decides which message a row with several faults gets.
        if (!in_range(number(g, r, PGN), 0, Max_Pgn)) return rx_text::PGN;
        if (!in_range(number(g, r, Source_Address), 0, Max_Source_Address)) return rx_text::Source_Address;
        const bool transport = checked(g, r, Transport_Protocol);
        if (transport || checked(g, r, Fast_Packet)) {
            const std::int64_t limit = transport ? Transport_Bytes : Fast_Packet_Bytes;
            const std::int64_t start = number(g, r, Start_Byte);
            if (!in_range(start, 1, limit)) return transport ? rx_text::Transport_Start_Byte : rx_text::Fast_Packet_Start_Byte;
            const std::int64_t n = number(g, r, Num_Bytes);
            // The last byte used is start + n - 1: in a fast-packet row, start 220 with 4 bytes
            // ends at 223 and passes, with 5 it ends at 224 and fails. The n < 0 test is needed
            // because -1 would otherwise slip under the limit; a count of 0 passes.
            if (n < 0 || start + n - 1 > limit) {
                return transport ? rx_text::Transport_Byte_Range : rx_text::Fast_Packet_Byte_Range;
            }
        }
        total += row_bytes(g, r, Transport_Protocol, Fast_Packet, Num_Bytes);
        // The row that crosses the limit gets the error: 250 single frames make exactly 2000 and
        // pass, while 1785 followed by 223 makes 2008 and fails on the second row.
        if (total > Max_Total_Bytes) return rx_text::Total_Bytes;
        // The time cell matters only while its box is checked; otherwise it may hold anything.
        if (checked(g, r, On_Request) && !in_range(number(g, r, Time), 0, Max_Receive_Time)) return rx_text::Time;
        return 0;
    }
};

struct Transmit_Check {
    std::int64_t total = 0;
    // The N Byte Address values of the multi-packet rows checked so far (Mod_Add_Arr).
    std::vector<std::int64_t> Mod_Add_Arr;

    int row(const Grid& g, int r) {
        using namespace tx_col;
        if (!in_range(number(g, r, Priority), 0, Max_Priority)) return tx_text::Priority;
        if (!in_range(number(g, r, PGN), 0, Max_Pgn)) return tx_text::PGN;
        if (!in_range(number(g, r, Source_Address), 0, Max_Source_Address)) return tx_text::Source_Address;
        const bool transport = checked(g, r, Transport_Protocol);
        const bool fast_packet = checked(g, r, Fast_Packet);
        const std::int64_t n = row_bytes(g, r, Transport_Protocol, Fast_Packet, Max_Byte);
        // This must come before the addition below, so that a Not_A_Number count cannot lower the
        // total. A single frame has n = 8 and needs neither test.
        if (transport && !in_range(n, 0, Transport_Bytes)) return tx_text::Transport_Max_Byte;
        if (!transport && fast_packet && !in_range(n, 0, Fast_Packet_Bytes)) return tx_text::Fast_Packet_Max_Byte;
        total += n;
        if (total > Max_Total_Bytes) return tx_text::Total_Bytes;
        if (transport || fast_packet) {
            // Only multi-packet rows need an address of their own; in a single-frame row the cell
            // is neither checked nor remembered.
            const std::int64_t a = number(g, r, N_Byte_Address);
            if (!in_range(a, 0, Max_Byte_Address)) return tx_text::Byte_Address_Range;
            for (std::int64_t used : Mod_Add_Arr) {
                if (used == a) return tx_text::Byte_Address_Used;
            }
            Mod_Add_Arr.push_back(a);
        }
        if (Dialog_Rules::is_checked_any_case(cell(g, r, On_Timer)) && !in_range(number(g, r, Time), 0, Max_Transmit_Time)) {
            return tx_text::Time;
        }
        return 0;
    }
};

template <class Check>
std::optional<Table_Error> run_checks(const Grid& grid, int end_column, int prefix_text) {
    const Table_End end = Find_Table_End(grid, end_column);
    // A new object for each run, so totals and addresses from an earlier OK do not count again.
    Check check;
    for (int r = 1; r < end.end_row; ++r) {
        if (const int text = check.row(grid, r); text != 0) return Table_Error{prefix_text, r, text};
    }
    return std::nullopt;
}

long sum_bytes(const Grid& grid, int end_column, int transport, int fast_packet, int count_column) {
    const Table_End end = Find_Table_End(grid, end_column);
    std::int64_t total = 0;
    for (int r = 1; r < end.end_row; ++r) {
        // Clamping turns the -1 of an unreadable count into 0, so a half-typed cell does not take
        // a byte off the other rows' sum.
        total += std::max<std::int64_t>(0, row_bytes(grid, r, transport, fast_packet, count_column));
    }
    return static_cast<long>(total);
}

}  // namespace

std::string Compose(const Table_Error& error, const Text_Of& text) {
    return text(error.prefix_text) + std::to_string(error.row) + text(error.text);
}

template <>
std::optional<Table_Error> Controllo_dati<Receive_Table>(const Grid& grid) {
    return run_checks<Receive_Check>(grid, Receive_Table::End_Column, rx_text::Error_In_Row);
}

// The table ends at a blank Priority, so a row without one is never reported as a priority error:
// it and the rows below are simply not checked.
template <>
std::optional<Table_Error> Controllo_dati<Transmit_Table>(const Grid& grid) {
    return run_checks<Transmit_Check>(grid, Transmit_Table::End_Column, tx_text::Error_In_Row);
}

template <>
long Counted_Bytes<Receive_Table>(const Grid& grid) {
    return sum_bytes(grid, Receive_Table::End_Column, rx_col::Transport_Protocol, rx_col::Fast_Packet, rx_col::Num_Bytes);
}

template <>
long Counted_Bytes<Transmit_Table>(const Grid& grid) {
    return sum_bytes(grid, Transmit_Table::End_Column, tx_col::Transport_Protocol, tx_col::Fast_Packet, tx_col::Max_Byte);
}

}  // namespace fw
