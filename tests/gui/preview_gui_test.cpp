// The Preview of the register map editors, offscreen: the editor's unsaved map against pasted
// candump lines or a frame's bytes, typed register values and the frames they make, what the
// panel leaves on disk (nothing), the catalogue field a register holds and its physical value, the
// keyboard, and the editors' button that opens it.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "gui_fixture.h"
#include "preview_dialog.h"
#include "register_maps.h"

namespace fw::test {

namespace {

// Drives the preview dialog without the main window. The fixture lays out a configuration folder
// with one receive frame, one transmit frame and a map for each, and the tests hand the dialog a
// map held in memory. Prepare must succeed before the table is read: it fills the register rows,
// after which text set in the paste box or in a Value cell updates the cells, the frame text and
// the status line at once. The last tests cover focus order, the editor's hook that passes its map
// on, and translated texts. Several tests compare the map document on disk with its first
// contents, since a preview must not save.
class Preview : public Gui_Test {
protected:
    void SetUp() override {
        // The base fixture goes first, because the folder helpers, ctx and comon used below belong
        // to it.
        Gui_Test::SetUp();
        open_configuration("Boat");
        // Engine speed (PGN 127488 from source 17, bytes 2-3) on disk in register 16.
        write_file("PROJECTS/Boat/RCobDef.xml",
                   "<COBID><row DataPage=\"1\" PGN=\"61952\" ID_DEV=\"17\" MultiFrame=\"N\" FastPacket=\"N\" "
                   "StartByte=\"\" NByte=\"\" Delete=\"N\"/></COBID>");
        // PosComp packs two byte numbers, high * 65536 + low. Here 196610 = 3 * 65536 + 2, so
        // register 16 takes its high byte from byte 3 and its low byte from byte 2.
        write_file("PROJECTS/Boat/RInfoCob.xml", rinfocob_on_disk);
        write_file("PROJECTS/Boat/TCobDef.xml", "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" "
                                                "Trans_Prot=\"N\" Fast_Prot=\"N\"/></COBID>");
        // 131075 = 2 * 65536 + 3, the reverse order of the receive register: the high byte goes to
        // byte 2 and the low byte to byte 3.
        write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"65\" NrPdo=\"1\" "
                                                 "PosComp=\"131075\" Write_J1939=\"1\"/></Rows></TInfoCob>");
        // The application folder as a build lays it out: the catalogue in CATALOGUE.
        make_folder("CATALOGUE");
        // copy_file throws when the source is missing or the target already exists, so a catalogue
        // that cannot be laid out ends the test here and not later as empty Field cells.
        std::filesystem::copy_file(FW_CATALOGUE_FILE, app_path("CATALOGUE/pgns.txt"));
        preview = std::make_unique<Preview_Dialog>(ctx, nullptr);
    }
    void TearDown() override {
        // The dialog was built on the fixture's ctx, so it is destroyed before the base class
        // takes its own state down.
        preview.reset();
        Gui_Test::TearDown();
    }
    // Loads the receive map from disk and adds a register in memory only. Tests that find register
    // 15 in the table therefore know that the dialog used the map it was given and did not read
    // the document again.
    Register_Map receive_map() const {
        Register_Map map = Load_Register_Map(Map_Direction::receive, comon.File_RCobDef, comon.File_RInfoCob);
        // An unsaved edit: register 15 takes byte 1 (the engine instance).
        map.Lista_NMEA2000_Frame[0].Lista_Mod_Reg.push_back({"15", 0, 1, 0});
        return map;
    }
    // QTableWidget::item returns null for a cell outside the table, and the result is dereferenced
    // here. Check rowCount with an ASSERT before reading a row that may be absent.
    std::string cell(int row, int column) const { return preview->T_Registers->item(row, column)->text().toStdString(); }

