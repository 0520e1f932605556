// The register map editors' logic without widgets: the list lines, the byte lists, the register
// commands and their refusals, the copy buffer, the device's capacity, rows not shown, and saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "ULanguage.h"
#include "register_editor.h"

namespace {

using fw::Edit;
using fw::Edit_Result;
using fw::Map_Direction;
using fw::Register_Map_Editor;
using fw::TMod_Reg;

// Saved files are compared byte for byte, and this comment is expected right after the closing
// root tag.
const std::string comment = "<!--SW_VERSION = 1.000-->";

// The values go into the XML unescaped, so they must not hold quotes or markup. The defaults
// describe a single frame, whose NByte may stay empty because the editor takes 8 bytes for it.
std::string rx_frame(const std::string& pgn, const std::string& sa, const std::string& multi = "N",
                     const std::string& bytes = "") {
    return "<row DataPage=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"" + sa + "\" MultiFrame=\"" + multi +
           "\" FastPacket=\"N\" StartByte=\"1\" NByte=\"" + bytes + "\" Delete=\"N\" Mnemonic=\"\"/>";
}
std::string tx_frame(const std::string& priority, const std::string& pgn, const std::string& sa) {
    return "<row Priority=\"" + priority + "\" DP=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"" + sa +
           "\" Trans_Prot=\"N\" Fast_Prot=\"N\" Mnemonic=\"\"/>";
}

class RegisterEditor : public ::testing::Test {
protected:
    // Writes only the frame tables. A test that needs registers writes RInfoCob.xml or
    // TInfoCob.xml itself before loading; without that file the editor starts with no registers,
    // which the saving test builds on.
    void SetUp() override {
        texts_.Load_Default_Language();
        // Frame 1 a single frame (8 bytes), frame 2 a transport protocol message of 20 bytes.
        folder_.write("RCobDef.xml", "<COBID>" + rx_frame("127250", "16") + rx_frame("0x1F010", "3", "Y", "20") +
                                         "</COBID>" + comment);
        folder_.write("TCobDef.xml", "<COBID>" + tx_frame("6", "127250", "35") + tx_frame("3", "$F010", "9") +
                                         "</COBID>" + comment);
    }
    Register_Map_Editor loaded(Map_Direction d) const {
        Register_Map_Editor e(d);
        load(e);
        return e;
    }
    // Kept apart from loaded() so that a test can load the same editor a second time and see what
    // survives.
    void load(Register_Map_Editor& e) const {
        if (e.Direction() == Map_Direction::receive) {
            e.Load(folder_ / "RCobDef.xml", folder_ / "RInfoCob.xml");
        } else {
            e.Load(folder_ / "TCobDef.xml", folder_ / "TInfoCob.xml");
        }
    }
    // The function looks the text up in the fixture's table at each call, so a language applied
    // later shows up without loading the map again. It holds a pointer to the fixture and must not
    // outlive it.
    fw::Text_Of text() const {
        return [this](int index) { return texts_.Text(index); };
    }
    // Saves under a name of its own, leaving the documents that were loaded as they are.
    std::string saved(const Register_Map_Editor& e) const {
        const std::string file = folder_ / "saved.xml";
        const fw::Result r = e.Save(file);
        EXPECT_TRUE(r) << r.message();
        return fw::test::read_bytes(file);
    }

