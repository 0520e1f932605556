// The register maps as the editors load and save them: frames from the frame tables, registers
// from the maps, the TInfoCob.xml versions, rows passed over, and the index checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "register_maps.h"

namespace {

using fw::Map_Direction;
using fw::Skipped_Register;
using fw::TMod_Reg;

// Checks loading and saving of register maps by writing small XML texts to a temporary folder,
// loading them and comparing frames, registers, skipped rows and messages. A register row names
// its frame by one-based row number in NrPdo, and PosComp holds two byte choices as high * 65536 +
// low; most expectations follow from these two rules. The fixture's writers and load() share fixed
// file names, so a test writes its tables first and loads afterwards, and saved() turns a loaded
// map back into bytes. Later tests build maps in memory to check saving and the index rules. The
// function here gives one receive frame row, with extra attributes placed at its end.
std::string rx_frame(const std::string& attributes) {
    return "<row DataPage=\"0\" PGN=\"127250\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
           "NByte=\"\" Delete=\"N\" Mnemonic=\"\" " + attributes + "/>";
}

// Base of the loading tests, also for the two fixtures derived further down. Only the receive
// frame table exists after SetUp: a test of the transmit direction has to call transmit_frames()
// before load().
class RegisterMaps : public ::testing::Test {
protected:
    // Three plain receive frames unless a test writes its own.
    void SetUp() override { frames("<COBID>" + rx_frame("") + rx_frame("") + rx_frame("") + "</COBID>"); }
    void frames(const std::string& text) { folder_.write("RCobDef.xml", text); }
    void transmit_frames(const std::string& text) { folder_.write("TCobDef.xml", text); }
    void map(const std::string& text) { folder_.write("RInfoCob.xml", text); }
    void transmit_map(const std::string& text) { folder_.write("TInfoCob.xml", text); }
    // Reads both files again on each call, so a test can rewrite one of them and load a second
    // time.
    fw::Register_Map load(Map_Direction d = Map_Direction::receive) const {
        return d == Map_Direction::receive
                   ? fw::Load_Register_Map(d, folder_ / "RCobDef.xml", folder_ / "RInfoCob.xml")
                   : fw::Load_Register_Map(d, folder_ / "TCobDef.xml", folder_ / "TInfoCob.xml");
    }
    // Saves under a name of its own, leaving the loaded files untouched, and returns the raw bytes
    // so that the comparison covers quoting, spacing and the trailing comment.
    std::string saved(const fw::Register_Map& m) const {
        const std::string file = folder_ / "saved.xml";
        const fw::Result r = fw::Save_Register_Map(file, m);
        EXPECT_TRUE(r) << r.message();
        return fw::test::read_bytes(file);
    }
    fw::test::Temp_Folder folder_;
};

TEST_F(RegisterMaps, ReceiveMapRoundTripsByteForByte) {
    // The rows are in frame order (1, 1, 3) because saving goes frame by frame; rows in another
    // order would come back sorted. Within a frame the order of the file stays, as does the
    // notation of an index: 0x10 is not rewritten as 16.
    const std::string golden =
        "<RInfoCob><row Index=\"40\" NrPdo=\"1\" PosComp=\"131073\"/><row Index=\"0x10\" NrPdo=\"1\" PosComp=\"0\"/>"
        "<row Index=\"7\" NrPdo=\"3\" PosComp=\"589824\"/></RInfoCob><!--SW_VERSION = 1.000-->";
    map(golden);
    const fw::Register_Map m = load();
    ASSERT_TRUE(m.status) << m.status.message();
    ASSERT_EQ(m.Lista_NMEA2000_Frame.size(), 3u);
    // The values are index, high choice, low choice and write flag: 131073 = 2 * 65536 + 1 gives 2
    // and 1. A receive row has no write flag, so it is 0.
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"40", 2, 1, 0}, {"0x10", 0, 0, 0}}));
    EXPECT_TRUE(m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg.empty());
    EXPECT_EQ(m.Lista_NMEA2000_Frame[2].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"7", 9, 0, 0}}));
    EXPECT_TRUE(m.skipped.empty());
    EXPECT_EQ(saved(m), golden);
}

