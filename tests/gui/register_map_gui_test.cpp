// The two register map editors on a configuration folder of their own: the lists and byte lists,
// the register commands and their refusals, the copy buffer, the capacity, rows not shown, OK and
// Cancel on disk, the export, relabelling, the keyboard, the main window's buttons, and a bank image
// built from a configuration edited through the dialogs.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "UDefineRecNMEA2000.h"
#include "UDefineTransNMEA2000.h"
#include "UFramewrightFirmWare.h"
#include "UParGen.h"
#include "USaveBincc.h"
#include "bank_layout.h"
#include "file_io.h"
#include "frame_tables.h"
#include "gui_fixture.h"
#include "settings_file.h"
#include "ui_common.h"

namespace fw::test {

namespace {

// Drives the receive and transmit register map editors through their own controls and checks the
// lists, the message boxes and the saved documents. Showing an editor loads the frame table and
// the map from the folder. Selecting a frame then fills the register list and the byte lists, the
// commands edit the map in memory, and OK writes it while Cancel drops it. The order frame,
// register, fields therefore matters in the tests. Saved documents are compared as whole text,
// ending with this marker. The last test carries an edited configuration through to the bank
// image.
const std::string comment = "<!--SW_VERSION = 1.000-->";

// Frame 1 a single frame (8 bytes), frame 2 a transport protocol message of 20 bytes.
const std::string receive_frames =
    "<COBID><row DataPage=\"0\" PGN=\"127250\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
    "NByte=\"\" Delete=\"N\" Mnemonic=\"Heading\"/><row DataPage=\"1\" PGN=\"0xF010\" ID_DEV=\"3\" MultiFrame=\"Y\" "
    "FastPacket=\"N\" StartByte=\"1\" NByte=\"20\" Delete=\"N\" Mnemonic=\"Proprietary\"/></COBID>" + comment;
// Frame 1 has 8 bytes and frame 2 is a fast packet of 12, so a byte number from 9 to 12 is valid
// in frame 2 only. The copy and paste test relies on this.
const std::string transmit_frames =
    "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"N\" "
    "Mnemonic=\"Alarm\"/><row Priority=\"3\" DP=\"0\" PGN=\"127237\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"Y\" "
    "Max_Bytes=\"12\" Mnemonic=\"Autopilot\"/></COBID>" + comment;

// Returns the visible text of the rows in list order. The columns of a frame row are separated by
// tab characters, as in "127250\t16".
std::vector<std::string> lines_of(const QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
}
std::vector<std::string> items_of(const QComboBox* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->itemText(i).toStdString());
    return out;
}
// One name for the text a control shows, so the expectations read alike for lists, edit fields and
// labels.
std::string shown(const QComboBox* list) { return list->currentText().toStdString(); }
std::string shown(const QLineEdit* e) { return e->text().toStdString(); }
std::string shown(const QLabel* l) { return l->text().toStdString(); }

// Both editors live for the whole test on one configuration folder, which lets a test use one map
// while the other is on disk. SetUp writes only the frame tables: a test that needs registers
// writes its own map before calling show, because the document is read at that moment.
class Register_Maps : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        open_configuration("Boat");
        write_file("PROJECTS/Boat/RCobDef.xml", receive_frames);
        write_file("PROJECTS/Boat/TCobDef.xml", transmit_frames);
        rx = std::make_unique<TFDefineRecNMEA2000>(ctx, nullptr);
        tx = std::make_unique<TFDefineTransNMEA2000>(ctx, nullptr);
    }
    void TearDown() override {
        // The editors refer to the fixture's ctx, so they go before the base class does.
        rx.reset();
        tx.reset();
        Gui_Test::TearDown();
    }
    std::string stored(const char* name) const { return read_file(std::string("PROJECTS/Boat/") + name); }
    // The frame is chosen first because that refills the register list, and a register row chosen
    // earlier would be lost. A reg of -1 leaves the register selection alone, and a frame of -1
    // clears the frame selection.
    static void select(Register_Map_Dialog* d, int frame, int reg = -1) {
        d->LB_NMEA2000_Frames->setCurrentRow(frame);
        if (reg >= 0) d->LB_Modbus_Regs->setCurrentRow(reg);
    }
    // In the byte lists the item index equals the byte number and 0 is None, so fill(d, "9", 2, 1)
    // means high byte 2 and low byte 1. Select the frame before calling it: the lists hold only
    // the bytes of the selected frame.
    static void fill(Register_Map_Dialog* d, const char* index, int high, int low) {
        d->E_Index_Modbus->setText(index);
        d->CB_Byte_High_Part->setCurrentIndex(high);
        d->CB_Byte_Low_Part->setCurrentIndex(low);
    }

    std::unique_ptr<TFDefineRecNMEA2000> rx;
    std::unique_ptr<TFDefineTransNMEA2000> tx;
};