    // Kept as a member so that SetUp writes the same text that the tests later compare with the
    // file.
    const std::string rinfocob_on_disk = "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"196610\"/></RInfoCob>";
    std::unique_ptr<Preview_Dialog> preview;
};

TEST_F(Preview, PastedCandumpLinesGiveTheRegistersOfTheUnsavedMap) {
    ASSERT_TRUE(preview->Prepare(receive_map(), -1));
    // Register 15 was appended after 16 in the map but comes out in row 0, so row numbers below
    // follow the register index and not the order of the map.
    ASSERT_EQ(preview->T_Registers->rowCount(), 2);
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Register), "15");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Value), "0") << "every byte is 0 before any frame";

    // Both candump notations are covered, the log form with # and the spaced form with a length.
    // Identifier 09F20011 is priority 2, PGN 0x1F200 (127488) and source 0x11 (17). The second
    // valid line changes byte 2 from 70 to 71, so the values below show that the later frame wins
    // and that the bad line between them stops nothing.
    preview->E_Candump->setPlainText("(1718000000.100000) can0 09F20011#057017D00705FFFF\n"
                                     "nonsense\n"
                                     "can0  09F20011   [8]  05 71 17 D0 07 05 FF FF\n");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Value), "5");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Register), "16");
    // Byte 3 is 0x17 and byte 2 is 0x71, which gives 0x1771 = 6001. The first frame alone would
    // have given 0x1770 = 6000.
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Value), "6001");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Hex), "0x1771");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Pgn), "127488");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_High), "3");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_High), "None");
    EXPECT_EQ(preview->L_Status->text().toStdString(), "Frames read: 2   Lines not read: 1, the first is line 2");
    // Bytes 2-3 of engine speed, high byte 3: the catalogue's field at 0.25 rpm per bit. Byte 1,
    // the engine instance, is a lookup: no physical value.
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Field), "Speed");
    // 6001 * 0.25 = 1500.25. An odd raw value is used so that the fraction has to survive the
    // formatting.
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Physical), "1500.25 rpm");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Field), "");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Physical), "");
    // Bytes 2 and 3 are both FF, so the raw value is 65535, which NMEA 2000 reserves for data not
    // available. It must not be scaled to a speed.
    preview->E_Candump->setPlainText("can0  09F20011   [8]  05 FF FF D0 07 05 FF FF\n");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Physical), "not available");

    // Nothing reached the disk: not the map, not a bank image.
    EXPECT_EQ(read_file("PROJECTS/Boat/RInfoCob.xml"), rinfocob_on_disk);
    // The bank image that a build would leave in the project's bin folder must not appear either.
    EXPECT_FALSE(std::filesystem::exists(app_path("PROJECTS/Boat/bin/bank.bin")));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Preview, BytesTypedForTheSelectedFrame) {
    // The second argument is the zero-based index of the selected frame. Bare data bytes carry no
    // identifier, so they can be decoded only with it.
    ASSERT_TRUE(preview->Prepare(receive_map(), 0));
    preview->E_Candump->setPlainText("00 70 17 D0 07 05 FF FF");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Value), "6000");

    // With -1 no frame is selected. The same bytes, now without spaces, leave the register at 0
    // and the status line tells why.
    ASSERT_TRUE(preview->Prepare(receive_map(), -1));
    preview->E_Candump->setPlainText("007017D00705FFFF");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Value), "0");
    EXPECT_EQ(preview->L_Status->text().toStdString(), "No frame selected: the bytes need a frame");
}

// The transmit direction runs the other way: a value typed in the table gives a candump line. PGN
// 65288 is 0xFF08, and with priority 6 and source 35 (0x23) the identifier becomes 18FF0823.
TEST_F(Preview, TypedValuesGiveTheTransmitFrame) {
    const Register_Map map = Load_Register_Map(Map_Direction::transmit, comon.File_TCobDef, comon.File_TInfoCob);
    ASSERT_TRUE(preview->Prepare(map, 0));
    EXPECT_FALSE(preview->E_Candump->isVisible() && preview->E_Candump->isVisibleTo(preview.get()));
    ASSERT_EQ(preview->T_Registers->rowCount(), 1);
    // High byte 01 lands in byte 2 and low byte 02 in byte 3, and the bytes that no register fills
    // stay FF, hence FF0102FFFFFFFFFF. The hexadecimal input also shows that the cell takes more
    // than decimal numbers.
    preview->T_Registers->item(0, Preview_Dialog::Col_Value)->setText("0x0102");
    EXPECT_EQ(preview->E_Frames->toPlainText().toStdString(), "(0000000000.000000) can0 18FF0823#FF0102FFFFFFFFFF\n");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Hex), "0x0102");
    EXPECT_EQ(preview->L_Status->text().toStdString(), "");

    // 70000 does not fit in 16 bits. The refusal names the register and clears the frame text, so
    // the frame of the previous value is not left standing beside an error.
    preview->T_Registers->item(0, Preview_Dialog::Col_Value)->setText("70000");
    EXPECT_EQ(preview->L_Status->text().toStdString(), "Not a value from 0 to 65535: register 65");
    EXPECT_EQ(preview->E_Frames->toPlainText().toStdString(), "");
}

TEST_F(Preview, ATypedValueShowsWhatItMeansForTheFieldItGoesTo) {
    // Engine speed sent by the gateway: register 20 puts bytes 2-3, high byte 3.
    write_file("PROJECTS/Boat/TCobDef.xml", "<COBID><row Priority=\"2\" DP=\"1\" PGN=\"61952\" ID_DEV=\"35\" "
                                            "Trans_Prot=\"N\" Fast_Prot=\"N\"/></COBID>");
    // The documents from SetUp are replaced before the map is loaded and Prepare is called, since
    // both read the folder. 196610 is again high byte 3 and low byte 2.
    write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"20\" NrPdo=\"1\" "
                                             "PosComp=\"196610\" Write_J1939=\"1\"/></Rows></TInfoCob>");
    const Register_Map map = Load_Register_Map(Map_Direction::transmit, comon.File_TCobDef, comon.File_TInfoCob);
    ASSERT_TRUE(preview->Prepare(map, 0));
    ASSERT_EQ(preview->T_Registers->rowCount(), 1);
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Field), "Speed");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Physical), "") << "nothing typed, nothing sent";
    // 6000 is 0x1770, so byte 2 becomes 70 and byte 3 becomes 17, and 6000 * 0.25 = 1500 rpm.
    // Priority 2 with data page 1 gives identifier 09F20023.
    preview->T_Registers->item(0, Preview_Dialog::Col_Value)->setText("6000");
    EXPECT_EQ(cell(0, Preview_Dialog::Col_Physical), "1500 rpm");
    EXPECT_EQ(preview->E_Frames->toPlainText().toStdString(), "(0000000000.000000) can0 09F20023#FF7017FFFFFFFFFF\n");
}

