// The receive and transmit frame table dialogs on a configuration folder of their own: the cells
// a document shows, editing by keyboard (check boxes, Enter, Tab, Delete, copy and paste), Delete
// Row and Insert Row, the end of the table, refusals, what OK and Cancel leave on disk, the
// questions before rows are dropped or registers moved, and relabelling.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "UFramewrightFirmWare.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "file_io.h"
#include "frame_grid.h"
#include "gui_fixture.h"
#include "ui_common.h"

namespace fw::test {

namespace {

namespace rx = rx_col;
namespace tx = tx_col;

// Runs the two frame table dialogs on a configuration named Boat, whose documents are written as
// raw text and compared as raw text afterwards. A document has to be stored before its dialog is
// opened, because each showing reads the file anew. Tests edit with real key events where the
// keyboard matters and write straight into Cells otherwise, then press OK or Cancel and look at
// the message boxes, the result and the files. Answers are queued in boxes before the click that
// asks; a question with none queued counts as No. Registers_Follow adds a register map that must
// keep step with the rows.
const std::string comment = "<!--SW_VERSION = 1.000-->";

// more goes in just before Mnemonic and needs its trailing blank to keep the attributes apart. The
// data page is always 0, so the PGN appears in the grid as it is given here.
std::string rx_row(const std::string& pgn, const std::string& sa, const std::string& mnemonic,
                   const std::string& more = "OnRequest=\"N\" OnReq_Time=\"1000\" ") {
    return "<row DataPage=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"" + sa +
           "\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" NByte=\"\" Delete=\"N\" " + more + "Mnemonic=\"" +
           mnemonic + "\"/>";
}

// The source address is fixed at 35, which the copy test finds again in the clipboard text.
std::string tx_row(const std::string& priority, const std::string& pgn, const std::string& mnemonic) {
    return "<row Priority=\"" + priority + "\" DP=\"0\" PGN=\"" + pgn +
           "\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"N\" Max_Bytes=\"\" Add_Num_Byte=\"\" OnRequest=\"N\" "
           "OnDataChange=\"N\" OnTimer=\"N\" OnTimer_Time=\"1000\" Mnemonic=\"" + mnemonic + "\"/>";
}

std::string document(const std::string& rows) { return "<COBID>" + rows + "</COBID>" + comment; }

// Gives each test an empty configuration and both dialogs, built but not yet shown.
class Frame_Dialogs : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        // Done before the dialogs are made; stored() and store() write the same folder name out,
        // so the two must agree.
        open_configuration("Boat");
        // Without a parent, the unique_ptr is the dialog's only owner.
        receive = std::make_unique<TFReceive_NMEA2000_Frame>(ctx, nullptr);
        transmit = std::make_unique<TFTransmit_NMEA2000_Frame>(ctx, nullptr);
    }
    void TearDown() override {
        receive.reset();
        transmit.reset();
        Gui_Test::TearDown();
    }
    std::string stored(const char* name) const { return read_file(std::string("PROJECTS/Boat/") + name); }
    // Takes effect at the next showing only; a dialog already open keeps the rows it has read.
    void store(const char* name, const std::string& text) const { write_file(std::string("PROJECTS/Boat/") + name, text); }

    // Shows the dialog as the user gets it: active, the grid holding the focus.
    static void open(Frame_Table_Dialog& d) {
        d.show();
        // Key presses and the focus checks depend on the window being active; the events are then
        // processed so that showing and activation have taken place before the test goes on.
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
    }
    static QModelIndex cell(Frame_Table_Dialog& d, int row, int column) {
        // Rows count from 1, as in Cells, where row 0 holds the headings. The model has no heading
        // row, so table row 1 is model row 0.
        return d.Model()->index(row - 1, column);
    }
    static void go_to(Frame_Table_Dialog& d, int row, int column) { d.sga->setCurrentIndex(cell(d, row, column)); }
    static std::vector<QLineEdit*> editors(Frame_Table_Dialog& d) {
        std::vector<QLineEdit*> shown;
        // Item views make their cell editors children of the viewport. A closed editor may linger
        // there hidden until it is deleted, so only visible ones count.
        for (QLineEdit* e : d.sga->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible()) shown.push_back(e);
        }
        return shown;
    }
    static int open_editors(Frame_Table_Dialog& d) { return static_cast<int>(editors(d).size()); }
    // Types into the current cell as the user does: the first key opens the editor, Enter closes it.
    static void type(Frame_Table_Dialog& d, const QString& text) {
        // For "0x1F010" the grid gets the "0", and the editor this opens gets "x1F010". The text
        // must not be empty and has to begin with a plain Latin character.
        QTest::keyClick(d.sga, text.at(0).toLatin1());
        const std::vector<QLineEdit*> shown = editors(d);
        // Ends this helper alone; the calling test goes on after a failure.
        ASSERT_FALSE(shown.empty());
        QLineEdit* editor = shown.back();
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Qt's delegate queues the commit for Enter, so the cell holds the new text only once
        // events have run.
        QApplication::processEvents();
    }
    static std::string label(const QLabel* l) { return from_qt(l->text()); }

    std::unique_ptr<TFReceive_NMEA2000_Frame> receive;
    std::unique_ptr<TFTransmit_NMEA2000_Frame> transmit;
};

