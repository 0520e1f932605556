// framewright check, run as the installed program is run, on a configuration folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

// Both values go into the XML as they stand, with no escaping or checking, so a test can pass an
// empty PGN, a hexadecimal one or an address out of range.
std::string rx_row(const std::string& pgn, const std::string& id) {
    return "<row DataPage=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"" + id +
           "\" MultiFrame=\"N\" FastPacket=\"N\" StartByte=\"\" NByte=\"\" Delete=\"N\" OnRequest=\"N\" "
           "OnReq_Time=\"1000\" Mnemonic=\"\"/>";
}
// The PGN is fixed at 127250 and the row marked transport protocol, which is what brings the two
// heading warnings whenever the fixture's TCobDef.xml passes. The tests vary the byte address,
// which has to be unique within the document.
std::string tx_row(const std::string& priority, const std::string& address) {
    return "<row Priority=\"" + priority + "\" DP=\"0\" PGN=\"127250\" ID_DEV=\"35\" Trans_Prot=\"Y\" Fast_Prot=\"N\" "
           "Max_Bytes=\"20\" Add_Num_Byte=\"" + address + "\" OnRequest=\"N\" OnDataChange=\"N\" OnTimer=\"N\" "
           "OnTimer_Time=\"1000\" Mnemonic=\"\"/>";
}
// Stands after the root element of the valid documents. Tests that leave it out get no extra line
// in the output.
const std::string comment = "<!--SW_VERSION = 1.000-->";

// GoogleTest makes a new object, and so a new folder, for each test. A test overwrites the
// documents it is about and leaves the others valid, so the lines it expects come from its own
// changes and the two heading warnings.
class CheckCommand : public ::testing::Test {
protected:
    // A configuration whose five documents pass every check.
    void SetUp() override {
        // 1 is the lowest device number that passes.
        write("ParGen.xml", "<GeneralParameter><IDDev_Ser>1</IDDev_Ser></GeneralParameter>" + comment);
        // Two frames, since the registers below name frames 1 and 2. The second PGN is written in
        // hexadecimal, 0x1F010 for 126992, which must be accepted as well.
        write("RCobDef.xml", "<COBID>" + rx_row("59904", "1") + rx_row("0x1F010", "2") + "</COBID>" + comment);
        write("TCobDef.xml", "<COBID>" + tx_row("6", "100") + tx_row("3", "200") + "</COBID>" + comment);
        // PosComp packs two byte positions: 65538 is 1 * 65536 + 2, so byte 1 goes to the high
        // half of the register and byte 2 to the low half. Both lie within the 3 bytes of PGN
        // 59904; a larger position would add a warning.
        write("RInfoCob.xml",
              "<RInfoCob><row Index=\"1\" NrPdo=\"1\" PosComp=\"65538\"/><row Index=\"2\" NrPdo=\"2\" PosComp=\"1\"/>"
              "</RInfoCob>" + comment);
        // Index 1 is taken in RInfoCob.xml too. Receive and transmit registers are numbered apart,
        // so this is no duplicate.
        write("TInfoCob.xml",
              "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"1\" NrPdo=\"2\" PosComp=\"1\" Write_J1939=\"1\"/>"
              "</Rows></TInfoCob>" + comment);
    }
    // Replaces the document if it is there already, which is how a test puts a fault in place of
    // what SetUp wrote.
    void write(const std::string& name, const std::string& text) const { folder_.write(name, text); }
    // The options come after the folder on the command line. Output and errors are kept apart in
    // the result, so a test can compare one of them alone.
    fw::test::Tool_Run check(std::vector<std::string> options = {}) const {
        std::vector<std::string> arguments = {"check", folder_.str()};
        arguments.insert(arguments.end(), options.begin(), options.end());
        return fw::test::run_framewright(arguments);
    }
    fw::test::Temp_Folder folder_;
};

// Vessel Heading is a single frame in the catalogue: marked transport protocol here, it is warned
// of, and the check still passes.
const std::string heading_warnings =
    "warning: TCobDef.xml: row 1: PGN 127250 Vessel Heading is a single frame, but the row is marked transport "
    "protocol\n"
    "warning: TCobDef.xml: row 2: PGN 127250 Vessel Heading is a single frame, but the row is marked transport "
    "protocol\n";

