#pragma once
// The catalogue's words where a PGN or a frame byte is chosen: the line under the frame tables
// naming the current row's PGN, and the fields the register map editors name beside each byte.
// Every word comes from the language table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue.h"
#include "frame_checks.h"

namespace fw {

// Language texts of the catalogue's words (1000 to 1099).
namespace cat_text {
inline constexpr int PGN = 1000;                  // "PGN "
inline constexpr int Not_In_Catalogue = 1001;     // "not in the catalogue"
inline constexpr int Single_Frame = 1002;         // "single frame"
inline constexpr int Fast_Packet = 1003;          // "fast packet"
inline constexpr int Transport_Protocol = 1004;   // "transport protocol"
inline constexpr int Single_Or_Fast = 1005;       // "single frame or fast packet"
inline constexpr int Bytes = 1006;                // " bytes"
inline constexpr int Variable_Length = 1007;      // "variable length"
inline constexpr int Priority = 1008;             // "priority "
inline constexpr int Every = 1009;                // "every "
inline constexpr int Ms = 1010;                   // " ms"
inline constexpr int When_Needed = 1011;          // "sent when needed"
inline constexpr int More_Definitions = 1012;     // " more definitions by maker"
inline constexpr int Unreadable = 1013;           // "the catalogue could not be read: "
inline constexpr int Bits = 1014;                 // "bits "
inline constexpr int Of = 1015;                   // " of "
inline constexpr int Picker_Button = 1016;        // "PGN..."
inline constexpr int Picker_Hint = 1017;          // "Choose the PGN of the current row from the ... catalogue (F4 ...)"
inline constexpr int Picker_Caption = 1018;       // "Choose a PGN"
inline constexpr int Picker_Search = 1019;        // "Search by number or name:"
inline constexpr int Picker_List = 1020;          // "PGNs of the catalogue"
inline constexpr int Picker_OK = 1021;            // "OK"
inline constexpr int Picker_Cancel = 1022;        // "Cancel"
inline constexpr int Pgn_Line_Name = 1023;        // "Catalogue entry of the current row's PGN"
inline constexpr int Map_Field_Button = 1030;     // "Map Field..."
inline constexpr int Map_Field_Hint = 1031;       // "Create the registers that carry a field of the selected frame, ..."
inline constexpr int Map_Field_Caption = 1032;    // "Map Field"
inline constexpr int Map_Field_Field = 1033;      // "Field of the frame:"
inline constexpr int Map_Field_Index = 1034;      // "First register index:"
inline constexpr int Map_Field_Order = 1035;      // "Word order of a field of more than 16 bits:"
inline constexpr int High_Word_First = 1036;      // "More significant word first"
inline constexpr int Low_Word_First = 1037;       // "Less significant word first"
inline constexpr int Map_Field_OK = 1038;         // "OK"
inline constexpr int Map_Field_Cancel = 1039;     // "Cancel"
inline constexpr int Frame_Not_Known = 1040;      // "Error!! The PGN of the selected frame is not in the catalogue"
inline constexpr int Outside_Bytes = 1041;        // "Error!! The field lies outside the bytes the frame keeps: it is in bytes "
inline constexpr int To = 1042;                   // " to "
inline constexpr int Frame_Keeps = 1043;          // " of the message, the frame keeps bytes "
inline constexpr int Too_Wide = 1044;             // "Error!! The field is wider than 32 bits, more than two registers: "
inline constexpr int Bit_Count = 1045;            // " bits"
inline constexpr int No_Place = 1046;             // "Error!! The field has no fixed place in the message ..."
inline constexpr int The_Field = 1047;            // "The field "
inline constexpr int Is_Bits = 1048;              // " is bits "
inline constexpr int Of_One_Register = 1049;      // " of the register; its other bits belong to other fields. Create it?"
inline constexpr int Of_Two_Registers = 1050;     // " of the two registers read as one 32-bit value; ... Create them?"
inline constexpr int About_Catalogue = 1060;      // "NMEA 2000 catalogue: canboat, "
}  // namespace cat_text

// The PGN a frame table cell names, as the catalogue is looked up by: the cell read as the frame
// table checks read it, nullopt when that is not a PGN (0 to 0x1FFFF).
std::optional<std::uint32_t> Catalogue_Pgn(std::string_view pgn_text);

// "single frame", "fast packet", "transport protocol" or "single frame or fast packet".
std::string Pgn_Type_Text(catalogue::Pgn_Type type, const Text_Of& text);

// The line that names a PGN: "PGN 127488: Engine Parameters, Rapid Update; single frame, 8 bytes"
// and, for transmit, "; priority 2, every 100 ms"; "; 12 more definitions by maker" when there
// are several. "PGN 65288: not in the catalogue" for one it does not know, followed by why when
// the catalogue could not be read (`fault`). "" for a cell that names no PGN.
std::string Pgn_Line(const catalogue::Catalogue& c, const std::string& fault, std::string_view pgn_text, bool transmit,
                     const Text_Of& text);
// The same for a tooltip: every definition's name on a line of its own.
std::string Pgn_Tooltip(const catalogue::Catalogue& c, const std::string& fault, std::string_view pgn_text,
                        bool transmit, const Text_Of& text);

// The fields byte `message_byte` (from 1) holds: "Speed (bits 8-15 of 16)", "Tilt/Trim",
// "Sea State (bits 0-3), Wind Reference (bits 4-5)": a field wholly inside the byte by name, with
// the byte's bits when it does not fill it; a field over several bytes with the bits of the field
// the byte holds. "" when the byte holds no field the catalogue places.
std::string Byte_Fields_Text(const catalogue::Definition& d, int message_byte, const Text_Of& text);

}  // namespace fw