TEST_F(Frame_Dialogs, ReceiveDocumentShowsItsCellsWithTheOptionalDefaults) {
    // The first row leaves out OnRequest and OnReq_Time to bring out their defaults. Its data page
    // 1 is folded into the PGN: 0xEF00 becomes 0x1EF00.
    store("RCobDef.xml",
          document("<row DataPage=\"1\" PGN=\"0xEF00\" ID_DEV=\"16\" MultiFrame=\"Y\" FastPacket=\"N\" StartByte=\"1\" "
                   "NByte=\"20\" Delete=\"y\" Mnemonic=\"Engine\"/>" +
                   rx_row("127250", "3", "Heading")));
    open(*receive);
    Frame_Table_Dialog& d = *receive;
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.size(), QSize(984, 337));
    EXPECT_EQ(d.windowTitle().toStdString(), "Receive NMEA 2000 Frames");
    EXPECT_EQ(d.Cells[0][rx::PGN], "PGN");
    EXPECT_EQ(d.Model()->headerData(rx::Mnemonic, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(), "Mnemonic");
    // The Data Page cell stays empty, since the shown PGN carries the page. The two optional cells
    // read N and 1000, and the lower-case "y" is kept as it was in the file.
    EXPECT_EQ(d.Cells[1], (Grid_Row{"1", "", "0x1EF00", "16", "Y", "N", "1", "20", "y", "N", "1000", "Engine"}));
    EXPECT_EQ(d.Cells[2][rx::PGN], "127250");
    // Rows beyond the document hold their number and nothing else; even their check boxes are
    // empty, not N.
    EXPECT_EQ(d.Cells[3], (Grid_Row{"3", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(d.Cells[250][rx::N], "250");

    EXPECT_TRUE(d.sga->isColumnHidden(rx::Data_Page));
    EXPECT_FALSE(d.sga->isColumnHidden(rx::On_Request));
    EXPECT_EQ(d.Model()->data(cell(d, 1, rx::Transport_Protocol), Qt::CheckStateRole), Qt::Checked);
    // "y" is not a checked Cancel Data box for the checks; the text stays in sight beside the box.
    EXPECT_EQ(d.Model()->data(cell(d, 1, rx::Cancel_Data), Qt::CheckStateRole), Qt::Unchecked);
    EXPECT_EQ(d.Model()->data(cell(d, 1, rx::Cancel_Data), Qt::DisplayRole).toString().toStdString(), "y");
    // An empty box cell is drawn unchecked, just like N, though the two are stored differently.
    EXPECT_EQ(d.Model()->data(cell(d, 3, rx::On_Request), Qt::CheckStateRole), Qt::Unchecked);
    // The hidden column's cells stay addressable.
    EXPECT_FALSE(d.Model()->setData(cell(d, 1, rx::Data_Page), "1", Qt::EditRole));
    // The model refuses edits to the hidden column, but Cells can still be written directly and
    // the model shows the result.
    d.Cells[1][rx::Data_Page] = "1";
    EXPECT_EQ(d.Model()->data(cell(d, 1, rx::Data_Page), Qt::DisplayRole).toString().toStdString(), "1");

    EXPECT_EQ(label(d.L_Rows_Used), "Rows used: 2 / 250");
    // 20 bytes from the first row, and 8 for the second, which gives no count of its own.
    EXPECT_EQ(label(d.L_Bytes), "Bytes: 28 / 2000");
    EXPECT_EQ(d.sga->accessibleName().toStdString(), "Receive NMEA 2000 Frames");
}

TEST_F(Frame_Dialogs, TransmitDocumentWithOnlyTheRequiredAttributesShowsTheDefaults) {
    store("TCobDef.xml", document("<row Priority=\"6\" DP=\"1\" PGN=\"$F010\" ID_DEV=\"35\" Mnemonic=\"Time\"/>"));
    open(*transmit);
    // The prefix survives the folding of the data page: $F010 on page 1 is shown as $1F010. Every
    // attribute the row lacks gets N, an empty text or, for the timer, 1000.
    EXPECT_EQ(transmit->Cells[1],
              (Grid_Row{"1", "6", "", "$1F010", "35", "N", "N", "", "", "N", "N", "N", "1000", "Time"}));
    EXPECT_TRUE(transmit->sga->isColumnHidden(tx::Data_Page));
    EXPECT_EQ(label(transmit->L_Rows_Used), "Rows used: 1 / 250");
}

TEST_F(Frame_Dialogs, TypedCellsAndToggledBoxesAreWrittenAsTheyStand) {
    open(*receive);
    Frame_Table_Dialog& d = *receive;
    go_to(d, 1, rx::PGN);
    type(d, "0x1F010");
    // Enter moved down a row; Tab moves right.
    EXPECT_EQ(d.sga->currentIndex(), cell(d, 2, rx::PGN));
    go_to(d, 1, rx::Source_Address);
    type(d, "16");
    // Enter left the cursor in row 2, so Up returns to the source address of row 1, and Tab then
    // steps right to the first check box.
    QTest::keyClick(d.sga, Qt::Key_Up);
    QTest::keyClick(d.sga, Qt::Key_Tab);
    EXPECT_EQ(d.sga->currentIndex(), cell(d, 1, rx::Transport_Protocol));
    // Untouched boxes stay empty; Space checks, and again unchecks.
    EXPECT_EQ(d.Cells[1][rx::Fast_Packet], "");
    QTest::keyClick(d.sga, Qt::Key_Space);
    EXPECT_EQ(d.Cells[1][rx::Transport_Protocol], "Y");
    QTest::keyClick(d.sga, Qt::Key_Tab);
    // Two presses take the empty box to Y and then to N. It does not go back to empty, which
    // matters because the two are written differently.
    QTest::keyClick(d.sga, Qt::Key_Space);
    QTest::keyClick(d.sga, Qt::Key_Space);
    EXPECT_EQ(d.Cells[1][rx::Fast_Packet], "N");
    go_to(d, 1, rx::Start_Byte);
    type(d, "1");
    go_to(d, 1, rx::Num_Bytes);
    type(d, "100");
    // With a byte count given, the total uses it in place of the 8 bytes of a row without one.
    EXPECT_EQ(label(d.L_Bytes), "Bytes: 100 / 2000");
    EXPECT_EQ(label(d.L_Rows_Used), "Rows used: 1 / 250");

    d.Btn_OK->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // DataPage is worked out from the PGN on saving: 0x1F010 has the page bit set, so 1 is written
    // and the PGN keeps its full form. Cells never touched are written as empty attributes, not as
    // their reading defaults.
    EXPECT_EQ(stored("RCobDef.xml"),
              document("<row DataPage=\"1\" PGN=\"0x1F010\" ID_DEV=\"16\" MultiFrame=\"Y\" FastPacket=\"N\" "
                       "StartByte=\"1\" NByte=\"100\" Delete=\"\" OnRequest=\"\" OnReq_Time=\"\" Mnemonic=\"\"/>"));
}

TEST_F(Frame_Dialogs, DeleteEmptiesSelectedTextCellsAndKeepsTheBoxes) {
    store("RCobDef.xml", document(rx_row("127250", "3", "Heading")));
    open(*receive);
    Frame_Table_Dialog& d = *receive;
    // The range covers two text cells with both protocol boxes between them. The current cell
    // stays on the PGN, outside the range, so its survival shows that Delete follows the selection
    // and not the cursor.
    d.sga->selectionModel()->select(QItemSelection(cell(d, 1, rx::Source_Address), cell(d, 1, rx::Start_Byte)),
                                    QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(d.sga, Qt::Key_Delete);
    EXPECT_EQ(d.Cells[1][rx::PGN], "127250");
    EXPECT_EQ(d.Cells[1][rx::Source_Address], "");
    EXPECT_EQ(d.Cells[1][rx::Transport_Protocol], "N");
    EXPECT_EQ(d.Cells[1][rx::Start_Byte], "");
}

TEST_F(Frame_Dialogs, CopyAndPasteOfBlocksThroughTheClipboard) {
    store("TCobDef.xml", document(tx_row("6", "126992", "Time") + tx_row("3", "127250", "Heading")));
    open(*transmit);
    Frame_Table_Dialog& d = *transmit;
    d.sga->selectionModel()->select(QItemSelection(cell(d, 1, tx::Priority), cell(d, 2, tx::Source_Address)),
                                    QItemSelectionModel::ClearAndSelect);
    QTest::keySequence(d.sga, QKeySequence::Copy);
    // The selected block spans the hidden Data Page column, yet each line has three fields: what
    // the user cannot see is not copied.
    EXPECT_EQ(from_qt(QApplication::clipboard()->text()), "6\t126992\t35\n3\t127250\t35\n");

    // A block from a spreadsheet lands from the current cell on, over the hidden Data Page.
    QApplication::clipboard()->setText("2\t130306\t7\ty\r\n");
    go_to(d, 4, tx::Priority);
    QTest::keySequence(d.sga, QKeySequence::Paste);
    EXPECT_EQ(d.Cells[4][tx::Priority], "2");
    EXPECT_EQ(d.Cells[4][tx::Data_Page], "");
    EXPECT_EQ(d.Cells[4][tx::PGN], "130306");
    EXPECT_EQ(d.Cells[4][tx::Source_Address], "7");
    EXPECT_EQ(d.Cells[4][tx::Transport_Protocol], "Y");
    // Pasting fills cells, it does not move rows: row 4 came from no row of the file.
    EXPECT_EQ(d.Origins.of(4), 0);
    // Row 4 is filled but row 3 is not, and counting stops at the first row without a PGN.
    EXPECT_EQ(label(d.L_Rows_Used), "Rows used: 2 / 250");
}

TEST_F(Frame_Dialogs, DeleteRowAsksAndMovesTheRowsBelowUp) {
    store("RCobDef.xml", document(rx_row("1", "1", "one") + rx_row("2", "2", "two") + rx_row("3", "3", "three")));
    open(*receive);
    Frame_Table_Dialog& d = *receive;
    go_to(d, 1, rx::Source_Address);
    d.Btn_DelRow->click();  // answered No
    // The question list keeps growing until shown is cleared, which is why two questions are
    // expected further down.
    EXPECT_EQ(boxes.questions(), std::vector<std::string>{"Are you sure to delete the Row number 1"});
    EXPECT_EQ(d.Cells[1][rx::Mnemonic], "one");

    // Yes for the next question only; the row number in the text is the cursor's.
    boxes.answers.push_back(true);
    d.Btn_DelRow->click();
    EXPECT_EQ(d.Cells[1][rx::Mnemonic], "two");
    EXPECT_EQ(d.Cells[2][rx::Mnemonic], "three");
    EXPECT_EQ(d.Cells[3][rx::Mnemonic], "");
    // The numbers in the first column belong to the places and do not move up with the rows.
    EXPECT_EQ(d.Cells[1][rx::N], "1");
    EXPECT_EQ(label(d.L_Rows_Used), "Rows used: 2 / 250");

    go_to(d, 2, rx::PGN);
    d.Btn_InsRow->click();
    EXPECT_EQ(boxes.questions().size(), 2u);  // Insert Row asks nothing
    EXPECT_EQ(d.Cells[2][rx::Mnemonic], "");
    EXPECT_EQ(d.Cells[3][rx::Mnemonic], "three");
    // Origins remembers which row of the file each table row came from. Deleting row 1 left 2, 3;
    // the row inserted between them came from none, which is 0. Saving relies on this to move
    // registers along with their frames.
    EXPECT_EQ(d.Origins.Of_Table(3), (std::vector<int>{2, 0, 3}));
}

TEST_F(Frame_Dialogs, EachTablesRefusalIsShownAndNothingIsWritten) {
    struct Case {
        Frame_Table_Dialog* dialog;
        int row;
        int column;
        const char* text;
        const char* message;
    };
    // Both are shown before any cell is set, because showing a dialog fills its cells from the
    // file again.
    open(*receive);
    open(*transmit);
    receive->Cells[1][rx::PGN] = "127250";
    receive->Cells[1][rx::Source_Address] = "1";
    receive->Cells[2][rx::PGN] = "127251";
    // The PGN of this row is still missing, so the table would end here; the case below supplies
    // it and thereby brings the bad priority under the check. The source address is empty as well,
    // but one message is shown, for the priority.
    transmit->Cells[1][tx::Priority] = "8";
    const Case cases[] = {
        {receive.get(), 2, rx::Source_Address, "256", "Error in row 2!! Source Address must be between 0 and 255"},
        {transmit.get(), 1, tx::PGN, "1", "Error in row 1!! Priority must be between 0 and 7"},
    };
    for (const Case& c : cases) {
        boxes.shown.clear();
        c.dialog->Cells[static_cast<std::size_t>(c.row)][static_cast<std::size_t>(c.column)] = c.text;
        c.dialog->Btn_OK->click();
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.message});
        EXPECT_TRUE(c.dialog->isVisible());
    }
    // Neither document existed before, so a file now could only come from a refused OK.
    EXPECT_FALSE(file_exists(comon.File_RCobDef));
    EXPECT_FALSE(file_exists(comon.File_TCobDef));
}

TEST_F(Frame_Dialogs, FilledRowsBelowTheEndOfTheTableAreDroppedOnlyAfterAQuestion) {
    open(*receive);
    Frame_Table_Dialog& d = *receive;
    d.Cells[1][rx::PGN] = "1";
    d.Cells[1][rx::Source_Address] = "1";
    d.Cells[2][rx::PGN] = "2";
    d.Cells[2][rx::Source_Address] = "2";
    // A mnemonic without a PGN: the table ends here, yet the row is not blank. It is one of the 2
    // rows in the question, row 4 being the other.
    d.Cells[3][rx::Mnemonic] = "PGN forgotten";
    d.Cells[4][rx::PGN] = "4";
    d.Cells[4][rx::Source_Address] = "999";  // below the end: not checked
    d.Btn_OK->click();
    EXPECT_EQ(boxes.questions(),
              std::vector<std::string>{"The table ends at row 3, whose PGN is empty: the filled rows below it are not "
                                       "saved (2 rows). Save anyway?"});
    // The 999 in row 4 raises no error, because checking stops where the table ends.
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(file_exists(comon.File_RCobDef));

    // The first click ended in No and left the cells as they were, so the same OK can be pressed
    // again.
    boxes.answers.push_back(true);
    d.Btn_OK->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(stored("RCobDef.xml"),
              document("<row DataPage=\"0\" PGN=\"1\" ID_DEV=\"1\" MultiFrame=\"\" FastPacket=\"\" StartByte=\"\" "
                       "NByte=\"\" Delete=\"\" OnRequest=\"\" OnReq_Time=\"\" Mnemonic=\"\"/>"
                       "<row DataPage=\"0\" PGN=\"2\" ID_DEV=\"2\" MultiFrame=\"\" FastPacket=\"\" StartByte=\"\" "
                       "NByte=\"\" Delete=\"\" OnRequest=\"\" OnReq_Time=\"\" Mnemonic=\"\"/>"));
}

TEST_F(Frame_Dialogs, CancelAndTheCloseBoxWriteNothingAndTheNextShowingRereads) {
    const std::string original = document(tx_row("6", "126992", "Time"));
    store("TCobDef.xml", original);
    open(*transmit);
    // Written straight into Cells, past the keyboard, so that there is an unsaved change to lose.
    transmit->Cells[1][tx::Mnemonic] = "changed";
    transmit->Btn_Cancel->click();
    EXPECT_EQ(transmit->result(), QDialog::Rejected);
    open(*transmit);
    EXPECT_EQ(transmit->Cells[1][tx::Mnemonic], "Time");
    transmit->Cells[1][tx::Mnemonic] = "changed";
    // Closing the window has to count as Cancel, for the result as well as for the file.
    transmit->close();
    EXPECT_EQ(transmit->result(), QDialog::Rejected);

    // A cell editor left open goes with the dialog, its text unsaved: the next showing opens none.
    // (One that has the focus closes as it loses it, and moving the cursor home closes one elsewhere;
    // this one never had the focus, its window inactive, and stands where the cursor goes.)
    open(*transmit);
    go_to(*transmit, 1, tx::Priority);
    QApplication::setActiveWindow(nullptr);
    // The key is sent straight to the grid, which needs no active window, and opens an editor
    // holding "4" over the stored "6".
    QTest::keyClick(transmit->sga, '4');
    ASSERT_EQ(open_editors(*transmit), 1);
    transmit->close();
    open(*transmit);
    EXPECT_EQ(open_editors(*transmit), 0);
    EXPECT_EQ(transmit->Cells[1][tx::Priority], "6");
    EXPECT_EQ(stored("TCobDef.xml"), original);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Frame_Dialogs, EmptyTableWritesTheRootAlone) {
    open(*transmit);
    transmit->Btn_OK->click();
    // A table without rows is valid: it is saved without any question, as a root element that
    // closes itself, followed by the version comment.
    EXPECT_EQ(stored("TCobDef.xml"), "<COBID/>" + comment);
}

TEST_F(Frame_Dialogs, BrokenDocumentsAreReportedAndShowWhatWasRead) {
    // The middle row has no ID_DEV. Reading stops there: row 1 is shown, and row 2 stays empty,
    // holding neither the PGN of the faulty row nor the good row after it.
    store("RCobDef.xml", document(rx_row("1", "1", "one") + "<row DataPage=\"0\" PGN=\"2\"/>" + rx_row("3", "3", "x")));
    open(*receive);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("ID_DEV"), std::string::npos) << boxes.errors()[0];
    EXPECT_EQ(receive->Cells[1][rx::Mnemonic], "one");
    EXPECT_EQ(receive->Cells[2][rx::PGN], "");

    // The dialog has to be closed first, since only a new showing reads the file again.
    receive->reject();
    boxes.shown.clear();
    store("RCobDef.xml", "<COBID><row");
    open(*receive);
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("RCobDef.xml"), std::string::npos) << boxes.errors()[0];
    // The row read at the earlier showing is gone too; a document that cannot be parsed leaves an
    // empty table, not the old one.
    EXPECT_EQ(receive->Cells[1][rx::PGN], "");
}