TEST_F(RegisterMaps, TransmitMapRoundTripsByteForByteAsVersion2) {
    transmit_frames("<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Trans_Prot=\"N\" Fast_Prot=\"N\" "
                    "Mnemonic=\"\"/><row Priority=\"3\" DP=\"1\" PGN=\"$F010\" ID_DEV=\"9\" Trans_Prot=\"N\" "
                    "Fast_Prot=\"N\" Mnemonic=\"\"/></COBID>");
    const std::string golden =
        "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"3\" NrPdo=\"2\" PosComp=\"65538\" Write_J1939=\"1\"/>"
        "</Rows></TInfoCob><!--SW_VERSION = 1.000-->";
    transmit_map(golden);
    const fw::Register_Map m = load(Map_Direction::transmit);
    ASSERT_TRUE(m.status) << m.status.message();
    ASSERT_EQ(m.Lista_NMEA2000_Frame.size(), 2u);
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].Priority, "3");
    // DP 1 adds the data page to $F010, and the dollar notation is kept.
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].PGN, "$1F010");
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].Source_Address, "9");
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"3", 1, 2, 1}}));
    EXPECT_EQ(saved(m), golden);
}

TEST_F(RegisterMaps, FramesListThePgnWithItsDataPage) {
    // The data page is worth 65536 and is put in only where it is missing: 0x1F010 stays, 0xF010
    // becomes 0x1F010, and 61456 becomes 61456 + 65536 = 126992. Each result keeps the notation of
    // its input, and page 0 changes nothing.
    frames("<COBID>" + std::string("<row DataPage=\"1\" PGN=\"0x1F010\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/>"
                                   "<row DataPage=\"1\" PGN=\"0xF010\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/>"
                                   "<row DataPage=\"1\" PGN=\"$F010\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/>"
                                   "<row DataPage=\"1\" PGN=\"61456\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/>"
                                   "<row DataPage=\"0\" PGN=\"0xF010\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/>") +
           "</COBID>");
    const fw::Register_Map m = load();
    ASSERT_TRUE(m.status) << m.status.message();
    std::vector<std::string> pgns;
    for (const auto& f : m.Lista_NMEA2000_Frame) pgns.push_back(f.PGN);
    EXPECT_EQ(pgns, (std::vector<std::string>{"0x1F010", "0x1F010", "$1F010", "126992", "0xF010"}));
}

// The editors read the Mnemonic only for the register list export: a missing one is empty.
TEST_F(RegisterMaps, FramesCarryTheirMnemonic) {
    frames("<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\" Mnemonic=\"Heading\"/>"
           "<row DataPage=\"0\" PGN=\"2\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/></COBID>");
    const fw::Register_Map m = load();
    ASSERT_TRUE(m.status) << m.status.message();
    ASSERT_EQ(m.Lista_NMEA2000_Frame.size(), 2u);
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Mnemonic, "Heading");
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].Mnemonic, "");
}

// One frame row and the byte count its frame should offer. The name becomes part of the test's
// name, so it has to be unique and made of letters, digits or underscores.
struct BytesCase {
    const char* name;
    bool transmit;
    const char* flags;  // the flag and count attributes of the frame row
    int Num_Byte;
};

// Joins the folder helpers of the fixture with the parameter, which GetParam() delivers to the
// test body.
class OfferedBytes : public RegisterMaps, public ::testing::WithParamInterface<BytesCase> {};

