#pragma once
// What the register map editors (TFDefineRecNMEA2000, TFDefineTransNMEA2000) do, without widgets:
// the frames and their registers loaded from the documents, the lines the two list boxes show, the
// byte choices the two byte lists offer, the register commands with their refusals, the copy
// buffer, the device's capacity and the save. One class for both maps, parameterised by the map's
// direction; the dialog holds the controls and passes positions in and texts out.
//
// A dialog works like this:
//   FormShow:     editor.Load(File_RCobDef, File_RInfoCob); show editor.Load_Fault() and
//                 editor.Rows_Not_Shown(text) when they are not empty; fill the lists from
//                 Frame_Lines(), Register_Lines(frame, text), Byte_Items(frame, text);
//   Create etc.:  auto r = editor.Add_Mod_Reg(frame, fields); on Edit::refused show text(r.text);
//   OK:           ask Save_Question(text) when it is not empty, then editor.Save(File_RInfoCob).
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "field_mapping.h"
#include "frame_checks.h"
#include "register_maps.h"
#include "result.h"

namespace fw {

// Language texts of one editor: those of the register commands and lists, and those of the
// capacity, of a byte choice the frame does not have, of rows not shown, and of the export.
struct Editor_Texts {
    Index_Texts index;     // "Error!! Index of Modbus Register must be between ..." / "... already used"
    int None;              // "None"
    int Byte;              // "Byte "
    int Registers_Used;    // "Modbus Registers used: "
    int Of;                // " of "
    int Capacity_Refused;  // "Error!! No more Modbus Registers: the device takes at most 4096 ..."
    int Byte_Refused;      // "Error!! The selected frame does not have the chosen Byte: ..."
    int Frame_Has;         // " (frame has "
    int Frame_Has_End;     // ")"
    int Rows_Not_Shown;    // " Modbus Register rows of the document are not shown, and OK would drop them:"
    int Names_No_Frame;    // "NrPdo names no frame of the frame table: rows "
    int Unreadable_Version;  // "the Version of the document cannot be read: rows " (transmit map only)
    int Ask_Drop_Rows;     // " Modbus Register rows that are not shown would be lost. Save all the same?"
    int Ask_Incomplete;    // "The document could not be read to its end: OK replaces it ..."
    int Export;            // "Export"
    int Export_Hint;       // "Export the list of Modbus Registers of both directions for the Modbus master"
    int Export_Failed;     // "Error!! The list of Modbus Registers was not written: "
};
inline constexpr int No_Text = -1;
inline constexpr Editor_Texts Receive_Editor_Texts{Receive_Index_Texts, 821, 822, 823, 824, 825, 826, 827, 828, 829,
                                                   830,  No_Text, 831, 832, 833, 834, 835};
inline constexpr Editor_Texts Transmit_Editor_Texts{Transmit_Index_Texts, 924, 925, 926, 927, 928, 929, 930, 931, 932,
                                                    933, 934, 935, 936, 937, 938, 939};
const Editor_Texts& Editor_Texts_Of(Map_Direction direction);

// One item of a byte list: its text and the byte it stands for (0 none, k byte k of the frame).
struct Byte_Item {
    std::string text;
    int byte;

    bool operator==(const Byte_Item&) const = default;
};

// What a register command did. A command whose frame or register is not selected does nothing and
// says so, without a message; a refused one names the language text of its message.
enum class Edit { done, not_selected, refused };
struct Edit_Result {
    Edit edit;
    int text = No_Text;

    bool operator==(const Edit_Result&) const = default;
};

class Register_Map_Editor {
public:
    explicit Register_Map_Editor(Map_Direction direction);

    Map_Direction Direction() const { return map_.direction; }
    const Editor_Texts& Texts() const { return Editor_Texts_Of(map_.direction); }

    // The frames from the frame table and their registers from the map, replacing what was there.
    // The copy buffer stays.
    void Load(const std::string& frame_table_path, const std::string& map_path);
    const Register_Map& Map() const { return map_; }
    const std::vector<TNMEA2000_Frame>& Lista_NMEA2000_Frame() const { return map_.Lista_NMEA2000_Frame; }