TEST_F(Frame_Dialogs, AFileLongerThanTheGridIsCutOnlyAfterAQuestion) {
    std::string rows;
    // Ten rows more than the grid has. Each mnemonic carries its row number, so it is plain which
    // rows survive.
    for (int i = 1; i <= 260; ++i) rows += tx_row("6", std::to_string(i), "m" + std::to_string(i));
    const std::string original = document(rows);
    store("TCobDef.xml", original);
    open(*transmit);
    const std::string notice = "The file holds 260 rows; the table holds 250, so saving keeps only the first 250.";
    // Given as soon as the file is read, before the user spends time on edits that would cost the
    // last rows.
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{notice});
    EXPECT_EQ(transmit->Cells[250][tx::Mnemonic], "m250");

    transmit->Btn_OK->click();  // answered No
    EXPECT_EQ(boxes.questions(), std::vector<std::string>{notice + "\nSave anyway?"});
    // No leaves all 260 rows on disk, including those the grid could not show.
    EXPECT_EQ(stored("TCobDef.xml"), original);

    boxes.answers.push_back(true);
    transmit->Btn_OK->click();
    EXPECT_EQ(transmit->result(), QDialog::Accepted);
    const std::string written = stored("TCobDef.xml");
    EXPECT_NE(written.find("Mnemonic=\"m250\""), std::string::npos);
    // The closing quote is part of the search, so the match is for the whole mnemonic.
    EXPECT_EQ(written.find("Mnemonic=\"m251\""), std::string::npos);
}