// The receive editor trims and upper-cases its flags, the transmit editor only upper-cases them.
TEST_P(OfferedBytes, FollowTheEditorsFlagRule) {
    const BytesCase& c = GetParam();
    if (c.transmit) {
        // The row holds just the flags of the case. Several cases leave out the fast packet flag
        // while the transport flag is set, and loading must still succeed.
        transmit_frames(std::string("<COBID><row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" ") + c.flags + "/></COBID>");
    } else {
        frames(std::string("<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"2\" ") + c.flags + "/></COBID>");
    }
    const fw::Register_Map m = load(c.transmit ? Map_Direction::transmit : Map_Direction::receive);
    ASSERT_TRUE(m.status) << m.status.message();
    ASSERT_EQ(m.Lista_NMEA2000_Frame.size(), 1u);
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Num_Byte, c.Num_Byte);
}

// Without a multi-packet flag a frame offers 8 bytes, whatever its count says: NByte 20 is ignored
// in the first case. With a flag the count applies, falling back to 8 when it is no number. The
// two cases with blanks show the difference between directions: " y " counts as set for receive
// and gives 30, while " Y" does not for transmit and gives 8.
INSTANTIATE_TEST_SUITE_P(
    Flags, OfferedBytes,
    ::testing::Values(
        BytesCase{"SingleFrame", false, "MultiFrame=\"N\" FastPacket=\"N\" NByte=\"20\"", 8},
        BytesCase{"Transport", false, "MultiFrame=\"Y\" NByte=\"20\"", 20},
        BytesCase{"TransportCountNotANumber", false, "MultiFrame=\"Y\" NByte=\"x\"", 8},
        BytesCase{"ReceiveTrimsBlanks", false, "MultiFrame=\" y \" NByte=\"30\"", 30},
        BytesCase{"ReceiveFastPacketOnlyWhenNotTransport", false, "MultiFrame=\"N\" FastPacket=\"Y\" NByte=\"12\"", 12},
        BytesCase{"TransmitLowerCase", true, "Trans_Prot=\"y\" Max_Bytes=\"40\"", 40},
        BytesCase{"TransmitKeepsBlanks", true, "Trans_Prot=\" Y\" Fast_Prot=\"N\" Max_Bytes=\"40\"", 8},
        BytesCase{"TransmitFastPacket", true, "Trans_Prot=\"N\" Fast_Prot=\"Y\" Max_Bytes=\"100\"", 100}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(RegisterMaps, RowsNamingNoFrameAreSkippedCountedAndLeftOutOfTheSave) {
    // Three frames exist, so only NrPdo 1 to 3 name one. The fourth row lacks its PosComp as well,
    // but it is skipped before that could count as a fault.
    map("<RInfoCob><row Index=\"1\" NrPdo=\"0\" PosComp=\"1\"/><row Index=\"2\" NrPdo=\"3\" PosComp=\"1\"/>"
        "<row Index=\"3\" NrPdo=\"4\" PosComp=\"1\"/><row Index=\"4\" NrPdo=\"abc\"/>"
        "<row Index=\"5\" NrPdo=\"-2147483648\"/></RInfoCob>");
    const fw::Register_Map m = load();
    ASSERT_TRUE(m.status) << m.status.message();
    ASSERT_EQ(m.skipped.size(), 4u);
    // Row numbers are one-based and count the kept rows too: the second skipped entry is row 3,
    // because row 2 was loaded.
    EXPECT_EQ(m.skipped[0].row, 1);
    EXPECT_EQ(m.skipped[0].NrPdo, "0");
    EXPECT_EQ(m.skipped[0].Index, "1");
    EXPECT_EQ(m.skipped[1].row, 3);
    EXPECT_EQ(m.skipped[2].NrPdo, "abc");
    EXPECT_EQ(m.skipped[3].NrPdo, "-2147483648");  // the lowest number: no overflow taking one off
    for (const Skipped_Register& s : m.skipped) EXPECT_EQ(s.reason, Skipped_Register::Reason::names_no_frame);
    // The slash binds tighter than the plus, so the path is built first and the text is appended
    // to it.
    EXPECT_EQ(m.skipped[1].message,
              folder_ / "RInfoCob.xml" + ": row 3: NrPdo \"4\" names no frame (the frame table has 3)");
    // Saving writes only what sits in the frames. The skipped rows survive in the list of the
    // loaded map, not in the new file.
    EXPECT_EQ(saved(m), "<RInfoCob><row Index=\"2\" NrPdo=\"3\" PosComp=\"1\"/></RInfoCob><!--SW_VERSION = 1.000-->");
}

TEST_F(RegisterMaps, WithoutFramesEveryRegisterRowIsSkipped) {
    // A table without rows is no fault: loading succeeds, and with no frame to name both registers
    // land in the skipped list.
    frames("<COBID/>");
    map("<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"1\"/><row Index=\"2\" NrPdo=\"2\" PosComp=\"1\"/></RInfoCob>");
    const fw::Register_Map m = load();
    EXPECT_TRUE(m.status);
    EXPECT_TRUE(m.Lista_NMEA2000_Frame.empty());
    EXPECT_EQ(m.skipped.size(), 2u);
    EXPECT_EQ(saved(m), "<RInfoCob/><!--SW_VERSION = 1.000-->");
}

TEST_F(RegisterMaps, MissingAttributeOfAKeptRowStopsLoadingAndKeepsTheRowsBefore) {
    // Row 3 names an existing frame, so its missing Index is fatal. Row 4 is then not reached,
    // which is why frame 1 holds one register and not two.
    map("<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"1\"/><row Index=\"2\" NrPdo=\"9\"/>"
        "<row NrPdo=\"2\" PosComp=\"1\"/><row Index=\"4\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
    const fw::Register_Map m = load();
    ASSERT_FALSE(m.status);
    EXPECT_EQ(m.status.message(), folder_ / "RInfoCob.xml" + ": row 3: the attribute \"Index\" is missing");
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg.size(), 1u);
    EXPECT_EQ(m.skipped.size(), 1u);  // row 2 names no frame, so its missing PosComp does not matter
}

TEST_F(RegisterMaps, MissingNrPdoStopsLoading) {
    // A missing NrPdo is a fault, unlike one that is present but unreadable, which only gets its
    // row skipped.
    map("<RInfoCob><row Index=\"1\" PosComp=\"1\"/></RInfoCob>");
    EXPECT_EQ(load().status.message(), folder_ / "RInfoCob.xml" + ": row 1: the attribute \"NrPdo\" is missing");
}

TEST_F(RegisterMaps, FrameTableFaultsStopLoadingBeforeTheRegisters) {
    frames("<COBID>" + rx_frame("") + "<row DataPage=\"0\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"N\"/></COBID>");
    map("<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
    const fw::Register_Map m = load();
    EXPECT_EQ(m.status.message(), folder_ / "RCobDef.xml" + ": row 2: the attribute \"PGN\" is missing");
    // The frame read before the fault remains in the map, yet it has no register although the map
    // file names it: the register file is not applied after a frame table fault.
    ASSERT_EQ(m.Lista_NMEA2000_Frame.size(), 1u);
    EXPECT_TRUE(m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg.empty());

    // Here the XML itself is broken, so the message gives a line of the file instead of a row.
    // Only its beginning is compared, as the rest is the parser's wording.
    frames("<COBID>\n<row");
    EXPECT_EQ(load().status.message().rfind(folder_ / "RCobDef.xml" + ": line 2: ", 0), 0u);
}

// --- TInfoCob.xml versions ---

class TransmitVersions : public RegisterMaps {
protected:
    // Replaces the base SetUp without calling it, so there is no receive table here and these
    // tests load the transmit direction only.
    void SetUp() override {
        std::string rows;
        for (int i = 0; i < 3; ++i) rows += "<row Priority=\"6\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Trans_Prot=\"N\" Fast_Prot=\"N\"/>";
        transmit_frames("<COBID>" + rows + "</COBID>");
    }
};

TEST_F(TransmitVersions, Version1IsConvertedAndSavedAsVersion2) {
    // Version 1 has no Version element and no Rows element, and packs both choices into the two
    // nibbles of one byte: 33 is 0x21, giving 2 and 1. In $1F3 the digit above the low byte is
    // dropped, giving 15 and 3. A missing Write_J1939 is read as 0 in this version.
    transmit_map("<TInfoCob><row Index=\"5\" NrPdo=\"2\" PosComp=\"33\"/><row Index=\"6\" NrPdo=\"1\" PosComp=\"$1F3\" "
                 "Write_J1939=\"1\"/></TInfoCob>");
    const fw::Register_Map m = load(Map_Direction::transmit);
    ASSERT_TRUE(m.status) << m.status.message();
    EXPECT_EQ(m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"5", 2, 1, 0}}));
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"6", 15, 3, 1}}));
    // Always written as version 2, with the wide PosComp: 15 * 65536 + 3 = 983043. The rows change
    // places because frame 1 is written before frame 2.
    EXPECT_EQ(saved(m),
              "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"6\" NrPdo=\"1\" PosComp=\"983043\" Write_J1939=\"1\"/>"
              "<row Index=\"5\" NrPdo=\"2\" PosComp=\"131073\" Write_J1939=\"0\"/></Rows></TInfoCob>"
              "<!--SW_VERSION = 1.000-->");
}