    // Why loading stopped before the end of a document (file, row or line, reason); "" when it did not.
    std::string Load_Fault() const;
    // The register rows that loading passed over, how many and why, in the editor's language; ""
    // when there are none.
    std::string Rows_Not_Shown(const Text_Of& text) const;
    // The question OK asks before a save that would lose rows of the document; "" when nothing is lost.
    std::string Save_Question(const Text_Of& text) const;

    int Frame_Count() const { return static_cast<int>(map_.Lista_NMEA2000_Frame.size()); }
    bool Is_Frame(int frame) const { return frame >= 0 && frame < Frame_Count(); }
    bool Is_Register(int frame, int reg) const;
    // The register at these positions; nullptr when there is none.
    const TMod_Reg* Register(int frame, int reg) const;
    // Bytes the frame offers; 0 without a frame (and for a byte count below 0).
    int Num_Byte(int frame) const;

    // Registers of all frames together, against Register_Capacity.
    int Registers_Used() const { return registers_used_; }
    // "Modbus Registers used: 12 of 4096"
    std::string Capacity_Line(const Text_Of& text) const;

    // One line per frame: PGN, tab, source address (transmit: priority, tab, PGN, tab, source address).
    std::vector<std::string> Frame_Lines() const;
    // One line per register of the frame, "40; Byte 2; None;"; none without a frame.
    std::vector<std::string> Register_Lines(int frame, const Text_Of& text) const;
    // "None", then "Byte 1" to "Byte n" for the frame's n bytes (only "None" without a frame); the
    // position of an item is the byte it stands for. With a catalogue that knows the frame's PGN,
    // each byte names the fields it holds: "Byte 3: Speed (bits 8-15 of 16)".
    std::vector<Byte_Item> Byte_Items(int frame, const Text_Of& text) const;
    // The item that shows a stored or pasted choice beyond the frame's bytes: "Byte 12 (frame has 8)".
    Byte_Item Byte_Beyond(int byte, int frame, const Text_Of& text) const;

    // Create: the fields as a new register at the end of the frame's list. Refused when the device's
    // capacity is reached, the index is out of range or in use in the map, or a byte choice is one
    // the frame does not have.
    Edit_Result Add_Mod_Reg(int frame, const TMod_Reg& fields);
    // Modify: the register takes the fields; it may keep its own index.
    Edit_Result Modify_Mod_Reg(int frame, int reg, const TMod_Reg& fields);
    Edit_Result Delete_Mod_Reg(int frame, int reg);
    // Copy: the register's fields into the copy buffer.
    Edit_Result Copy_Mod_Reg(int frame, int reg);
    // Paste: the copy buffer, for the green fields; creates and changes nothing.
    TMod_Reg Paste_Mod_Reg() const;

    // True when index `ind_MR` is used by a register other than register `app_ind_MR` of frame
    // `app_ind_J1939` (-1, -1 excludes nothing).
    bool Check_Mod_Reg_in_Use(std::int32_t ind_MR, int app_ind_J1939, int app_ind_MR) const;

    Result Save(const std::string& map_path) const { return Save_Register_Map(map_path, map_); }

    // The catalogue that names the frames' bytes and fields; none (the default) names nothing.
    void Use_Catalogue(const catalogue::Catalogue* c) { catalogue_ = c; }
    // The catalogue's (generic) definition of the frame's PGN; nullptr when it has none.
    const catalogue::Definition* Definition_Of(int frame) const;
    // Map Field: the registers that carry field `field` of the frame's definition, the first with
    // the index text as typed, the next counting up. Refused as Plan_Field refuses, and for a frame
    // the catalogue does not know, an index out of range or in use, and the device's capacity.
    Field_Plan Plan_Map_Field(int frame, int field, const std::string& first_index, Word_Order order) const;
    // Appends the planned registers to the frame's list.
    Edit_Result Map_Field(int frame, const Field_Plan& plan);

    // The copy buffer: empty text and zeros until the first Copy, kept for the life of the editor.
    std::string ACopy_Ind_Mod;
    int ACopy_HiPort = 0;
    int ACopy_LoPort = 0;
    int ACopy_Write = 0;

private:
    // The refusal of the index and byte checks of Create and Modify, if any.
    std::optional<int> Refusal(int frame, int reg, const TMod_Reg& fields) const;
    void Count_Registers();

    Register_Map map_;
    int registers_used_ = 0;
    const catalogue::Catalogue* catalogue_ = nullptr;
};

}  // namespace fw
