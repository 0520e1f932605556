#pragma once
// TMod_Reg, Lista_Mod_Reg (Italian, "list of Modbus registers"): the product's names for a register row and the map.
// The register maps, RInfoCob.xml (receive) and TInfoCob.xml (transmit), as the register map
// editors see them: the frames of the matching frame table, each with the Modbus registers fed
// from it (receive) or feeding it (transmit). A register row refers to its frame by position in the
// frame table (NrPdo, counted from 1).
//
// An editor (one class parameterised by Map_Direction) works like this:
//   FormShow:       Register_Map map = Load_Register_Map(direction, File_RCobDef, File_RInfoCob);
//                   report map.status when it failed, and map.skipped (rows OK would drop);
//   Create/Modify:  Register_Index(text) refused: message Index_Texts_Of(direction).range;
//                   Check_Mod_Reg_in_Use(frames, value, frame, register): message .used;
//   OK:             Save_Register_Map(path, map).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "document.h"
#include "result.h"

namespace fw {

enum class Map_Direction { receive, transmit };

// One Modbus register of a frame.
struct TMod_Reg {
    std::string Ind_Mod;  // the register index as typed; compared and compiled as Text_To_Int_Def reads it
    int HiPart = 0;       // byte for the register's high half: 0 none, k byte k of the frame
    int LoPart = 0;       // byte for the low half, same coding
    int Write = 0;        // transmit only: 1 sends the frame when the Modbus master writes the register

    bool operator==(const TMod_Reg&) const = default;
};

// One frame of the frame table, as the editors list it.
struct TNMEA2000_Frame {
    std::string Priority;        // transmit only: the Priority text, unchanged
    std::string PGN;             // the PGN text with the data page folded in (check_PGN)
    std::string Source_Address;  // the ID_DEV text, unchanged
    int Num_Byte = 8;            // bytes offered for selection
    // The byte of the message that the frame's byte 1 is: a received multi-packet frame keeps its
    // bytes from StartByte on, so its byte k is byte StartByte + k - 1 of the message; 1 otherwise.
    int First_Byte = 1;
    std::vector<TMod_Reg> Lista_Mod_Reg;  // in creation order
    std::string Mnemonic;        // the frame row's Mnemonic, for the register list export; "" when missing

    bool operator==(const TNMEA2000_Frame&) const = default;
};

// A register row that loading passed over, and so a save would drop.
struct Skipped_Register {
    enum class Reason {
        names_no_frame,     // NrPdo is not a number, or names no frame of the table
        unreadable_version, // transmit map whose Version Index is empty, not a number or below 1
    };
    int row;            // position among the map's rows, from 1
    std::string NrPdo;  // as stored
    std::string Index;  // as stored
    Reason reason;
    std::string message;  // what and why, naming the file and the row

    bool operator==(const Skipped_Register&) const = default;
};

struct Register_Map {
    Map_Direction direction = Map_Direction::receive;
    std::vector<TNMEA2000_Frame> Lista_NMEA2000_Frame;
    // Rows loading passed over, in document order: the editor tells the user before a save drops them.
    std::vector<Skipped_Register> skipped;
    // The first fault: a frame table or map that is not well-formed (file, line, reason), a row
    // lacking a required attribute (file, row, attribute), a version 2 map without Rows. Loading
    // stopped there; what was read before it is kept.
    Result status = Result::ok();
};

// Reads the frames from the frame table and the registers from the map, by the editors' rules:
// missing files give no frames or no registers; rows of the map that name no frame are skipped
// and listed with their reasons.
Register_Map Load_Register_Map(Map_Direction direction, const std::string& frame_table_path,
                               const std::string& map_path);

// Replaces the map document whole, frame by frame in table order and within a frame in list order:
// RInfoCob with rows Index, NrPdo, PosComp; TInfoCob always as version 2 (Version Index "2", then
// Rows holding rows Index, NrPdo, PosComp, Write_J1939). A byte choice outside 0..65535 cannot be
// stored in PosComp and refuses the save, naming the frame and the register; PosComp is written as
// the signed number of its 32 bits, the way it is read back.
Result Save_Register_Map(const std::string& path, const Register_Map& map);
// The document text the save writes.
Expected<std::string> Register_Map_Text(const Register_Map& map);

// One row of a map document: its frame by position in the frame table (from 1) and its register.
struct Register_Row {
    int NrPdo = 0;
    TMod_Reg reg;

    bool operator==(const Register_Row&) const = default;
};
// The map document with its rows in the order given, as the bank builder takes them: a map read
// back from a bank image keeps the order of its entries, which a save frame by frame could change.
Expected<std::string> Register_Rows_Text(Map_Direction direction, const std::vector<Register_Row>& rows);
Result Save_Register_Rows(const std::string& path, Map_Direction direction, const std::vector<Register_Row>& rows);

// --- The TInfoCob.xml versions, the same rule for the editor and the bank builder ---

// The version a transmit map's root says: its Version child's Index read with Text_To_Int_Def
// (fallback 0); 1 when there is no Version child or it has no Index.
std::int32_t TInfoCob_Version(pugi::xml_node root);

// Where a transmit map keeps its rows: the root itself for version 1, the Rows child for version 2
// and above, none (an empty node) for version 0 and below. A version 2 map without Rows fails,
// naming the file.
Expected<pugi::xml_node> TInfoCob_Rows(pugi::xml_node root, std::int32_t version, const std::string& path);

// Version 1 kept both byte choices in one byte: high choice in bits 4-7, low in bits 0-3. The
// result holds them as version 2 does (high * 65536 + low); bits above bit 7 are dropped.
std::int32_t Convert_PosComp_V1_to_V2(std::int32_t st_poscomp);

// --- Index checks of Create and Modify, and of a whole map ---

// Language texts of the index messages.
struct Index_Texts {
    int range;  // "Error!! Index of Modbus Register must be between 0 and 65535"
    int used;   // "Error!! Index of Modbus Register is already used"
};
inline constexpr Index_Texts Receive_Index_Texts{819, 820};
inline constexpr Index_Texts Transmit_Index_Texts{922, 923};
Index_Texts Index_Texts_Of(Map_Direction direction);

inline constexpr std::int32_t Max_Register_Index = 65535;

// Register entries the device takes per direction (the bank image's register map of each).
inline constexpr int Register_Capacity = 4096;

// The index a text names (Text_To_Int_Def, fallback -1), or nullopt when it is outside 0..65535
// (which includes any text that is not a number).
std::optional<std::int32_t> Register_Index(const std::string& Ind_Mod);

// True when index `ind_MR` is used by a register of any frame other than register `app_ind_MR` of
// frame `app_ind_J1939` (positions from 0; -1, -1 excludes nothing). Indexes compare by value, so
// "0x10" and "16" are the same index.
bool Check_Mod_Reg_in_Use(const std::vector<TNMEA2000_Frame>& frames, std::int32_t ind_MR, int app_ind_J1939,
                          int app_ind_MR);

// A register whose index a whole-map check refuses: its frame and register positions (from 0) and
// the language text of the message.
struct Index_Error {
    int frame;
    int reg;
    int text;

    bool operator==(const Index_Error&) const = default;
};

// Every register of the map, in frame order and list order, checked as Create would check it
// against all the others: first the range, then whether another register has the same value.
// Gives the first register refused, nullopt when all pass.
std::optional<Index_Error> Check_Register_Indexes(const Register_Map& map);

}  // namespace fw
