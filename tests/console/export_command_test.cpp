// framewright export-registers, run as the installed program is run, on a configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

const std::string comment = "<!--SW_VERSION = 1.000-->";

// The configuration lies in a subfolder with a fixed name, since the HTML title is made from it,
// and the exported files are written beside it rather than among the documents.
class ExportCommand : public ::testing::Test {
protected:
    // One frame in each direction, with registers chosen so that the expected CSV covers sorting,
    // quoting, swapped bytes and halves left empty.
    void SetUp() override {
        write("RCobDef.xml", "<COBID><row DataPage=\"0\" PGN=\"127250\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" "
                             "StartByte=\"\" NByte=\"\" Delete=\"N\" Mnemonic=\"Heading\"/></COBID>" + comment);
        // Register 7 stands before 3 so that the export has to sort them. 131075 is 2 * 65536 + 3,
        // byte 2 in the high half and byte 3 in the low half; a PosComp of 1 fills the low half
        // alone, and the other column says "none".
        write("RInfoCob.xml", "<RInfoCob><row Index=\"7\" NrPdo=\"1\" PosComp=\"131075\"/>"
                              "<row Index=\"3\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>" + comment);
        // The comma in the mnemonic forces quotes in the CSV; in HTML the text appears without
        // them.
        write("TCobDef.xml", "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" Trans_Prot=\"N\" "
                             "Fast_Prot=\"N\" Mnemonic=\"Alarm, bilge\"/></COBID>" + comment);
        // 65536 is 1 * 65536 + 0: byte 1 in the high half and nothing in the low one. Register 3
        // is used on the receive side too, and both rows must be listed.
        write("TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"3\" NrPdo=\"1\" PosComp=\"65536\" "
                              "Write_J1939=\"1\"/></Rows></TInfoCob>" + comment);
    }
    void write(const std::string& name, const std::string& text) const { folder_.write("Boat/" + name, text); }
    std::string dir() const { return folder_ / "Boat"; }
    fw::test::Temp_Folder folder_;
};

// The catalogue's columns after the first ten: register 7 takes the heading's bytes into the wrong
// halves, which the Bits column shows.
const std::string expected_csv =
    "\xEF\xBB\xBF"
    "Direction,Register,Frame,PGN,Source Address,Priority,High Byte,Low Byte,Send on Write,Mnemonic,"
    "Field,Bits,Scale,Unit,Signed\r\n"
    "receive,3,1,127250,16,,none,1,,Heading,SID,0-7 of 8,1,,no\r\n"
    "receive,7,1,127250,16,,2,3,,Heading,Heading,0-15 of 16 (bytes swapped),0.0001,rad,no\r\n"
    "transmit,3,1,65288,35,6,1,none,yes,\"Alarm, bilge\",Manufacturer Code,0-7 of 11,1,,no\r\n";