// --- Registers following their frames ----------------------------------------------------------

class Registers_Follow : public Frame_Dialogs {
protected:
    void SetUp() override {
        Frame_Dialogs::SetUp();
        // Three frames whose file rows are 1, 2 and 3. NrPdo in the map refers to these row
        // numbers, so deleting or inserting a row shifts what a register points at.
        store("RCobDef.xml", document(rx_row("100", "1", "A") + rx_row("200", "2", "B") + rx_row("300", "3", "C")));
        store("RInfoCob.xml", map);
    }
    // Register 40 on frame A, 41 on frame C.
    const std::string map = "<RInfoCob><row Index=\"40\" NrPdo=\"1\" PosComp=\"65538\"/>"
                            "<row Index=\"41\" NrPdo=\"3\" PosComp=\"3\"/></RInfoCob>" + comment;
    void delete_first_row() {
        open(*receive);
        go_to(*receive, 1, rx::PGN);
        // Answers the question of Delete Row itself. Clearing shown afterwards leaves the tests
        // with only the boxes that OK brings up. The table then holds B and C, from file rows 2
        // and 3.
        boxes.answers.push_back(true);
        receive->Btn_DelRow->click();
        boxes.shown.clear();
    }
};

TEST_F(Registers_Follow, YesRenumbersTheMapAndRemovesTheRegistersOfDeletedFrames) {
    delete_first_row();
    boxes.answers.push_back(true);
    receive->Btn_OK->click();
    // Both registers count as moved: row 1 now holds B instead of A, and row 3, where C was, is
    // empty. Register 40 is listed again because its frame is gone.
    EXPECT_EQ(boxes.questions(),
              std::vector<std::string>{"Modbus registers that would now point at another frame: 2\n"
                                       "Registers of frames no longer in the table, removed on Yes: PGN 100: 40\n"
                                       "Keep the registers with their frames? Yes renumbers the register map; No "
                                       "leaves them at their row numbers."});
    EXPECT_EQ(receive->result(), QDialog::Accepted);
    // Register 40 went with frame A, and 41 follows frame C from row 3 to row 2. Its PosComp is
    // untouched.
    EXPECT_EQ(stored("RInfoCob.xml"), "<RInfoCob><row Index=\"41\" NrPdo=\"2\" PosComp=\"3\"/></RInfoCob>" + comment);
    EXPECT_NE(stored("RCobDef.xml").find("PGN=\"200\""), std::string::npos);
    EXPECT_EQ(stored("RCobDef.xml").find("PGN=\"100\""), std::string::npos);
}