    fw::test::Temp_Folder folder_;
    fw::Language_Table texts_;
};

// PosComp packs two byte choices as high * 65536 + low, with 0 for none: 131072 is high 2 and low
// 0, while 20 is high 0 and low 20. NrPdo counts frames from 1, so both rows with NrPdo 2 belong
// to the frame at position 1. Positions outside the table give an empty list.
TEST_F(RegisterEditor, ListLinesOfBothMaps) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"40\" NrPdo=\"2\" PosComp=\"131072\"/>"
                                  "<row Index=\"0x10\" NrPdo=\"2\" PosComp=\"20\"/></RInfoCob>");
    const Register_Map_Editor rx = loaded(Map_Direction::receive);
    EXPECT_EQ(rx.Frame_Lines(), (std::vector<std::string>{"127250\t16", "0x1F010\t3"}));
    EXPECT_EQ(rx.Register_Lines(1, text()), (std::vector<std::string>{"40; Byte 2; None;", "0x10; None; Byte 20;"}));
    EXPECT_TRUE(rx.Register_Lines(0, text()).empty());
    EXPECT_TRUE(rx.Register_Lines(-1, text()).empty());
    EXPECT_TRUE(rx.Register_Lines(2, text()).empty());

    const Register_Map_Editor tx = loaded(Map_Direction::transmit);
    EXPECT_EQ(tx.Frame_Lines(), (std::vector<std::string>{"6\t127250\t35", "3\t$F010\t9"}));
}

TEST_F(RegisterEditor, ListWordsAreReadWhereUsed) {
    folder_.write("TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"5\" NrPdo=\"1\" PosComp=\"65536\" "
                                  "Write_J1939=\"1\"/></Rows></TInfoCob>");
    const Register_Map_Editor tx = loaded(Map_Direction::transmit);
    EXPECT_EQ(tx.Register_Lines(0, text()), std::vector<std::string>{"5; Byte 1; None;"});
    // The literal is split after \xB6 because the B of "Byte" is a hex digit and would be taken
    // into the escape. The two signs enclose the text so that its trailing blank is kept, giving
    // "Byte n. 1", and they are not shown. Text 821 is changed too, but the transmit lines take
    // their word for no byte from 924.
    texts_.Apply_Language_Text("STR 924 = Nessuno\nSTR 925 = \xC2\xB6" "Byte n. \xC2\xB6\nSTR 821 = x\n");
    EXPECT_EQ(tx.Register_Lines(0, text()), std::vector<std::string>{"5; Byte n. 1; Nessuno;"});
    EXPECT_EQ(tx.Byte_Items(-1, text()), (std::vector<fw::Byte_Item>{{"Nessuno", 0}}));
}

// The first entry is "None", so a frame of 8 bytes offers 9 entries and one of 20 offers 21, and
// the position in the list equals the byte number. Without a frame only "None" is left.
// Byte_Beyond labels a byte the frame does not have and keeps its number.
TEST_F(RegisterEditor, ByteListsOfferTheFramesBytes) {
    const Register_Map_Editor rx = loaded(Map_Direction::receive);
    const auto single = rx.Byte_Items(0, text());
    ASSERT_EQ(single.size(), 9u);
    EXPECT_EQ(single.front(), (fw::Byte_Item{"None", 0}));
    EXPECT_EQ(single.back(), (fw::Byte_Item{"Byte 8", 8}));
    for (std::size_t i = 0; i < single.size(); ++i) EXPECT_EQ(single[i].byte, static_cast<int>(i));
    EXPECT_EQ(rx.Byte_Items(1, text()).size(), 21u);
    EXPECT_EQ(rx.Byte_Items(-1, text()).size(), 1u);
    EXPECT_EQ(rx.Byte_Beyond(12, 0, text()), (fw::Byte_Item{"Byte 12 (frame has 8)", 12}));
    EXPECT_EQ(rx.Byte_Beyond(3, -1, text()), (fw::Byte_Item{"Byte 3 (frame has 0)", 3}));
}

struct Create_Case {
    const char* name;
    const char* index;
    int high;
    int low;
    Edit_Result receive;   // on frame 1 (8 bytes), with index 7 on frame 2 and 16 on frame 1
    Edit_Result transmit;  // the same on the transmit map
};

void PrintTo(const Create_Case& c, std::ostream* os) { *os << c.name; }

class CreateRefusals : public RegisterEditor, public ::testing::WithParamInterface<Create_Case> {};

