/*
 * Checks the functions behind a choice of languages: listing a folder's language files, finding a
 * flag picture, turning a file name into a language name, and splitting the list into pages. The
 * folder tests share a fixture that owns a temporary folder; each fills it with small files and
 * compares what the functions return. The page arithmetic touches no files and runs from a table
 * of cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "language_list.h"

namespace {

namespace fs = std::filesystem;

class LanguageFolder : public ::testing::Test {
protected:
    // The same line of text goes into the .bmp files too, so the flag tests depend on names and
    // presence, not on a real picture.
    void touch(const std::string& name) const { folder_.write(name, "STR 0 = x\n"); }
    std::string dir() const { return folder_.str(); }
    fw::test::Temp_Folder folder_;
    // Must stay below folder_: members are built in declaration order, and path() needs a finished
    // folder_.
    const fs::path& dir_ = folder_.path();
};

TEST_F(LanguageFolder, ListsWritableLanguageFilesSortedIgnoringCase) {
    for (const char* name : {"italiano.lng", "English.lng", "Deutsch.lng", "ReadOnly.lng", "notes.txt", "English.bmp",
                             "lng", ".lng"}) {
        touch(name);
    }
    fs::create_directory(dir_ / "Folder.lng");
    fs::permissions(dir_ / "ReadOnly.lng", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(fw::Language_Files(dir()), (std::vector<std::string>{"Deutsch.lng", "English.lng", "italiano.lng"}));
}

// The loader opens "<name>.lng": an extension in other capitals is offered exactly where that name
// reaches the file, as on Windows (and under Wine), and not where the file system tells case apart.
TEST_F(LanguageFolder, ExtensionInCapitalsIsListedWhereTheFileSystemIgnoresCase) {
    touch("Probe.txt");
    // Asks the file system itself, since the answer depends on where the temporary folder lies and
    // not just on the platform.
    const bool ignores_case = fs::exists(dir_ / "PROBE.TXT");
    touch("Espanol.LNG");
    touch("Francais.Lng");
    touch("Italiano.lng");
    const std::vector<std::string> expected =
        ignores_case ? std::vector<std::string>{"Espanol.LNG", "Francais.Lng", "Italiano.lng"}
                     : std::vector<std::string>{"Italiano.lng"};
    EXPECT_EQ(fw::Language_Files(dir()), expected) << (ignores_case ? "case ignored" : "case told apart");
}

// Where case is told apart, "Deutsch.LNG" beside "Deutsch.lng" is a second file the loader never
// opens: the language is offered once.
TEST_F(LanguageFolder, LanguageIsOfferedOnceWhateverOtherFilesDifferInCase) {
    touch("Deutsch.lng");
    // Where case is ignored both names mean one file, so there is no second file to create.
    if (!fs::exists(dir_ / "DEUTSCH.lng")) touch("Deutsch.LNG");
    EXPECT_EQ(fw::Language_Files(dir()), (std::vector<std::string>{"Deutsch.lng"}));
}

TEST_F(LanguageFolder, MissingFolderListsNothing) { EXPECT_TRUE(fw::Language_Files(dir() + "/gone").empty()); }

TEST_F(LanguageFolder, FlagFallsBackToDefaultThenToNone) {
    // The steps build on one another: each touch adds a better match to the same folder, so their
    // order matters.
    EXPECT_EQ(fw::Flag_File(dir(), "Deutsch"), "");
    touch("DefaultFlag.bmp");
    EXPECT_EQ(fw::Flag_File(dir(), "Deutsch"), (dir_ / "DefaultFlag.bmp").string());
    touch("Deutsch.bmp");
    EXPECT_EQ(fw::Flag_File(dir(), "Deutsch"), (dir_ / "Deutsch.bmp").string());
}

TEST(LanguageName, IsTheFileNameWithoutExtension) {
    EXPECT_EQ(fw::Language_Of_File("Italiano.lng"), "Italiano");
    // Just the last extension goes; earlier dots belong to the name.
    EXPECT_EQ(fw::Language_Of_File("Simplified.Chinese.lng"), "Simplified.Chinese");
}

struct PageCase {
    int page;
    int files;
    fw::Lang_Page expected;  // pages, first, count, prev, next
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << "page " << c.page << " of " << c.files << " files"; }

class LangPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(LangPages, SlotsAndButtons) {
    const fw::Lang_Page got = fw::Lang_Page_Of(GetParam().page, GetParam().files);
    const fw::Lang_Page& want = GetParam().expected;
    EXPECT_EQ(got.pages, want.pages);
    EXPECT_EQ(got.first, want.first);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.prev_visible, want.prev_visible);
    EXPECT_EQ(got.next_visible, want.next_visible);
}

// Pages count from 1, first from 0, and a page holds six files. For page 3 of 13 files: 13 / 6
// rounded up gives 3 pages, first is (3 - 1) * 6 = 12, and 13 - 12 leaves a count of 1.
INSTANTIATE_TEST_SUITE_P(
    Table, LangPages,
    ::testing::Values(PageCase{1, 0, {0, 0, 0, false, true}},    // page 1 of 0: Next shows but leads nowhere
                      PageCase{1, 1, {1, 0, 1, false, false}},
                      PageCase{1, 6, {1, 0, 6, false, false}},
                      PageCase{1, 7, {2, 0, 6, false, true}},
                      PageCase{2, 7, {2, 6, 1, true, false}},
                      PageCase{2, 13, {3, 6, 6, true, true}},
                      PageCase{3, 13, {3, 12, 1, true, false}},
                      PageCase{2, 12, {2, 6, 6, true, false}}));

}  // namespace
