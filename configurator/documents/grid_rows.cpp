/*
 * Deletes and inserts rows by copying cell texts between neighbouring rows, from column 1 on, so
 * the row vectors and their numbers in column 0 stay in place. A row index outside the grid
 * changes nothing.
 */
#include "grid_rows.h"

#include <cstddef>

namespace fw {

namespace {

void copy_data_columns(const std::vector<std::string>& from, std::vector<std::string>& to) {
    for (std::size_t c = 1; c < to.size() && c < from.size(); ++c) to[c] = from[c];
}

void clear_data_columns(std::vector<std::string>& row) {
    for (std::size_t c = 1; c < row.size(); ++c) row[c].clear();
}

bool in_range(int r, const Grid& grid) { return r >= 0 && static_cast<std::size_t>(r) < grid.size(); }

}  // namespace

void Delete_Grid_Row(int r, Grid& grid) {
    if (!in_range(r, grid)) return;
    const auto first = static_cast<std::size_t>(r);
    for (std::size_t i = first; i + 1 < grid.size(); ++i) copy_data_columns(grid[i + 1], grid[i]);
    clear_data_columns(grid.back());
}

void Insert_Grid_Row(int r, Grid& grid) {
    if (!in_range(r, grid)) return;
    const auto first = static_cast<std::size_t>(r);
    // Runs from the bottom up; from the top, row r would be copied into every row below it.
    for (std::size_t i = grid.size() - 1; i > first; --i) copy_data_columns(grid[i - 1], grid[i]);
    clear_data_columns(grid[first]);
}

}  // namespace fw
