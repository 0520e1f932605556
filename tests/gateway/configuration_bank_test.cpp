// The image a preview runs on: built in memory from a folder, with unsaved texts in place of files,
// never written into the configuration.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/temp_folder.h"
#include "configuration_bank.h"
#include "gateway_engine.h"

namespace fw::gateway {
namespace {

// Each test gets its own fixture object, and SetUp writes just two documents: one receive frame
// and one register that refers to it. The build is expected to succeed without the others.
class Configuration_Bank : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.write("Boat/RCobDef.xml",
                      "<COBID><row DataPage=\"1\" PGN=\"61952\" ID_DEV=\"17\" MultiFrame=\"N\" FastPacket=\"N\" "
                      "StartByte=\"\" NByte=\"\" Delete=\"N\"/></COBID>");
        // PosComp packs two byte positions: 196610 is 3 * 65536 + 2, so the high source is 3 and
        // the low source 2.
        folder_.write("Boat/RInfoCob.xml", "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"196610\"/></RInfoCob>");
    }
    std::string dir() const { return folder_ / "Boat"; }
    test::Temp_Folder folder_;
};

TEST_F(Configuration_Bank, FolderIsBuiltAsTheUpdateBuildsIt) {
    const auto image = load_bank(dir());
    ASSERT_TRUE(image) << image.message();
    EXPECT_EQ(image->general.rx_frame_count, 1u);
    // PGN 61952 is 0xF200; data page 1 makes it 0x1F200, and the device 17 (0x11) fills the low
    // byte, giving 0x01F20011.
    EXPECT_EQ(image->rx_frames[0].can_id, 0x01F20011u);  // data page folded into the PGN
    EXPECT_EQ(image->rx_registers[0].high_source, 3);
    EXPECT_EQ(image->rx_registers[0].low_source, 2);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Boat" / "bin" / "bank.bin")) << "nothing is written";
}

TEST_F(Configuration_Bank, UnsavedTextTakesThePlaceOfTheFile) {
    const std::string map_path = dir() + "/RInfoCob.xml";
    const std::string on_disk = test::read_bytes(map_path);
    const auto documents = Configuration_Files::in(dir());
    // The replacement is keyed by the path that the Configuration_Files object holds, so both
    // arguments must come from the same object.
    const auto image = build_bank(
        documents, {{documents.File_RInfoCob, "<RInfoCob><row Index=\"40\" NrPdo=\"1\" PosComp=\"8\"/></RInfoCob>"}});
    ASSERT_TRUE(image) << image.message();
    EXPECT_EQ(image->rx_registers[0].index, 40);
    // PosComp 8 is below 65536, so it sets the low source alone.
    EXPECT_EQ(image->rx_registers[0].low_source, 8);
    EXPECT_EQ(test::read_bytes(map_path), on_disk);

    // The file on disk is still valid, so a failure here proves that the unsaved text was parsed,
    // and the message must name the document it stands for.
    const auto broken = build_bank(documents, {{documents.File_RInfoCob, "<RInfoCob><row"}});
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.message().find("RInfoCob.xml"), std::string::npos) << broken.message();
}

TEST_F(Configuration_Bank, FilesThatAreNoImageSaySo) {
    // load_bank also takes the path of an image file; 100 zero bytes must be refused with the
    // file's name in the message.
    const std::string short_file = folder_.write("short.bin", std::string(100, '\0'));
    const auto image = load_bank(short_file);
    ASSERT_FALSE(image);
    EXPECT_NE(image.message().find("short.bin: not a bank image"), std::string::npos) << image.message();
    EXPECT_FALSE(load_bank(folder_ / "missing.bin"));
}

}  // namespace
}  // namespace fw::gateway