TEST_F(Registers_Follow, AMapThatCannotBeWrittenPutsTheTableBackAndTheDialogStaysOpen) {
    const std::string table = stored("RCobDef.xml");
    // Takes the write permission from everyone, so the map can be read for the question but not
    // replaced.
    std::filesystem::permissions(app_path("PROJECTS/Boat/RInfoCob.xml"),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    delete_first_row();
    boxes.answers.push_back(true);
    receive->Btn_OK->click();
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("RInfoCob.xml: cannot replace the file: it is read-only"), std::string::npos)
        << boxes.errors()[0];
    EXPECT_TRUE(receive->isVisible());
    // Accepted would tell the caller that the step was saved, although both files are as before.
    EXPECT_NE(receive->result(), QDialog::Accepted);
    // Table and map are only meaningful together: a table without row A beside the old map would
    // leave register 40 pointing at frame B.
    EXPECT_EQ(stored("RCobDef.xml"), table) << "the frame table is put back as it was";
    EXPECT_EQ(stored("RInfoCob.xml"), map);
}

TEST_F(Registers_Follow, NoLeavesTheMapAsItWas) {
    delete_first_row();
    receive->Btn_OK->click();  // answered No
    EXPECT_EQ(boxes.questions().size(), 1u);
    // No answers only the question about the map. The table is saved without frame A all the same,
    // unlike the questions about dropped rows, where No stops the save.
    EXPECT_EQ(receive->result(), QDialog::Accepted);
    EXPECT_EQ(stored("RInfoCob.xml"), map);
    EXPECT_EQ(stored("RCobDef.xml").find("PGN=\"100\""), std::string::npos);
}