TEST_F(TransmitVersions, VersionWithoutIndexIsVersion1) {
    transmit_map("<TInfoCob><Version/><row Index=\"5\" NrPdo=\"1\" PosComp=\"33\"/></TInfoCob>");
    const fw::Register_Map m = load(Map_Direction::transmit);
    ASSERT_TRUE(m.status) << m.status.message();
    EXPECT_EQ(m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg, (std::vector<TMod_Reg>{{"5", 2, 1, 0}}));
    EXPECT_TRUE(m.skipped.empty()) << "the Version element is no register row";
}

TEST_F(TransmitVersions, UnreadableVersionShowsNoRegistersAndCountsThem) {
    // A version that cannot be read is not an error status: the frames load, no register is shown,
    // and each row is recorded with the reason.
    transmit_map("<TInfoCob><Version Index=\"abc\"/><Rows><row Index=\"5\" NrPdo=\"1\" PosComp=\"1\"/>"
                 "<row Index=\"6\" NrPdo=\"2\" PosComp=\"1\"/></Rows></TInfoCob>");
    const fw::Register_Map m = load(Map_Direction::transmit);
    EXPECT_TRUE(m.status);
    for (const auto& f : m.Lista_NMEA2000_Frame) EXPECT_TRUE(f.Lista_Mod_Reg.empty());
    ASSERT_EQ(m.skipped.size(), 2u);
    EXPECT_EQ(m.skipped[1].Index, "6");
    EXPECT_EQ(m.skipped[1].reason, Skipped_Register::Reason::unreadable_version);
    // Saving such a map gives an empty version 2 file, so the registers that could not be read are
    // gone from it.
    EXPECT_EQ(saved(m), "<TInfoCob><Version Index=\"2\"/><Rows/></TInfoCob><!--SW_VERSION = 1.000-->");
}

