// The register list for the Modbus master on a realistic configuration, line by line, as CSV and as
// an HTML page, and the texts from the documents written safely in both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "register_list.h"

namespace {

using fw::Map_Direction;

// Writes a small gateway configuration to disk, loads it through the real map loader, and compares
// the exported text with exact expectations. The fixture's SetUp stores four XML files; lines()
// loads both directions from them and merges them into one list, which the tests hand to the CSV
// or HTML writer. A test may overwrite a file before calling lines(), because the loading happens
// there. The tests at the end skip the fixture and exercise the formula guard, the choice of
// format and a failed write on their own.
const std::string comment = "<!--SW_VERSION = 1.000-->";

class RegisterList : public ::testing::Test {
protected:
    // A boat's gateway: heading, wind and engine data in, autopilot and alarms out.
    void SetUp() override {
        // The order of the rows matters: NrPdo in the register map is the one-based row number in
        // this table. The first PGN lacks its data page, so 0xF112 with DataPage 1 has to be
        // listed as 0x1F112, while 130306 already contains it.
        folder_.write("RCobDef.xml",
                      "<COBID>"
                      "<row DataPage=\"1\" PGN=\"0xF112\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
                      "NByte=\"\" Delete=\"N\" Mnemonic=\"Vessel Heading\"/>"
                      "<row DataPage=\"1\" PGN=\"130306\" ID_DEV=\"17\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
                      "NByte=\"\" Delete=\"N\" Mnemonic=\"Wind Data, apparent\"/>"
                      "<row DataPage=\"1\" PGN=\"127489\" ID_DEV=\"0\" MultiFrame=\"N\" FastPacket=\"Y\" StartByte=\"1\" "
                      "NByte=\"26\" Delete=\"N\" Mnemonic=\"Engine \xC3\xB6l &quot;main&quot;\"/>"
                      "</COBID>" + comment);
        // PosComp packs two byte positions as high * 65536 + low: 131075 = 2 * 65536 + 3. A half
        // of 0 means no byte, so 26 gives high "none" and low 26.
        folder_.write("RInfoCob.xml",
                      "<RInfoCob>"
                      "<row Index=\"0x20\" NrPdo=\"1\" PosComp=\"131075\"/>"  // heading: bytes 2 and 3
                      "<row Index=\"1\" NrPdo=\"2\" PosComp=\"196612\"/>"     // wind speed
                      "<row Index=\"2\" NrPdo=\"2\" PosComp=\"327686\"/>"     // wind angle
                      "<row Index=\"100\" NrPdo=\"3\" PosComp=\"26\"/>"       // engine: low byte 26 only
                      "</RInfoCob>" + comment);
        folder_.write("TCobDef.xml",
                      "<COBID>"
                      "<row Priority=\"2\" DP=\"1\" PGN=\"127237\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"Y\" "
                      "Max_Bytes=\"21\" Mnemonic=\"=HYPERLINK(&quot;x&quot;)\"/>"
                      "<row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" Trans_Prot=\"N\" Fast_Prot=\"N\" "
                      "Mnemonic=\"Alarm &lt;b&gt;\"/>"
                      "</COBID>" + comment);
        // Stored out of order on purpose of the sort check: 2, 1, then $10, which is hexadecimal
        // 16. PosComp 1310741 is 20 * 65536 + 21, and a Write_J1939 of 2 is listed as "no", just
        // like 0.
        folder_.write("TInfoCob.xml",
                      "<TInfoCob><Version Index=\"2\"/><Rows>"
                      "<row Index=\"2\" NrPdo=\"2\" PosComp=\"1\" Write_J1939=\"1\"/>"
                      "<row Index=\"1\" NrPdo=\"1\" PosComp=\"1310741\" Write_J1939=\"0\"/>"
                      "<row Index=\"$10\" NrPdo=\"1\" PosComp=\"0\" Write_J1939=\"2\"/>"
                      "</Rows></TInfoCob>" + comment);
    }
    std::vector<fw::Register_Line> lines() const {
        const auto rx = fw::Load_Register_Map(Map_Direction::receive, folder_ / "RCobDef.xml", folder_ / "RInfoCob.xml");
        const auto tx = fw::Load_Register_Map(Map_Direction::transmit, folder_ / "TCobDef.xml", folder_ / "TInfoCob.xml");
        // EXPECT rather than ASSERT, since a fatal assertion can only return from a void function.
        EXPECT_TRUE(rx.status) << rx.status.message();
        EXPECT_TRUE(tx.status) << tx.status.message();
        return fw::Register_List(rx, tx);
    }
    fw::test::Temp_Folder folder_;
};

// Splits at CR LF only, so a lone line feed inside a quoted field stays in its line. After the
// loop start is just past the last CR LF; text left over after it makes start smaller than the
// size and fails the check.
std::vector<std::string> csv_lines(const std::string& csv) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(csv.substr(start, end - start));
    }
    EXPECT_EQ(start, csv.size()) << "the last line ends with CR LF";
    return out;
}