TEST_F(Register_Maps, SelectingAFrameShowsItsRegistersAndItsBytes) {
    // 131072 = 2 * 65536 + 0 means high byte 2 and no low byte, and 20 means no high byte and low
    // byte 20. Index 0x10 is written in hexadecimal to check that the editor shows it as stored.
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"40\" NrPdo=\"2\" PosComp=\"131072\"/>"
                                             "<row Index=\"0x10\" NrPdo=\"2\" PosComp=\"20\"/></RInfoCob>");
    rx->show();
    EXPECT_TRUE(boxes.shown.empty());
    // 0xF010 on data page 1 is shown as 0x1F010: the page is added as bit 16 and the notation of
    // the document is kept.
    EXPECT_EQ(lines_of(rx->LB_NMEA2000_Frames), (std::vector<std::string>{"127250\t16", "0x1F010\t3"}));
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0);
    EXPECT_EQ(items_of(rx->CB_Byte_High_Part), std::vector<std::string>{"None"});
    // The count covers the whole map, although no frame is selected and the register list is
    // empty.
    EXPECT_EQ(shown(rx->L_Registers_Used), "Modbus Registers used: 2 of 4096");

    select(rx.get(), 1);
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), (std::vector<std::string>{"40; Byte 2; None;", "0x10; None; Byte 20;"}));
    // Twenty bytes and None make 21 items. Item 20 is thus Byte 20, which keeps index and byte
    // number equal.
    EXPECT_EQ(rx->CB_Byte_High_Part->count(), 21);
    EXPECT_EQ(rx->CB_Byte_Low_Part->itemText(20).toStdString(), "Byte 20");
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "None");

    select(rx.get(), 1, 1);
    EXPECT_EQ(shown(rx->E_Index_Modbus), "0x10");
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "None");
    EXPECT_EQ(shown(rx->CB_Byte_Low_Part), "Byte 20");

    // Going back to a frame without registers must also clear the index field, otherwise the 0x10
    // of the other frame would stay there ready to be created. Eight bytes and None make 9 items.
    select(rx.get(), 0);
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0);
    EXPECT_EQ(shown(rx->E_Index_Modbus), "");
    EXPECT_EQ(rx->CB_Byte_High_Part->count(), 9);
}

TEST_F(Register_Maps, GreenFieldsAndTabStops) {
    const QColor green(0xA8, 0xFF, 0xA8);
    for (Register_Map_Dialog* d : std::initializer_list<Register_Map_Dialog*>{rx.get(), tx.get()}) {
        for (QWidget* w : std::initializer_list<QWidget*>{d->E_Index_Modbus, d->CB_Byte_High_Part, d->CB_Byte_Low_Part}) {
            EXPECT_EQ(w->palette().color(QPalette::Base), green) << w->accessibleName().toStdString();
        }
        EXPECT_EQ(d->size(), QSize(629, 496));
    }
    EXPECT_EQ(tx->CB_SendJ1939_OnModWrite->palette().color(QPalette::Base), green);
    // The send on write list is a member of the common base class but exists only in the transmit
    // editor. Code that handles both editors has to allow for null.
    EXPECT_EQ(rx->CB_SendJ1939_OnModWrite, nullptr);
}

TEST_F(Register_Maps, CreateModifyDeleteWithTheirRefusals) {
    // Register 16 belongs to frame 2, while the test works on frame 1, so the later clashes prove
    // that an index is unique over the whole map and not just within a frame.
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"16\" NrPdo=\"2\" PosComp=\"0\"/></RInfoCob>");
    rx->show();
    // Nothing selected: Create does nothing and says nothing.
    fill(rx.get(), "5", 0, 0);
    rx->Btn_Create->click();
    EXPECT_TRUE(boxes.shown.empty());

    select(rx.get(), 0);
    // Text that is no number and the values just outside 0 to 65535. The accepted cases further
    // down use the two ends, 0 and 65535.
    for (const char* refused : {"abc", "-1", "65536"}) {
        fill(rx.get(), refused, 0, 0);
        rx->Btn_Create->click();
    }
    // 0x10 equals the stored 16, so the comparison is by number and not by the text typed.
    fill(rx.get(), "0x10", 0, 0);
    rx->Btn_Create->click();
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{lang[819], lang[819], lang[819], lang[820]}));
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0);

    boxes.shown.clear();
    fill(rx.get(), "0", 1, 8);
    rx->Btn_Create->click();
    EXPECT_EQ(shown(rx->E_Index_Modbus), "0") << "the green fields keep their contents";
    fill(rx.get(), "65535", 0, 2);
    rx->Btn_Create->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), (std::vector<std::string>{"0; Byte 1; Byte 8;", "65535; None; Byte 2;"}));
    // Two registers created in frame 1 and the one already in frame 2.
    EXPECT_EQ(shown(rx->L_Registers_Used), "Modbus Registers used: 3 of 4096");

    // Modify may keep its own index, not take another's.
    select(rx.get(), 0, 1);
    // Only the high byte changes. The low byte 2 and the index 65535 come from the selected
    // register, so the modified row reads Byte 3, Byte 2.
    rx->CB_Byte_High_Part->setCurrentIndex(3);
    rx->Btn_Modify->click();
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs)[1], "65535; Byte 3; Byte 2;");
    // A successful Modify leaves no register selected, so the row has to be chosen again before
    // the next command.
    EXPECT_EQ(rx->LB_Modbus_Regs->currentRow(), -1);
    select(rx.get(), 0, 1);
    rx->E_Index_Modbus->setText("16");
    rx->Btn_Modify->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[820]});

    // The refused Modify kept row 1 selected, so Delete still acts on register 65535, which has
    // its old index.
    rx->Btn_Delete->click();
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), std::vector<std::string>{"0; Byte 1; Byte 8;"});
    EXPECT_EQ(shown(rx->L_Registers_Used), "Modbus Registers used: 2 of 4096");
    rx->Btn_Delete->click();  // nothing selected any more
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 1);
}