TEST_F(TransmitVersions, Version2WithoutRowsFails) {
    // Version 3 is read with the layout of version 2, which requires the Rows element. The rows
    // placed directly under the root do not stand in for it, and the frames already loaded stay.
    transmit_map("<TInfoCob><Version Index=\"3\"/><row Index=\"5\" NrPdo=\"1\" PosComp=\"1\"/></TInfoCob>");
    const fw::Register_Map m = load(Map_Direction::transmit);
    ASSERT_FALSE(m.status);
    EXPECT_NE(m.status.message().find("\"Rows\""), std::string::npos) << m.status.message();
    EXPECT_EQ(m.Lista_NMEA2000_Frame.size(), 3u);
}

TEST(TInfoCobVersion, ByTheVersionElement) {
    // The document lives only during the call, which is enough because the version is returned as
    // a number.
    const auto version_of = [](const char* text) {
        pugi::xml_document d;
        EXPECT_TRUE(d.load_string(text));
        return fw::TInfoCob_Version(d.first_child());
    };
    EXPECT_EQ(version_of("<TInfoCob/>"), 1);
    EXPECT_EQ(version_of("<TInfoCob><Version/></TInfoCob>"), 1);
    EXPECT_EQ(version_of("<TInfoCob><Version Index=\"2\"/></TInfoCob>"), 2);
    EXPECT_EQ(version_of("<TInfoCob><Version Index=\"$3\"/></TInfoCob>"), 3);
    // An Index that is present but empty gives 0, whereas a missing one gives 1. Negative numbers
    // pass through unchanged.
    EXPECT_EQ(version_of("<TInfoCob><Version Index=\"\"/></TInfoCob>"), 0);
    EXPECT_EQ(version_of("<TInfoCob><Version Index=\"-2\"/></TInfoCob>"), -2);
}

TEST(ConvertPosComp, KeepsTwoNibbles) {
    EXPECT_EQ(fw::Convert_PosComp_V1_to_V2(0x21), 131073);
    // Only the lowest eight bits count: of 0x1F3 the F becomes the high choice, the 3 the low one,
    // and the leading 1 is lost.
    EXPECT_EQ(fw::Convert_PosComp_V1_to_V2(0x1F3), 15 * 65536 + 3);
    EXPECT_EQ(fw::Convert_PosComp_V1_to_V2(0), 0);
}

