#pragma once
// Controllo_dati (Italian, "data check"): the product's name for a table's checks, kept as it names them.
// The two frame table documents, RCobDef.xml (receive) and TCobDef.xml (transmit), as the frame
// table dialogs read and write them, and the grid those dialogs hold them in.
//
// A dialog (one class parameterised by Receive_Table or Transmit_Table) works like this:
//   FormShow:  auto read = Read_Table_Grid<Receive_Table>(path, grid);  // report read.status when it failed
//   OK:        if (auto e = Controllo_dati<Receive_Table>(grid)) show Compose(*e, text_of_index) and stay
//              (frame_checks.h);
//              Find_Table_End(grid, Receive_Table::End_Column) says whether filled rows would drop;
//              Write_Frame_Table<Receive_Table>(path, Table_Rows_Of<Receive_Table>(grid));
#include <string>
#include <vector>

#include "frame_rows.h"
#include "reading_rules.h"
#include "result.h"
#include "row_names.h"

namespace fw {

// What differs between the two tables, for code written once for both.
struct Receive_Table {
    using Row = RCobDef_Row;
    static constexpr const char* File_Name = RCobDef_File_Name;
    static constexpr std::string Configuration_Files::*File = &Configuration_Files::File_RCobDef;
    static constexpr int Columns = rx_col::Count;
    static constexpr int Data_Page_Column = rx_col::Data_Page;
    static constexpr int End_Column = rx_col::PGN;  // the table ends at the first blank PGN cell
    static constexpr int Mnemonic_Column = rx_col::Mnemonic;
    static constexpr const char* Data_Page_Attribute = attr::DataPage;
    static constexpr const auto& Attributes = RCobDef_Attributes;
    static constexpr const auto& Column_Kinds = rx_col::Kinds;
    static constexpr int Any_Case_Check_Column = -1;  // every box counts only as "Y"
};

struct Transmit_Table {
    using Row = TCobDef_Row;
    static constexpr const char* File_Name = TCobDef_File_Name;
    static constexpr std::string Configuration_Files::*File = &Configuration_Files::File_TCobDef;
    static constexpr int Columns = tx_col::Count;
    static constexpr int Data_Page_Column = tx_col::Data_Page;
    static constexpr int End_Column = tx_col::Priority;  // the table ends at the first blank Priority cell
    static constexpr int Mnemonic_Column = tx_col::Mnemonic;
    static constexpr const char* Data_Page_Attribute = attr::DP;
    static constexpr const auto& Attributes = TCobDef_Attributes;
    static constexpr const auto& Column_Kinds = tx_col::Kinds;
    static constexpr int Any_Case_Check_Column = tx_col::On_Timer;  // checked upper-cased
};

// The rows of a document read up to its end or up to the first fault. On a missing required
// attribute `rows` holds the rows before it and `status` names the file, the row and the attribute;
// on a file that is not well-formed `rows` is empty and `status` gives the file, the line and the
// reason. A missing file is an empty table and no fault.
template <class Row>
struct Frame_Table_Read {
    std::vector<Row> rows;
    Result status = Result::ok();
};

// Reads the document by the dialog's rules: each attribute by name, a missing optional one taking
// the text the dialog shows for it, the PGN with the data page folded in by check_PGN. Every row
// of the document is returned, also beyond the 250 a grid holds.
template <class Table>
Frame_Table_Read<typename Table::Row> Read_Frame_Table(const std::string& path);

// Replaces the document whole: root COBID, the document comment, one `row` per table row with
// every attribute in the writing order; the data page attribute is derived from the PGN cell, all
// other attributes hold the texts as they are.
template <class Table>
Result Write_Frame_Table(const std::string& path, const std::vector<typename Table::Row>& rows);

// The document text the writer produces for these rows (what Write_Frame_Table saves).
template <class Table>
std::string Frame_Table_Text(const std::vector<typename Table::Row>& rows);

// One grid row (Table::Columns cells) for a table row: column 0 the row number, the hidden data
// page column empty, the other cells the row's texts.
template <class Table>
Grid_Row To_Cells(const typename Table::Row& row, int number);
// The table row a grid row holds (missing cells read as empty).
template <class Table>
typename Table::Row From_Cells(const Grid_Row& cells);

// A full grid (Grid_Rows rows of Table::Columns cells): the header row empty (the dialog puts its
// language texts there), row numbers 1 to 250 in column 0, the first 250 of `rows` below, the
// rest of the rows empty.
template <class Table>
Grid Table_Grid(const std::vector<typename Table::Row>& rows);

// The table rows a grid holds: grid rows 1, 2, ... up to where the table ends (see Find_Table_End).
template <class Table>
std::vector<typename Table::Row> Table_Rows_Of(const Grid& grid);

// A document read into a dialog's grid: how many rows the file holds (more than 250 do not fit),
// and the fault that stopped the reading.
struct Table_Grid_Read {
    int rows_in_file = 0;
    Result status = Result::ok();
};
// Reads the document into `grid` in place, as Table_Grid over the rows read would make it: row 0
// (the headers) is left alone, rows 1 to 250 get their row number, the rows read, and every cell of
// the rows below them emptied. The dialogs read the whole table at every showing: writing into the
// cells they already hold spares rebuilding some three thousand strings each time.
template <class Table>
Table_Grid_Read Read_Table_Grid(const std::string& path, Grid& grid);

// Writes the table rows the grid holds (up to where the table ends) as the document.
template <class Table>
Result Write_Table_Grid(const std::string& path, const Grid& grid);

// Where a grid's table ends, and what a write would leave out. The table ends at the first grid row
// (from row 1) whose `end_column` cell is empty or holds only blanks; that row and every row below
// it are neither checked nor written, so a dialog asks before dropping any of them that holds text.
struct Table_End {
    int end_row = 1;            // first grid row not in the table; table rows are 1 .. end_row - 1
    int filled_rows_dropped = 0;  // rows from end_row on with text in some cell past column 0
    int first_dropped_row = 0;    // the first of them, 0 when there is none

    int table_rows() const { return end_row - 1; }
};
Table_End Find_Table_End(const Grid& grid, int end_column);

// Empty or only blanks (spaces, tabs, any character up to the space).
bool Is_Blank(std::string_view text);

}  // namespace fw
