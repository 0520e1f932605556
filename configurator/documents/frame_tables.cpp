/*
 * Moves frame tables between their XML documents, typed rows and the dialogs' grid.
 * Table::Attributes drives each direction: a rule ties an attribute name to a row field and a grid
 * column, and a rule without a field stands for the data page, which has no cell text of its own.
 * Reading goes through read_dialog_rows, which hands over one row's texts at a time, and the data
 * page is then merged into the PGN; writing derives it from the PGN again. Find_Table_End decides
 * which grid rows count as table rows, for writing here and for the checks in frame_checks.cpp.
 */
#include "frame_tables.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <cstddef>
#include <utility>

#include "document.h"
#include "pgn.h"

namespace fw {

namespace {

template <class Table>
pugi::xml_document frame_table_document(const std::vector<typename Table::Row>& rows) {
    pugi::xml_document doc;
    pugi::xml_node root = doc::begin_document(doc, element::COBID);
    for (const auto& row : rows) {
        pugi::xml_node node = root.append_child(doc::row_element);
        for (const auto& rule : Table::Attributes) {
            // Attributes are appended in rule order, which is the order the reader's name matching
            // is quickest with.
            node.append_attribute(rule.name).set_value(rule.field ? (row.*rule.field).c_str() : Data_Page_Of(row.PGN));
        }
    }
    return doc;
}

const std::string& cell(const Grid_Row& cells, int column) {
    static const std::string empty;
    const auto c = static_cast<std::size_t>(column);
    return c < cells.size() ? cells[c] : empty;
}

// The two names are equal. Written out rather than strcmp: a full table matches some three
// thousand names at every showing, and the call costs more than the few characters compared.
constexpr bool same_name(const char* a, const char* b) {
    for (; *a != '\0'; ++a, ++b) {
        if (*a != *b) return false;
    }
    // Both names must end together, or a name would match a longer one that begins with it. The
    // loop cannot run past a shorter b, since its terminator already differs from *a.
    return *b == '\0';
}

// The texts of one row in the order of Table::Attributes.
template <class Table>
using Texts_Of = std::array<const char*, std::size(Table::Attributes)>;

// Walks the document's rows by the dialogs' rules, handing each row's texts to `take`, a missing
// optional attribute as the text the dialog shows for it. A row's attributes are walked once and
// matched by name; they mostly stand in the writing order, so the rule after the last match is
// tried first. A missing required attribute stops the reading after the rows before it.
template <class Table, class Take>
Result read_dialog_rows(const std::string& path, Take&& take) {
    // The texts handed to take point into this document, so take must copy what it wants to keep.
    const doc::Document d = doc::Document::load(path);
    if (!d.parsed()) return Result::fail(d.error());
    constexpr std::size_t count = std::size(Table::Attributes);
    int number = 0;
    // Each child of the root counts as a row whatever its element name; number starts at 1 and
    // serves the error message.
    for (pugi::xml_node n = d.root().first_child(); n; n = n.next_sibling()) {
        ++number;
        // Null marks an attribute not seen yet, which keeps it apart from one that is present but
        // empty.
        Texts_Of<Table> texts{};
        std::size_t next = 0;
        // A parsed attribute always has a name, and past the last one name() gives "": testing that
        // spares a call into the library per attribute.
        for (pugi::xml_attribute a = n.first_attribute();; a = a.next_attribute()) {
            const char* name = a.name();
            if (*name == '\0') break;
            for (std::size_t k = 0; k < count; ++k) {
                // The search starts at next and wraps round. After a match on rule 4 it begins at
                // 5; if the document leaves out rule 5, rule 6 is found on the second try. An
                // attribute that matches no rule is ignored and leaves next as it was.
                const std::size_t i = (next + k) % count;
                if (!same_name(Table::Attributes[i].name, name)) continue;
                if (texts[i] == nullptr) texts[i] = a.value();  // the first of a repeated name, as a lookup finds it
                next = i + 1;
                break;
            }
        }
        // Gaps are looked for in rule order, so with several required attributes missing the
        // message names the first by rule, not by position in the document.
        for (std::size_t i = 0; i < count; ++i) {
            if (texts[i] != nullptr) continue;
            const auto& rule = Table::Attributes[i];
            if (rule.dialog_missing == Required) return Result::fail(d.row(n, number).missing_message(rule.name));
            texts[i] = rule.dialog_missing;
        }
        take(texts);
    }
    return Result::ok();
}

}  // namespace

// The cast matters for non-ASCII text: where char is signed, a UTF-8 byte such as 0xC3 would be
// -61 and pass as blank. Empty text counts as blank too.
bool Is_Blank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

template <class Table>
Frame_Table_Read<typename Table::Row> Read_Frame_Table(const std::string& path) {
    Frame_Table_Read<typename Table::Row> read;
    // Each row is stored as soon as it is complete, so a later fault leaves the earlier ones in
    // read.rows beside the failed status.
    read.status = read_dialog_rows<Table>(path, [&](const Texts_Of<Table>& texts) {
        typename Table::Row values;
        const char* data_page = "";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& rule = Table::Attributes[i];
            if (rule.field) {
                values.*rule.field = texts[i];
            } else {
                data_page = texts[i];
            }
        }
        // Done after the loop because the merge needs both texts, whichever of the two rules comes
        // first.
        values.PGN = check_PGN(data_page, values.PGN);
        read.rows.push_back(std::move(values));
    });
    return read;
}