// --- Saving ---

TEST(RegisterMapSave, OnlyFramesWithRegistersGiveRows) {
    fw::Register_Map m;
    // The direction is left at its default, which yields the receive format. The register sits at
    // position 1 of the vector and is written as NrPdo 2.
    m.Lista_NMEA2000_Frame.resize(2);
    m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg = {{"40", 2, 1, 0}};
    const auto text = fw::Register_Map_Text(m);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.value(), "<RInfoCob><row Index=\"40\" NrPdo=\"2\" PosComp=\"131073\"/></RInfoCob><!--SW_VERSION = 1.000-->");
}

// PosComp is read back as a signed 32-bit number: a high choice from 32768 on is written as the
// negative number of its bits and comes back; a choice outside 16 bits is refused.
TEST(RegisterMapSave, RefusesByteChoicesThatCannotComeBack) {
    fw::Register_Map m;
    m.Lista_NMEA2000_Frame.resize(1);
    // Each entry breaks the range 0 to 65535 in one half only, just below or just above it, so
    // both limits are checked for both halves.
    for (TMod_Reg bad : {TMod_Reg{"1", -1, 0, 0}, TMod_Reg{"1", 0, -1, 0}, TMod_Reg{"1", 65536, 0, 0},
                         TMod_Reg{"1", 0, 65536, 0}}) {
        m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {bad};
        const auto text = fw::Register_Map_Text(m);
        EXPECT_FALSE(text) << bad.HiPart << " " << bad.LoPart;
    }
    fw::test::Temp_Folder folder;
    // 32768 * 65536 + 65535 is 2147549183; less 2^32 that is -2147418113. In the same way 65535
    // and 1 give 4294901761, written as -65535.
    m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {{"1", 32768, 65535, 0}, {"2", 65535, 1, 0}};
    const auto text = fw::Register_Map_Text(m);
    ASSERT_TRUE(text);
    EXPECT_NE(text.value().find("PosComp=\"-2147418113\""), std::string::npos) << text.value();
    EXPECT_NE(text.value().find("PosComp=\"-65535\""), std::string::npos) << text.value();
    // One frame is enough for the way back, since both registers belong to frame 1.
    const std::string rcobdef = folder.write("RCobDef.xml", "<COBID><row DataPage=\"0\" PGN=\"1\" ID_DEV=\"1\" "
                                                            "MultiFrame=\"N\" FastPacket=\"N\" Mnemonic=\"\"/></COBID>");
    const std::string rinfocob = folder.write("RInfoCob.xml", text.value());
    const fw::Register_Map back = fw::Load_Register_Map(fw::Map_Direction::receive, rcobdef, rinfocob);
    ASSERT_TRUE(back.status) << back.status.message();
    ASSERT_EQ(back.Lista_NMEA2000_Frame.size(), 1u);
    EXPECT_EQ(back.Lista_NMEA2000_Frame[0].Lista_Mod_Reg, m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg);
}

// Rows given one by one keep their order, whatever frames they name: a frame-by-frame save would
// sort them.
TEST(RegisterMapSave, RowsKeepTheOrderGiven) {
    // The leading number is the frame as the file names it, one-based, and goes into NrPdo
    // unchanged. Frame 2 appears on both sides of frame 1, which a save grouped by frame could not
    // reproduce.
    const std::vector<fw::Register_Row> rows = {{2, {"7", 1, 2, 1}}, {1, {"8", 0, 3, 0}}, {2, {"9", 4, 0, 0}}};
    const auto text = fw::Register_Rows_Text(fw::Map_Direction::transmit, rows);
    ASSERT_TRUE(text);
    EXPECT_EQ(text.value(),
              "<TInfoCob><Version Index=\"2\"/><Rows>"
              "<row Index=\"7\" NrPdo=\"2\" PosComp=\"65538\" Write_J1939=\"1\"/>"
              "<row Index=\"8\" NrPdo=\"1\" PosComp=\"3\" Write_J1939=\"0\"/>"
              "<row Index=\"9\" NrPdo=\"2\" PosComp=\"262144\" Write_J1939=\"0\"/>"
              "</Rows></TInfoCob><!--SW_VERSION = 1.000-->");
}