// Runs the same command on both maps, which differ in their refusal codes and in the write flag.
// The registers already there have index 16 on the first frame and 7 on the second, so duplicates
// can be tried within the frame and across frames.
TEST_P(CreateRefusals, InTheirOrder) {
    const Create_Case& c = GetParam();
    folder_.write("RInfoCob.xml",
                  "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"0\"/><row Index=\"7\" NrPdo=\"2\" PosComp=\"0\"/></RInfoCob>");
    folder_.write("TInfoCob.xml", "<TInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "<row Index=\"7\" NrPdo=\"2\" PosComp=\"0\"/></TInfoCob>");
    for (Map_Direction d : {Map_Direction::receive, Map_Direction::transmit}) {
        Register_Map_Editor e = loaded(d);
        // The write flag is passed as 1 for both maps; the receive map has to store it as 0.
        const TMod_Reg fields{c.index, c.high, c.low, 1};
        const Edit_Result expected = d == Map_Direction::receive ? c.receive : c.transmit;
        EXPECT_EQ(e.Add_Mod_Reg(0, fields), expected);
        const auto& regs = e.Lista_NMEA2000_Frame()[0].Lista_Mod_Reg;
        if (expected.edit == Edit::done) {
            ASSERT_EQ(regs.size(), 2u);
            EXPECT_EQ(regs[1], (TMod_Reg{c.index, c.high, c.low, d == Map_Direction::transmit ? 1 : 0}));
            // Registers_Used counts over the whole map: the two loaded registers, one on each
            // frame, and the new one.
            EXPECT_EQ(e.Registers_Used(), 3);
        } else {
            EXPECT_EQ(regs.size(), 1u);
            EXPECT_EQ(e.Registers_Used(), 2);
        }
    }
}

// Indexes are compared by value but stored as typed: "0x10" collides with the stored 16, while
// "0x11" is accepted and keeps its spelling. An index may be 0 to 65535 and is unique over the
// whole map, not just its frame. A byte choice of -1 is refused like one beyond the frame, and
// "abc" with byte 9 answers with the index code, so the index range is checked before the bytes.
INSTANTIATE_TEST_SUITE_P(
    Index, CreateRefusals,
    ::testing::Values(Create_Case{"Zero", "0", 0, 0, {Edit::done}, {Edit::done}},
                      Create_Case{"Highest", "65535", 8, 1, {Edit::done}, {Edit::done}},
                      Create_Case{"KeptAsTyped", "0x11", 1, 2, {Edit::done}, {Edit::done}},
                      Create_Case{"NotANumber", "abc", 0, 0, {Edit::refused, 819}, {Edit::refused, 922}},
                      Create_Case{"Negative", "-1", 0, 0, {Edit::refused, 819}, {Edit::refused, 922}},
                      Create_Case{"AboveRange", "65536", 0, 0, {Edit::refused, 819}, {Edit::refused, 922}},
                      Create_Case{"Empty", "", 0, 0, {Edit::refused, 819}, {Edit::refused, 922}},
                      Create_Case{"UsedOnAnotherFrame", "7", 0, 0, {Edit::refused, 820}, {Edit::refused, 923}},
                      Create_Case{"UsedByValue", "0x10", 0, 0, {Edit::refused, 820}, {Edit::refused, 923}},
                      Create_Case{"HighByteBeyondTheFrame", "8", 9, 0, {Edit::refused, 826}, {Edit::refused, 929}},
                      Create_Case{"LowByteBeyondTheFrame", "8", 0, 12, {Edit::refused, 826}, {Edit::refused, 929}},
                      Create_Case{"NoByteSelected", "8", -1, 0, {Edit::refused, 826}, {Edit::refused, 929}},
                      Create_Case{"RangeBeforeBytes", "abc", 9, 0, {Edit::refused, 819}, {Edit::refused, 922}}),
    [](const ::testing::TestParamInfo<Create_Case>& i) { return std::string(i.param.name); });