template <class Table>
std::string Frame_Table_Text(const std::vector<typename Table::Row>& rows) {
    return doc::to_text(frame_table_document<Table>(rows));
}

template <class Table>
Result Write_Frame_Table(const std::string& path, const std::vector<typename Table::Row>& rows) {
    return doc::save(frame_table_document<Table>(rows), path);
}

template <class Table>
Grid_Row To_Cells(const typename Table::Row& row, int number) {
    // The cells start empty, and the data page rule is skipped below, so the hidden column stays
    // empty.
    Grid_Row cells(static_cast<std::size_t>(Table::Columns));
    cells[0] = std::to_string(number);
    for (const auto& rule : Table::Attributes) {
        if (rule.field) cells[static_cast<std::size_t>(rule.column)] = row.*rule.field;
    }
    return cells;
}

template <class Table>
typename Table::Row From_Cells(const Grid_Row& cells) {
    typename Table::Row row;
    for (const auto& rule : Table::Attributes) {
        // Column 0 and the hidden column are not carried over; the row number is given anew from
        // the position whenever a grid is filled.
        if (rule.field) row.*rule.field = cell(cells, rule.column);
    }
    return row;
}

template <class Table>
Grid Table_Grid(const std::vector<typename Table::Row>& rows) {
    Grid grid(static_cast<std::size_t>(Grid_Rows), Grid_Row(static_cast<std::size_t>(Table::Columns)));
    for (int r = 1; r < Grid_Rows; ++r) {
        // Grid row r shows rows[r - 1], because row 0 is the header. Entries from rows[250] on
        // have no grid row and are left out.
        const auto i = static_cast<std::size_t>(r - 1);
        auto& cells = grid[static_cast<std::size_t>(r)];
        if (i < rows.size()) {
            cells = To_Cells<Table>(rows[i], r);
        } else {
            cells[0] = std::to_string(r);
        }
    }
    return grid;
}

template <class Table>
std::vector<typename Table::Row> Table_Rows_Of(const Grid& grid) {
    const Table_End end = Find_Table_End(grid, Table::End_Column);
    std::vector<typename Table::Row> rows;
    // Reading stops at the first row with a blank end cell, even when filled rows follow it.
    for (int r = 1; r < end.end_row; ++r) rows.push_back(From_Cells<Table>(grid[static_cast<std::size_t>(r)]));
    return rows;
}

