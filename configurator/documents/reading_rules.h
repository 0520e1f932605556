#pragma once
// How each reader of the row documents takes their attributes, side by side. Three readers read
// the same files by different rules, and each rule is kept here as the reader has it:
//   - the frame table dialogs (TFReceive_NMEA2000_Frame, TFTransmit_NMEA2000_Frame): Dialog_Rules
//     and the `dialog_missing` column;
//   - the register map editors listing the frames and loading the registers (TFDefineRecNMEA2000,
//     TFDefineTransNMEA2000): Editor_Rules and the `editor` columns;
//   - the bank builder (USaveBincc): Builder_Rules and the `builder` columns.
// Change one reader's rule only with the others in view: the device gets what the builder reads,
// the user sees what the dialogs read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame_rows.h"
#include "row_names.h"

namespace fw {

// When a reader needs an attribute; a required one that is missing stops the reading with an error
// naming the file, the row and the attribute.
enum class Need : std::uint8_t {
    required,
    optional,          // missing: the reader's default
    multi_packet,      // required when the row is a multi-packet message (transport or fast packet)
    unless_transport,  // required when the row is not a transport protocol message (read only then)
    names_a_frame,     // register row: required when its NrPdo names a frame of the table
    not_read,
};

// One attribute of a frame table, in the order the writers put them.
template <class Row>
struct Attribute_Rule {
    const char* name;
    std::string Row::*field;  // nullptr for the data page, which is derived from the PGN
    int column;               // grid column; -1 for the data page, which no cell holds
    // Frame table dialog: nullptr when required, else the text a missing attribute shows.
    const char* dialog_missing;
    Need editor;
    Need builder;
    std::int32_t builder_missing;       // what a missing optional attribute gives the builder
    std::int32_t builder_not_a_number;  // the builder's Text_To_Int_Def fallback
};

using RCobDef_Rule = Attribute_Rule<RCobDef_Row>;
using TCobDef_Rule = Attribute_Rule<TCobDef_Row>;

inline constexpr const char* Required = nullptr;
inline constexpr int No_Column = -1;

// RCobDef.xml: the dialog requires all but OnRequest and OnReq_Time; the map editor reads Mnemonic
// only for the register list export and StartByte only to name a multi-packet frame's bytes from
// the catalogue, so a missing one is empty, or byte 1, there; the builder needs neither
// Mnemonic nor, for a single frame, StartByte and NByte. A missing OnReq_Time shows 1000 in the
// grid but gives the device 0.
inline constexpr RCobDef_Rule RCobDef_Attributes[] = {
    // name, field, grid column, dialog, editor, builder, builder's missing, builder's not a number
    {attr::DataPage, nullptr, No_Column, Required, Need::required, Need::required, 0, 0},
    {attr::PGN, &RCobDef_Row::PGN, rx_col::PGN, Required, Need::required, Need::required, 0, 0},
    {attr::ID_DEV, &RCobDef_Row::ID_DEV, rx_col::Source_Address, Required, Need::required, Need::required, 0, 0},
    {attr::MultiFrame, &RCobDef_Row::MultiFrame, rx_col::Transport_Protocol, Required, Need::required,
     Need::required, 0, 0},
    {attr::FastPacket, &RCobDef_Row::FastPacket, rx_col::Fast_Packet, Required, Need::unless_transport,
     Need::required, 0, 0},
    {attr::StartByte, &RCobDef_Row::StartByte, rx_col::Start_Byte, Required, Need::optional, Need::multi_packet, 0, 0},
    {attr::NByte, &RCobDef_Row::NByte, rx_col::Num_Bytes, Required, Need::multi_packet, Need::multi_packet, 0, 0},
    {attr::Delete, &RCobDef_Row::Delete, rx_col::Cancel_Data, Required, Need::not_read, Need::required, 0, 0},
    {attr::OnRequest, &RCobDef_Row::OnRequest, rx_col::On_Request, "N", Need::not_read, Need::optional, 0, 0},
    {attr::OnReq_Time, &RCobDef_Row::OnReq_Time, rx_col::Time, "1000", Need::not_read, Need::optional, 0, 0},
    {attr::Mnemonic, &RCobDef_Row::Mnemonic, rx_col::Mnemonic, Required, Need::optional, Need::not_read, 0, 0},
};

// TCobDef.xml: the dialog requires Priority, DP, PGN, ID_DEV and Mnemonic; the map editor also
// Trans_Prot; the builder neither Mnemonic nor any flag. Missing Max_Bytes shows an empty cell but
// gives the device 8; a missing OnTimer_Time shows 1000 but gives 0 (1000 when not a number).
inline constexpr TCobDef_Rule TCobDef_Attributes[] = {
    {attr::Priority, &TCobDef_Row::Priority, tx_col::Priority, Required, Need::required, Need::required, 0, 0},
    {attr::DP, nullptr, No_Column, Required, Need::required, Need::required, 0, 0},
    {attr::PGN, &TCobDef_Row::PGN, tx_col::PGN, Required, Need::required, Need::required, 0, 0},
    {attr::ID_DEV, &TCobDef_Row::ID_DEV, tx_col::Source_Address, Required, Need::required, Need::required, 0, 0},
    {attr::Trans_Prot, &TCobDef_Row::Trans_Prot, tx_col::Transport_Protocol, "N", Need::required, Need::optional, 0,
     0},
    {attr::Fast_Prot, &TCobDef_Row::Fast_Prot, tx_col::Fast_Packet, "N", Need::unless_transport, Need::optional, 0,
     0},
    {attr::Max_Bytes, &TCobDef_Row::Max_Bytes, tx_col::Max_Byte, "", Need::multi_packet, Need::optional, 8, 8},
    {attr::Add_Num_Byte, &TCobDef_Row::Add_Num_Byte, tx_col::N_Byte_Address, "", Need::not_read, Need::optional, 0,
     0},
    {attr::OnRequest, &TCobDef_Row::OnRequest, tx_col::On_Request, "N", Need::not_read, Need::optional, 0, 0},
    {attr::OnDataChange, &TCobDef_Row::OnDataChange, tx_col::Data_Change, "N", Need::not_read, Need::optional, 0, 0},
    {attr::OnTimer, &TCobDef_Row::OnTimer, tx_col::On_Timer, "N", Need::not_read, Need::optional, 0, 0},
    {attr::OnTimer_Time, &TCobDef_Row::OnTimer_Time, tx_col::Time, "1000", Need::not_read, Need::optional, 0, 1000},
    {attr::Mnemonic, &TCobDef_Row::Mnemonic, tx_col::Mnemonic, Required, Need::optional, Need::not_read, 0, 0},
};

// One attribute of a register map row, in the order the writers put them (Write_J1939 transmit only).
struct Map_Attribute_Rule {
    const char* name;
    Need editor;
    std::int32_t editor_missing;
    std::int32_t editor_not_a_number;
    Need builder;
    std::int32_t builder_missing;
    std::int32_t builder_not_a_number;
};

// The editor requires NrPdo and, for a row it keeps, Index and PosComp; the builder passes over a
// row without NrPdo and takes index 100 for one whose Index is not a number.
inline constexpr Map_Attribute_Rule Map_Attributes[] = {
    // name, editor, editor's missing, editor's not a number, builder, builder's missing and not a number
    {attr::Index, Need::names_a_frame, 0, 0, Need::names_a_frame, 0, 100},
    {attr::NrPdo, Need::required, 0, -1, Need::optional, -1, -1},
    {attr::PosComp, Need::names_a_frame, 0, 0, Need::optional, 0, 0},
    {attr::Write_J1939, Need::optional, 0, 0, Need::optional, 0, 0},
};

// The rule of the attribute `name` in a table; names a table lacks fail to compile where this is
// used in a constant expression.
template <class Rule, std::size_t N>
constexpr const Rule& rule_of(const Rule (&rules)[N], const char* name) {
    for (const Rule& r : rules) {
        if (std::string_view(r.name) == std::string_view(name)) return r;
    }
    throw "no rule for this attribute";  // reached only in a constant expression, where it does not compile
}

// Frame table dialogs: a check-box cell counts as checked when it is exactly "Y"; only the transmit
// table's On Timer is compared upper-cased, so a "y" read from a document is still checked.
struct Dialog_Rules {
    static constexpr bool is_checked(std::string_view cell) { return cell == "Y"; }
    static constexpr bool is_checked_any_case(std::string_view cell) { return cell == "Y" || cell == "y"; }
};

// Register map editors, reading the frame tables to offer the bytes of each frame: the receive
// editor trims blanks and upper-cases MultiFrame and FastPacket, the transmit editor only
// upper-cases Trans_Prot and Fast_Prot. A frame offers NByte/Max_Bytes bytes when multi-packet
// (8 when that is not a number), else 8.
struct Editor_Rules {
    static constexpr std::int32_t Num_Byte_Not_A_Number = 8;
    static constexpr std::int32_t Single_Frame_Bytes = 8;
    static bool receive_flag(std::string_view text);
    static constexpr bool transmit_flag(std::string_view text) { return text == "Y" || text == "y"; }
};

// Bank builder: a flag is set when its whole text, upper-cased, is "Y"; blanks are not trimmed.
struct Builder_Rules {
    static constexpr bool flag(const char* text) {
        return text != nullptr && (text[0] == 'Y' || text[0] == 'y') && text[1] == '\0';
    }
};

}  // namespace fw
