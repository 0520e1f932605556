/*
 * Writes parameter and row documents, compares the bytes on disk with the expected text and reads
 * them back through Document::load. Loading is checked for good, hand-edited, malformed and
 * missing files and for a folder in the file's place; exists() and parsed() together tell these
 * outcomes apart. The last tests make writes fail and check that the earlier content survives and
 * no temporary file remains. Each test works in its own folder, which SetUp empties first and
 * TearDown removes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "document.h"
#include "file_io.h"

namespace {

namespace fs = std::filesystem;

class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fw_doc_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The seed can be the same in two runs, and so can the folder name. What an aborted run
        // left there has to go first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) {
        // Binary mode keeps Windows from translating line ends, which would spoil the exact
        // comparisons.
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test loads it.
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    fs::path dir_;
};

TEST_F(DocumentFiles, ParameterDocumentIsWrittenExactlyAndReadBack) {
    const std::string file = path("ParGen.xml");
    ASSERT_TRUE(fw::doc::write_parameters(file, "GeneralParameter", {{"BaudRateCAN", "5"}, {"TimeOut_Data", "0x1F"}, {"Empty", ""}}));
    // The text is compared whole: no line breaks, an empty value as a pair of tags, and the
    // version comment after the root element.
    EXPECT_EQ(read(file),
              "<GeneralParameter><BaudRateCAN>5</BaudRateCAN><TimeOut_Data>0x1F</TimeOut_Data><Empty></Empty>"
              "</GeneralParameter><!--SW_VERSION = 1.000-->");

    const auto d = fw::doc::Document::load(file);
    ASSERT_TRUE(d.exists());
    ASSERT_TRUE(d.parsed()) << d.error();
    // The value comes back as the text that was typed; 0x1F is not turned into a number.
    EXPECT_EQ(d.parameter("TimeOut_Data"), "0x1F");
    EXPECT_EQ(d.parameter("Empty"), "");
    // An absent parameter gives nullopt, whereas the empty one above gives an empty text. Callers
    // can tell the two apart.
    EXPECT_EQ(d.parameter("Missing"), std::nullopt);
}

TEST_F(DocumentFiles, RowDocumentKeepsAttributeOrderAndTextsAsTyped) {
    const std::string file = path("RCobDef.xml");
    ASSERT_TRUE(fw::doc::write_rows(file, "COBID",
                                    {{{"PGN", "0x1F"}, {"ID_DEV", "7"}, {"Mnemonic", "a<b & \"c\""}},
                                     {{"PGN", "130816"}, {"ID_DEV", ""}, {"Mnemonic", "è"}}}));
    // The quote, the ampersand and the less-than sign are escaped. The accented letter stays as
    // its two UTF-8 bytes, C3 A8, instead of becoming a character reference.
    EXPECT_EQ(read(file),
              "<COBID><row PGN=\"0x1F\" ID_DEV=\"7\" Mnemonic=\"a&lt;b &amp; &quot;c&quot;\"/>"
              "<row PGN=\"130816\" ID_DEV=\"\" Mnemonic=\"\xC3\xA8\"/></COBID><!--SW_VERSION = 1.000-->");

    const auto d = fw::doc::Document::load(file);
    const auto rows = d.rows();
    ASSERT_EQ(rows.size(), 2u);
    // Rows are numbered from 1, while the vector counts from 0.
    EXPECT_EQ(rows[0].number(), 1);
    EXPECT_EQ(rows[0].attribute("Mnemonic"), "a<b & \"c\"");
    EXPECT_EQ(rows[1].attribute("PGN"), "130816");
    EXPECT_EQ(rows[1].attribute("Missing"), std::nullopt);
}

TEST_F(DocumentFiles, EmptyRowDocumentReadsAsNoRows) {
    const std::string file = path("TCobDef.xml");
    ASSERT_TRUE(fw::doc::write_rows(file, "COBID", {}));
    // A root without rows closes itself, unlike an empty parameter, which keeps both tags.
    EXPECT_EQ(read(file), "<COBID/><!--SW_VERSION = 1.000-->");
    EXPECT_TRUE(fw::doc::Document::load(file).rows().empty());
}

TEST_F(DocumentFiles, MissingRequiredAttributeNamesFileRowAndAttribute) {
    const std::string file = path("RCobDef.xml");
    // The second row has an attribute, but not the required one, so the error must point at row 2
    // and not at the file in general.
    write(file, "<COBID><row PGN=\"1\"/><row ID_DEV=\"2\"/></COBID>");
    const auto rows = fw::doc::Document::load(file).rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].required("PGN"));
    const auto missing = rows[1].required("PGN");
    ASSERT_FALSE(missing);
    // The user has to find the place by hand, so the message must hold the path, the row counted
    // from 1 and the attribute name in quotes.
    EXPECT_NE(missing.message().find(file), std::string::npos) << missing.message();
    EXPECT_NE(missing.message().find("row 2"), std::string::npos) << missing.message();
    EXPECT_NE(missing.message().find("\"PGN\""), std::string::npos) << missing.message();
}

TEST_F(DocumentFiles, HandEditedLayoutReadsTheSame) {
    const std::string file = path("RCobDef.xml");
    // Has what an editor may add: a declaration, a comment before the root, CRLF line ends, and
    // indents of blanks and tabs.
    write(file,
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- edited by hand -->\r\n<COBID>\r\n"
          "  <row PGN=\"1\"/>\r\n\t<row PGN=\"2\"/>\r\n</COBID>\r\n<!--SW_VERSION = 1.000-->\r\n");
    const auto d = fw::doc::Document::load(file);
    ASSERT_TRUE(d.parsed()) << d.error();
    // The comment ahead of the root element must not be taken for the root.
    EXPECT_EQ(std::string(d.root().name()), "COBID");
    const auto rows = d.rows();
    // The white space between the elements must not count as rows.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].attribute("PGN"), "2");
}

TEST_F(DocumentFiles, MalformedFileReportsPathAndLine) {
    const std::string file = path("ParGen.xml");
    write(file, "<GeneralParameter>\n<BaudRateCAN>5</BaudRateCAN>\n<Oops>\n</GeneralParameter>");
    const auto d = fw::doc::Document::load(file);
    EXPECT_TRUE(d.exists());
    ASSERT_FALSE(d.parsed());
    EXPECT_NE(d.error().find(file + ": line 4"), std::string::npos) << d.error();
}

TEST_F(DocumentFiles, MissingFileIsAnEmptyDocument) {
    const auto d = fw::doc::Document::load(path("nothing.xml"));
    EXPECT_FALSE(d.exists());
    // A missing file counts as parsed, so exists() is what separates it from a document that is
    // there but empty.
    EXPECT_TRUE(d.parsed());
    EXPECT_TRUE(d.rows().empty());
    EXPECT_EQ(d.parameter("BaudRateCAN"), std::nullopt);
}

TEST_F(DocumentFiles, FolderInPlaceOfTheFileIsAnErrorNotAnEmptyDocument) {
    fs::create_directory(dir_ / "RCobDef.xml");
    const auto d = fw::doc::Document::load(path("RCobDef.xml"));
    // Something is there under that name, so exists() is true and the failure shows in parsed().
    // rows() can still be called and is empty.
    EXPECT_TRUE(d.exists());
    ASSERT_FALSE(d.parsed());
    EXPECT_NE(d.error().find(path("RCobDef.xml") + ": is a folder"), std::string::npos) << d.error();
    EXPECT_TRUE(d.rows().empty());
}

TEST_F(DocumentFiles, FailedWriteKeepsThePreviousFile) {
    // A read-only file is refused for every user, root and Windows' administrators included.
    const std::string file = path("ParGen.xml");
    ASSERT_TRUE(fw::doc::write_parameters(file, "GeneralParameter", {{"A", "1"}}));
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const fw::Result r = fw::doc::write_parameters(file, "GeneralParameter", {{"A", "2"}});
    // Write permission comes back before the checks, because Windows does not delete a read-only
    // file and TearDown has to remove the folder.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(r);
    EXPECT_NE(r.message().find(file), std::string::npos) << r.message();
    // The old value 1 is still readable, so the refused write neither emptied nor replaced the
    // file.
    EXPECT_EQ(fw::doc::Document::load(file).parameter("A"), "1");
}

TEST_F(DocumentFiles, WriteThatCannotTakeItsPlaceLeavesNothingBehind) {
    // A missing project folder fails the write, a folder in the document's place fails the rename.
    fs::create_directories(dir_ / "RCobDef.xml" / "inside");
    // The folder "gone" does not exist, so nothing can be written in it. RCobDef.xml is a folder
    // made non-empty by "inside", so a file cannot be renamed over it.
    for (const char* name : {"gone/ParGen.xml", "RCobDef.xml"}) {
        const std::string file = path(name);
        const fw::Result r = fw::doc::write_parameters(file, "GeneralParameter", {{"A", "2"}});
        ASSERT_FALSE(r) << name;
        EXPECT_NE(r.message().find(file), std::string::npos) << r.message();
    }
    // The iterator does not descend, so the one entry is the RCobDef.xml folder itself. A second
    // would be a leftover temporary file or a newly created "gone".
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1) << "a temporary file was left";
    // The folder that stood in the way must keep its content after the failed rename.
    EXPECT_TRUE(fs::is_directory(dir_ / "RCobDef.xml" / "inside"));
}

}  // namespace
