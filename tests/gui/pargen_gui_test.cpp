// The communication settings dialog on a configuration folder of its own: defaults, checks and
// their messages, the question on Cancel, collapsing groups, relabelling.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <string>

#include "UParGen.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "pargen.h"

namespace fw::test {

namespace {

// Works on an open configuration named Boat that has no ParGen.xml yet. The dialog reads the file
// when shown, so a test may write one after SetUp and before show().
class ParGen_Dialog : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        open_configuration("Boat");
        dialog = std::make_unique<TFParGen>(ctx, nullptr);
    }
    void TearDown() override {
        dialog.reset();
        Gui_Test::TearDown();
    }
    // The raw text of the file, for checks on its exact form; Read_ParGen gives the values
    // instead.
    std::string stored() const { return read_file("PROJECTS/Boat/ParGen.xml"); }

    std::unique_ptr<TFParGen> dialog;
};

std::string text_of(const QLineEdit* e) { return e->text().toStdString(); }
// Gives an empty string when the list has no selection.
std::string text_of(const QComboBox* c) { return c->currentText().toStdString(); }

TEST_F(ParGen_Dialog, NoFileShowsDefaultsAndOKWritesAllTwelve) {
    dialog->show();
    EXPECT_EQ(text_of(dialog->CB_Baud_NMEA2000), "250K");
    EXPECT_EQ(text_of(dialog->E_TO_NMEA2000), "10");
    EXPECT_EQ(text_of(dialog->E_NMEA2000_ModReg_TO), "0");
    EXPECT_FALSE(dialog->CB_En_Peer_NMEA2000->isChecked());
    EXPECT_EQ(text_of(dialog->E_NMEA2000_DevID), "1");
    EXPECT_FALSE(dialog->CB_NMEA2000_FilterFECA->isChecked());
    EXPECT_EQ(text_of(dialog->E_NMEA2000_FilterFECA), "500");
    EXPECT_EQ(text_of(dialog->CB_Modbus_Slave_Baud), "115200");
    EXPECT_EQ(text_of(dialog->CB_Modbus_Slave_Par), "NONE");
    EXPECT_EQ(text_of(dialog->E_Modbus_Slave_ID), "1");
    // This list is never offered to the user, yet its value still goes into the file as Serial.
    EXPECT_FALSE(dialog->CB_Modbus_Slave_Serial->isVisibleTo(dialog.get()));

    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.shown.empty());
    // Compared as a whole, so the order of the twelve elements and the version comment at the end
    // count too. Lists are stored as positions: 250K is 5, 115200 is 7 and NONE is 0.
    EXPECT_EQ(stored(),
              "<GeneralParameter><BaudRateCAN>5</BaudRateCAN><CANType>1</CANType><TimeOut_Data>10</TimeOut_Data>"
              "<TO_ModReg>0</TO_ModReg><Peer_to_Peer>0</Peer_to_Peer><NMEA2000_DEVICE_ID>1</NMEA2000_DEVICE_ID>"
              "<Filter_FECA>0</Filter_FECA><TimeOut_FECA>500</TimeOut_FECA><Serial>0</Serial><Baud_Ser>7</Baud_Ser>"
              "<Par_Ser>0</Par_Ser><IDDev_Ser>1</IDDev_Ser></GeneralParameter><!--SW_VERSION = 1.000-->");
}

TEST_F(ParGen_Dialog, StoredValuesShowAndComeBackAsTyped) {
    // Values at the edge of what is accepted: 12 lies beyond the baud list, so nothing is
    // selected; "$20" and "0xEF" are hexadecimal and must stay as typed; "true" does not tick the
    // box. 0xEF is 239, one below the 240 that the check refuses.
    write_file("PROJECTS/Boat/ParGen.xml",
               "<GeneralParameter><BaudRateCAN>12</BaudRateCAN><TimeOut_Data>$20</TimeOut_Data>"
               "<Peer_to_Peer>true</Peer_to_Peer><NMEA2000_DEVICE_ID>0xEF</NMEA2000_DEVICE_ID>"
               "<Serial>1</Serial><Par_Ser>2</Par_Ser></GeneralParameter>");
    dialog->show();
    EXPECT_EQ(dialog->CB_Baud_NMEA2000->currentIndex(), -1);
    EXPECT_EQ(text_of(dialog->E_TO_NMEA2000), "$20");
    EXPECT_FALSE(dialog->CB_En_Peer_NMEA2000->isChecked());
    EXPECT_EQ(text_of(dialog->CB_Modbus_Slave_Par), "EVEN");
    // Filling the controls from the file must not count as a change, or Cancel would ask at once.
    EXPECT_FALSE(dialog->Is_Change);

    dialog->Btn_OK->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto back = Read_ParGen(comon.File_ParGen);
    ASSERT_TRUE(back) << back.message();
    // An empty selection is written as such and not replaced by a default.
    EXPECT_EQ(back->BaudRateCAN, No_Selection);
    EXPECT_EQ(back->TimeOut_Data, "$20");
    EXPECT_EQ(back->NMEA2000_DEVICE_ID, "0xEF");
    EXPECT_EQ(back->Serial, 1);  // the hidden list writes back what it read
}

