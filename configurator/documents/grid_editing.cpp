/*
 * Turns blocks of grid cells into clipboard text and back, empties text cells, decides how check
 * boxes show and toggle, and tracks which document row each grid row came from. Copying and
 * pasting share one quoting rule: append_cell applies it and parse_tab_separated takes it off, so
 * the two must change together. Row_Origins keeps its numbers apart from the grid, so its
 * Delete_Row and Insert_Row have to be called along with the matching moves of the grid rows.
 */
#include "grid_editing.h"

#include <algorithm>
#include <cctype>
#include <cstddef>

#include "reading_rules.h"

namespace fw {

namespace {

// Negative values must be ruled out before the call: -1 would become the largest size_t.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Checks the length of the row itself, so rows of different lengths are allowed.
bool holds(const Grid& grid, int row, int column) {
    return row >= 0 && at(row) < grid.size() && column >= 0 && at(column) < grid[at(row)].size();
}

bool needs_quotes(const std::string& cell) {
    // A quote further inside a cell needs no quoting, because the parser takes a quote as opening
    // only while the cell is still empty.
    return !cell.empty() && (cell.front() == '"' || cell.find_first_of("\t\r\n") != std::string::npos);
}

void append_cell(std::string& out, const std::string& cell) {
    if (!needs_quotes(cell)) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Spreadsheet clipboard text as lines of cells. A final line break ends the last line rather
// than starting an empty one.
std::vector<std::vector<std::string>> parse_tab_separated(std::string_view text) {
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> line;
    std::string cell;
    // Set by any character and reset at a line end, so after the loop it tells a last line without
    // a break, which must still be stored, from text that ended with one.
    bool line_open = false;
    std::size_t i = 0;
    const auto end_cell = [&] {
        line.push_back(std::move(cell));
        // A moved-from string has unspecified content; the next cell must start empty, also for
        // the test of an opening quote.
        cell.clear();
    };
    const auto end_line = [&] {
        end_cell();
        lines.push_back(std::move(line));
        line.clear();
        line_open = false;
    };
    while (i < text.size()) {
        line_open = true;
        if (cell.empty() && text[i] == '"') {
            // Quoted cell: up to the lone closing quote; doubled quotes stand for one.
            ++i;
            // Without a closing quote the cell runs to the end of the text, tabs and line breaks
            // included.
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        cell += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i++];
            }
            // The cell is not ended here: the tab or line break that follows does that, and other
            // text before it is added to the same cell, so "ab"c gives abc.
            continue;
        }
        const char c = text[i++];
        if (c == '\t') {
            end_cell();
        } else if (c == '\r' || c == '\n') {
            // CR LF is one break; taken singly, the LF would add an empty line.
            if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
            end_line();
        } else {
            cell += c;
        }
    }
    if (line_open) end_line();
    return lines;
}

// The casts to unsigned char keep bytes above 127 from turning negative, which would trim them as
// blanks and is undefined for toupper.
std::string trimmed_upper(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    std::string out(text.substr(b, e - b));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// A column outside the shape reads as hidden, so callers that test the kind need no range check of
// their own.
Cell_Kind Grid_Shape::kind(int column) const {
    return column >= 0 && at(column) < kinds.size() ? kinds[at(column)] : Cell_Kind::hidden;
}

// The default any_case_check_column of -1 matches no grid column, so such a table uses the plain
// check throughout.
bool Shows_Checked(const Grid_Shape& shape, int column, std::string_view cell) {
    return column == shape.any_case_check_column ? Dialog_Rules::is_checked_any_case(cell)
                                                 : Dialog_Rules::is_checked(cell);
}

std::string Toggled(const Grid_Shape& shape, int column, std::string_view cell) {
    return Shows_Checked(shape, column, cell) ? "N" : "Y";
}

std::string Copy_Cells(const Grid& grid, const Grid_Shape& shape, const Cell_Block& block) {
    std::string out;
    for (int r = block.first_row; r <= block.last_row; ++r) {
        bool first = true;
        for (int c = block.first_column; c <= block.last_column; ++c) {
            if (!shape.visible(c)) continue;
            if (!first) out += '\t';
            first = false;
            // A cell the grid lacks is left empty but keeps its tab, so the columns after it stay
            // in place.
            if (holds(grid, r, c)) append_cell(out, grid[at(r)][at(c)]);
        }
        out += '\n';
    }
    return out;
}

Cell_Block Paste_Cells(Grid& grid, const Grid_Shape& shape, int row, int column, std::string_view text) {
    // Starts empty, with each last one below its first, and grows with the cells reached; a paste
    // that reaches none returns a block whose empty() is true.
    Cell_Block written{row, row - 1, column, column - 1};
    const auto lines = parse_tab_separated(text);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int r = row + static_cast<int>(l);
        // Row 0 holds the headers, so a paste aimed at it stops at the first line and writes
        // nothing.
        if (r < 1 || r >= Grid_Rows || at(r) >= grid.size()) break;
        int c = column;
        for (const std::string& value : lines[l]) {
            while (c < shape.columns() && !shape.visible(c)) ++c;
            // Hidden columns use up no value: with column 2 hidden, two values pasted at column 1
            // land in columns 1 and 3.
            if (c >= shape.columns()) break;
            if (holds(grid, r, c)) {
                std::string& cell = grid[at(r)][at(c)];
                // A visible column of another kind uses up its value unchanged, so the values
                // after it still meet their own columns. The returned block covers such cells too.
                if (shape.kind(c) == Cell_Kind::text) {
                    cell = value;
                } else if (shape.kind(c) == Cell_Kind::check) {
                    const std::string flag = trimmed_upper(value);
                    if (flag == "Y" || flag == "N" || flag.empty()) cell = flag;
                }
                written.last_row = std::max(written.last_row, r);
                written.last_column = std::max(written.last_column, c);
            }
            ++c;
        }
    }
    return written;
}

bool Clear_Text_Cells(Grid& grid, const Grid_Shape& shape, const Cell_Block& block) {
    bool changed = false;
    // Starts at row 1 at the earliest, so a block that includes the headers leaves them alone.
    for (int r = std::max(block.first_row, 1); r <= block.last_row; ++r) {
        for (int c = block.first_column; c <= block.last_column; ++c) {
            if (shape.kind(c) != Cell_Kind::text || !holds(grid, r, c)) continue;
            std::string& cell = grid[at(r)][at(c)];
            // Must come before the clear; cells that were already empty do not count as a change.
            changed = changed || !cell.empty();
            cell.clear();
        }
    }
    return changed;
}

// Reading 3 rows gives 0, 1, 2, 3, 0, 0 and so on, up to Grid_Rows entries.
Row_Origins::Row_Origins(int rows_read) : origin_(at(Grid_Rows), 0) {
    for (int r = 1; r < Grid_Rows && r <= rows_read; ++r) origin_[at(r)] = r;
}

int Row_Origins::of(int grid_row) const {
    return grid_row >= 0 && at(grid_row) < origin_.size() ? origin_[at(grid_row)] : 0;
}

void Row_Origins::Delete_Row(int r) {
    if (r < 1 || at(r) >= origin_.size()) return;
    // Deleting row 2 of 0, 1, 2, 3, 0 gives 0, 1, 3, 0, 0. For the last row nothing is copied and
    // only the zero below applies.
    std::copy(origin_.begin() + r + 1, origin_.end(), origin_.begin() + r);
    origin_.back() = 0;
}

void Row_Origins::Insert_Row(int r) {
    if (r < 1 || at(r) >= origin_.size()) return;
    // Source and target overlap, so the copy runs from the back. Inserting at row 2 of 0, 1, 2, 3,
    // 0 gives 0, 1, 0, 2, 3; the last entry drops out.
    std::copy_backward(origin_.begin() + r, origin_.end() - 1, origin_.end());
    origin_[at(r)] = 0;
}

std::vector<int> Row_Origins::Of_Table(int table_rows) const {
    std::vector<int> out;
    for (int r = 1; r <= table_rows && at(r) < origin_.size(); ++r) out.push_back(origin_[at(r)]);
    return out;
}

}  // namespace fw
