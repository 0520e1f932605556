// The NMEA 2000 catalogue in the windows: the PGN line under the frame tables and the PGN cell's
// tooltip, the PGN picker by keyboard, the suggestions for a new row (which never overwrite), the
// register editors' named byte lists and Map Field down to the document, the refusals, a missing
// catalogue, and a change of language.
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "UReceive_NMEA2000_Frame.h"
#include "UTransmit_NMEA2000_Frame.h"
#include "frame_grid.h"
#include "gui_fixture.h"
#include "map_field_dialog.h"
#include "pgn_picker.h"
#include "ui_common.h"

namespace fw::test {

namespace {

namespace rx = rx_col;
namespace tx = tx_col;

const std::string comment = "<!--SW_VERSION = 1.000-->";

std::string rx_row(const std::string& pgn, const std::string& more = "MultiFrame=\"N\" FastPacket=\"N\" ") {
    return "<row DataPage=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"1\" " + more +
           "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"\"/>";
}
std::string tx_row(const std::string& pgn) {
    return "<row Priority=\"2\" DP=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"N\" Mnemonic=\"\"/>";
}
std::string document(const std::string& rows) { return "<COBID>" + rows + "</COBID>" + comment; }

std::string text_of(const QLabel* l) { return from_qt(l->text()); }
std::vector<std::string> items_of(const QComboBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(from_qt(list->itemText(i)));
    return out;
}

class Catalogue_Windows : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        open_configuration("Boat");
        comon.Conf_Name = "Boat";
        // The application folder as a build lays it out: the catalogue in CATALOGUE.
        make_folder("CATALOGUE");
        std::filesystem::copy_file(FW_CATALOGUE_FILE, app_path("CATALOGUE/pgns.txt"));
    }
    void TearDown() override {
        receive.reset();
        transmit.reset();
        rx_map.reset();
        Gui_Test::TearDown();
    }
    std::string stored(const char* name) const { return read_file(std::string("PROJECTS/Boat/") + name); }
    void store(const char* name, const std::string& text) const { write_file(std::string("PROJECTS/Boat/") + name, text); }

    Frame_Table_Dialog& open_receive() {
        receive = std::make_unique<TFReceive_NMEA2000_Frame>(ctx, nullptr);
        show(*receive);
        return *receive;
    }
    Frame_Table_Dialog& open_transmit() {
        transmit = std::make_unique<TFTransmit_NMEA2000_Frame>(ctx, nullptr);
        show(*transmit);
        return *transmit;
    }
    Register_Map_Dialog& open_receive_map() {
        rx_map = std::make_unique<TFDefineRecNMEA2000>(ctx, nullptr);
        rx_map->show();
        QApplication::setActiveWindow(rx_map.get());
        QApplication::processEvents();
        return *rx_map;
    }
    static void show(Frame_Table_Dialog& d) {
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
    }
    static QModelIndex cell(Frame_Table_Dialog& d, int row, int column) { return d.Model()->index(row - 1, column); }
    static void go_to(Frame_Table_Dialog& d, int row, int column) { d.sga->setCurrentIndex(cell(d, row, column)); }
    // Types into the current cell as the user does: the first key opens the editor, Enter closes it.
    static void type(Frame_Table_Dialog& d, const QString& text) {
        QTest::keyClick(d.sga, text.at(0).toLatin1());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : d.sga->viewport()->findChildren<QLineEdit*>()) {
            if (e->isVisible()) editor = e;
        }
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    std::string tooltip(Frame_Table_Dialog& d, int row) {
        return from_qt(d.Model()->data(cell(d, row, d.Kind().pgn_column), Qt::ToolTipRole).toString());
    }

    std::unique_ptr<TFReceive_NMEA2000_Frame> receive;
    std::unique_ptr<TFTransmit_NMEA2000_Frame> transmit;
    std::unique_ptr<TFDefineRecNMEA2000> rx_map;
};