TEST_F(Register_Maps, TransmitRefusalsUseTheTransmitTexts) {
    // The receive and transmit maps count their indexes apart: 7 is taken in the receive map, yet
    // the first Create in the transmit editor succeeds and only the second one clashes.
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"7\" NrPdo=\"1\" PosComp=\"0\"/></RInfoCob>");
    tx->show();
    select(tx.get(), 0);
    fill(tx.get(), "7", 0, 0);  // used in the receive map only
    tx->Btn_Create->click();
    fill(tx.get(), "7", 0, 0);
    tx->Btn_Create->click();
    fill(tx.get(), "x", 0, 0);
    tx->Btn_Create->click();
    // The duplicate is reported first and the unreadable index second, in the order of the clicks.
    // The first Create adds no entry.
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{lang[923], lang[922]}));
    EXPECT_EQ(lang[923], "Error!! Index of Modbus Register is already used");
}

TEST_F(Register_Maps, PasteOntoAFrameWithFewerBytesShowsTheChoiceAndCreateRefusesIt) {
    // 786437 = 12 * 65536 + 5, so the high byte is 12, which exists in frame 2 (20 bytes) and not
    // in frame 1 (8 bytes).
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"40\" NrPdo=\"2\" PosComp=\"786437\"/></RInfoCob>");
    rx->show();
    select(rx.get(), 1, 0);
    rx->Btn_Copy->click();
    select(rx.get(), 0);
    rx->Btn_Paste->click();
    EXPECT_EQ(shown(rx->E_Index_Modbus), "40");
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "Byte 12 (frame has 8)");
    EXPECT_EQ(shown(rx->CB_Byte_Low_Part), "Byte 5");
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0) << "Paste creates nothing";

    // Register 40 is still in use by frame 2. A new index takes the duplicate refusal out of the
    // way, so the error that follows can come only from the byte choice.
    rx->E_Index_Modbus->setText("41");
    rx->Btn_Create->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[826]});
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0);

    // Index 8 is still Byte 8, because the extra item is added behind the regular ones. None,
    // eight bytes and the extra item make 10.
    rx->CB_Byte_High_Part->setCurrentIndex(8);
    EXPECT_EQ(rx->CB_Byte_High_Part->count(), 10) << "the extra item stays until the list is refilled";
    rx->Btn_Create->click();
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), std::vector<std::string>{"41; Byte 8; Byte 5;"});

    // Paste without a frame: the lists offer only None, and the pasted choices show as such.
    select(rx.get(), -1);
    rx->Btn_Paste->click();
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "Byte 12 (frame has 0)");
}

TEST_F(Register_Maps, StoredChoiceBeyondTheFrameIsShownAndMustBeChangedToModify) {
    // 589825 = 9 * 65536 + 1: high byte 9 lies one past the end of the 8-byte frame. The row is
    // loaded and listed as stored, and is not dropped or cut down to 8.
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"589825\"/></RInfoCob>");
    rx->show();
    select(rx.get(), 0, 0);
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), std::vector<std::string>{"1; Byte 9; Byte 1;"});
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "Byte 9 (frame has 8)");
    rx->E_Index_Modbus->setText("2");
    rx->Btn_Modify->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[826]});
    // Moving the selection away and back reloads the fields from the map. The index is 1 again and
    // not the typed 2, which shows that the refused Modify changed nothing.
    rx->LB_Modbus_Regs->setCurrentRow(-1);
    rx->LB_Modbus_Regs->setCurrentRow(0);
    EXPECT_EQ(shown(rx->E_Index_Modbus), "1");
    EXPECT_EQ(rx->CB_Byte_High_Part->count(), 10) << "one extra item, not one per selection";
    // None replaces the byte out of range, and with that the same Modify is accepted.
    rx->CB_Byte_High_Part->setCurrentIndex(0);
    rx->Btn_Modify->click();
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), std::vector<std::string>{"1; None; Byte 1;"});
}