TEST(RegisterMapSave, FailedSaveNamesTheFileAndKeepsThePreviousOne) {
    fw::test::Temp_Folder folder;
    const std::string file = folder.write("RInfoCob.xml", "previous");
    fw::Register_Map m;
    m.Lista_NMEA2000_Frame.resize(1);
    // A choice of -1 is refused while the text is being made, so the existing file must not be
    // emptied or replaced by then.
    m.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {{"1", -1, 0, 0}};
    const fw::Result r = fw::Save_Register_Map(file, m);
    ASSERT_FALSE(r);
    // Frame and register are counted from one in the message, although both are at position 0 in
    // the vectors.
    EXPECT_EQ(r.message().rfind(file + ": not written: frame 1, register 1", 0), 0u) << r.message();
    EXPECT_EQ(fw::test::read_bytes(file), "previous");
}

// --- Index checks ---

TEST(RegisterIndex, RangeIs0To65535) {
    // Blanks around a number are refused and not trimmed, and so are fractions and the empty text.
    // The first number too large is 65536.
    for (const char* refused : {"abc", "-1", "65536", "", " 5 ", "1.5"}) EXPECT_EQ(fw::Register_Index(refused), std::nullopt) << refused;
    EXPECT_EQ(fw::Register_Index("0"), 0);
    EXPECT_EQ(fw::Register_Index("65535"), 65535);
    EXPECT_EQ(fw::Register_Index("0x10"), 16);
}

// Takes the lists by value and moves them in, so a test can write them in braces.
std::vector<fw::TNMEA2000_Frame> two_frames(std::vector<TMod_Reg> first, std::vector<TMod_Reg> second) {
    std::vector<fw::TNMEA2000_Frame> frames(2);
    frames[0].Lista_Mod_Reg = std::move(first);
    frames[1].Lista_Mod_Reg = std::move(second);
    return frames;
}

TEST(CheckModRegInUse, AcrossTheWholeMapByValue) {
    const auto frames = two_frames({{"7", 1, 0, 0}}, {{"16", 0, 0, 0}});
    // The last two arguments are the zero-based frame and register being edited, which the search
    // leaves out; -1, -1 leaves out none.
    EXPECT_TRUE(fw::Check_Mod_Reg_in_Use(frames, 7, -1, -1));   // Create on another frame
    EXPECT_FALSE(fw::Check_Mod_Reg_in_Use(frames, 7, 0, 0));    // Modify keeping its own index
    EXPECT_TRUE(fw::Check_Mod_Reg_in_Use(frames, 16, 0, 0));    // 0x10 typed where 16 exists
    EXPECT_FALSE(fw::Check_Mod_Reg_in_Use(frames, 8, -1, -1));
}

TEST(CheckRegisterIndexes, GivesTheFirstRegisterRefusedWithTheMapsText) {
    fw::Register_Map m;
    // 0x10 and 16 are the same value, so the second of them is reported: frame 1, register 1, both
    // zero-based. The third number depends on the direction, 820 for receive and 923 for transmit.
    m.Lista_NMEA2000_Frame = two_frames({{"1", 0, 0, 0}, {"0x10", 0, 0, 0}}, {{"2", 0, 0, 0}, {"16", 0, 0, 0}});
    EXPECT_EQ(fw::Check_Register_Indexes(m), (fw::Index_Error{1, 1, 820}));
    m.direction = Map_Direction::transmit;
    EXPECT_EQ(fw::Check_Register_Indexes(m), (fw::Index_Error{1, 1, 923}));
    // Register 0 of the second frame is now out of range and comes before the duplicate at
    // register 1, so it is the one reported, with a number of its own.
    m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg[0].Ind_Mod = "65536";
    EXPECT_EQ(fw::Check_Register_Indexes(m), (fw::Index_Error{1, 0, 922}));
    // Replacing the whole list also removes the duplicate 16, and 65535 is the highest index
    // accepted.
    m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg = {{"65535", 0, 0, 0}};
    EXPECT_EQ(fw::Check_Register_Indexes(m), std::nullopt);
}

}  // namespace