TEST_F(Registers_Follow, EditsThatMoveNoFrameAskNothing) {
    open(*receive);
    receive->Cells[2][rx::Mnemonic] = "renamed";
    // Added below the last frame, so rows 1 to 3 keep their places and no register has to move.
    receive->Cells[4][rx::PGN] = "400";
    receive->Cells[4][rx::Source_Address] = "4";
    receive->Btn_OK->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(stored("RInfoCob.xml"), map);
}

TEST_F(Registers_Follow, TransmitMapOfVersion1IsRenumberedAndWrittenAsVersion2) {
    store("TCobDef.xml", document(tx_row("6", "100", "A") + tx_row("6", "200", "B")));
    // This older form has its rows directly below the root and no Version element.
    store("TInfoCob.xml", "<TInfoCob><row Index=\"7\" NrPdo=\"2\" PosComp=\"33\"/></TInfoCob>" + comment);
    open(*transmit);
    go_to(*transmit, 1, tx::Priority);
    transmit->Btn_InsRow->click();
    // The inserted row needs valid cells. With an empty PGN the table would end at row 1, and OK
    // would ask about dropped rows instead.
    transmit->Cells[1][tx::Priority] = "3";
    transmit->Cells[1][tx::PGN] = "50";
    transmit->Cells[1][tx::Source_Address] = "1";
    boxes.answers.push_back(true);
    transmit->Btn_OK->click();
    ASSERT_EQ(boxes.questions().size(), 1u);
    // Tests that the text begins this way: the line about removed registers is absent between the
    // count and "Keep", because no frame was deleted.
    EXPECT_EQ(boxes.questions()[0].rfind("Modbus registers that would now point at another frame: 1\nKeep", 0), 0u)
        << boxes.questions()[0];
    // Frame B moved from row 2 to row 3, and NrPdo with it. PosComp changes form along with the
    // version: 33, which is 2 x 16 + 1, becomes 131073, which is 2 x 65536 + 1. Write_J1939 is
    // added as 0.
    EXPECT_EQ(stored("TInfoCob.xml"), "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"7\" NrPdo=\"3\" "
                                      "PosComp=\"131073\" Write_J1939=\"0\"/></Rows></TInfoCob>" + comment);
}

