// Spreadsheet editing of the frame table grids: check boxes shown as the checks read them, copy and
// paste of tab-separated blocks, emptying cells, and the document row each grid row came from
// through Delete Row and Insert Row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_tables.h"
#include "grid_editing.h"
#include "grid_rows.h"

namespace {

using fw::Cell_Block;
using fw::Grid;
using fw::Grid_Shape;
namespace rx = fw::rx_col;
namespace tx = fw::tx_col;

const Grid_Shape receive = fw::Shape_Of<fw::Receive_Table>();
const Grid_Shape transmit = fw::Shape_Of<fw::Transmit_Table>();

Grid empty_receive() { return fw::Table_Grid<fw::Receive_Table>({}); }

TEST(GridShape, HiddenDataPageAndCheckColumnsOfBothTables) {
    EXPECT_FALSE(receive.visible(rx::Data_Page));
    EXPECT_FALSE(transmit.visible(tx::Data_Page));
    for (int c : {rx::Transport_Protocol, rx::Fast_Packet, rx::Cancel_Data, rx::On_Request}) {
        EXPECT_EQ(receive.kind(c), fw::Cell_Kind::check) << c;
    }
    for (int c : {tx::Transport_Protocol, tx::Fast_Packet, tx::On_Request, tx::Data_Change, tx::On_Timer}) {
        EXPECT_EQ(transmit.kind(c), fw::Cell_Kind::check) << c;
    }
    EXPECT_FALSE(receive.editable(rx::N));
    EXPECT_TRUE(transmit.editable(tx::Priority));
    EXPECT_EQ(transmit.end_column, tx::Priority);
}

TEST(GridShape, BoxesShowCheckedAsTheChecksReadThem) {
    struct Case {
        const Grid_Shape* shape;
        int column;
        const char* cell;
        bool checked;
        const char* toggled;
    };
    const Case cases[] = {
        {&receive, rx::Transport_Protocol, "Y", true, "N"},
        {&receive, rx::Transport_Protocol, "N", false, "Y"},
        {&receive, rx::Transport_Protocol, "", false, "Y"},  // untouched new row
        {&receive, rx::On_Request, "y", false, "Y"},         // only "Y" counts there
        {&transmit, tx::On_Timer, "y", true, "N"},           // On Timer is compared upper-cased
        {&transmit, tx::On_Request, "y", false, "Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fw::Shows_Checked(*c.shape, c.column, c.cell), c.checked) << c.column << " " << c.cell;
        EXPECT_EQ(fw::Toggled(*c.shape, c.column, c.cell), c.toggled) << c.column << " " << c.cell;
    }
}

TEST(GridClipboard, CopyGivesTabSeparatedLinesOverTheVisibleColumns) {
    Grid g = empty_receive();
    g[1][rx::Data_Page] = "never shown";
    g[1][rx::PGN] = "127250";
    g[1][rx::Source_Address] = "16";
    g[2][rx::PGN] = "0x1F010";
    g[2][rx::Source_Address] = "tab\there";
    g[2][rx::Data_Page] = "x";
    EXPECT_EQ(fw::Copy_Cells(g, receive, {1, 2, rx::Data_Page, rx::Source_Address}),
              "127250\t16\n0x1F010\t\"tab\there\"\n");
}

TEST(GridClipboard, PasteOfASpreadsheetBlockStartsAtTheCurrentCell) {
    Grid g = empty_receive();
    // Three cells: PGN, Source Address and the Transport Protocol box; CR LF line ends.
    const Cell_Block written = fw::Paste_Cells(g, receive, 3, rx::PGN, "130306\t5\ty\r\n0x1F201\t7\tN\r\n");
    EXPECT_EQ(written, (Cell_Block{3, 4, rx::PGN, rx::Transport_Protocol}));
    EXPECT_EQ(g[3][rx::PGN], "130306");
    EXPECT_EQ(g[3][rx::Source_Address], "5");
    EXPECT_EQ(g[3][rx::Transport_Protocol], "Y");
    EXPECT_EQ(g[4][rx::PGN], "0x1F201");
    EXPECT_EQ(g[4][rx::Transport_Protocol], "N");
    EXPECT_EQ(g[5][rx::PGN], "");  // the final line break starts no row
    EXPECT_EQ(g[3][rx::N], "3");
}

TEST(GridClipboard, PasteSkipsTheHiddenColumnAndStopsAtTheEdges) {
    Grid g = fw::Table_Grid<fw::Transmit_Table>({});
    // From Priority: the next cell lands on PGN, past the hidden Data Page.
    fw::Paste_Cells(g, transmit, 1, tx::Priority, "6\t126992\n");
    EXPECT_EQ(g[1][tx::Priority], "6");
    EXPECT_EQ(g[1][tx::Data_Page], "");
    EXPECT_EQ(g[1][tx::PGN], "126992");

    // Past the last column and past row 250 nothing is written.
    const Cell_Block written = fw::Paste_Cells(g, transmit, 250, tx::Mnemonic, "last\tbeyond\nbelow\n");
    EXPECT_EQ(written, (Cell_Block{250, 250, tx::Mnemonic, tx::Mnemonic}));
    EXPECT_EQ(g[250][tx::Mnemonic], "last");
    EXPECT_EQ(g.size(), static_cast<std::size_t>(fw::Grid_Rows));
}

TEST(GridClipboard, PastedTextIsStoredAsItStandsExceptInCheckBoxes) {
    Grid g = empty_receive();
    g[1][rx::Fast_Packet] = "N";
    // A quoted cell keeps its tab, line break and doubled quote; a box takes only Y, N or nothing.
    fw::Paste_Cells(g, receive, 1, rx::Source_Address, " 16 \tmaybe\n");
    fw::Paste_Cells(g, receive, 1, rx::Mnemonic, "\"Engine\t\"\"port\"\"\nroom\"");
    EXPECT_EQ(g[1][rx::Source_Address], " 16 ");
    EXPECT_EQ(g[1][rx::Transport_Protocol], "");
    EXPECT_EQ(g[1][rx::Mnemonic], "Engine\t\"port\"\nroom");

    fw::Paste_Cells(g, receive, 1, rx::Transport_Protocol, " y \t\n");
    EXPECT_EQ(g[1][rx::Transport_Protocol], "Y");
    EXPECT_EQ(g[1][rx::Fast_Packet], "");

    // What Copy gives, Paste takes back unchanged.
    Grid copy = empty_receive();
    fw::Paste_Cells(copy, receive, 1, rx::PGN, fw::Copy_Cells(g, receive, {1, 1, rx::PGN, rx::Mnemonic}));
    EXPECT_EQ(copy[1], g[1]);
}

TEST(GridClipboard, ClearEmptiesTextCellsOnly) {
    Grid g = empty_receive();
    g[1][rx::Data_Page] = "1";
    g[1][rx::PGN] = "127250";
    g[1][rx::Transport_Protocol] = "Y";
    g[1][rx::Start_Byte] = "3";
    EXPECT_TRUE(fw::Clear_Text_Cells(g, receive, {1, 1, rx::N, rx::Start_Byte}));
    EXPECT_EQ(g[1][rx::N], "1");
    EXPECT_EQ(g[1][rx::Data_Page], "1");
    EXPECT_EQ(g[1][rx::PGN], "");
    EXPECT_EQ(g[1][rx::Transport_Protocol], "Y");
    EXPECT_EQ(g[1][rx::Start_Byte], "");
    EXPECT_FALSE(fw::Clear_Text_Cells(g, receive, {1, 1, rx::PGN, rx::PGN}));
}

// The origins move exactly as Delete_Grid_Row and Insert_Grid_Row move the rows: a grid whose
// cells hold their own origin stays in step with them through any sequence of moves.
TEST(RowOrigins, FollowTheRowsThroughDeleteAndInsert) {
    Grid g = empty_receive();
    for (int r = 1; r <= 5; ++r) g[static_cast<std::size_t>(r)][rx::Mnemonic] = std::to_string(r);
    fw::Row_Origins origins(5);
    const auto delete_row = [&](int r) {
        fw::Delete_Grid_Row(r, g);
        origins.Delete_Row(r);
    };
    const auto insert_row = [&](int r) {
        fw::Insert_Grid_Row(r, g);
        origins.Insert_Row(r);
    };
    delete_row(2);
    insert_row(1);
    insert_row(250);
    delete_row(250);
    insert_row(4);
    delete_row(1);
    for (int r = 1; r <= fw::Table_Rows; ++r) {
        const std::string& mnemonic = g[static_cast<std::size_t>(r)][rx::Mnemonic];
        EXPECT_EQ(origins.of(r), mnemonic.empty() ? 0 : std::stoi(mnemonic)) << "row " << r;
    }
    EXPECT_EQ(origins.Of_Table(5), (std::vector<int>{1, 3, 0, 4, 5}));
}

TEST(RowOrigins, OnlyTheFirst250RowsOfALongFileAreInTheGrid) {
    const fw::Row_Origins origins(300);
    EXPECT_EQ(origins.of(250), 250);
    EXPECT_EQ(origins.of(251), 0);
    EXPECT_EQ(origins.of(0), 0);
}

}  // namespace
