#pragma once
// The checks the frame table dialogs run on OK (Controllo_dati), on the grid's cell texts as the
// dialog holds them. They run row by row from row 1 until the table ends and stop at the first
// failure, which comes back as language text indexes so the dialog shows it in its language.
#include <functional>
#include <optional>
#include <string>

#include "frame_rows.h"
#include "frame_tables.h"

namespace fw {

// Language texts of the receive frame table's messages.
namespace rx_text {
inline constexpr int Error_In_Row = 617;  // "Error in row "
inline constexpr int PGN = 618;
inline constexpr int Source_Address = 619;
inline constexpr int Transport_Start_Byte = 620;
inline constexpr int Transport_Byte_Range = 621;
inline constexpr int Fast_Packet_Start_Byte = 622;
inline constexpr int Fast_Packet_Byte_Range = 623;
inline constexpr int Total_Bytes = 624;
inline constexpr int Time = 625;
inline constexpr int Delete_Question = 626;  // "Are you sure to delete the Row number "
}  // namespace rx_text

// Language texts of the transmit frame table's messages.
namespace tx_text {
inline constexpr int Error_In_Row = 719;
inline constexpr int Priority = 720;
inline constexpr int PGN = 721;
inline constexpr int Source_Address = 722;
inline constexpr int Transport_Max_Byte = 723;
inline constexpr int Fast_Packet_Max_Byte = 724;
inline constexpr int Total_Bytes = 725;
inline constexpr int Byte_Address_Range = 726;
inline constexpr int Byte_Address_Used = 727;
inline constexpr int Time = 728;
inline constexpr int Delete_Question = 729;
}  // namespace tx_text

// The bytes all rows of one frame table may keep together (a single frame counts 8).
inline constexpr long Max_Total_Bytes = 2000;

// A failed row: shown as the text `prefix_text`, the row number in decimal and the text `text`,
// joined without separators ("Error in row 3!! Source Address must be between 0 and 255").
struct Table_Error {
    int prefix_text;
    int row;
    int text;

    bool operator==(const Table_Error&) const = default;
};

// The language text of an index (the dialogs pass their language table).
using Text_Of = std::function<std::string(int index)>;

// The message exactly as the dialog shows it.
std::string Compose(const Table_Error& error, const Text_Of& text);

// Runs the table's checks in their order; nullopt when every row of the table passes.
template <class Table>
std::optional<Table_Error> Controllo_dati(const Grid& grid);
template <>
std::optional<Table_Error> Controllo_dati<Receive_Table>(const Grid& grid);
template <>
std::optional<Table_Error> Controllo_dati<Transmit_Table>(const Grid& grid);

// The bytes the table's rows keep, counted as the checks count them (a multi-packet row its
// Num Bytes or Max Byte, a single frame 8), a count that is not a number taken as 0; for showing
// the total against Max_Total_Bytes while the user types.
template <class Table>
long Counted_Bytes(const Grid& grid);
template <>
long Counted_Bytes<Receive_Table>(const Grid& grid);
template <>
long Counted_Bytes<Transmit_Table>(const Grid& grid);

}  // namespace fw