TEST_F(RegisterList, CsvLineByLineSortedByDirectionThenIndex) {
    const std::string csv = fw::Register_List_CSV(lines());
    // Searching backwards from position 0 can match only at the very start. The check is fatal
    // because the next statement cuts off these three bytes.
    ASSERT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u) << "UTF-8 byte-order mark";
    // Sorting goes by value, not by text: 0x20 is listed as 32, after 2 and before 100. The five
    // commas at the end of each row are the empty columns Field to Signed. A comma or quote in a
    // Mnemonic puts the field in quotes, with inner quotes doubled, and a leading = gets an
    // apostrophe in front.
    EXPECT_EQ(csv_lines(csv.substr(3)),
              (std::vector<std::string>{
                  "Direction,Register,Frame,PGN,Source Address,Priority,High Byte,Low Byte,Send on Write,Mnemonic,"
                  "Field,Bits,Scale,Unit,Signed",
                  "receive,1,2,130306,17,,3,4,,\"Wind Data, apparent\"" ",,,,,",
                  "receive,2,2,130306,17,,5,6,,\"Wind Data, apparent\"" ",,,,,",
                  "receive,32,1,0x1F112,16,,2,3,,Vessel Heading" ",,,,,",
                  "receive,100,3,127489,0,,none,26,,\"Engine \xC3\xB6l \"\"main\"\"\"" ",,,,,",
                  "transmit,1,1,127237,35,2,20,21,no,\"'=HYPERLINK(\"\"x\"\")\"" ",,,,,",
                  "transmit,2,2,65288,35,6,none,1,yes,Alarm <b>" ",,,,,",
                  "transmit,16,1,127237,35,2,none,none,no,\"'=HYPERLINK(\"\"x\"\")\"" ",,,,,",
              }));
}

TEST_F(RegisterList, HtmlIsOnePageTitledWithTheConfigurationEscapingEveryText) {
    const std::string html = fw::Register_List_HTML(lines(), "Boat & <Co>");
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(html.find("<title>Boat &amp; &lt;Co&gt;: Modbus registers</title>"), std::string::npos);
    EXPECT_NE(html.find("<h1>Boat &amp; &lt;Co&gt;</h1>"), std::string::npos);
    EXPECT_NE(html.find("size:A4"), std::string::npos);
    EXPECT_NE(html.find("<td>Alarm &lt;b&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<td>Engine \xC3\xB6l &quot;main&quot;</td>"), std::string::npos);
    // A page, not a spreadsheet: the text as it is.
    EXPECT_NE(html.find("<td>=HYPERLINK(&quot;x&quot;)</td>"), std::string::npos);
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos) << "nothing fetched from outside";
    // One row per register, the first transmit row marked where the direction changes.
    std::size_t rows = 0;
    for (std::size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1)) ++rows;
    // One heading row plus seven registers, four receive and three transmit.
    EXPECT_EQ(rows, 1u + 7u);
    EXPECT_NE(html.find("<tr class=\"first-transmit\"><td>transmit</td><td class=\"n\">1</td>"), std::string::npos);
}

TEST_F(RegisterList, IndexesThatAreNotNumbersComeLastAsStored) {
    // Replaces the receive map from SetUp. 70000 lies above the register range but still sorts as
    // a number, after 5; only "b" has no value and goes to the end.
    folder_.write("RInfoCob.xml", "<RInfoCob><row Index=\"b\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "<row Index=\"70000\" NrPdo=\"1\" PosComp=\"0\"/><row Index=\"5\" NrPdo=\"1\" PosComp=\"0\"/>"
                                  "<row Index=\"5\" NrPdo=\"2\" PosComp=\"0\"/></RInfoCob>");
    // An empty transmit map is valid, so the four lines expected below all come from the receive
    // side.
    folder_.write("TInfoCob.xml", "<TInfoCob/>");
    const auto l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(l[0].Index, "5");
    EXPECT_EQ(l[0].frame_row, 1);
    EXPECT_EQ(l[1].Index, "5");
    EXPECT_EQ(l[1].frame_row, 2) << "equal indexes keep the map's order";
    EXPECT_EQ(l[2].Index, "70000");
    EXPECT_EQ(l[3].Index, "b");
}

// Minus, plus, at sign and tab at the start of a field each get an apostrophe. The line break in
// the Mnemonic leads to quotes instead, and the "none" texts for the unset bytes stay as they are.
TEST(RegisterListCsv, FormulaGuardOnlyForTextsFromTheDocuments) {
    fw::Register_Line l;
    l.direction = Map_Direction::transmit;
    l.Index = "-1";
    l.frame_row = 1;
    l.PGN = "+1";
    l.Source_Address = "@x";
    l.Priority = "\t6";
    l.Mnemonic = "line\nbreak";
    const std::string csv = fw::Register_List_CSV({l});
    EXPECT_NE(csv.find("\r\ntransmit,'-1,1,'+1,'@x,'\t6,none,none,no,\"line\nbreak\",,,,,\r\n"), std::string::npos) << csv;
}

// The ending is compared without regard to case and needs its dot: plain "html" is a name without
// an ending and falls back to CSV.
TEST(RegisterListFormat, ByTheFilesEnding) {
    EXPECT_EQ(fw::Export_Format_Of("list.html"), fw::Export_Format::html);
    EXPECT_EQ(fw::Export_Format_Of("C:\\Boat\\LIST.HTM"), fw::Export_Format::html);
    EXPECT_EQ(fw::Export_Format_Of("list.csv"), fw::Export_Format::csv);
    EXPECT_EQ(fw::Export_Format_Of("list"), fw::Export_Format::csv);
    EXPECT_EQ(fw::Export_Format_Of("html"), fw::Export_Format::csv);
}

TEST(RegisterListExport, FailedWriteNamesTheFile) {
    const fw::test::Temp_Folder folder;
    // The subfolder "gone" is never created, so the file cannot be opened for writing.
    const std::string path = folder / "gone/list.csv";
    const fw::Result r = fw::Export_Register_List(path, fw::Export_Format::csv, {}, "Boat");
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find(path), std::string::npos) << r.message();
}

}  // namespace