// There are two frames and the only register is on the first, so frame 2, register 1 of frame 0
// and register 0 of frame 1 do not exist. Such commands answer not_selected, which is distinct
// from a refusal with a message code, and change nothing.
TEST_F(RegisterEditor, CommandsWithoutTheirSelectionDoNothing) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"0\"/></RInfoCob>");
    Register_Map_Editor e = loaded(Map_Direction::receive);
    const TMod_Reg fields{"2", 0, 0, 0};
    EXPECT_EQ(e.Add_Mod_Reg(-1, fields).edit, Edit::not_selected);
    EXPECT_EQ(e.Add_Mod_Reg(2, fields).edit, Edit::not_selected);
    EXPECT_EQ(e.Modify_Mod_Reg(0, 1, fields).edit, Edit::not_selected);
    EXPECT_EQ(e.Modify_Mod_Reg(1, 0, fields).edit, Edit::not_selected);
    EXPECT_EQ(e.Delete_Mod_Reg(0, -1).edit, Edit::not_selected);
    EXPECT_EQ(e.Copy_Mod_Reg(-1, 0).edit, Edit::not_selected);
    EXPECT_EQ(e.Lista_NMEA2000_Frame()[0].Lista_Mod_Reg, (std::vector<TMod_Reg>{TMod_Reg{"1", 0, 0, 0}}));
    // The copy above had no selection, so the buffer still holds its blank start value.
    EXPECT_EQ(e.Paste_Mod_Reg(), (TMod_Reg{"", 0, 0, 0}));
}

TEST_F(RegisterEditor, ModifyMayKeepItsOwnIndexButNotTakeAnothers) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"1\"/>"
                                  "<row Index=\"7\" NrPdo=\"2\" PosComp=\"0\"/></RInfoCob>");
    Register_Map_Editor e = loaded(Map_Direction::receive);
    // "0x10" equals the 16 this register already has. The duplicate check has to skip the register
    // being modified, or no register could be changed without a new index. The flag passed as 1 is
    // stored as 0 on the receive map.
    EXPECT_EQ(e.Modify_Mod_Reg(0, 0, {"0x10", 2, 3, 1}).edit, Edit::done);
    EXPECT_EQ(*e.Register(0, 0), (TMod_Reg{"0x10", 2, 3, 0}));
    EXPECT_EQ(e.Modify_Mod_Reg(0, 0, {"7", 2, 3, 0}), (Edit_Result{Edit::refused, 820}));
    // A stored choice beyond the frame is refused until the user changes it.
    EXPECT_EQ(e.Modify_Mod_Reg(1, 0, {"7", 21, 0, 0}), (Edit_Result{Edit::refused, 826}));
    // Byte 20 is the last of the 20 bytes in the second frame, so it passes where 21 was refused.
    EXPECT_EQ(e.Modify_Mod_Reg(1, 0, {"7", 20, 0, 0}).edit, Edit::done);
    EXPECT_EQ(e.Registers_Used(), 2);
}

TEST_F(RegisterEditor, DeleteFreesItsIndex) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "<row Index=\"2\" NrPdo=\"1\" PosComp=\"0\"/></RInfoCob>");
    Register_Map_Editor e = loaded(Map_Direction::receive);
    EXPECT_EQ(e.Delete_Mod_Reg(0, 0).edit, Edit::done);
    EXPECT_EQ(e.Lista_NMEA2000_Frame()[0].Lista_Mod_Reg, (std::vector<TMod_Reg>{TMod_Reg{"2", 0, 0, 0}}));
    EXPECT_EQ(e.Registers_Used(), 1);
    // Index 1 is created on the other frame, which works only if the deletion released it for the
    // whole map.
    EXPECT_EQ(e.Add_Mod_Reg(1, {"1", 0, 0, 0}).edit, Edit::done);
}