// The whole output is compared, the UTF-8 mark at its start and the line ends included, so a
// change of columns, order or number format shows up here.
TEST_F(ExportCommand, CsvToStandardOutputByteForByte) {
    const fw::test::Tool_Run r = fw::test::run_framewright({"export-registers", dir()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // The comparison reads CR LF as LF on Windows: a CR added by a text-mode stream would show.
    EXPECT_EQ(r.out, fw::test::as_text(expected_csv));
}

// A register over two fields of one byte, and a fast-packet frame kept from byte 12 of the message:
// its bytes 3 and 4 are the message's 14 and 15, the upper half of the engine hours.
TEST_F(ExportCommand, CatalogueColumnsFollowTheFramesBytes) {
    // Three frames: a single frame, a fast packet of which 4 bytes are kept from byte 12 on, and a
    // PGN the catalogue does not describe. In the second, byte n of the frame is byte 12 + n - 1
    // of the message.
    write("RCobDef.xml",
          "<COBID><row DataPage=\"0\" PGN=\"130306\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" "
          "NByte=\"\" Delete=\"N\" Mnemonic=\"Wind\"/><row DataPage=\"0\" PGN=\"127489\" ID_DEV=\"16\" MultiFrame=\"N\" "
          "FastPacket=\"Y\" StartByte=\"12\" NByte=\"4\" Delete=\"N\" Mnemonic=\"Hours\"/><row DataPage=\"0\" "
          "PGN=\"127487\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" NByte=\"\" Delete=\"N\" "
          "Mnemonic=\"Unknown\"/></COBID>");
    // Register 1 takes byte 6 into its low half. Register 2 has 262147, which is 4 * 65536 + 3:
    // byte 4 high and byte 3 low.
    write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"6\"/><row Index=\"2\" NrPdo=\"2\" "
                          "PosComp=\"262147\"/><row Index=\"3\" NrPdo=\"3\" PosComp=\"1\"/></RInfoCob>");
    write("TInfoCob.xml", "<TInfoCob/>");
    const fw::test::Tool_Run r = fw::test::run_framewright({"export-registers", dir()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // CR LF as the reader sees it: as_text reads it as LF on Windows.
    EXPECT_NE(r.out.find(fw::test::as_text("\r\nreceive,1,1,130306,16,,none,6,,Wind,Reference; Reserved,0-2 of 3; 0-4 of 21,1; 1,; ,no; no\r\n")),
              std::string::npos)
        << r.out;
    // The frame holds the four bytes 12 to 15 of the message, so its bytes 3 and 4 are bits 16 to
    // 31 of the 32-bit count.
    EXPECT_NE(r.out.find(fw::test::as_text("\r\nreceive,2,2,127489,16,,4,3,,Hours,Total Engine hours,16-31 of 32,1,s,no\r\n")),
              std::string::npos)
        << r.out;
    // For an unknown PGN the five catalogue columns stay empty, but the row itself is still
    // exported.
    EXPECT_NE(r.out.find(fw::test::as_text("\r\nreceive,3,3,127487,16,,none,1,,Unknown,,,,,\r\n")), std::string::npos)
        << r.out;
}

TEST_F(ExportCommand, HtmlToAFileTitledWithTheFolder) {
    const std::string out = folder_ / "list.html";
    // The folder is passed with a slash at its end, after which the last part of the path is
    // empty. The title must still read "Boat".
    const fw::test::Tool_Run r = fw::test::run_framewright({"export-registers", dir() + "/", "--format", "html", "-o", out});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string html = fw::test::read_bytes(out);
    EXPECT_NE(html.find("<title>Boat: Modbus registers</title>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>Alarm, bilge</td>"), std::string::npos);
}

TEST_F(ExportCommand, RowsNamingNoFrameAreNamedAndLeftOut) {
    // The receive table has one frame, so register 7 points past it while register 3 is good.
    write("RInfoCob.xml", "<RInfoCob><row Index=\"7\" NrPdo=\"2\" PosComp=\"1\"/><row Index=\"3\" NrPdo=\"1\" PosComp=\"1\"/>"
                          "</RInfoCob>");
    const std::string out = folder_ / "list.csv";
    const fw::test::Tool_Run r = fw::test::run_framewright({"export-registers", dir(), "-o", out});
    // Leaving a register out is reported on standard error but is no failure: the file is written
    // with the rest.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("RInfoCob.xml: row 1: NrPdo \"2\" names no frame (the frame table has 1); not exported"),
              std::string::npos)
        << r.err;
    const std::string csv = fw::test::read_bytes(out);
    EXPECT_NE(csv.find("receive,3,"), std::string::npos);
    EXPECT_EQ(csv.find("receive,7,"), std::string::npos);
}

TEST_F(ExportCommand, UnreadableMapFailsAndWritesNothing) {
    // The row stands directly under the root, without the "Rows" element around it. Unlike a
    // single row that names no frame, this makes the whole map unreadable and the export fails.
    write("TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><row Index=\"3\" NrPdo=\"1\" PosComp=\"1\"/></TInfoCob>");
    const std::string out = folder_ / "list.csv";
    const fw::test::Tool_Run r = fw::test::run_framewright({"export-registers", dir(), "-o", out});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("TInfoCob.xml: the element \"Rows\" is missing"), std::string::npos) << r.err;
    // The receive registers could be read, but a list of those alone must not appear at the output
    // path.
    EXPECT_FALSE(std::filesystem::exists(out));
}

struct Usage_Case {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* name;
    std::vector<std::string> arguments;  // after export-registers; "DIR" stands for the configuration
};

// Takes the parameter interface alone because ExportCommand already derives from the GoogleTest
// base class; TestWithParam would bring in that base a second time.
class ExportUsage : public ExportCommand, public ::testing::WithParamInterface<Usage_Case> {};

TEST_P(ExportUsage, ExitsWith2) {
    std::vector<std::string> arguments = {"export-registers"};
    // The parameters are built when the tests are registered, before a folder exists, so its path
    // is filled in here.
    for (const std::string& a : GetParam().arguments) arguments.push_back(a == "DIR" ? dir() : a);
    const fw::test::Tool_Run r = fw::test::run_framewright(arguments);
    EXPECT_EQ(r.exit_code, 2) << r.out << r.err;
    // Standard output is where the CSV goes, so the complaint must not end up in it.
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, ExportUsage,
    ::testing::Values(Usage_Case{"NoFolder", {}}, Usage_Case{"FolderMissing", {"/no/such/configuration"}},
                      Usage_Case{"UnknownFormat", {"DIR", "--format", "pdf"}}),
    [](const ::testing::TestParamInfo<Usage_Case>& i) { return std::string(i.param.name); });

}  // namespace
