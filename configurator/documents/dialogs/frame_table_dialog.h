#pragma once
// The grid dialog of both frame tables (receive and transmit): one form parameterised by what
// differs between them. It loads the document into the core's plain grid, shows it, and on OK
// hands the grid back to the core's checks and writer; row moves go through Delete_Grid_Row and
// Insert_Grid_Row. Beyond the tables themselves it asks before OK drops filled rows, tells of a
// file too long for the grid, and offers to keep the register map's rows with their frames when
// frames moved.
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "app_context.h"
#include "frame_checks.h"
#include "frame_rows.h"
#include "frame_tables.h"
#include "grid_editing.h"
#include "register_maps.h"

class QLabel;
class QPushButton;

namespace fw {

class Frame_Grid_Model;
class Frame_Grid_View;
class Pgn_Picker;

// Offsets from Frame_Table_Kind::texts: each dialog's block of the language table starts with these,
// in the same order.
namespace dialog_text {
inline constexpr int Caption = 0;
inline constexpr int Subtitle = 1;
inline constexpr int OK = 2;
inline constexpr int Cancel = 3;
inline constexpr int Delete_Row = 4;
inline constexpr int Insert_Row = 5;
inline constexpr int Added = 40;  // the first of added_text
}  // namespace dialog_text

// Offsets from the block's dialog_text::Added of the texts that the dialogs show beyond the tables'
// own: counters, and the questions before OK drops rows or moves registers.
namespace added_text {
inline constexpr int Rows_Used = 0;            // "Rows used: "
inline constexpr int Bytes = 1;                // "Bytes: "
inline constexpr int Ends_At_Row = 2;          // "The table ends at row "
inline constexpr int Ends_Why = 3;             // ", whose PGN is empty: the filled rows below it are not saved ("
inline constexpr int Ends_Save_Anyway = 4;     // " rows). Save anyway?"
inline constexpr int File_Holds = 5;           // "The file holds "
inline constexpr int File_Holds_Rows = 6;      // " rows; the table holds 250, so saving keeps only the first 250."
inline constexpr int Save_Anyway = 7;          // "Save anyway?"
inline constexpr int Registers_Elsewhere = 8;  // "Modbus registers that would now point at another frame: "
inline constexpr int Keep_Registers = 9;       // "Keep the registers with their frames? ..."
inline constexpr int Registers_Removed = 10;   // "Registers of frames no longer in the table, removed on Yes: "
}  // namespace added_text

// What differs between the two dialogs.
struct Frame_Table_Kind {
    const char* object_name;
    Grid_Shape shape;
    std::string Comon::*table_file;  // the frame table document
    std::string Comon::*map_file;    // the register map that points at its frames
    Map_Direction direction;
    // Language texts.
    int texts;                 // the first of the dialog's block: dialog_text
    std::vector<int> headers;  // per grid column, hidden one included
    int pgn_column;            // whose header names a frame in the register question
    int delete_question;
    // Column widths in pixels per grid column (the last one takes the rest of the width).
    std::vector<int> widths;
    // The core's operations on this table.
    Table_Grid_Read (*read)(const std::string& path, Grid& grid);
    Result (*write)(const std::string& path, const Grid& grid);
    std::optional<Table_Error> (*check)(const Grid& grid);
    long (*bytes)(const Grid& grid);
};

// The core functions of one table, filled into a dialog kind.
template <class Table>
void Use_Table(Frame_Table_Kind& kind) {
    kind.shape = Shape_Of<Table>();
    kind.read = &Read_Table_Grid<Table>;
    kind.write = &Write_Table_Grid<Table>;
    kind.check = &Controllo_dati<Table>;
    kind.bytes = &Counted_Bytes<Table>;
}

class Frame_Table_Dialog : public QDialog {
    Q_OBJECT
public:
    Frame_Table_Dialog(App_Context& ctx, Frame_Table_Kind kind, QWidget* parent);
    ~Frame_Table_Dialog() override;

    void Set_Lang();
    void Btn_OKClick();
    void Btn_CancelClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    // The PGN picker for the current row's PGN cell (the button, or F4 in a PGN cell).
    void Btn_Pgn_PickerClick();
    // Runs the table's checks; shows the first failure and answers false, or answers true.
    bool Controllo_dati();
    void setVisible(bool visible) override;

    const Frame_Table_Kind& Kind() const { return kind_; }
    Frame_Grid_Model* Model() const { return model_; }

    // The cells as the grid holds them: row 0 the headers, column 0 the row numbers, every column
    // (the hidden Data Page one too) addressable.
    Grid Cells;
    // Which row of the document each grid row came from, moved along by Delete Row and Insert Row.
    Row_Origins Origins;
    // Rows the document held when the dialog was shown (more than the 250 a grid holds is possible).
    int Rows_In_File = 0;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    Frame_Grid_View* sga = nullptr;
    QPushButton* Btn_DelRow = nullptr;
    QPushButton* Btn_InsRow = nullptr;
    QPushButton* Btn_Pgn_Picker = nullptr;
    // Under the grid: what the NMEA 2000 catalogue says of the current row's PGN.
    QLabel* L_Pgn_Line = nullptr;
    Pgn_Picker* Picker = nullptr;
    QLabel* L_Rows_Used = nullptr;
    QLabel* L_Bytes = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Lay_Out();
    void Update_Counters();
    void Update_Pgn_Line();
    bool Transmit() const { return kind_.direction == Map_Direction::transmit; }
    // The picker's choice into the row's PGN cell, as if typed.
    void Pick_Pgn(int row);
    // The catalogue's suggestions for a row whose PGN was just entered.
    void Suggest(int row, int column);
    std::string text(int index) const;
    std::string added(int offset) const;
    // The questions before a save; false when the user answered No.
    bool Confirm_Dropped_Rows(const Table_End& end);
    bool Confirm_Long_File();
    // The register map renumbered to follow moved frames, when the user asked for it; nullopt to
    // leave the map as it is.
    std::optional<Register_Map> Registers_Following(int table_rows);

    App_Context& ctx_;
    Frame_Table_Kind kind_;
    Frame_Grid_Model* model_ = nullptr;
};

}  // namespace fw