// PosComp 720897 is 11 * 65536 + 1, so the copied register has high byte 11 and low byte 1. The
// second load empties the map, yet the buffer still returns the register with its write flag,
// since it holds a copy of its own rather than a position in the map.
TEST_F(RegisterEditor, CopyBufferSurvivesLoadingAgain) {
    folder_.write("TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"9\" NrPdo=\"2\" PosComp=\"720897\" "
                                  "Write_J1939=\"1\"/></Rows></TInfoCob>");
    Register_Map_Editor e = loaded(Map_Direction::transmit);
    EXPECT_EQ(e.Copy_Mod_Reg(1, 0).edit, Edit::done);
    folder_.write("TInfoCob.xml", "<TInfoCob/>");
    load(e);
    EXPECT_EQ(e.Registers_Used(), 0);
    EXPECT_EQ(e.Paste_Mod_Reg(), (TMod_Reg{"9", 11, 1, 1}));
    EXPECT_EQ(e.ACopy_Write, 1);
}

// Fills the map to one below the capacity with the indexes 0 to 4094, spread in turn over both
// frames. The limit is therefore shown to count the map and not a single frame, and 5000 and 5001
// are free indexes, so only the capacity can refuse them.
TEST_F(RegisterEditor, CreateBeyondTheDevicesCapacityIsRefused) {
    std::string rows;
    for (int i = 0; i < fw::Register_Capacity - 1; ++i) {
        rows += "<row Index=\"" + std::to_string(i) + "\" NrPdo=\"" + std::to_string(1 + i % 2) + "\" PosComp=\"0\"/>";
    }
    folder_.write("RInfoCob.xml", "<RInfoCob>" + rows + "</RInfoCob>");
    Register_Map_Editor e = loaded(Map_Direction::receive);
    EXPECT_EQ(e.Registers_Used(), 4095);
    EXPECT_EQ(e.Capacity_Line(text()), "Modbus Registers used: 4095 of 4096");
    EXPECT_EQ(e.Add_Mod_Reg(0, {"5000", 0, 0, 0}).edit, Edit::done);
    EXPECT_EQ(e.Capacity_Line(text()), "Modbus Registers used: 4096 of 4096");
    EXPECT_EQ(e.Add_Mod_Reg(1, {"5001", 0, 0, 0}), (Edit_Result{Edit::refused, 825}));
    // Removing one register from the first frame makes room for one on the second.
    EXPECT_EQ(e.Delete_Mod_Reg(0, 0).edit, Edit::done);
    EXPECT_EQ(e.Add_Mod_Reg(1, {"5001", 0, 0, 0}).edit, Edit::done);
}

// Rows are grouped by frame, and within a frame they keep the order of creation: index 3 was
// created first but follows index 1 of the first frame, and "$2" comes after 3. Bytes 20 and 1 are
// packed as 20 * 65536 + 1 = 1310721.
TEST_F(RegisterEditor, SavesFrameByFrameWhateverTheOrderOfCreation) {
    Register_Map_Editor e = loaded(Map_Direction::receive);
    ASSERT_EQ(e.Add_Mod_Reg(1, {"3", 20, 1, 0}).edit, Edit::done);
    ASSERT_EQ(e.Add_Mod_Reg(0, {"1", 0, 8, 0}).edit, Edit::done);
    ASSERT_EQ(e.Add_Mod_Reg(1, {"$2", 0, 0, 0}).edit, Edit::done);
    EXPECT_EQ(saved(e), "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"8\"/><row Index=\"3\" NrPdo=\"2\" "
                        "PosComp=\"1310721\"/><row Index=\"$2\" NrPdo=\"2\" PosComp=\"0\"/></RInfoCob>" + comment);

    Register_Map_Editor tx = loaded(Map_Direction::transmit);
    ASSERT_EQ(tx.Add_Mod_Reg(1, {"3", 2, 1, 1}).edit, Edit::done);
    // The transmit map is saved in a different shape, with a Version element, a Rows wrapper and
    // the write flag as Write_J1939. Bytes 2 and 1 give 2 * 65536 + 1 = 131073.
    EXPECT_EQ(saved(tx), "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"3\" NrPdo=\"2\" PosComp=\"131073\" "
                         "Write_J1939=\"1\"/></Rows></TInfoCob>" + comment);
}

