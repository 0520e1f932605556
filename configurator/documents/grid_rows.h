#pragma once
// Row moves of the frame-table grids. Column 0 (the row numbers) never moves; every other column,
// hidden ones included, moves with its row. The number of rows never changes.
#include <string>
#include <vector>

namespace fw {

using Grid = std::vector<std::vector<std::string>>;  // [row][column]

// Rows below r move up by one; the last row becomes empty.
void Delete_Grid_Row(int r, Grid& grid);
// Rows from r on move down by one (the last row's content is lost); row r becomes empty.
void Insert_Grid_Row(int r, Grid& grid);

}  // namespace fw