TEST_F(Register_Maps, OKWritesTheMapAndCancelWritesNothing) {
    const std::string before = "<RInfoCob><row Index=\"1\" NrPdo=\"2\" PosComp=\"1\"/></RInfoCob>" + comment;
    write_file("PROJECTS/Boat/RInfoCob.xml", before);
    rx->show();
    select(rx.get(), 0);
    fill(rx.get(), "9", 2, 1);
    rx->Btn_Create->click();
    rx->Btn_Cancel->click();
    EXPECT_EQ(rx->result(), QDialog::Rejected);
    EXPECT_EQ(stored("RInfoCob.xml"), before);

    // The second showing reads the document again, so the count is back at 1 and register 9 can be
    // created once more without a clash.
    rx->show();
    EXPECT_EQ(shown(rx->L_Registers_Used), "Modbus Registers used: 1 of 4096") << "edits of a cancelled showing are gone";
    select(rx.get(), 0);
    fill(rx.get(), "9", 2, 1);
    rx->Btn_Create->click();
    rx->Btn_OK->click();
    EXPECT_EQ(rx->result(), QDialog::Accepted);
    EXPECT_FALSE(rx->isVisible());
    // Rows are written frame by frame, so register 9 of frame 1 comes before register 1 of frame
    // 2, although it was added later. 131073 = 2 * 65536 + 1.
    EXPECT_EQ(stored("RInfoCob.xml"), "<RInfoCob><row Index=\"9\" NrPdo=\"1\" PosComp=\"131073\"/>"
                                      "<row Index=\"1\" NrPdo=\"2\" PosComp=\"1\"/></RInfoCob>" + comment);
}

TEST_F(Register_Maps, NoFrameTableMeansNoRegistersAndAnEmptyMapOnOK) {
    // The frame table is removed after the editor was constructed but before it is shown. The
    // editor must open empty, and OK then writes a document that has only its root element.
    std::filesystem::remove(comon.File_RCobDef);
    rx->show();
    EXPECT_EQ(rx->LB_NMEA2000_Frames->count(), 0);
    rx->Btn_OK->click();
    EXPECT_EQ(stored("RInfoCob.xml"), "<RInfoCob/>" + comment);
}

TEST_F(Register_Maps, Version1OpensAndIsSavedAsVersion2) {
    // A document without a Version element holds the older packing, with four bits for each byte
    // number. 33 is 0x21, so the high byte is 2 and the low byte 1. $1F3 gives high byte 15 and
    // low byte 3, and the bit above them is dropped.
    write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><row Index=\"5\" NrPdo=\"2\" PosComp=\"33\" Write_J1939=\"1\"/>"
                                             "<row Index=\"6\" NrPdo=\"1\" PosComp=\"$1F3\"/></TInfoCob>");
    tx->show();
    EXPECT_EQ(lines_of(tx->LB_NMEA2000_Frames), (std::vector<std::string>{"6\t65288\t35", "3\t127237\t35"}));
    select(tx.get(), 1, 0);
    EXPECT_EQ(shown(tx->CB_Byte_High_Part), "Byte 2");
    EXPECT_EQ(shown(tx->CB_Byte_Low_Part), "Byte 1");
    EXPECT_EQ(shown(tx->CB_SendJ1939_OnModWrite), "True");
    tx->Btn_OK->click();
    // The same choices in the wider packing: 15 * 65536 + 3 = 983043 and 2 * 65536 + 1 = 131073.
    // High byte 15 is kept although frame 1 has 8 bytes, and the missing Write_J1939 becomes 0.
    // The rows now stand in frame order, so register 6 precedes 5.
    EXPECT_EQ(stored("TInfoCob.xml"),
              "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"6\" NrPdo=\"1\" PosComp=\"983043\" Write_J1939=\"0\"/>"
              "<row Index=\"5\" NrPdo=\"2\" PosComp=\"131073\" Write_J1939=\"1\"/></Rows></TInfoCob>" + comment);
}

TEST_F(Register_Maps, SendOnWriteIsCopiedAndPastedAcrossFrames) {
    tx->show();
    select(tx.get(), 1);
    EXPECT_EQ(items_of(tx->CB_SendJ1939_OnModWrite), (std::vector<std::string>{"False", "True"}));
    fill(tx.get(), "3", 12, 0);
    tx->CB_SendJ1939_OnModWrite->setCurrentIndex(1);
    tx->Btn_Create->click();
    select(tx.get(), 1, 0);
    tx->Btn_Copy->click();
    select(tx.get(), 0);
    // Selecting a frame puts the list back to False, so the True seen after Paste must come from
    // the copy buffer.
    EXPECT_EQ(shown(tx->CB_SendJ1939_OnModWrite), "False");
    tx->Btn_Paste->click();
    EXPECT_EQ(shown(tx->CB_SendJ1939_OnModWrite), "True");
    EXPECT_EQ(shown(tx->CB_Byte_High_Part), "Byte 12 (frame has 8)");

    // The buffer outlives the showing.
    tx->Btn_Cancel->click();
    // Cancel dropped register 3 from the map but not from the buffer. That is why the saved
    // document below holds register 4 alone.
    tx->show();
    select(tx.get(), 1);
    tx->Btn_Paste->click();
    EXPECT_EQ(shown(tx->E_Index_Modbus), "3");
    EXPECT_EQ(shown(tx->CB_Byte_High_Part), "Byte 12");
    tx->E_Index_Modbus->setText("4");
    tx->Btn_Create->click();
    tx->Btn_OK->click();
    // 786432 = 12 * 65536 + 0, high byte 12 without a low byte.
    EXPECT_EQ(stored("TInfoCob.xml"), "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"4\" NrPdo=\"2\" "
                                      "PosComp=\"786432\" Write_J1939=\"1\"/></Rows></TInfoCob>" + comment);
}