TEST_F(Registers_Follow, AMapWithRowsNamingNoFrameIsLeftAlone) {
    // Row 17 of a three-row table names no frame, so there is nothing for that register to follow.
    store("RInfoCob.xml", "<RInfoCob><row Index=\"40\" NrPdo=\"1\" PosComp=\"0\"/>"
                          "<row Index=\"9\" NrPdo=\"17\" PosComp=\"0\"/></RInfoCob>" + comment);
    delete_first_row();
    receive->Btn_OK->click();
    // Deleting frame A would normally bring the question, register 40 being on it. One row that
    // matches no frame is enough to drop the renumbering for the whole map, and the table is saved
    // without asking.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(receive->result(), QDialog::Accepted);
    EXPECT_NE(stored("RInfoCob.xml").find("NrPdo=\"17\""), std::string::npos);
}

// --- Keyboard, the main window, relabelling -----------------------------------------------------

TEST_F(Frame_Dialogs, CtrlTabLeavesTheGridForTheButtonsAndEscapeCancels) {
    open(*receive);
    ASSERT_EQ(QApplication::focusWidget(), receive->sga);
    EXPECT_EQ(receive->sga->currentIndex(), cell(*receive, 1, rx::PGN));
    // Plain Tab moves from cell to cell inside the grid, so leaving it by keyboard takes Ctrl+Tab.
    QTest::keyClick(receive->sga, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), receive->Btn_DelRow);
    // Sent to the button that now has the focus, which shows that Escape works from outside the
    // grid as well.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(receive->isVisible());
    EXPECT_EQ(receive->result(), QDialog::Rejected);
}