TEST_F(ParGen_Dialog, FailedCheckShowsItsTextAndKeepsTheDialogOpen) {
    dialog->show();
    // Two fields are altered, but a single message must appear, the one for the device number, and
    // nothing may be written.
    dialog->E_NMEA2000_DevID->setText("240");
    dialog->E_Modbus_Slave_ID->setText("0");
    dialog->Btn_OK->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{lang[425]}));
    EXPECT_EQ(text_of(dialog->E_NMEA2000_DevID), "240");
    EXPECT_FALSE(file_exists(comon.File_ParGen));
}

TEST_F(ParGen_Dialog, FailedWriteShowsTheReasonAndStaysOpen) {
    comon.Dir_Conf = app_path("PROJECTS/Gone");
    // The file names are derived from Dir_Conf, so they must be set again after it changes. The
    // folder Gone is never created, so the write has to fail.
    Set_Files(comon);
    dialog->show();
    dialog->Btn_OK->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find(comon.File_ParGen), std::string::npos) << boxes.errors()[0];
}

TEST_F(ParGen_Dialog, MalformedFileIsReportedAndTheControlsKeepTheirValues) {
    dialog->show();
    // 77 differs both from the default 10 and from the 5 in the broken file, so the last check can
    // tell which value stayed.
    dialog->E_TO_NMEA2000->setText("77");
    dialog->Btn_OK->click();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The closing tag of the root is missing, so the 5 must not be taken over even though its own
    // element is complete.
    write_file("PROJECTS/Boat/ParGen.xml", "<GeneralParameter><TimeOut_Data>5</TimeOut_Data>");
    dialog->show();
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_NE(boxes.errors()[0].find("ParGen.xml"), std::string::npos) << boxes.errors()[0];
    EXPECT_EQ(text_of(dialog->E_TO_NMEA2000), "77");
}

TEST_F(ParGen_Dialog, CancelAsksOnlyAfterAChange) {
    dialog->show();
    dialog->Btn_Cancel->click();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    dialog->show();
    dialog->CB_En_Peer_NMEA2000->click();
    // A no keeps the dialog open with the change in place, so the second Cancel has to ask again.
    boxes.answers = {false};
    dialog->Btn_Cancel->click();
    EXPECT_EQ(boxes.questions(), (std::vector<std::string>{lang[442]}));
    EXPECT_TRUE(dialog->isVisible());
    boxes.answers = {true};
    dialog->Btn_Cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(file_exists(comon.File_ParGen));

    // Showing again reads the document afresh, so there is nothing to lose.
    dialog->show();
    EXPECT_FALSE(dialog->CB_En_Peer_NMEA2000->isChecked());
    dialog->Btn_Cancel->click();
    // The record of questions covers the whole test: still the two from before, so this Cancel
    // asked nothing.
    EXPECT_EQ(boxes.questions().size(), 2u);
}