// The indexes 0 to 4095 fill the map, all in frame 1. Index 5000 is free and in range, so only the
// capacity can refuse it, and because the Create is made in frame 2 the limit must count the whole
// map.
TEST_F(Register_Maps, CreateBeyondTheDevicesCapacityIsRefused) {
    std::string rows;
    for (int i = 0; i < Register_Capacity; ++i) rows += "<row Index=\"" + std::to_string(i) + "\" NrPdo=\"1\" PosComp=\"0\"/>";
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob>" + rows + "</RInfoCob>");
    rx->show();
    EXPECT_EQ(shown(rx->L_Registers_Used), "Modbus Registers used: 4096 of 4096");
    select(rx.get(), 1);
    fill(rx.get(), "5000", 0, 0);
    rx->Btn_Create->click();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{lang[825]});
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 0);

    select(rx.get(), 0, 0);
    rx->Btn_Delete->click();
    select(rx.get(), 1);
    fill(rx.get(), "5000", 0, 0);
    rx->Btn_Create->click();
    // The box list was not cleared, so one entry means that the second Create raised no new error:
    // deleting a register frees its place for another frame.
    EXPECT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 1);
}

TEST_F(Register_Maps, RowsNotShownAreToldAtOpeningAndOKAsksBeforeDroppingThem) {
    // NrPdo counts frames from 1 and the table has two, so the row with 3 has no frame to be
    // listed under. The other row is sound and must survive the save.
    const std::string before = "<RInfoCob><row Index=\"1\" NrPdo=\"3\" PosComp=\"1\"/>"
                               "<row Index=\"2\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>";
    write_file("PROJECTS/Boat/RInfoCob.xml", before);
    rx->show();
    EXPECT_EQ(boxes.errors(), std::vector<std::string>{"1 Modbus Register rows of the document are not shown, and OK "
                                                       "would drop them:\nNrPdo names no frame of the frame table: rows 1"});
    boxes.shown.clear();
    // The first answer is No: the editor stays open and the document keeps both rows. The question
    // comes again at the next OK, so a second answer is queued below.
    boxes.answers = {false};
    rx->Btn_OK->click();
    EXPECT_EQ(boxes.questions(), std::vector<std::string>{"1 Modbus Register rows that are not shown would be lost. "
                                                          "Save all the same?"});
    EXPECT_TRUE(rx->isVisible());
    EXPECT_EQ(stored("RInfoCob.xml"), before);
    boxes.answers = {true};
    rx->Btn_OK->click();
    EXPECT_FALSE(rx->isVisible());
    EXPECT_EQ(stored("RInfoCob.xml"), "<RInfoCob><row Index=\"2\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>" + comment);
}

TEST_F(Register_Maps, UnreadableVersionAndBrokenDocumentsAreReported) {
    // The version decides how PosComp is unpacked. With an unreadable one the row is reported and
    // not shown, since guessing the packing could give wrong bytes.
    write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"abc\"/><Rows><row Index=\"1\" NrPdo=\"1\" "
                                             "PosComp=\"1\"/></Rows></TInfoCob>");
    tx->show();
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("the Version of the document cannot be read: rows 1"), std::string::npos);
    tx->Btn_Cancel->click();

    boxes.shown.clear();
    // The root element is never closed, so the parser rejects the whole document. The frame list
    // comes from another file and is still filled.
    write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/>");
    tx->show();
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("TInfoCob.xml: line 1"), std::string::npos) << boxes.errors()[0];
    EXPECT_EQ(tx->LB_NMEA2000_Frames->count(), 2) << "the dialog opens with what was read";
    // After a failed load, saving would replace a document the editor could not read, so OK asks
    // first. Answering No leaves the broken text as it was.
    boxes.answers = {false};
    tx->Btn_OK->click();
    EXPECT_EQ(boxes.questions(), std::vector<std::string>{lang[936]});
    EXPECT_EQ(stored("TInfoCob.xml"), "<TInfoCob><Version Index=\"2\"/>");
}

TEST_F(Register_Maps, FailedSaveIsReportedAndTheDialogStaysOpen) {
    rx->show();
    // The path is changed while the editor is open, and its folder does not exist. The error must
    // name this new path, so the editor takes it from comon when saving and not when showing.
    comon.File_RInfoCob = app_path("PROJECTS/Gone/RInfoCob.xml");
    rx->Btn_OK->click();
    EXPECT_TRUE(rx->isVisible());
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find(comon.File_RInfoCob), std::string::npos) << boxes.errors()[0];
}

