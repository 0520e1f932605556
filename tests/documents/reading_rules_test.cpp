// One document row read by the three readers whose rules differ: what the frame table dialog
// shows, what the register map editor offers, and what the bank builder gives the device.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../support/temp_folder.h"
#include "USaveBincc.h"
#include "bank_layout.h"
#include "frame_checks.h"
#include "frame_tables.h"
#include "register_maps.h"

namespace {

class ReadersSideBySide : public ::testing::Test {
protected:
    // Builds the project and decodes its image.
    fw::bank::Bank_Image build() {
        const fw::Result r = builder_->Build_Bank(fw::Configuration_Files::in(folder_.str()));
        EXPECT_TRUE(r) << r.message();
        auto image = fw::bank::decode_bank(builder_->image());
        EXPECT_TRUE(image) << image.message();
        return image ? image.value() : fw::bank::Bank_Image{};
    }
    void receive(const std::string& attributes) { folder_.write("RCobDef.xml", "<COBID><row " + attributes + "/></COBID>"); }
    void transmit(const std::string& attributes) {
        folder_.write("TCobDef.xml", "<COBID><row " + attributes + "/></COBID>");
    }
    fw::RCobDef_Row dialog_receive_row() {
        const auto read = fw::Read_Frame_Table<fw::Receive_Table>(folder_ / "RCobDef.xml");
        EXPECT_TRUE(read.status) << read.status.message();
        return read.rows.empty() ? fw::RCobDef_Row{} : read.rows[0];
    }
    fw::TCobDef_Row dialog_transmit_row() {
        const auto read = fw::Read_Frame_Table<fw::Transmit_Table>(folder_ / "TCobDef.xml");
        EXPECT_TRUE(read.status) << read.status.message();
        return read.rows.empty() ? fw::TCobDef_Row{} : read.rows[0];
    }
    int editor_bytes(fw::Map_Direction d) {
        const bool rx = d == fw::Map_Direction::receive;
        const auto map = fw::Load_Register_Map(d, folder_ / (rx ? "RCobDef.xml" : "TCobDef.xml"), folder_ / "none.xml");
        EXPECT_TRUE(map.status) << map.status.message();
        return map.Lista_NMEA2000_Frame.empty() ? -1 : map.Lista_NMEA2000_Frame[0].Num_Byte;
    }

    fw::test::Temp_Folder folder_;
    std::unique_ptr<fw::bank::Bank_Builder> builder_ = std::make_unique<fw::bank::Bank_Builder>();
};

const std::string rx_required =
    "DataPage=\"0\" PGN=\"59904\" ID_DEV=\"1\" FastPacket=\"N\" StartByte=\"1\" NByte=\"20\" Delete=\"N\" Mnemonic=\"\" ";
const std::string tx_required = "Priority=\"6\" DP=\"0\" PGN=\"59904\" ID_DEV=\"1\" Mnemonic=\"\" ";

TEST_F(ReadersSideBySide, MissingOnRequestTimeShows1000ButGivesTheDevice0) {
    receive(rx_required + "MultiFrame=\"N\" OnRequest=\"Y\"");
    EXPECT_EQ(dialog_receive_row().OnReq_Time, "1000");
    EXPECT_EQ(build().rx_frames[0].on_request_time, 0u);
}

// ... and the transmit map editor, which needs it for a multi-packet frame, stops there.
TEST_F(ReadersSideBySide, MissingMaxBytesShowsAnEmptyCellButGivesTheDevice8) {
    transmit(tx_required + "Trans_Prot=\"Y\"");
    EXPECT_EQ(dialog_transmit_row().Max_Bytes, "");
    EXPECT_EQ(build().tx_frames[0].byte_count, 8u);
    const auto map = fw::Load_Register_Map(fw::Map_Direction::transmit, folder_ / "TCobDef.xml", folder_ / "none.xml");
    EXPECT_EQ(map.status.message(), folder_ / "TCobDef.xml" + ": row 1: the attribute \"Max_Bytes\" is missing");
}

TEST_F(ReadersSideBySide, TimerTimeMissingOrNotANumber) {
    transmit(tx_required + "OnTimer=\"Y\"");
    EXPECT_EQ(dialog_transmit_row().OnTimer_Time, "1000");
    EXPECT_EQ(build().tx_frames[0].timer_period, 0u);
    transmit(tx_required + "OnTimer=\"Y\" OnTimer_Time=\"soon\"");
    EXPECT_EQ(dialog_transmit_row().OnTimer_Time, "soon");
    EXPECT_EQ(build().tx_frames[0].timer_period, 1000u);
}

// " Y": the receive editor trims it and offers NByte bytes; the builder does not, and gives 8.
TEST_F(ReadersSideBySide, BlankBeforeTheTransportFlag) {
    receive(rx_required + "MultiFrame=\" Y\"");
    EXPECT_EQ(editor_bytes(fw::Map_Direction::receive), 20);
    EXPECT_EQ(build().rx_frames[0].byte_count, 8u);
}

// "y": the builder and the editors take it as set; the receive dialog's check does not.
TEST_F(ReadersSideBySide, LowerCaseTransportFlag) {
    receive(rx_required + "MultiFrame=\"y\"");
    EXPECT_EQ(editor_bytes(fw::Map_Direction::receive), 20);
    EXPECT_EQ(build().rx_frames[0].byte_count, 20u);
    fw::RCobDef_Row row = dialog_receive_row();
    row.StartByte = "0";  // refused for a transport protocol row
    EXPECT_EQ(fw::Controllo_dati<fw::Receive_Table>(fw::Table_Grid<fw::Receive_Table>({row})), std::nullopt);
}

// The builder needs neither Mnemonic nor, for a single frame, StartByte and NByte; the dialog does.
TEST_F(ReadersSideBySide, RequiredAttributesDiffer) {
    receive("DataPage=\"0\" PGN=\"59904\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\" Delete=\"N\"");
    EXPECT_EQ(build().general.rx_frame_count, 1u);
    const auto read = fw::Read_Frame_Table<fw::Receive_Table>(folder_ / "RCobDef.xml");
    EXPECT_FALSE(read.status);
    EXPECT_TRUE(read.rows.empty());

    // The transmit map editor needs Trans_Prot, which the dialog and the builder take as "N".
    transmit(tx_required);
    EXPECT_EQ(dialog_transmit_row().Trans_Prot, "N");
    EXPECT_EQ(build().general.tx_frame_count, 1u);
    const auto map = fw::Load_Register_Map(fw::Map_Direction::transmit, folder_ / "TCobDef.xml", folder_ / "none.xml");
    EXPECT_EQ(map.status.message(), folder_ / "TCobDef.xml" + ": row 1: the attribute \"Trans_Prot\" is missing");
}

}  // namespace
