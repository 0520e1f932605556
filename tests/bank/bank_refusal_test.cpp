// Builds that must not reach the device: each is refused with a message that says what and where,
// and the image saved by the last good build stays as it was.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "USaveBincc.h"
#include "bank_fixture.h"

namespace {

using namespace bank_test;
using fw::bank::Bank_Builder;

// Joins n copies of a row, and gives an empty string when n is zero or less.
std::string repeat(int n, const std::string& row) {
    std::string text;
    for (int i = 0; i < n; ++i) text += row;
    return text;
}

// Wraps n equal rows in one element, to push a table past its limit without a huge literal. The
// element need not be the document root: the transmit map case puts a Rows element made here
// inside TInfoCob.
std::string many_rows(const char* root, int n, const std::string& row) {
    return std::string("<") + root + ">" + repeat(n, row) + "</" + root + ">";
}

// One broken document and what the refusal must say about it. The document replaces the named file
// in an otherwise valid project, and each of message_parts has to occur somewhere in the message,
// in any order. The name becomes part of the test's name, so it must be unique and use letters and
// digits.
struct RefusalCase {
    const char* name;
    const char* file;
    std::string document;
    std::vector<std::string> message_parts;
};

// Case names instead of the struct's bytes in ctest's list.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusedBuild : public ProjectFolder, public ::testing::WithParamInterface<RefusalCase> {
protected:
    // A small valid project, built and saved once: the image a refused build must leave alone.
    void save_good_image() {
        write_pargen({{"BaudRateCAN", "6"}});
        write_rcobdef({rx_frame_row("127250", "1"), rx_frame_row("127251", "1")});
        write_tcobdef({tx_frame_row("2", "127250", "35"), tx_frame_row("2", "127251", "35")});
        write_rinfocob({map_row("1", "1", "2")});
        write_tinfocob({tx_map_row("2", "1", "2", "0")});
        // This builder is local, so what outlasts the function is the saved file and its copy in
        // old_image_. The refused build later starts with a fresh builder.
        Bank_Builder good;
        ASSERT_TRUE(good.Build_Bank(fw::Configuration_Files::in(dir())));
        ASSERT_TRUE(good.Save_Bank(dir()));
        old_image_ = read_bytes(bank_file());
        ASSERT_EQ(old_image_.size(), image_size);
    }
    // The bytes of the last good image, read from disk, for comparison after the refused build.
    std::vector<std::uint8_t> old_image_;
};

// Saves a good image, breaks one document, and then checks the three things a refusal owes its
// caller: a message that locates the problem, no image left in the builder, and an untouched file
// on disk.
TEST_P(RefusedBuild, SaysWhatAndWhereAndLeavesTheOldImage) {
    save_good_image();
    const RefusalCase& c = GetParam();
    // Just one file is replaced. The rest of the project was built successfully a moment ago, so
    // the refusal must come from this document.
    write_text(c.file, c.document);

    Bank_Builder builder;
    const fw::Result built = builder.Build_Bank(fw::Configuration_Files::in(dir()));
    ASSERT_FALSE(built);
    for (const std::string& part : c.message_parts) EXPECT_NE(built.message().find(part), std::string::npos)
        << "\"" << part << "\" missing from: " << built.message();
    // No half-built image may stay in the builder, where a later save could pick it up.
    EXPECT_TRUE(builder.image().empty());

    // Saving is tried on purpose, as a caller that ignores the failed build would do. It has to
    // fail and leave the earlier image byte for byte as it was.
    const fw::Result saved = builder.Save_Bank(dir());
    EXPECT_FALSE(saved) << "a refused build must not be saved";
    EXPECT_EQ(read_bytes(bank_file()), old_image_);
}

// A valid row: StartByte and NByte may be empty because MultiFrame is N. The case without a source
// address puts it first, so that the message has to name row 2 and not simply the first row.
const std::string rx_row_xml =
    R"(<row DataPage="0" PGN="127250" ID_DEV="1" MultiFrame="N" FastPacket="N" StartByte="" NByte="" Delete="N"/>)";