TEST_F(Register_Maps, ExportWritesBothMapsWithThisEditorsUnsavedChanges) {
    // The transmit map comes from disk, the receive register only from the open editor. 65536 = 1
    // * 65536 + 0 is high byte 1 and no low byte.
    write_file("PROJECTS/Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"3\" NrPdo=\"1\" "
                                             "PosComp=\"65536\" Write_J1939=\"1\"/></Rows></TInfoCob>");
    std::vector<std::string> offered;
    std::string answer = app_path("list.csv");
    // Replaces the file dialog, which would wait for a user. The lambda reads answer by reference,
    // so the test steers later exports by changing the variable.
    rx->Ask_Export_File = [&](const std::string& suggested) {
        offered.push_back(suggested);
        return answer;
    };
    rx->show();
    select(rx.get(), 1);
    fill(rx.get(), "0x20", 2, 3);
    rx->Btn_Create->click();
    rx->Btn_Export->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(offered, std::vector<std::string>{join_path(comon.Dir_Conf, "Boat_Modbus_Registers.csv")});
    // The file opens with the UTF-8 byte order mark and its lines end in CR LF. Register 0x20 is
    // written as 32, while the PGN keeps its notation. Frames count from 1, and the receive line
    // leaves priority and send on write empty, since that direction has neither.
    EXPECT_EQ(read_file("list.csv"),
              "\xEF\xBB\xBF"
              "Direction,Register,Frame,PGN,Source Address,Priority,High Byte,Low Byte,Send on Write,Mnemonic,"
              "Field,Bits,Scale,Unit,Signed\r\n"
              "receive,32,2,0x1F010,3,,2,3,,Proprietary,,,,,\r\n"
              "transmit,3,1,65288,35,6,1,none,yes,Alarm,,,,,\r\n");
    EXPECT_FALSE(file_exists(comon.File_RInfoCob)) << "exporting saves nothing";

    // The suffix of the chosen name selects the format.
    answer = app_path("list.html");
    rx->Btn_Export->click();
    EXPECT_NE(read_file("list.html").find("<title>Boat: Modbus registers</title>"), std::string::npos);

    // An empty name stands for a cancelled dialog. The earlier file is removed first, so that its
    // presence afterwards could only mean a new export.
    answer.clear();  // cancelled
    std::filesystem::remove(app_path("list.csv"));
    rx->Btn_Export->click();
    EXPECT_FALSE(file_exists(app_path("list.csv")));

    answer = app_path("Gone/list.csv");
    rx->Btn_Export->click();
    ASSERT_EQ(boxes.errors().size(), 1u);
    // rfind with position 0 tests for a prefix: the message starts with the editor's text and the
    // path, and the system's reason may follow.
    EXPECT_EQ(boxes.errors()[0].rfind(lang[835] + answer, 0), 0u) << boxes.errors()[0];
}

// The editor's own file dialog, run on the configurator's event loop: Qt's dialog (a GTK one would
// hang there), modal, answered by keyboard, the suffix of the chosen type added.
TEST_F(Register_Maps, ExportFileDialogIsAnsweredByKeyboard) {
    rx->show();
    bool seen = false;
    // Both timers end with `guard`: none fires later, in another test.
    QObject guard;
    // Ask_Export_File blocks in its own event loop, so the answer has to be queued beforehand. A
    // timer of 0 fires as soon as that loop runs, when the dialog is the active modal widget.
    QTimer::singleShot(0, &guard, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        // Qt's own dialog is required exactly where the native one cannot run, so this holds on
        // both kinds of platform.
        seen = dialog->isVisible() && dialog->testOption(QFileDialog::DontUseNativeDialog) == !Native_File_Dialog_Runs();
        // The control that holds the dialog's focus: the file name.
        QWidget* name = dialog->focusWidget();
        if (name == nullptr) return;
        QTest::keyClicks(name, "registers");
        QTest::keyClick(name, Qt::Key_Return);
    });
    // A dialog the first timer missed would block the test: closed after ten seconds.
    QTimer::singleShot(10000, &guard, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    const std::string chosen = rx->Ask_Export_File(join_path(comon.Dir_Conf, "Boat_Modbus_Registers.csv"));
    // Without this check a dialog closed by the second timer would show up only as a wrong file
    // name.
    EXPECT_TRUE(seen);
    EXPECT_EQ(chosen, join_path(comon.Dir_Conf, "registers.csv"));
}