// The line follows the current row; transmit adds the catalogue's priority and interval.
TEST_F(Catalogue_Windows, PgnLineAndTooltipNameTheCurrentRowsPgn) {
    store("RCobDef.xml", document(rx_row("127488") + rx_row("127487") + rx_row("61184")));
    Frame_Table_Dialog& d = open_receive();
    EXPECT_EQ(text_of(d.L_Pgn_Line), "PGN 127488: Engine Parameters, Rapid Update; single frame, 8 bytes");
    go_to(d, 2, rx::Source_Address);
    EXPECT_EQ(text_of(d.L_Pgn_Line), "PGN 127487: not in the catalogue");
    go_to(d, 3, rx::Mnemonic);
    EXPECT_NE(text_of(d.L_Pgn_Line).find(" more definitions by maker"), std::string::npos) << text_of(d.L_Pgn_Line);
    go_to(d, 4, rx::PGN);
    EXPECT_EQ(text_of(d.L_Pgn_Line), "");
    EXPECT_EQ(tooltip(d, 1), "PGN 127488: single frame, 8 bytes\nEngine Parameters, Rapid Update");
    EXPECT_EQ(tooltip(d, 2), "PGN 127487: not in the catalogue");
    // Every definition of a proprietary PGN, the generic one first.
    EXPECT_EQ(tooltip(d, 3).find("PGN 61184: single frame, 8 bytes\n0xEF00: Manufacturer Proprietary"), 0u) << tooltip(d, 3);
    EXPECT_EQ(from_qt(d.Model()->data(cell(d, 1, rx::Mnemonic), Qt::ToolTipRole).toString()), "");
    EXPECT_FALSE(d.L_Pgn_Line->accessibleName().isEmpty());

    store("TCobDef.xml", document(tx_row("127488")));
    Frame_Table_Dialog& t = open_transmit();
    EXPECT_EQ(text_of(t.L_Pgn_Line),
              "PGN 127488: Engine Parameters, Rapid Update; single frame, 8 bytes, priority 2, every 100 ms");
    // Edited in place, the line follows.
    go_to(t, 1, tx::PGN);
    type(t, "129029");
    go_to(t, 1, tx::PGN);
    EXPECT_EQ(text_of(t.L_Pgn_Line), "PGN 129029: GNSS Position Data; fast packet, variable length, priority 3, every 1000 ms");
}

TEST_F(Catalogue_Windows, MissingCatalogueSaysSoWhereAPgnIsShown) {
    std::filesystem::remove(app_path("CATALOGUE/pgns.txt"));
    store("RCobDef.xml", document(rx_row("127488")));
    Frame_Table_Dialog& d = open_receive();
    EXPECT_EQ(text_of(d.L_Pgn_Line).rfind("PGN 127488: not in the catalogue (the catalogue could not be read: ", 0), 0u)
        << text_of(d.L_Pgn_Line);
    EXPECT_NE(text_of(d.L_Pgn_Line).find("pgns.txt"), std::string::npos);
    // The row stays as typed: nothing to suggest.
    go_to(d, 2, rx::PGN);
    type(d, "127489");
    EXPECT_EQ(d.Cells[2][rx::Mnemonic], "");
    EXPECT_TRUE(boxes.shown.empty());
}

// F4 in a PGN cell opens the picker; words find the PGN, Down walks the list, Enter takes it, and
// the row gets the catalogue's suggestions. Escape leaves the cell as it was.
TEST_F(Catalogue_Windows, PickerByKeyboardFillsThePgnCell) {
    Frame_Table_Dialog& d = open_receive();
    go_to(d, 1, rx::PGN);
    when_shown(d.Picker, [&] {
        QTest::keyClicks(d.Picker->E_Search, "engine param");
        ASSERT_GE(d.Picker->LB_Found->count(), 2);
        QTest::keyClick(d.Picker->E_Search, Qt::Key_Down);
        EXPECT_EQ(d.Picker->LB_Found->currentRow(), 1);
        QTest::keyClick(d.Picker->E_Search, Qt::Key_Up);
        QTest::keyClick(d.Picker->E_Search, Qt::Key_Return);
    });
    QTest::keyClick(d.sga, Qt::Key_F4);
    const std::string first_found = d.Cells[1][rx::PGN];
    EXPECT_FALSE(first_found.empty());
    EXPECT_EQ(d.Cells[1][rx::Mnemonic].rfind("Engine Parameters", 0), 0u) << d.Cells[1][rx::Mnemonic];
    EXPECT_EQ(d.sga->currentIndex(), cell(d, 1, rx::PGN));

    // A number finds its PGN; the button does what F4 does.
    go_to(d, 2, rx::Source_Address);
    when_shown(d.Picker, [&] {
        d.Picker->E_Search->setText("0x1FD02");
        QTest::keyClick(d.Picker->E_Search, Qt::Key_Return);
    });
    d.Btn_Pgn_Picker->click();
    EXPECT_EQ(d.Cells[2][rx::PGN], "130306");
    EXPECT_EQ(d.Cells[2][rx::Mnemonic], "Wind Data");

    go_to(d, 2, rx::PGN);
    when_shown(d.Picker, [&] {
        EXPECT_EQ(from_qt(d.Picker->E_Search->text()), "130306");
        QTest::keyClicks(d.Picker->E_Search, "windlass");
        QTest::keyClick(d.Picker, Qt::Key_Escape);
    });
    QTest::keyClick(d.sga, Qt::Key_F4);
    EXPECT_EQ(d.Cells[2][rx::PGN], "130306");
    // F4 elsewhere than a PGN cell opens nothing.
    go_to(d, 2, rx::Source_Address);
    QTest::keyClick(d.sga, Qt::Key_F4);
    EXPECT_FALSE(d.Picker->isVisible());
}

