// The two frame table documents as the dialogs read and write them, and the grid they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "frame_tables.h"
#include "pgn.h"

namespace {

using fw::RCobDef_Row;
using fw::TCobDef_Row;

// Exactly what the writer produces: no declaration, no indentation, attributes in the Parts' order.
const std::string rcobdef_golden =
    "<COBID>"
    "<row DataPage=\"1\" PGN=\"0x1EF00\" ID_DEV=\"16\" MultiFrame=\"Y\" FastPacket=\"N\" StartByte=\"3\" NByte=\"12\" "
    "Delete=\"N\" OnRequest=\"Y\" OnReq_Time=\"500\" Mnemonic=\"Engine &amp; gear\"/>"
    "<row DataPage=\"0\" PGN=\"59904\" ID_DEV=\"$10\" MultiFrame=\"\" FastPacket=\"\" StartByte=\"\" NByte=\"\" "
    "Delete=\"\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"\"/>"
    "</COBID><!--SW_VERSION = 1.000-->";
// The rows have no data page field; the writer derives it from the PGN. 0x1EF00 has bit 16 set and
// gives DataPage 1, while 59904 is 0xEA00 and gives 0. Cells stay as typed, so "$10" keeps its
// notation, and the escaped ampersand comes back as a plain one.
const std::vector<RCobDef_Row> rcobdef_rows = {
    {"0x1EF00", "16", "Y", "N", "3", "12", "N", "Y", "500", "Engine & gear"},
    {"59904", "$10", "", "", "", "", "", "N", "1000", ""},
};

// 130816 is 0x1FF00, hence DP 1; 0xF010 lies below 0x10000, hence DP 0. The accented letter is
// expected unescaped in the file.
const std::string tcobdef_golden =
    "<COBID>"
    "<row Priority=\"6\" DP=\"1\" PGN=\"130816\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"Y\" Max_Bytes=\"20\" "
    "Add_Num_Byte=\"100\" OnRequest=\"N\" OnDataChange=\"Y\" OnTimer=\"Y\" OnTimer_Time=\"250\" Mnemonic=\"Heading\"/>"
    "<row Priority=\"3\" DP=\"0\" PGN=\"0xF010\" ID_DEV=\"1\" Trans_Prot=\"N\" Fast_Prot=\"N\" Max_Bytes=\"\" "
    "Add_Num_Byte=\"\" OnRequest=\"N\" OnDataChange=\"N\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"è\"/>"
    "</COBID><!--SW_VERSION = 1.000-->";
// Empty byte cells must come back as empty strings and not as 0, or the round trip would change
// the file.
const std::vector<TCobDef_Row> tcobdef_rows = {
    {"6", "130816", "35", "N", "Y", "20", "100", "N", "Y", "Y", "250", "Heading"},
    {"3", "0xF010", "1", "N", "N", "", "", "N", "N", "N", "1000", "è"},
};

class FrameTableFiles : public ::testing::Test {
protected:
    // Returns the path that the readers take, so a test can write and read in one expression.
    std::string write(const std::string& name, const std::string& text) const { return folder_.write(name, text); }
    // GoogleTest builds a new fixture object for each test, so every test works with its own
    // folder object.
    fw::test::Temp_Folder folder_;
};

TEST_F(FrameTableFiles, ReceiveTableRoundTripsByteForByte) {
    const auto read = fw::Read_Frame_Table<fw::Receive_Table>(write("RCobDef.xml", rcobdef_golden));
    ASSERT_TRUE(read.status) << read.status.message();
    EXPECT_EQ(read.rows, rcobdef_rows);
    // Writing to a second file makes sure the compared bytes come from the writer and not from the
    // input file.
    const std::string copy = folder_ / "copy.xml";
    ASSERT_TRUE(fw::Write_Frame_Table<fw::Receive_Table>(copy, read.rows));
    EXPECT_EQ(fw::test::read_bytes(copy), rcobdef_golden);
}

TEST_F(FrameTableFiles, TransmitTableRoundTripsByteForByte) {
    const auto read = fw::Read_Frame_Table<fw::Transmit_Table>(write("TCobDef.xml", tcobdef_golden));
    ASSERT_TRUE(read.status) << read.status.message();
    EXPECT_EQ(read.rows, tcobdef_rows);
    // Checks the text directly, without going through a file; the receive test above covers the
    // writing to disk.
    EXPECT_EQ(fw::Frame_Table_Text<fw::Transmit_Table>(read.rows), tcobdef_golden);
}

TEST_F(FrameTableFiles, ZeroRowsAreTheRootAloneAndReadBackEmpty) {
    const std::string file = folder_ / "RCobDef.xml";
    ASSERT_TRUE(fw::Write_Frame_Table<fw::Receive_Table>(file, {}));
    // With no rows the root closes itself, and the version comment still follows it.
    EXPECT_EQ(fw::test::read_bytes(file), "<COBID/><!--SW_VERSION = 1.000-->");
    const auto read = fw::Read_Frame_Table<fw::Receive_Table>(file);
    EXPECT_TRUE(read.status);
    EXPECT_TRUE(read.rows.empty());
}

TEST_F(FrameTableFiles, MissingFileIsAnEmptyTable) {
    // Nothing is written first. A file that does not exist is not an error, unlike a malformed
    // one, which fails the status.
    const auto read = fw::Read_Frame_Table<fw::Transmit_Table>(folder_ / "TCobDef.xml");
    EXPECT_TRUE(read.status);
    EXPECT_TRUE(read.rows.empty());
}

TEST_F(FrameTableFiles, StoredDataPageIsFoldedIntoThePgnAndWrittenBackFromIt) {
    // The PGN cell lacks bit 16 while the stored page is 1, so reading must combine them: 0xEF00 +
    // 0x10000 = 0x1EF00, shown with the same $ sign. Writing then derives DataPage from that cell
    // alone.
    const std::string file = write("RCobDef.xml",
                                   "<COBID><row DataPage=\"1\" PGN=\"$EF00\" ID_DEV=\"1\" MultiFrame=\"N\" "
                                   "FastPacket=\"N\" StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"\"/></COBID>");
    const auto read = fw::Read_Frame_Table<fw::Receive_Table>(file);
    // Must stop the test on failure, since the next line indexes the first row.
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0].PGN, "$1EF00");
    EXPECT_NE(fw::Frame_Table_Text<fw::Receive_Table>(read.rows).find("DataPage=\"1\" PGN=\"$1EF00\""), std::string::npos);
}