TEST_F(Register_Maps, RelabelledByALanguageChange) {
    rx->show();
    // The paragraph signs (C2 B6) mark where a text begins and ends, so that outer spaces survive:
    // the word for a byte keeps its trailing space and gives "Byte 1". The literal is split before
    // Byte because B is a hexadecimal digit and would be taken into the \xB6 escape.
    lang.Apply_Language_Text("STR 800 = Definisci ricezione NMEA 2000\nSTR 812 = Crea\nSTR 821 = Nessuno\n"
                             "STR 822 = \xC2\xB6" "Byte \xC2\xB6\nSTR 823 = \xC2\xB6Registri Modbus usati: \xC2\xB6\n"
                             "STR 824 = \xC2\xB6 di \xC2\xB6\nSTR 833 = Esporta\n"
                             "STR 913 = Falso\nSTR 914 = Vero\nSTR 912 = Invia il frame alla scrittura Modbus\n");
    rx->Set_Lang();
    // The transmit editor has not been shown at this point, so Set_Lang must also work on an
    // editor with nothing loaded.
    tx->Set_Lang();
    EXPECT_EQ(rx->windowTitle().toStdString(), "Definisci ricezione NMEA 2000");
    EXPECT_EQ(rx->Btn_Create->text().toStdString(), "Crea");
    EXPECT_EQ(rx->Btn_Export->text().toStdString(), "Esporta");
    EXPECT_EQ(shown(rx->L_Registers_Used), "Registri Modbus usati: 0 di 4096");
    EXPECT_EQ(items_of(tx->CB_SendJ1939_OnModWrite), (std::vector<std::string>{"Falso", "Vero"}));
    EXPECT_EQ(shown(tx->L_Send_on_Write), "Invia il frame alla scrittura Modbus");
    // The list words are read where they are used.
    select(rx.get(), 0);
    EXPECT_EQ(shown(rx->CB_Byte_High_Part), "Nessuno");
    EXPECT_EQ(rx->CB_Byte_High_Part->itemText(1).toStdString(), "Byte 1");
}

TEST_F(Register_Maps, WorksByKeyboardAndNamesEveryControl) {
    write_file("PROJECTS/Boat/RInfoCob.xml", "<RInfoCob><row Index=\"7\" NrPdo=\"2\" PosComp=\"1\"/></RInfoCob>");
    for (Register_Map_Dialog* d : std::initializer_list<Register_Map_Dialog*>{rx.get(), tx.get()}) {
        d->show();
        for (QWidget* w : d->findChildren<QWidget*>()) {
            // Skips what Tab cannot reach, what is hidden in this editor, and the inner widgets
            // that Qt builds inside lists and combo boxes, which are not direct children of the
            // dialog.
            if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(d) || w->parent() != d) continue;
            const auto* button = qobject_cast<QPushButton*>(w);
            // A button is announced by its text, while other controls need an accessible name of
            // their own.
            const QString name = button != nullptr ? button->text() : w->accessibleName();
            EXPECT_FALSE(name.trimmed().isEmpty()) << w->metaObject()->className() << " " << d->objectName().toStdString();
        }
        d->Btn_Cancel->click();
    }

    rx->show();
    rx->LB_NMEA2000_Frames->setFocus();
    // Home makes the first frame current and Down moves on to the second, so the keys drive the
    // same selection handling as setCurrentRow does elsewhere.
    QTest::keyClick(rx->LB_NMEA2000_Frames, Qt::Key_Home);
    QTest::keyClick(rx->LB_NMEA2000_Frames, Qt::Key_Down);
    EXPECT_EQ(rx->Selected_Frame(), 1);
    EXPECT_EQ(lines_of(rx->LB_Modbus_Regs), std::vector<std::string>{"7; None; Byte 1;"});
    QTest::keyClick(rx->LB_Modbus_Regs, Qt::Key_Home);
    EXPECT_EQ(shown(rx->E_Index_Modbus), "7");
    // Index 7 is taken by the register just selected, so it is changed before Create.
    rx->E_Index_Modbus->setText("8");
    QTest::keyClick(rx->Btn_Create, Qt::Key_Space);
    EXPECT_EQ(rx->LB_Modbus_Regs->count(), 2);
    // Escape is Cancel.
    QTest::keyClick(rx.get(), Qt::Key_Escape);
    EXPECT_FALSE(rx->isVisible());
    EXPECT_EQ(stored("RInfoCob.xml"), "<RInfoCob><row Index=\"7\" NrPdo=\"2\" PosComp=\"1\"/></RInfoCob>");
}