TEST_F(Catalogue_Windows, SuggestionsFillANewRowAndNeverOverwrite) {
    Frame_Table_Dialog& d = open_receive();
    go_to(d, 1, rx::PGN);
    type(d, "127489");
    EXPECT_EQ(d.Cells[1], (Grid_Row{"1", "", "127489", "", "", "Y", "1", "26", "", "", "", "Engine Parameters, Dynamic"}));
    // A row the user began elsewhere keeps what was typed, and gets nothing.
    go_to(d, 2, rx::Mnemonic);
    type(d, "Main engine");
    go_to(d, 2, rx::PGN);
    type(d, "127489");
    EXPECT_EQ(d.Cells[2], (Grid_Row{"2", "", "127489", "", "", "", "", "", "", "", "", "Main engine"}));
    // Entering the PGN again does not overwrite the first row's cells either.
    go_to(d, 1, rx::Mnemonic);
    type(d, "Port engine");
    go_to(d, 1, rx::PGN);
    type(d, "127488");
    EXPECT_EQ(d.Cells[1][rx::Mnemonic], "Port engine");
    EXPECT_EQ(d.Cells[1][rx::Fast_Packet], "Y");

    Frame_Table_Dialog& t = open_transmit();
    go_to(t, 1, tx::PGN);
    type(t, "127489");
    EXPECT_EQ(t.Cells[1], (Grid_Row{"1", "2", "", "127489", "", "", "Y", "26", "", "", "", "", "", "Engine Parameters, Dynamic"}));
    go_to(t, 1, tx::Source_Address);
    type(t, "35");
    go_to(t, 1, tx::N_Byte_Address);
    type(t, "1");
    t.Btn_OK->click();
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
    EXPECT_NE(stored("TCobDef.xml").find("<row Priority=\"2\" DP=\"1\" PGN=\"127489\" ID_DEV=\"35\" Trans_Prot=\"\" "
                                         "Fast_Prot=\"Y\" Max_Bytes=\"26\" Add_Num_Byte=\"1\""),
              std::string::npos)
        << stored("TCobDef.xml");
}

// The byte lists name the fields; a fast-packet frame kept from byte 12 counts its bytes from there.
TEST_F(Catalogue_Windows, RegisterEditorNamesTheFieldsOfEachByte) {
    store("RCobDef.xml", document(rx_row("127488") +
                                  "<row DataPage=\"0\" PGN=\"127489\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"Y\" "
                                  "StartByte=\"12\" NByte=\"4\" Delete=\"N\" Mnemonic=\"\"/>"));
    Register_Map_Dialog& m = open_receive_map();
    m.LB_NMEA2000_Frames->setCurrentRow(0);
    const auto engine = items_of(m.CB_Byte_High_Part);
    ASSERT_EQ(engine.size(), 9u);
    EXPECT_EQ(engine[3], "Byte 3: Speed (bits 8-15 of 16)");
    EXPECT_EQ(engine[6], "Byte 6: Tilt/Trim");
    EXPECT_EQ(items_of(m.CB_Byte_Low_Part), engine);
    m.LB_NMEA2000_Frames->setCurrentRow(1);
    EXPECT_EQ(items_of(m.CB_Byte_High_Part),
              (std::vector<std::string>{"None", "Byte 1: Total Engine hours (bits 0-7 of 32)",
                                        "Byte 2: Total Engine hours (bits 8-15 of 32)",
                                        "Byte 3: Total Engine hours (bits 16-23 of 32)",
                                        "Byte 4: Total Engine hours (bits 24-31 of 32)"}));
}