const std::string tx_row_xml = R"(<row Priority="2" DP="0" PGN="127250" ID_DEV="1"/>)";

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBuild,
    ::testing::Values(
        RefusalCase{"ParGenNotWellFormed", "ParGen.xml", "<GeneralParameter>\n<BaudRateCAN>5</Baud>", {"ParGen.xml", "line 2"}},
        RefusalCase{"ParGenEmptyFile", "ParGen.xml", "", {"ParGen.xml"}},
        RefusalCase{"RCobDefNotWellFormed", "RCobDef.xml", "<COBID>\n\n<row PGN=\"1></COBID>", {"RCobDef.xml", "line 3"}},
        RefusalCase{"ReceiveRowWithoutSourceAddress",
                    "RCobDef.xml",
                    "<COBID>" + rx_row_xml +
                        R"(<row DataPage="0" PGN="127250" MultiFrame="N" FastPacket="N" Delete="N"/></COBID>)",
                    {"RCobDef.xml", "row 2", "ID_DEV"}},
        RefusalCase{"MultiPacketRowWithoutNByte",
                    "RCobDef.xml",
                    R"(<COBID><row DataPage="0" PGN="126996" ID_DEV="1" MultiFrame="Y" FastPacket="N" StartByte="1" Delete="N"/></COBID>)",
                    {"RCobDef.xml", "row 1", "NByte"}},
        RefusalCase{"ReceiveRowWithoutDelete",
                    "RCobDef.xml",
                    R"(<COBID><row DataPage="0" PGN="126996" ID_DEV="1" MultiFrame="N" FastPacket="N"/></COBID>)",
                    {"RCobDef.xml", "row 1", "Delete"}},
        RefusalCase{"TransmitRowWithoutPriority",
                    "TCobDef.xml",
                    R"(<COBID><row DP="0" PGN="127250" ID_DEV="1"/></COBID>)",
                    {"TCobDef.xml", "row 1", "Priority"}},
        RefusalCase{"MapRowNamingAFrameWithoutIndex",
                    "RInfoCob.xml",
                    R"(<RInfoCob><row Index="1" NrPdo="1" PosComp="1"/><row NrPdo="2" PosComp="1"/></RInfoCob>)",
                    {"RInfoCob.xml", "row 2", "Index"}},
        RefusalCase{"TransmitMapVersion2WithoutRows",
                    "TInfoCob.xml",
                    R"(<TInfoCob><Version Index="2"/><row Index="1" NrPdo="1" PosComp="1"/></TInfoCob>)",
                    {"TInfoCob.xml", "Rows"}},
        RefusalCase{"TInfoCobNotWellFormed", "TInfoCob.xml", "<TInfoCob><Version Index=2/></TInfoCob>",
                    {"TInfoCob.xml", "line 1"}},
        RefusalCase{"TooManyReceiveFrames", "RCobDef.xml", many_rows("COBID", 257, rx_row_xml),
                    {"RCobDef.xml", "257", "256"}},
        RefusalCase{"TooManyTransmitFrames", "TCobDef.xml", many_rows("COBID", 300, tx_row_xml),
                    {"TCobDef.xml", "300", "256"}},
        RefusalCase{"TooManyReceiveRegisters", "RInfoCob.xml",
                    many_rows("RInfoCob", 4097, R"(<row Index="1" NrPdo="1" PosComp="1"/>)"),
                    {"RInfoCob.xml", "4097", "4096"}},
        RefusalCase{"TooManyTransmitRegisters", "TInfoCob.xml",
                    R"(<TInfoCob><Version Index="2"/>)" +
                        many_rows("Rows", 5000, R"(<row Index="1" NrPdo="2" PosComp="1" Write_J1939="0"/>)") +
                        "</TInfoCob>",
                    {"TInfoCob.xml", "5000", "4096"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The project has one receive frame, so NrPdo 7 names none, and such a row is skipped even though
// it has no Index. The document holds 4106 rows but takes 4096 entries, exactly the limit. A check
// on the plain row count would refuse it.
TEST_F(ProjectFolder, RowsNamingNoFrameDoNotCountAgainstTheLimit) {
    write_rcobdef({rx_frame_row("127250", "1")});
    // 4096 rows that take entries and 10 that name no frame.
    write_text("RInfoCob.xml", "<RInfoCob>" + repeat(10, R"(<row NrPdo="7"/>)") +
                                   repeat(4096, R"(<row Index="1" NrPdo="1" PosComp="1"/>)") + "</RInfoCob>");
    Bank_Builder builder;
    const fw::Result r = builder.Build_Bank(fw::Configuration_Files::in(dir()));
    ASSERT_TRUE(r) << r.message();
    EXPECT_EQ(builder.general().rx_register_count, 4096u);
}

TEST_F(ProjectFolder, SaveBankReportsAFileThatCannotBeWritten) {
    Bank_Builder builder;
    ASSERT_TRUE(builder.Build_Bank(fw::Configuration_Files::in(dir())));
    // The folder takes the image's own name and is not empty, so a file cannot simply be put in
    // its place.
    fs::create_directories(bank_file() / "in_the_way");  // a folder where the file should go
    const fw::Result saved = builder.Save_Bank(dir());
    ASSERT_FALSE(saved);
    EXPECT_NE(saved.message().find("bank.bin"), std::string::npos) << saved.message();
    EXPECT_TRUE(fs::is_directory(bank_file()));
    // The one entry expected in bin is the blocking folder itself. A second one would be a
    // leftover from the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "bin"), fs::directory_iterator{}), 1)
        << "no temporary file is left beside the image";
}

TEST_F(ProjectFolder, SaveBankMakesTheBinFolderAgainAndReplacesTheOldFile) {
    // Without the folder, the first save below has to create it before it can write the image.
    fs::remove_all(dir_ / "bin");
    Bank_Builder builder;
    ASSERT_TRUE(builder.Build_Bank(fw::Configuration_Files::in(dir())));
    ASSERT_TRUE(builder.Save_Bank(dir()));
    ASSERT_EQ(read_bytes(bank_file()).size(), image_size);

    // The second round uses the same builder with a changed document, so it shows that building
    // again replaces the earlier result and that saving overwrites an existing file.
    write_rcobdef({rx_frame_row("127250", "1")});
    ASSERT_TRUE(builder.Build_Bank(fw::Configuration_Files::in(dir())));
    ASSERT_TRUE(builder.Save_Bank(dir()));
    const Image img{read_bytes(bank_file())};
    // The new row's PGN 127250 is 0x1F112 and its address is 1, so this identifier proves that the
    // file holds the second build.
    EXPECT_EQ(img.u32(rx_frame(0)), 0x01F11201u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "bin"), fs::directory_iterator{}), 1)
        << "no temporary file is left beside the image";
}

// A builder that has built nothing must report failure and also create no file, since an empty
// bank.bin could be taken for an image.
TEST_F(ProjectFolder, NothingIsSavedBeforeTheFirstBuild) {
    Bank_Builder builder;
    EXPECT_FALSE(builder.Save_Bank(dir()));
    EXPECT_FALSE(fs::exists(bank_file()));
}

}  // namespace