TEST_F(Register_Maps, TheMainWindowsDefineButtonsOpenTheEditors) {
    // The main window reads the remembered configuration when it is built, so the settings file
    // has to be on disk before w is constructed.
    Settings remembered;
    remembered.Conf_Name = "Boat";
    ASSERT_TRUE(Save_Setting(app_path("Framewright.xml"), remembered));
    TFFramewrightFirmWare w(ctx, dir_app());
    std::vector<std::string> names;
    for (const auto& d : w.Dialogs()) names.push_back(d.dialog->objectName().toStdString());
    // Gives the position of a dialog in the list. A name that is missing gives the size of the
    // list, one past the last position.
    const auto at = [&](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("TFParGen"), at("TFDefineRecNMEA2000"));
    EXPECT_EQ(at("TFDefineRecNMEA2000") + 1, at("TFDefineTransNMEA2000"));

    for (QPushButton* button : {w.Btn_Def_Rec_NMEA, w.Btn_Def_Tra_NMEA}) {
        // The two editors are different classes, so one branch is cast to the base class to give
        // the conditional expression a common type.
        Register_Map_Dialog* editor = button == w.Btn_Def_Rec_NMEA ? static_cast<Register_Map_Dialog*>(w.FDefineRecNMEA2000)
                                                                   : w.FDefineTransNMEA2000;
        bool opened = false;
        // The action is registered before the click, because the click runs the editor modally and
        // returns only once it is closed. Cancel inside the action is what lets the test go on.
        when_shown(editor, [&] {
            opened = true;
            EXPECT_EQ(editor->LB_NMEA2000_Frames->count(), 2);
            editor->Btn_Cancel->click();
        });
        button->click();
        EXPECT_TRUE(opened) << button->text().toStdString();
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// The device gets what the maps say: a configuration edited through the dialogs (the frame tables
// written by the frame table dialogs' model), built into a bank image.
TEST_F(Register_Maps, BankImageFromAConfigurationEditedThroughTheDialogsMatchesTheMaps) {
    auto pargen = std::make_unique<TFParGen>(ctx, nullptr);
    pargen->show();
    // OK with untouched values writes the general parameters, which belong to the configuration
    // that the bank is built from.
    pargen->Btn_OK->click();
    ASSERT_EQ(pargen->result(), QDialog::Accepted);
    RCobDef_Row heading{"127250", "16", "N", "N", "", "", "N", "N", "1000", "Heading"};
    RCobDef_Row engine{"127489", "0", "N", "Y", "1", "26", "N", "N", "1000", "Engine"};
    // Frame 2 is a fast packet of 26 bytes, long enough for byte numbers beyond a single frame
    // and, with the offset of 8, for positions in the image that differ clearly from them.
    ASSERT_TRUE(Write_Frame_Table<Receive_Table>(comon.File_RCobDef, {heading, engine}));
    TCobDef_Row alarm{"6", "65288", "35", "N", "N", "", "", "N", "Y", "N", "1000", "Alarm"};
    TCobDef_Row pilot{"2", "127237", "35", "N", "Y", "21", "1", "N", "N", "N", "1000", "Autopilot"};
    ASSERT_TRUE(Write_Frame_Table<Transmit_Table>(comon.File_TCobDef, {alarm, pilot}));

    rx->show();
    // Frame 2 is edited before frame 1 on purpose: the entries in the image must still come out in
    // frame order.
    select(rx.get(), 1);
    fill(rx.get(), "100", 26, 25);
    rx->Btn_Create->click();
    select(rx.get(), 0);
    fill(rx.get(), "0x20", 2, 3);
    rx->Btn_Create->click();
    rx->Btn_OK->click();
    tx->show();
    select(tx.get(), 1);
    fill(tx.get(), "1", 20, 21);
    tx->Btn_Create->click();
    select(tx.get(), 0);
    fill(tx.get(), "2", 0, 1);
    tx->CB_SendJ1939_OnModWrite->setCurrentIndex(1);
    tx->Btn_Create->click();
    tx->Btn_OK->click();
    ASSERT_TRUE(boxes.shown.empty());

    bank::Bank_Builder builder;
    // The builder reads the folder and not the editors, so it sees just what the two OK buttons
    // wrote.
    const Result built = builder.Build_Bank(Configuration_Files::in(comon.Dir_Conf));
    ASSERT_TRUE(built) << built.message();
    const auto image = bank::decode_bank(builder.image());
    ASSERT_TRUE(image) << image.message();
    const bank::Bank_Image& b = image.value();
    // The counts are asserted first, because the entries are then compared by position.
    ASSERT_EQ(b.general.rx_register_count, 2u);
    ASSERT_EQ(b.general.tx_register_count, 2u);
    // Receive data: frame 1 at offset 0 (8 bytes), frame 2 at offset 8. Entries in frame order.
    EXPECT_EQ(b.rx_registers[0], (bank::Register_Entry{0x20, 0, 0 + 2, 0 + 3}));
    // An entry holds the register index, the frame counted from 0, and the positions of the high
    // and low byte. A position is the frame's offset plus the byte number counted from 1: 8 + 26 =
    // 34 and 8 + 25 = 33.
    EXPECT_EQ(b.rx_registers[1], (bank::Register_Entry{100, 1, 8 + 26, 8 + 25}));
    // Transmit data: frame 1 at offset 0 (8 bytes), frame 2 at offset 8 (21 bytes); send on write in bit 15.
    EXPECT_EQ(b.tx_registers[0], (bank::Register_Entry{2, 0x8000, 0, 0 + 1}));
    // Without send on write the second field is the bare frame number, 1 for the second frame. The
    // positions are 8 + 20 = 28 and 8 + 21 = 29.
    EXPECT_EQ(b.tx_registers[1], (bank::Register_Entry{1, 1, 8 + 20, 8 + 21}));
    // The entry after the last used one is still in its default state, so nothing was written past
    // the count.
    EXPECT_EQ(b.rx_registers[2], bank::Register_Entry{});
}

}  // namespace

}  // namespace fw::test