template <class Table>
Table_Grid_Read Read_Table_Grid(const std::string& path, Grid& grid) {
    constexpr auto columns = static_cast<std::size_t>(Table::Columns);
    // Resizing keeps the strings already there, so their buffers can be reused; a grid that
    // already has this shape is left as it is.
    grid.resize(static_cast<std::size_t>(Grid_Rows));
    for (Grid_Row& cells : grid) cells.resize(columns);
    constexpr int pgn_column = rule_of(Table::Attributes, attr::PGN).column;
    Table_Grid_Read read;
    read.status = read_dialog_rows<Table>(path, [&](const Texts_Of<Table>& texts) {
        ++read.rows_in_file;
        // Counted before the cut-off, so a file of 260 rows reports 260 while 250 are shown. Rows
        // past the grid are still read, and a missing required attribute in row 255 still fails
        // the status.
        if (read.rows_in_file > Table_Rows) return;
        Grid_Row& cells = grid[static_cast<std::size_t>(read.rows_in_file)];
        const char* data_page = "";
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& rule = Table::Attributes[i];
            if (rule.field) {
                cells[static_cast<std::size_t>(rule.column)].assign(texts[i]);
            } else {
                data_page = texts[i];
            }
        }
        // No rule fills this cell, so a text left in the reused grid would otherwise survive.
        cells[static_cast<std::size_t>(Table::Data_Page_Column)].clear();
        std::string& pgn = cells[static_cast<std::size_t>(pgn_column)];
        pgn = check_PGN(data_page, pgn);
    });
    // After a fault this is the number of rows read before it, so the rows from the faulty one
    // down are emptied and show nothing of the previous contents.
    const int filled = std::min(read.rows_in_file, Table_Rows);
    for (int r = filled + 1; r < Grid_Rows; ++r) {
        // This also wipes column 0, so the numbering has to come afterwards.
        for (std::string& cell : grid[static_cast<std::size_t>(r)]) cell.clear();
    }
    // The row numbers, written where a cell does not hold its own already (it does after a showing).
    for (int r = 1; r < Grid_Rows; ++r) {
        // Row numbers go up to 250, so three digits are enough. to_chars writes no terminator,
        // which is why the length is taken from its end pointer.
        char digits[8];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), r).ptr;
        std::string& number = grid[static_cast<std::size_t>(r)][0];
        if (number != std::string_view(digits, static_cast<std::size_t>(end - digits))) {
            number.assign(digits, static_cast<std::size_t>(end - digits));
        }
    }
    return read;
}

template <class Table>
Result Write_Table_Grid(const std::string& path, const Grid& grid) {
    return Write_Frame_Table<Table>(path, Table_Rows_Of<Table>(grid));
}

Table_End Find_Table_End(const Grid& grid, int end_column) {
    Table_End end;
    const int rows = static_cast<int>(grid.size());
    // An empty grid leaves end_row at 1, so loops from 1 to end_row do nothing.
    while (end.end_row < rows && !Is_Blank(cell(grid[static_cast<std::size_t>(end.end_row)], end_column))) {
        ++end.end_row;
    }
    // Say rows 1 to 3 are complete, row 4 has only a Mnemonic and row 5 is complete: end_row is 4,
    // filled_rows_dropped is 2 and first_dropped_row is 4.
    for (int r = end.end_row; r < rows; ++r) {
        const Grid_Row& cells = grid[static_cast<std::size_t>(r)];
        // Column 0 is skipped because its row number would make every row look filled; the min
        // keeps the start inside a row that has no cells.
        const bool filled = std::any_of(cells.begin() + std::min<std::ptrdiff_t>(1, std::ssize(cells)), cells.end(),
                                        [](const std::string& c) { return !Is_Blank(c); });
        if (!filled) continue;
        if (end.filled_rows_dropped == 0) end.first_dropped_row = r;
        ++end.filled_rows_dropped;
    }
    return end;
}

// The template bodies live in this file, so other files can link only to the instantiations listed
// here. A new function template declared in the header needs a line in the macro, and a new table
// type a use of it below.
#define FW_FRAME_TABLE(Table)                                                                              \
    template Frame_Table_Read<Table::Row> Read_Frame_Table<Table>(const std::string&);                     \
    template Result Write_Frame_Table<Table>(const std::string&, const std::vector<Table::Row>&);          \
    template std::string Frame_Table_Text<Table>(const std::vector<Table::Row>&);                          \
    template Grid_Row To_Cells<Table>(const Table::Row&, int);                                             \
    template Table::Row From_Cells<Table>(const Grid_Row&);                                                \
    template Grid Table_Grid<Table>(const std::vector<Table::Row>&);                                       \
    template std::vector<Table::Row> Table_Rows_Of<Table>(const Grid&);                                    \
    template Table_Grid_Read Read_Table_Grid<Table>(const std::string&, Grid&);                            \
    template Result Write_Table_Grid<Table>(const std::string&, const Grid&);
FW_FRAME_TABLE(Receive_Table)
FW_FRAME_TABLE(Transmit_Table)
#undef FW_FRAME_TABLE

}  // namespace fw
