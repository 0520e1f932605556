#pragma once
// The rows of the two frame tables as plain data: the cell texts exactly as typed, and the grid
// the dialogs hold them in (row 0 the headers, column 0 the fixed row numbers, rows 1 to 250 the
// table, a hidden Data Page column that is never filled).
#include <string>
#include <vector>

namespace fw {

// [row][column] cell texts, as the frame table dialogs hold them (the same shape the grid row
// moves Delete_Grid_Row and Insert_Grid_Row work on).
using Grid = std::vector<std::vector<std::string>>;
using Grid_Row = std::vector<std::string>;

// How a grid column is edited: the fixed row numbers, the hidden Data Page column (addressable,
// never shown), text typed in place, or a check box storing "Y" / "N" ("" until first touched).
enum class Cell_Kind { fixed, hidden, text, check };

inline constexpr int Table_Rows = 250;            // frames a frame table holds
inline constexpr int Grid_Rows = Table_Rows + 1;  // with the header row 0

// Grid columns of the receive frame table, counted with the hidden one.
namespace rx_col {
inline constexpr int N = 0;  // fixed row number
inline constexpr int Data_Page = 1;  // hidden, never filled or read
inline constexpr int PGN = 2;
inline constexpr int Source_Address = 3;
inline constexpr int Transport_Protocol = 4;  // check box
inline constexpr int Fast_Packet = 5;         // check box
inline constexpr int Start_Byte = 6;
inline constexpr int Num_Bytes = 7;
inline constexpr int Cancel_Data = 8;  // check box
inline constexpr int On_Request = 9;   // check box
inline constexpr int Time = 10;
inline constexpr int Mnemonic = 11;
inline constexpr int Count = 12;
inline constexpr Cell_Kind Kinds[Count] = {
    Cell_Kind::fixed, Cell_Kind::hidden, Cell_Kind::text,  Cell_Kind::text,  Cell_Kind::check, Cell_Kind::check,
    Cell_Kind::text,  Cell_Kind::text,   Cell_Kind::check, Cell_Kind::check, Cell_Kind::text,  Cell_Kind::text};
}  // namespace rx_col

// Grid columns of the transmit frame table, counted with the hidden one.
namespace tx_col {
inline constexpr int N = 0;
inline constexpr int Priority = 1;
inline constexpr int Data_Page = 2;  // hidden, never filled or read
inline constexpr int PGN = 3;
inline constexpr int Source_Address = 4;
inline constexpr int Transport_Protocol = 5;  // check box
inline constexpr int Fast_Packet = 6;         // check box
inline constexpr int Max_Byte = 7;
inline constexpr int N_Byte_Address = 8;
inline constexpr int On_Request = 9;   // check box
inline constexpr int Data_Change = 10;  // check box
inline constexpr int On_Timer = 11;     // check box
inline constexpr int Time = 12;
inline constexpr int Mnemonic = 13;
inline constexpr int Count = 14;
inline constexpr Cell_Kind Kinds[Count] = {
    Cell_Kind::fixed, Cell_Kind::text,  Cell_Kind::hidden, Cell_Kind::text,  Cell_Kind::text,
    Cell_Kind::check, Cell_Kind::check, Cell_Kind::text,   Cell_Kind::text,  Cell_Kind::check,
    Cell_Kind::check, Cell_Kind::check, Cell_Kind::text,   Cell_Kind::text};
}  // namespace tx_col

// One row of RCobDef.xml as the receive grid shows it. The PGN holds its data page (bit 16): on
// reading, the stored DataPage is folded in by check_PGN; on writing, DataPage is derived from it.
// Check-box fields hold "Y", "N", or "" for a box never touched.
struct RCobDef_Row {
    std::string PGN;
    std::string ID_DEV;
    std::string MultiFrame;  // Transport Protocol
    std::string FastPacket;
    std::string StartByte;
    std::string NByte;
    std::string Delete;  // Cancel Data
    std::string OnRequest;
    std::string OnReq_Time;
    std::string Mnemonic;

    bool operator==(const RCobDef_Row&) const = default;
};

// One row of TCobDef.xml as the transmit grid shows it; the data page as for the receive row,
// stored as DP.
struct TCobDef_Row {
    std::string Priority;
    std::string PGN;
    std::string ID_DEV;
    std::string Trans_Prot;
    std::string Fast_Prot;
    std::string Max_Bytes;
    std::string Add_Num_Byte;  // N Byte Address
    std::string OnRequest;
    std::string OnDataChange;
    std::string OnTimer;
    std::string OnTimer_Time;
    std::string Mnemonic;

    bool operator==(const TCobDef_Row&) const = default;
};

}  // namespace fw