TEST_F(Frame_Dialogs, EveryControlHasAnAccessibleName) {
    // The casts give the two pointers one common type, which the braced list needs.
    for (Frame_Table_Dialog* d : {static_cast<Frame_Table_Dialog*>(receive.get()), static_cast<Frame_Table_Dialog*>(transmit.get())}) {
        open(*d);
        for (QWidget* w : std::initializer_list<QWidget*>{d->sga, d->Btn_DelRow, d->Btn_InsRow, d->Btn_OK, d->Btn_Cancel,
                                                          d->L_Rows_Used, d->L_Bytes}) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << d->objectName().toStdString();
        }
    }
}

// Built on the plain fixture, because here the main window makes its own pair of dialogs.
class Frame_Dialogs_In_Main_Window : public Gui_Test {};

TEST_F(Frame_Dialogs_In_Main_Window, StepsThreeAndFourOpenThemAndALanguageChangeRelabelsThem) {
    // Names only three texts. Anything it leaves out stays English, as the transmit title checked
    // at the end does.
    write_file("LANGUAGE/Deutsch.lng", "STR 600 = Empfangene Frames\nSTR 616 = Merkname\nSTR 705 = Zeile einfuegen\n");
    TFFramewrightFirmWare w(ctx, dir_app());
    make_folder("PROJECTS/Open");
    comon.Dir_Conf = app_path("PROJECTS/Open");
    // Derives the document paths from Dir_Conf, so it has to follow that assignment and come
    // before the steps are clicked.
    Set_Files(comon);
    for (QPushButton* button : {w.Btn_Receive_NMEA, w.Btn_Transmit_NMEA}) {
        QDialog* expected = button == w.Btn_Receive_NMEA ? static_cast<QDialog*>(w.FReceive_NMEA2000_Frame)
                                                         : static_cast<QDialog*>(w.FTransmit_NMEA2000_Frame);
        bool shown = false;
        when_shown(expected, [&] {
            shown = true;
            // Closes the dialog from inside the callback, so that the click can return and shown
            // can be read.
            expected->reject();
        });
        button->click();
        EXPECT_TRUE(shown) << button->text().toStdString();
    }

    std::string name = "Deutsch";
    ASSERT_TRUE(Select_Language(lang, name, comon.Dir_Language));
    // Reaches dialogs that are hidden: both have been closed by now and are relabelled without
    // being shown again.
    ctx.Change_Language();
    EXPECT_EQ(w.FReceive_NMEA2000_Frame->windowTitle().toStdString(), "Empfangene Frames");
    // The headings are row 0 of Cells and have to change with the window's other texts.
    EXPECT_EQ(w.FReceive_NMEA2000_Frame->Cells[0][rx::Mnemonic], "Merkname");
    EXPECT_EQ(w.FTransmit_NMEA2000_Frame->Btn_InsRow->text().toStdString(), "Zeile einfuegen");
    EXPECT_EQ(w.FTransmit_NMEA2000_Frame->windowTitle().toStdString(), "Transmit NMEA 2000 Frames");
}

}  // namespace

}  // namespace fw::test