// Without a mouse: Enter anywhere but on Cancel confirms as OK does (checks included), Escape asks
// text 442 after a change as Cancel does, and leaves at once without one.
TEST_F(ParGen_Dialog, EnterAndEscapeActAsOKAndCancel) {
    dialog->show();
    Activate(dialog.get());
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.shown.empty());

    dialog->show();
    Activate(dialog.get());
    ASSERT_TRUE(Tab_To(dialog->E_NMEA2000_DevID));
    // Selects the old number so that typing replaces it instead of adding to it.
    Press(Qt::Key_A, Qt::ControlModifier);
    Type("240");
    boxes.answers = {false};
    Press(Qt::Key_Escape);
    EXPECT_EQ(boxes.questions(), (std::vector<std::string>{lang[442]}));
    EXPECT_TRUE(dialog->isVisible());

    Press(Qt::Key_Return);  // the check refuses 240
    EXPECT_EQ(boxes.errors(), (std::vector<std::string>{lang[425]}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(file_exists(comon.File_ParGen));

    // The refused text is still in the field with the cursor at its end: two deletions turn 240
    // into 2, and the 7 makes it 27.
    Press(Qt::Key_Backspace);
    Press(Qt::Key_Backspace);
    Type("7");
    ASSERT_TRUE(Tab_To(dialog->CB_NMEA2000_FilterFECA));
    Press(Qt::Key_Space);
    // The Enter key of the number pad has a key code of its own and must confirm as well.
    Press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const auto stored_values = Read_ParGen(comon.File_ParGen);
    ASSERT_TRUE(stored_values) << stored_values.message();
    EXPECT_EQ(stored_values->NMEA2000_DEVICE_ID, "27");
    EXPECT_TRUE(stored_values->Filter_FECA);

    dialog->show();
    Activate(dialog.get());
    ASSERT_TRUE(Tab_To(dialog->E_TO_NMEA2000));
    Type("5");
    boxes.answers = {true};
    Press(Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // The file still holds the value written by the OK before; the typed 5 is gone.
    EXPECT_EQ(Read_ParGen(comon.File_ParGen)->TimeOut_Data, "10");
}

// The corner buttons answer Enter and Space; the focus passes to the twin that takes their place.
TEST_F(ParGen_Dialog, GroupsCollapseAndExpandByKeyboard) {
    dialog->show();
    Activate(dialog.get());
    ASSERT_TRUE(Tab_To(dialog->Btn_NMEA2000_Collapse));
    Press(Qt::Key_Return);
    EXPECT_FALSE(dialog->GB_NMEA2000_Visible);
    // The pressed button hides itself, so the focus must be handed to its twin for the next key
    // press to undo the step.
    EXPECT_EQ(Focused(), dialog->Btn_NMEA2000_Expande);
    Press(Qt::Key_Space);
    EXPECT_TRUE(dialog->GB_NMEA2000_Visible);
    EXPECT_EQ(Focused(), dialog->Btn_NMEA2000_Collapse);
    EXPECT_TRUE(dialog->isVisible()) << "Enter on a corner button must not confirm the dialog";
}

TEST_F(ParGen_Dialog, CollapsedGroupStaysCollapsedBetweenShowings) {
    dialog->show();
    const int full_height = dialog->height();
    // The groups stack with a gap of 6: 70 + 228 + 6 = 304. The second ends at 304 + 125 = 429,
    // and the dialog adds 54 below it for the buttons, 483 in all.
    EXPECT_EQ(dialog->GB_NMEA2000->geometry(), QRect(8, 70, 296, 228));
    EXPECT_EQ(dialog->GB_Modbus_Slave->geometry(), QRect(8, 304, 296, 125));
    EXPECT_EQ(dialog->Btn_OK->y(), 442);
    EXPECT_EQ(full_height, 483);

    dialog->Btn_NMEA2000_Collapse->click();
    EXPECT_FALSE(dialog->GB_NMEA2000_Visible);
    EXPECT_EQ(dialog->GB_NMEA2000->height(), 26);
    // The lower group moves up to 102, right below the collapsed one, and the dialog shrinks by
    // the 202 pixels the first group gave up.
    EXPECT_EQ(dialog->GB_Modbus_Slave->y(), 70 + 26 + 6);
    EXPECT_FALSE(dialog->E_TO_NMEA2000->isVisibleTo(dialog.get()));
    EXPECT_TRUE(dialog->Btn_NMEA2000_Expande->isVisibleTo(dialog.get()));
    EXPECT_FALSE(dialog->Btn_NMEA2000_Collapse->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->height(), full_height - (228 - 26));

    dialog->Btn_Cancel->click();
    dialog->show();
    // The state lives in the dialog object, so it outlasts hiding and the fresh reading of the
    // file.
    EXPECT_FALSE(dialog->GB_NMEA2000_Visible);
    EXPECT_EQ(dialog->GB_NMEA2000->height(), 26);

    dialog->Btn_Modbus_Slave_Collapse->click();
    // With both groups collapsed the sum is 182.
    EXPECT_EQ(dialog->height(), 70 + 26 + 6 + 26 + 54);
    dialog->Btn_NMEA2000_Expande->click();
    dialog->Btn_Modbus_Slave_Expande->click();
    EXPECT_EQ(dialog->height(), full_height);
    EXPECT_TRUE(dialog->E_TO_NMEA2000->isVisibleTo(dialog.get()));
    // Expanding shows the group's controls again but must leave out the list that is hidden on
    // purpose.
    EXPECT_FALSE(dialog->CB_Modbus_Slave_Serial->isVisibleTo(dialog.get()));
}

TEST_F(ParGen_Dialog, RelabellingKeepsTheValues) {
    dialog->show();
    dialog->E_NMEA2000_DevID->setText("42");
    // This changes only the table; the labels follow when Set_Lang reads it.
    lang.Apply_Language_Text("STR 400 = Imposta comunicazione\nSTR 412 = ID dispositivo NMEA 2000\n");
    dialog->Set_Lang();
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Imposta comunicazione");
    EXPECT_EQ(dialog->L_NMEA2000_DevID->text().toStdString(), "ID dispositivo NMEA 2000");
    EXPECT_EQ(text_of(dialog->E_NMEA2000_DevID), "42");
    // The edit from before is still marked as unsaved, so Cancel would still ask.
    EXPECT_TRUE(dialog->Is_Change);
}

}  // namespace

}  // namespace fw::test
