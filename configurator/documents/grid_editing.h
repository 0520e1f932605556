#pragma once
// Editing a frame table grid the way installers expect from a spreadsheet: how each column is
// edited and shown, copy and paste of blocks of cells as tab-separated text, emptying cells, and
// which document row each grid row came from. None of it changes how a cell is stored: text cells
// keep what was typed or pasted, check-box cells "Y", "N" or, untouched, "".
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "frame_rows.h"
#include "frame_tables.h"

namespace fw {

// The columns of one table: how each is edited, where the table ends, which box counts any case.
struct Grid_Shape {
    std::vector<Cell_Kind> kinds;
    int end_column = 0;
    int any_case_check_column = -1;

    int columns() const { return static_cast<int>(kinds.size()); }
    Cell_Kind kind(int column) const;
    bool visible(int column) const { return kind(column) != Cell_Kind::hidden; }
    bool editable(int column) const { return kind(column) == Cell_Kind::text || kind(column) == Cell_Kind::check; }
};

template <class Table>
Grid_Shape Shape_Of() {
    return {std::vector<Cell_Kind>(std::begin(Table::Column_Kinds), std::end(Table::Column_Kinds)), Table::End_Column,
            Table::Any_Case_Check_Column};
}

// Whether a check-box cell shows a checked box: as the checks on OK read it, so what the user sees
// is what the checks see ("Y"; for the any-case column "y" too).
bool Shows_Checked(const Grid_Shape& shape, int column, std::string_view cell);
// The text a check-box cell stores once toggled: "N" when it showed checked, else "Y".
std::string Toggled(const Grid_Shape& shape, int column, std::string_view cell);

// A rectangle of grid cells, in grid numbering (row 1 is the first table row).
struct Cell_Block {
    int first_row = 0;
    int last_row = -1;
    int first_column = 0;
    int last_column = -1;

    bool empty() const { return last_row < first_row || last_column < first_column; }
    bool operator==(const Cell_Block&) const = default;
};

// The block as tab-separated lines over its visible columns, each line ending in a newline, as
// spreadsheets put cells on the clipboard. A cell holding a tab, a line break or starting with a
// double quote is quoted, its quotes doubled.
std::string Copy_Cells(const Grid& grid, const Grid_Shape& shape, const Cell_Block& block);

// Lines of tab-separated cells (line ends CR LF, LF or CR; a quoted cell may hold tabs and line
// breaks) written into the grid from (row, column) on, over the visible columns to the right; what
// falls beyond row 250 or the last column is left out, and so is anything over the fixed column.
// A text cell takes the pasted text as it is. A check-box cell takes "Y" or "N" (any case, blanks
// around ignored) or empty, and keeps its text for anything else. Returns the block written.
Cell_Block Paste_Cells(Grid& grid, const Grid_Shape& shape, int row, int column, std::string_view text);

// Empties the text cells of the block; check boxes, the fixed and the hidden column keep theirs.
// True when a cell changed.
bool Clear_Text_Cells(Grid& grid, const Grid_Shape& shape, const Cell_Block& block);

// Which document row each grid row came from: 1 for the first row of the file, 0 for a row the file
// did not fill. The numbers move with their rows through Delete Row and Insert Row (in step with
// Delete_Grid_Row and Insert_Grid_Row); typing and paste change cells, not rows, and leave them.
class Row_Origins {
public:
    // Grid rows 1 to min(rows_read, 250) came from the file's rows 1, 2, ...
    explicit Row_Origins(int rows_read = 0);

    int of(int grid_row) const;
    void Delete_Row(int r);
    void Insert_Row(int r);
    // The document rows of grid rows 1 to table_rows, in order.
    std::vector<int> Of_Table(int table_rows) const;

private:
    std::vector<int> origin_;  // by grid row; row 0 (the headers) is always 0
};

}  // namespace fw