TEST_F(FrameTableFiles, MissingOptionalAttributesShowTheDialogsDefaults) {
    // Only OnRequest and OnReq_Time are left out here; they are filled with "N" and "1000" and do
    // not fail the read.
    const auto rx = fw::Read_Frame_Table<fw::Receive_Table>(
        write("RCobDef.xml", "<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"N\" "
                             "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"m\"/></COBID>"));
    ASSERT_EQ(rx.rows.size(), 1u) << rx.status.message();
    EXPECT_EQ(rx.rows[0].OnRequest, "N");
    EXPECT_EQ(rx.rows[0].OnReq_Time, "1000");
    // After OK the row carries both attributes.
    EXPECT_NE(fw::Frame_Table_Text<fw::Receive_Table>(rx.rows).find("OnRequest=\"N\" OnReq_Time=\"1000\""),
              std::string::npos);

    const auto tx = fw::Read_Frame_Table<fw::Transmit_Table>(
        write("TCobDef.xml", "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"m\"/></COBID>"));
    ASSERT_EQ(tx.rows.size(), 1u) << tx.status.message();
    // The parentheses keep the preprocessor from splitting the braced row at its commas. Every
    // protocol, byte and trigger attribute was left out of the file, so all the values between
    // ID_DEV and Mnemonic are defaults.
    EXPECT_EQ(tx.rows[0], (TCobDef_Row{"6", "1", "2", "N", "N", "", "", "N", "N", "N", "1000", "m"}));
}