TEST_F(Preview, AMapThatCannotBeBuiltIsSaidAndNothingOpens) {
    // Only the transmit frame table is broken, while the map under preview is the receive one.
    // Prepare must fail all the same, because it needs the whole configuration.
    write_file("PROJECTS/Boat/TCobDef.xml", "<COBID><row");
    EXPECT_FALSE(preview->Prepare(receive_map(), 0));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The text is matched in two pieces, the fixed opening and the file name, so the parser's own
    // wording in between may change.
    EXPECT_NE(boxes.shown[0].text.find("Error!! The configuration cannot be built for the preview: "), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("TCobDef.xml"), std::string::npos) << boxes.shown[0].text;
}

TEST_F(Preview, KeyboardWalksTheFieldsAndNamesThem) {
    ASSERT_TRUE(preview->Prepare(receive_map(), 0));
    preview->show();
    // Focus changes take effect only in the active window, and offscreen no window manager
    // activates one.
    QApplication::setActiveWindow(preview.get());
    preview->E_Candump->setFocus();
    // By default a QPlainTextEdit inserts a tab character and a QTableWidget moves to the next
    // cell on Tab. Either default would trap a keyboard user, so both steps are checked.
    QTest::keyClick(preview->E_Candump, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), preview->T_Registers) << "Tab leaves the text for the table";
    QTest::keyClick(preview->T_Registers, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), preview->Btn_Close) << "and the table for Close";
    EXPECT_EQ(preview->E_Candump->accessibleName().toStdString(),
              "Paste candump lines, or the data bytes of the selected frame in hexadecimal:");
    EXPECT_EQ(preview->T_Registers->accessibleName().toStdString(), "Modbus Registers:");
    QTest::keyClick(preview->Btn_Close, Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(Preview, EditorsButtonOpensItWithTheUnsavedMap) {
    TFDefineRecNMEA2000 editor(ctx, nullptr);
    // The hook is still empty at this first showing. The button's visibility is checked again
    // after a second showing, so the hook is set between hide and show.
    editor.show();
    EXPECT_FALSE(editor.Btn_Preview->isVisible()) << "no Preview without the main window's hook";
    editor.hide();
    Register_Map opened;
    // -2 is a value the editor does not pass for a selection, so a hook that was never called
    // cannot be taken for one called with -1 or 0.
    int frame = -2;
    editor.Open_Preview = [&](const Register_Map& map, int selected) {
        opened = map;
        frame = selected;
    };
    editor.show();
    ASSERT_TRUE(editor.Btn_Preview->isVisible());
    EXPECT_EQ(editor.Btn_Preview->text().toStdString(), "Preview");
    editor.LB_NMEA2000_Frames->setCurrentRow(0);
    editor.E_Index_Modbus->setText("15");
    editor.Btn_Create->click();
    editor.Btn_Preview->click();
    EXPECT_EQ(frame, 0);
    ASSERT_EQ(opened.Lista_NMEA2000_Frame.size(), 1u);
    // One register comes from the document on disk (16) and one from Create (15).
    EXPECT_EQ(opened.Lista_NMEA2000_Frame[0].Lista_Mod_Reg.size(), 2u) << "the register just created, not yet saved";
    EXPECT_EQ(read_file("PROJECTS/Boat/RInfoCob.xml"), rinfocob_on_disk);
}

TEST_F(Preview, ItalianTexts) {
    // The dialog was built in SetUp with the earlier texts, so by the end of Prepare it must show
    // the new ones.
    lang.Apply_Language_Text("STR 1102 = Anteprima dei registri Modbus\nSTR 1117 = Chiudi\nSTR 1106 = Registri Modbus:\n"
                             "STR 1125 = Valore fisico\nSTR 1126 = non disponibile\n");
    ASSERT_TRUE(preview->Prepare(receive_map(), 0));
    EXPECT_EQ(preview->windowTitle().toStdString(), "Anteprima dei registri Modbus");
    EXPECT_EQ(preview->Btn_Close->text().toStdString(), "Chiudi");
    EXPECT_EQ(preview->T_Registers->accessibleName().toStdString(), "Registri Modbus:");
    EXPECT_EQ(preview->T_Registers->horizontalHeaderItem(Preview_Dialog::Col_Physical)->text().toStdString(), "Valore fisico");
    // All bytes FF make register 16 read 65535, which brings up the translated text for data not
    // available in row 1.
    preview->E_Candump->setPlainText("FF FF FF FF FF FF FF FF");
    EXPECT_EQ(cell(1, Preview_Dialog::Col_Physical), "non disponibile");
}

}  // namespace
}  // namespace fw::test