// Map Field by keyboard: the field, the first index, OK; the registers land in the document with
// the more significant byte high.
TEST_F(Catalogue_Windows, MapFieldCreatesTheRegistersAndSavesThem) {
    store("RCobDef.xml", document(rx_row("127488") + rx_row("130306")));
    Register_Map_Dialog& m = open_receive_map();
    m.LB_NMEA2000_Frames->setCurrentRow(0);
    when_shown(m.Map_Field_Window, [&] {
        Map_Field_Dialog& w = *m.Map_Field_Window;
        EXPECT_EQ(from_qt(w.CB_Field->itemText(1)), "Speed: 2-3, 16 bit, x 0.25 rpm");
        QTest::keyClick(w.CB_Field, Qt::Key_Down);
        QTest::keyClicks(w.E_Index, "40");
        QTest::keyClick(w.E_Index, Qt::Key_Return);
    });
    QTest::keyClick(m.Btn_Map_Field, Qt::Key_Space);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(from_qt(m.LB_Modbus_Regs->item(0)->text()), "40; Byte 3; Byte 2;");
    m.Btn_OK->click();
    EXPECT_NE(stored("RInfoCob.xml").find("<row Index=\"40\" NrPdo=\"1\" PosComp=\"196610\"/>"), std::string::npos)
        << stored("RInfoCob.xml");
}

TEST_F(Catalogue_Windows, MapFieldRefusalsAndTheBitFieldQuestion) {
    store("RCobDef.xml", document(rx_row("127488") + rx_row("130306") + rx_row("127487")));
    store("RInfoCob.xml", "<RInfoCob><row Index=\"7\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
    Register_Map_Dialog& m = open_receive_map();
    const auto map_field = [&](int frame, int field_item, const char* index) {
        m.LB_NMEA2000_Frames->setCurrentRow(frame);
        bool shown = false;
        when_shown(m.Map_Field_Window, [&] {
            shown = true;
            m.Map_Field_Window->CB_Field->setCurrentIndex(field_item);
            m.Map_Field_Window->E_Index->setText(index);
            m.Map_Field_Window->Buttons->button(QDialogButtonBox::Ok)->click();
            // A refusal keeps the window open for another choice.
            if (m.Map_Field_Window->isVisible()) m.Map_Field_Window->reject();
        });
        m.Btn_Map_Field->click();
        EXPECT_TRUE(shown);
    };
    map_field(0, 0, "7");
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error!! Index of Modbus Register is already used"});
    map_field(0, 0, "x");
    EXPECT_EQ(boxes.errors().back(), "Error!! Index of Modbus Register must be between 0 and 65535");

    // A bit field: the question names the field's bits; No creates nothing, Yes the register.
    boxes.shown.clear();
    map_field(1, 3, "8");
    ASSERT_EQ(boxes.questions().size(), 1u);
    EXPECT_EQ(boxes.questions()[0],
              "The field Reference is bits 0-2 of the register; its other bits belong to other fields. Create it?");
    EXPECT_EQ(m.LB_Modbus_Regs->count(), 0);
    boxes.answers.push_back(true);
    map_field(1, 3, "8");
    EXPECT_EQ(m.LB_Modbus_Regs->count(), 1);
    EXPECT_EQ(from_qt(m.LB_Modbus_Regs->item(0)->text()), "8; None; Byte 6;");

    // A PGN the catalogue does not know: said at once, no window.
    boxes.shown.clear();
    m.LB_NMEA2000_Frames->setCurrentRow(2);
    m.Btn_Map_Field->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"Error!! The PGN of the selected frame is not in the catalogue"});
}

TEST_F(Catalogue_Windows, LanguageChangeRelabelsTheCatalogueTexts) {
    store("RCobDef.xml", document(rx_row("127488")));
    Frame_Table_Dialog& d = open_receive();
    Register_Map_Dialog& m = open_receive_map();
    ASSERT_TRUE(lang.Load_Language_File(std::string(FW_DIST_DIR) + "/LANGUAGE/Italiano.lng"));
    d.Set_Lang();
    m.Set_Lang();
    EXPECT_EQ(text_of(d.L_Pgn_Line), "PGN 127488: Engine Parameters, Rapid Update; frame singolo, 8 byte");
    EXPECT_EQ(from_qt(d.Btn_Pgn_Picker->toolTip()),
              "Scegli il PGN della riga corrente dal catalogo NMEA 2000 (F4 in una cella PGN)");
    EXPECT_EQ(from_qt(d.Picker->windowTitle()), "Scegli un PGN");
    EXPECT_EQ(from_qt(m.Btn_Map_Field->text()), "Mappa campo...");
    EXPECT_EQ(from_qt(m.Map_Field_Window->CB_Order->itemText(0)), "Prima la word più significativa");
    // The byte lists take the language at the next showing, as the dialogs are modal.
    m.hide();
    m.show();
    m.LB_NMEA2000_Frames->setCurrentRow(0);
    EXPECT_EQ(items_of(m.CB_Byte_High_Part)[3], "Byte 3: Speed (bit 8-15 di 16)");
}

}  // namespace

}  // namespace fw::test