struct MissingCase {
    const char* name;
    // Selects the transmit table when true, both for the reader and for the good rows around the
    // bad one.
    bool transmit;
    // The complete row element that lacks the attribute; it is always placed second in the
    // document.
    const char* second_row;
    const char* attribute;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from FrameTableFiles.
class FrameTableMissing : public FrameTableFiles, public ::testing::WithParamInterface<MissingCase> {};

// Reading stops at the row, names the file, the row and the attribute, and keeps the rows before it.
TEST_P(FrameTableMissing, RequiredAttributeStopsAtItsRow) {
    const MissingCase& c = GetParam();
    const std::string good = c.transmit ? "<row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"m\"/>"
                                        : "<row DataPage=\"0\" PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"N\" "
                                          "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"m\"/>";
    // The same good row stands before and after the bad one. A count of 1 then proves that reading
    // stopped; skipping the bad row and going on would give 2.
    const std::string file = write("doc.xml", "<COBID>" + good + c.second_row + good + "</COBID>");
    // The two tables return results with different row types, so the count and the message are
    // copied out for the shared checks below.
    std::size_t rows = 0;
    std::string message;
    if (c.transmit) {
        const auto read = fw::Read_Frame_Table<fw::Transmit_Table>(file);
        rows = read.rows.size();
        message = read.status.message();
    } else {
        const auto read = fw::Read_Frame_Table<fw::Receive_Table>(file);
        rows = read.rows.size();
        message = read.status.message();
    }
    EXPECT_EQ(rows, 1u);
    // The row number counts from 1 and the file path comes first, exactly as it was passed in.
    EXPECT_EQ(message, file + ": row 2: the attribute \"" + c.attribute + "\" is missing");
}

// Each row lacks one required attribute. The optional ones, such as OnRequest, are missing too and
// must not be the ones reported. StartByte is required even in a single frame, where its value may
// be empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, FrameTableMissing,
    ::testing::Values(
        MissingCase{"ReceiveMnemonic", false,
                    "<row DataPage=\"0\" PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
                    "NByte=\"\" Delete=\"N\"/>",
                    "Mnemonic"},
        MissingCase{"ReceiveSingleFrameStillNeedsStartByte", false,
                    "<row DataPage=\"0\" PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"N\" NByte=\"\" "
                    "Delete=\"N\" Mnemonic=\"m\"/>",
                    "StartByte"},
        MissingCase{"ReceiveDataPage", false,
                    "<row PGN=\"1\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" NByte=\"\" "
                    "Delete=\"N\" Mnemonic=\"m\"/>",
                    "DataPage"},
        MissingCase{"TransmitDP", true, "<row Priority=\"6\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"m\"/>", "DP"},
        MissingCase{"TransmitPriority", true, "<row DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Mnemonic=\"m\"/>", "Priority"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FrameTableFiles, MalformedFileGivesFileLineAndReasonAndNoRows) {
    const std::string file = write("RCobDef.xml", "<COBID>\n<row DataPage=\"0\"\n</COBID>");
    const auto read = fw::Read_Frame_Table<fw::Receive_Table>(file);
    EXPECT_TRUE(read.rows.empty());
    ASSERT_FALSE(read.status);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test. The
    // reason after the line number is left open.
    EXPECT_EQ(read.status.message().rfind(file + ": line 3: ", 0), 0u) << read.status.message();
}

// --- check_PGN and the data page written with a row ---

struct PgnCase {
    // The page as the attribute's text; it is parsed as a number, so "$1" means page 1.
    const char* dp;
    const char* pgn;
    // The expected cell text, including its notation: 0x, $ or decimal.
    const char* shown;
};

class CheckPgn : public ::testing::TestWithParam<PgnCase> {};

TEST_P(CheckPgn, ShowsTheDataPageInsideThePgn) {
    EXPECT_EQ(fw::check_PGN(GetParam().dp, GetParam().pgn), GetParam().shown);
}

// Page 1 sets bit 16: 61456 + 65536 = 126992. A lower-case 0x or a $ is kept, while "0XEF00" is
// read as 61184 and shown in decimal as 126720. Any page other than 1 leaves the text alone, and
// so does a PGN that is negative, empty or not a clean number, such as "61456 " with its trailing
// space.
INSTANTIATE_TEST_SUITE_P(
    Notations, CheckPgn,
    ::testing::Values(PgnCase{"1", "0xEF00", "0x1EF00"}, PgnCase{"1", "0xF010", "0x1F010"},
                      PgnCase{"1", "$EF00", "$1EF00"}, PgnCase{"1", "$F010", "$1F010"},
                      PgnCase{"1", "61456", "126992"}, PgnCase{"1", "0x1F010", "0x1F010"},  // bit 16 already set
                      PgnCase{"1", "0x1", "0x10001"},   // at least five digits
                      PgnCase{"1", "0XEF00", "126720"},  // only a lower-case x keeps the notation
                      PgnCase{"1", "xEF00", "126720"}, PgnCase{"0", "0xF010", "0xF010"},
                      PgnCase{"2", "0xF010", "0xF010"}, PgnCase{"", "0xF010", "0xF010"},
                      PgnCase{"$1", "61456", "126992"}, PgnCase{"1", "-5", "-5"}, PgnCase{"1", "abc", "abc"},
                      PgnCase{"1", "", ""}, PgnCase{"1", "61456 ", "61456 "}));

TEST(DataPage, IsDerivedFromBit16OfThePgnCell) {
    // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(fw::Data_Page_Of("130816"), "1");
    EXPECT_STREQ(fw::Data_Page_Of("0x1FF00"), "1");
    EXPECT_STREQ(fw::Data_Page_Of("$1FF00"), "1");
    EXPECT_STREQ(fw::Data_Page_Of("65280"), "0");
    // A cell that cannot be read as a number gives page 0, so a row can be written with a PGN that
    // is still wrong.
    EXPECT_STREQ(fw::Data_Page_Of("not a number"), "0");
    // 61714 is 0xF112, and page 1 adds 0x10000. A negative number passes through unchanged, as the
    // next line shows.
    EXPECT_EQ(fw::Fold_Data_Page(1, 61714), 0x1F112);
    EXPECT_EQ(fw::Fold_Data_Page(1, -5), -5);
}

// --- The grid the dialogs hold ---

TEST(FrameGrid, HoldsTheRowsInTheirColumnsAndGivesThemBack) {
    const fw::Grid grid = fw::Table_Grid<fw::Transmit_Table>(tcobdef_rows);
    // The heading in row 0 plus 250 table rows. The 14 columns are the row number, the data page
    // and the 12 fields of a transmit row.
    ASSERT_EQ(grid.size(), 251u);
    EXPECT_EQ(grid[1].size(), 14u);
    EXPECT_EQ(grid[1][fw::tx_col::Priority], "6");
    // Stays empty even though PGN 130816 means page 1, because the page is derived from the PGN
    // cell when the table is written.
    EXPECT_EQ(grid[1][fw::tx_col::Data_Page], "");
    EXPECT_EQ(grid[1][fw::tx_col::PGN], "130816");
    EXPECT_EQ(grid[1][fw::tx_col::N_Byte_Address], "100");
    EXPECT_EQ(grid[2][fw::tx_col::Mnemonic], "è");
    // Row numbers are filled in down to the last row, also where the other cells are empty.
    EXPECT_EQ(grid[250][0], "250");
    EXPECT_EQ(grid[3][fw::tx_col::Priority], "");
    // Row 3 has a blank Priority and ends the table, so exactly the two given rows come back.
    EXPECT_EQ(fw::Table_Rows_Of<fw::Transmit_Table>(grid), tcobdef_rows);
}

TEST(FrameGrid, KeepsTheFirst250RowsOfALongerDocument) {
    std::vector<RCobDef_Row> rows(260, rcobdef_rows[1]);
    // Index 249 is the 250th row and lands in grid row 250; the ten rows after it have no place in
    // the grid.
    rows[249].Mnemonic = "last shown";
    const fw::Grid grid = fw::Table_Grid<fw::Receive_Table>(rows);
    ASSERT_EQ(grid.size(), 251u);
    EXPECT_EQ(grid[250][fw::rx_col::Mnemonic], "last shown");
    EXPECT_EQ(fw::Table_Rows_Of<fw::Receive_Table>(grid).size(), 250u);
}

// The dialogs read into the grid they already hold: what a former showing left there must go.
TEST_F(FrameTableFiles, ReadingIntoAUsedGridLeavesNothingOfItsFormerCells) {
    // Every row starts filled, so any cell the reader fails to clear would show up in the
    // comparison.
    fw::Grid grid = fw::Table_Grid<fw::Transmit_Table>(std::vector<TCobDef_Row>(250, tcobdef_rows[0]));
    grid[0][fw::tx_col::PGN] = "PGN header";
    grid[7][fw::tx_col::Data_Page] = "1";
    grid[9][0] = "1";  // a row number out of place
    const auto read = fw::Read_Table_Grid<fw::Transmit_Table>(write("TCobDef.xml", tcobdef_golden), grid);
    ASSERT_TRUE(read.status) << read.status.message();
    EXPECT_EQ(read.rows_in_file, 2);
    // Apart from the heading, the result must equal a freshly built grid: the stray data page and
    // the misplaced row number are gone, but the heading text in row 0 survives the read.
    EXPECT_EQ(grid, [] {
        fw::Grid expected = fw::Table_Grid<fw::Transmit_Table>(tcobdef_rows);
        expected[0][fw::tx_col::PGN] = "PGN header";
        return expected;
    }());

    // A row missing a required attribute: the rows before it stay, nothing after it is left over.
    const std::string broken = "<COBID>" + tcobdef_golden.substr(7, tcobdef_golden.find("/>") + 2 - 7) +
                               "<row Priority=\"3\"/></COBID>";
    // The document is the first golden row followed by a row that has only a Priority. Grid row 2
    // still holds the row from the read before, so its blank cells show that the old content was
    // cleared and that the "3" of the incomplete row was not kept.
    const auto cut = fw::Read_Table_Grid<fw::Transmit_Table>(write("broken.xml", broken), grid);
    EXPECT_FALSE(cut.status);
    EXPECT_EQ(grid[1][fw::tx_col::Mnemonic], "Heading");
    EXPECT_EQ(grid[2][fw::tx_col::Mnemonic], "");
    EXPECT_EQ(grid[2][fw::tx_col::Priority], "");
    // Clearing a row leaves its number in place.
    EXPECT_EQ(grid[2][0], "2");
}

// A document longer than the grid: its first 250 rows are shown and every row is counted.
TEST_F(FrameTableFiles, ReadingALongDocumentFillsTheGridAndCountsEveryRow) {
    std::vector<RCobDef_Row> rows(260, rcobdef_rows[1]);
    rows[249].Mnemonic = "last shown";
    const std::string path = folder_ / "long.xml";
    ASSERT_TRUE(fw::Write_Frame_Table<fw::Receive_Table>(path, rows));
    fw::Grid grid = fw::Table_Grid<fw::Receive_Table>({});
    const auto read = fw::Read_Table_Grid<fw::Receive_Table>(path, grid);
    ASSERT_TRUE(read.status) << read.status.message();
    // Counts the rows in the file, not those in the grid, so a caller can tell that 260 - 250 = 10
    // rows are not shown.
    EXPECT_EQ(read.rows_in_file, 260);
    EXPECT_EQ(grid, fw::Table_Grid<fw::Receive_Table>(rows));
}

fw::Grid receive_grid_with_pgns(const std::vector<std::string>& pgns) {
    fw::Grid grid = fw::Table_Grid<fw::Receive_Table>({});
    // The first PGN goes to row 1, below the heading. The list must not exceed 250 entries, the
    // table rows of the grid.
    for (std::size_t i = 0; i < pgns.size(); ++i) grid[i + 1][fw::rx_col::PGN] = pgns[i];
    return grid;
}

TEST(TableEnd, IsTheFirstBlankKeyCellAndCountsTheFilledRowsLeftOut) {
    // Row 3 holds only a space and a tab. That counts as blank, so it ends the table and is not
    // counted as a filled row itself.
    fw::Grid grid = receive_grid_with_pgns({"1", "2", " \t", "4", "", "6"});
    // A row without a PGN still counts as filled when another cell has text.
    grid[8][fw::rx_col::Mnemonic] = "only a name";
    const fw::Table_End end = fw::Find_Table_End(grid, fw::Receive_Table::End_Column);
    EXPECT_EQ(end.end_row, 3);
    // The rows before the end row: 3 - 1 = 2.
    EXPECT_EQ(end.table_rows(), 2);
    EXPECT_EQ(end.filled_rows_dropped, 3);  // rows 4, 6 and 8; row 5 is empty
    EXPECT_EQ(end.first_dropped_row, 4);
    EXPECT_EQ(fw::Table_Rows_Of<fw::Receive_Table>(grid).size(), 2u);
}

TEST(TableEnd, OfAFullOrEmptyGrid) {
    const fw::Table_End empty = fw::Find_Table_End(fw::Table_Grid<fw::Receive_Table>({}), fw::rx_col::PGN);
    // With nothing filled the end is row 1, giving zero table rows; first_dropped_row stays 0 when
    // nothing is dropped.
    EXPECT_EQ(empty.end_row, 1);
    EXPECT_EQ(empty.filled_rows_dropped, 0);
    EXPECT_EQ(empty.first_dropped_row, 0);
    const fw::Grid full = fw::Table_Grid<fw::Receive_Table>(std::vector<RCobDef_Row>(250, rcobdef_rows[0]));
    const fw::Table_End end = fw::Find_Table_End(full, fw::rx_col::PGN);
    // No key cell is blank, so the end is one past the last row, 250 + 1. It equals the grid's
    // size and must not be used as an index.
    EXPECT_EQ(end.end_row, 251);
    EXPECT_EQ(end.filled_rows_dropped, 0);
}

TEST(TableEnd, TransmitTableEndsAtTheFirstBlankPriority) {
    fw::Grid grid = fw::Table_Grid<fw::Transmit_Table>(tcobdef_rows);
    // Only the key cell of row 1 is cleared; its other cells and the whole of row 2 stay filled,
    // so both rows count as dropped.
    grid[1][fw::tx_col::Priority] = "";
    const fw::Table_End end = fw::Find_Table_End(grid, fw::Transmit_Table::End_Column);
    EXPECT_EQ(end.end_row, 1);
    EXPECT_EQ(end.filled_rows_dropped, 2);  // the end row itself holds a PGN, which would be lost too
    EXPECT_EQ(end.first_dropped_row, 1);
}

}  // namespace