// With two frames loaded, NrPdo 0, "x" and 3 name none of them. These rows are skipped and
// reported by their position in the document, counted from 1, while row 2 is loaded. They are no
// load fault, so Load_Fault stays empty and only the save question warns of the loss.
TEST_F(RegisterEditor, RowsNotShownAreToldWithTheirReasonAndAskedAboutOnSave) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"0\"/><row Index=\"2\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "<row Index=\"3\" NrPdo=\"x\"/><row Index=\"4\" NrPdo=\"3\"/></RInfoCob>");
    const Register_Map_Editor rx = loaded(Map_Direction::receive);
    EXPECT_EQ(rx.Rows_Not_Shown(text()),
              "3 Modbus Register rows of the document are not shown, and OK would drop them:\n"
              "NrPdo names no frame of the frame table: rows 1, 3, 4");
    EXPECT_EQ(rx.Save_Question(text()), "3 Modbus Register rows that are not shown would be lost. Save all the same?");
    EXPECT_EQ(rx.Load_Fault(), "");

    // The row itself is well formed, but with an unreadable Version it is not shown and is
    // reported with that reason instead.
    folder_.write("TInfoCob.xml", "<TInfoCob><Version Index=\"abc\"/><Rows><row Index=\"1\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "</Rows></TInfoCob>");
    const Register_Map_Editor tx = loaded(Map_Direction::transmit);
    EXPECT_EQ(tx.Rows_Not_Shown(text()),
              "1 Modbus Register rows of the document are not shown, and OK would drop them:\n"
              "the Version of the document cannot be read: rows 1");
    EXPECT_NE(tx.Save_Question(text()), "");
}

TEST_F(RegisterEditor, ManyRowsNotShownAreListedInPart) {
    std::string rows;
    for (int i = 0; i < 25; ++i) rows += "<row Index=\"1\" NrPdo=\"9\"/>";
    folder_.write("RInfoCob.xml", "<RInfoCob>" + rows + "</RInfoCob>");
    const std::string notice = loaded(Map_Direction::receive).Rows_Not_Shown(text());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // notice begins with the full count. The list of rows stops after 20 numbers and ends in dots,
    // while the count still says 25.
    EXPECT_EQ(notice.rfind("25 Modbus Register rows", 0), 0u) << notice;
    EXPECT_NE(notice.find("rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, ..."),
              std::string::npos)
        << notice;
}

// A missing Index stops the reading with a fault, unlike a row whose NrPdo names no frame. The
// register read before it stays loaded, so saving would write an incomplete map and text 832 is
// asked first. The faulty row is told through Load_Fault and not listed among the rows not shown.
TEST_F(RegisterEditor, MapReadOnlyInPartAsksBeforeSaving) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"0\"/><row NrPdo=\"1\"/></RInfoCob>");
    const Register_Map_Editor rx = loaded(Map_Direction::receive);
    EXPECT_EQ(rx.Load_Fault(), folder_ / "RInfoCob.xml" + ": row 2: the attribute \"Index\" is missing");
    EXPECT_EQ(rx.Registers_Used(), 1);
    EXPECT_EQ(rx.Save_Question(text()), texts_[832]);
    EXPECT_EQ(rx.Rows_Not_Shown(text()), "");
}

// An empty question means that saving can go ahead without asking, so a map that was read
// completely must give exactly that.
TEST_F(RegisterEditor, NothingToAskWhenEverythingWasShown) {
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"0\"/></RInfoCob>");
    const Register_Map_Editor rx = loaded(Map_Direction::receive);
    EXPECT_EQ(rx.Rows_Not_Shown(text()), "");
    EXPECT_EQ(rx.Save_Question(text()), "");
}

}  // namespace
