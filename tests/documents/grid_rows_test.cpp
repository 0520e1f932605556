/*
 * Checks that deleting or inserting a grid row shifts only the data columns, while the row numbers
 * in column 0 stay put. Each case builds its start and expected grids from short texts, runs one
 * operation in place and compares whole grids, so a cell changed elsewhere also fails it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid_rows.h"

namespace {

// A grid written one row per text, cells split at "|". Column 0 holds the row numbers; column 3
// stands for a column the dialog hides, and is also the last one.
fw::Grid grid_of(const std::vector<std::string>& rows) {
    fw::Grid grid;
    for (const std::string& row : rows) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t bar; (bar = row.find('|', start)) != std::string::npos; start = bar + 1) {
            cells.push_back(row.substr(start, bar - start));
        }
        // The text after the last bar is a cell even when it is empty, so "4|||" gives four cells,
        // "4" and three empty ones, and stays as wide as a filled row.
        cells.push_back(row.substr(start));
        grid.push_back(cells);
    }
    return grid;
}

enum class Op { remove, insert };

struct Grid_Case {
    const char* name;
    Op op;
    int row;
    std::vector<std::string> before;
    std::vector<std::string> after;
};

void PrintTo(const Grid_Case& c, std::ostream* os) { *os << c.name; }

class GridRows : public ::testing::TestWithParam<Grid_Case> {};

TEST_P(GridRows, MovesDataColumnsOnly) {
    const Grid_Case& c = GetParam();
    fw::Grid grid = grid_of(c.before);
    if (c.op == Op::remove) {
        fw::Delete_Grid_Row(c.row, grid);
    } else {
        fw::Insert_Grid_Row(c.row, grid);
    }
    EXPECT_EQ(grid, grid_of(c.after));
}

const std::vector<std::string> full = {"N|PGN|SA|hid", "1|a1|b1|c1", "2|a2|b2|c2", "3|a3|b3|c3", "4|a4|b4|c4"};

// Deleting row 2 of 4 pulls rows 3 and 4 up and clears row 4; inserting at row 1 pushes the rows
// down and drops the old row 4. A row outside the grid, such as 5 or -1, must leave it untouched.
INSTANTIATE_TEST_SUITE_P(
    Moves, GridRows,
    ::testing::Values(
        Grid_Case{"DeleteMiddle", Op::remove, 2, full,
                  {"N|PGN|SA|hid", "1|a1|b1|c1", "2|a3|b3|c3", "3|a4|b4|c4", "4|||"}},
        Grid_Case{"DeleteWithEmptyRowsBelow", Op::remove, 2,
                  {"N|PGN|SA|hid", "1|a1|b1|c1", "2|a2|b2|c2", "3|||", "4|||"},
                  {"N|PGN|SA|hid", "1|a1|b1|c1", "2|||", "3|||", "4|||"}},
        Grid_Case{"DeleteLastOnlyClearsIt", Op::remove, 4, full,
                  {"N|PGN|SA|hid", "1|a1|b1|c1", "2|a2|b2|c2", "3|a3|b3|c3", "4|||"}},
        Grid_Case{"InsertAtFirstDataRow", Op::insert, 1, full,
                  {"N|PGN|SA|hid", "1|||", "2|a1|b1|c1", "3|a2|b2|c2", "4|a3|b3|c3"}},
        Grid_Case{"InsertAtLastOnlyClearsIt", Op::insert, 4, full,
                  {"N|PGN|SA|hid", "1|a1|b1|c1", "2|a2|b2|c2", "3|a3|b3|c3", "4|||"}},
        Grid_Case{"DeleteOutsideTheGrid", Op::remove, 5, full, full},
        Grid_Case{"InsertBeforeTheGrid", Op::insert, -1, full, full},
        Grid_Case{"OneRowGrid", Op::insert, 0, {"1|a|b|c"}, {"1|||"}}),
    [](const ::testing::TestParamInfo<Grid_Case>& i) { return std::string(i.param.name); });

}  // namespace