TEST_F(CheckCommand, ValidConfigurationPasses) {
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // Compared as a whole: the warnings come first, the closing line with the folder as given
    // comes last, and all of it goes to standard output.
    EXPECT_EQ(r.out, heading_warnings + folder_.str() + ": every check passed\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(CheckCommand, ConfigurationWithoutDocumentsPasses) {
    // The fixture's own folder is already filled by SetUp, so a second, empty one is needed.
    const fw::test::Temp_Folder empty;
    const fw::test::Tool_Run r = fw::test::run_framewright({"check", empty.str()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

// Every document's failure, each as its dialog shows it, one document after the other.
TEST_F(CheckCommand, FaultyConfigurationListsEachDocumentsFailure) {
    write("ParGen.xml", "<GeneralParameter><IDDev_Ser>0</IDDev_Ser></GeneralParameter>");
    // One line is expected for this document, for the address 256 in row 3. The twin rows 1 and 2
    // are no fault, and row 4 after the failing one gets no line.
    write("RCobDef.xml", "<COBID>" + rx_row("59904", "1") + rx_row("59904", "1") + rx_row("59904", "256") +
                             rx_row("0x20000", "1") + "</COBID>");
    // 0x64 is 100, the address of row 1: addresses are compared as numbers and not by their
    // spelling.
    write("TCobDef.xml", "<COBID>" + tx_row("6", "100") + tx_row("3", "0x64") + "</COBID>");
    // 65536 is one past the highest index. The message still finds PGN 59904 for frame 1 in
    // RCobDef.xml, although that document fails its own check.
    write("RInfoCob.xml", "<RInfoCob><row Index=\"65536\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
    // Again two spellings of one number: 0x10 is 16. The message quotes the index as written in
    // the second row, the one that collides.
    write("TInfoCob.xml",
          "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"16\" NrPdo=\"1\" PosComp=\"1\"/>"
          "<row Index=\"0x10\" NrPdo=\"2\" PosComp=\"1\"/></Rows></TInfoCob>");
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 1);
    // The heading warnings are absent although TCobDef.xml still holds PGN 127250: a document that
    // fails shows its failure in place of its warnings. The closing line is missing as well.
    EXPECT_EQ(r.out,
              "ParGen.xml: Error Modbus Slave!! ID Device must be between 1 and 247\n"
              "RCobDef.xml: Error in row 3!! Source Address must be between 0 and 255\n"
              "TCobDef.xml: Error in row 2!! Number Byte Address already used\n"
              "RInfoCob.xml: Error!! Index of Modbus Register must be between 0 and 65535\n"
              "    the register with Index \"65536\" of frame 1 (PGN 59904)\n"
              "TInfoCob.xml: Error!! Index of Modbus Register is already used\n"
              "    the register with Index \"0x10\" of frame 2 (PGN 127250)\n");
}

TEST_F(CheckCommand, ShowsTheTextsOfTheChosenLanguage) {
    // The second row keeps frame 2 in the table. Without it the fixture's register for frame 2
    // would name no frame and add a warning.
    write("RCobDef.xml", "<COBID>" + rx_row("59904", "256") + rx_row("1", "1") + "</COBID>");
    const fw::test::Tool_Run r = check({"--language", "Italiano"});
    EXPECT_EQ(r.exit_code, 1);
    // The failure is in Italian, while the warnings stay in English whatever language is chosen.
    EXPECT_EQ(r.out, "RCobDef.xml: Errore nella riga 1!! L'indirizzo sorgente deve essere compreso tra 0 e 255\n" +
                         heading_warnings);
}

TEST_F(CheckCommand, DocumentsThatCannotBeReadAreFailuresWithTheirReason) {
    write("TCobDef.xml", "<COBID>\n" + tx_row("6", "1") + "\n<row Priority=\"1\"/></COBID>");
    write("RInfoCob.xml", "<RInfoCob>\n<row Index=\"1\"");
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 1);
    // Position 0 means that nothing precedes it: ParGen.xml and RCobDef.xml, checked earlier, are
    // in order and silent.
    EXPECT_EQ(r.out.find("TCobDef.xml: row 2: the attribute \"DP\" is missing\n"), 0u) << r.out;
    // The line break in front ties the match to the start of a line. The wording after the number
    // is left open.
    EXPECT_NE(r.out.find("\nRInfoCob.xml: line 2: "), std::string::npos) << r.out;
}

// What OK would leave out of a document is named, nothing is dropped without a word; the dialogs ask
// about it on OK rather than refuse, so it is a warning and the check passes.
TEST_F(CheckCommand, RowsTheEditorsWouldDropAreWarnings) {
    // The empty PGN in row 2 ends the table there. Row 2 counts among the 2 rows dropped, because
    // its address is filled.
    write("RCobDef.xml", "<COBID>" + rx_row("59904", "1") + rx_row("", "1") + rx_row("59904", "2") + "</COBID>");
    // Frame 4 is one past the table, which still counts all 3 rows of the file, those after the
    // empty PGN included.
    write("RInfoCob.xml", "<RInfoCob><row Index=\"1\" NrPdo=\"4\" PosComp=\"1\"/></RInfoCob>");
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out,
              "warning: RCobDef.xml: row 2: the table ends at this row, whose PGN is empty; OK would drop the 2 filled "
              "rows from row 2 on\n" +
                  heading_warnings +
                  "warning: RInfoCob.xml: row 1: NrPdo \"4\" names no frame (the frame table has 3); OK in the editor "
                  "would drop it\n" +
                  folder_.str() + ": every check passed\n");
}

TEST_F(CheckCommand, RowsPastTheTablesEndAreAWarning) {
    std::string rows;
    // Two rows more than the 250 the table shows, so the warning names row 251, the first that
    // would be dropped.
    for (int i = 0; i < 252; ++i) rows += rx_row("59904", "1");
    write("RCobDef.xml", "<COBID>" + rows + "</COBID>");
    // No registers, so that none can add a warning of its own.
    write("RInfoCob.xml", "<RInfoCob/>");
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 0);
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for a prefix; the heading warnings may follow.
    EXPECT_EQ(r.out.rfind("warning: RCobDef.xml: row 251: the file holds 252 rows; the table shows the first 250 and OK "
                          "would drop the others\n",
                          0),
              0u)
        << r.out;
}

// What the catalogue says against a row: a fast-packet PGN received as a single frame (the gateway
// would keep 8 of its bytes), a single frame marked fast packet, a register past the PGN's length.
// Warnings all: the exit code stays 0, and failures are listed as before.
TEST_F(CheckCommand, CatalogueWarningsNameTheRowAndThePgn) {
    // The lower-case "y" in row 2 has to count as a set mark. Row 4 holds a PGN that the catalogue
    // does not describe, so neither the row nor its register may be warned of.
    write("RCobDef.xml", "<COBID>" + rx_row("127489", "1") +
                             "<row DataPage=\"0\" PGN=\"127250\" ID_DEV=\"2\" MultiFrame=\"N\" FastPacket=\"y\" "
                             "StartByte=\"1\" NByte=\"8\" Delete=\"N\" Mnemonic=\"\"/>" +
                             rx_row("59904", "3") + rx_row("127487", "4") + "</COBID>");
    // PosComp 5 is byte 5 in the low half, past the 3 bytes of PGN 59904. 524295 is 8 * 65536 + 7,
    // bytes 8 and 7 of the frame whose length is unknown.
    write("RInfoCob.xml", "<RInfoCob><row Index=\"9\" NrPdo=\"3\" PosComp=\"5\"/><row Index=\"10\" NrPdo=\"4\" "
                          "PosComp=\"524295\"/></RInfoCob>");
    write("TCobDef.xml", "<COBID><row Priority=\"3\" DP=\"0\" PGN=\"129029\" ID_DEV=\"35\" Trans_Prot=\"N\" "
                         "Fast_Prot=\"N\" Mnemonic=\"\"/></COBID>");
    // The transmit table now has one row, so the fixture's register for frame 2 would bring a
    // warning about a missing frame.
    write("TInfoCob.xml", "<TInfoCob/>");
    const fw::test::Tool_Run r = check();
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out,
              "warning: RCobDef.xml: row 1: PGN 127489 Engine Parameters, Dynamic is a fast-packet message of 26 "
              "bytes, but the row is marked neither fast packet nor transport protocol: the gateway keeps only its "
              "first 8 bytes\n"
              "warning: RCobDef.xml: row 2: PGN 127250 Vessel Heading is a single frame, but the row is marked fast "
              "packet\n"
              "warning: TCobDef.xml: row 1: PGN 129029 GNSS Position Data is a fast-packet message of variable length, but "
              "the row is marked neither fast packet nor transport protocol: the gateway keeps only its first 8 "
              "bytes\n"
              "warning: RInfoCob.xml: frame row 3: PGN 59904 ISO Request has 3 bytes, but the register with Index "
              "\"9\" takes byte 5 of the message\n" +
                  folder_.str() + ": every check passed\n");

    // A failure still fails, with the warnings of the other documents beside it.
    write("ParGen.xml", "<GeneralParameter><IDDev_Ser>0</IDDev_Ser></GeneralParameter>");
    const fw::test::Tool_Run failed = check();
    EXPECT_EQ(failed.exit_code, 1);
    // The failure comes first because ParGen.xml is the first document checked; "warning: " right
    // after it shows that the others were still looked at.
    EXPECT_EQ(failed.out.rfind("ParGen.xml: Error Modbus Slave!! ID Device must be between 1 and 247\nwarning: ", 0), 0u)
        << failed.out;
}

// Exit code 2 means that the check could not start, as against 1 for a configuration with
// failures. A folder that does not exist is such a case, while an empty one passes. An unknown
// language is refused here, where the language command falls back to English, and so is a name
// with path parts, even one that ends in a real language.
TEST_F(CheckCommand, BadArgumentsExit2) {
    EXPECT_EQ(fw::test::run_framewright({"check", folder_ / "missing"}).exit_code, 2);
    EXPECT_EQ(check({"--language", "Klingon"}).exit_code, 2);
    EXPECT_EQ(check({"--language", "../LANGUAGE/Italiano"}).exit_code, 2);
    EXPECT_EQ(fw::test::run_framewright({"check"}).exit_code, 2);
}

}  // namespace
