// The configuration folder rules on their own, as the console and the dialogs use them.
#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <fstream>

#include "configurations.h"
#include "file_io.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a root holding an empty PROJECTS folder, so a listing shows just what the test
// itself made.
class Configuration_Folders : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock count and the test name keep repeated or parallel runs out of each other's
        // folders.
        root_ = fs::temp_directory_path() /
                ("fw_conf_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "PROJECTS");
    }
    // Runs after a failed assertion as well, so no folder is left behind.
    void TearDown() override { fs::remove_all(root_); }
    std::string projects() const { return (root_ / "PROJECTS").string(); }
    fs::path root_;
};

TEST_F(Configuration_Folders, MissingProjectsFolderIsRefusedByTheFileSystemWithText105) {
    // Both NO_SUCH and the PROJECTS below it are missing. The refusal must name the path and must
    // not create the parent on the way.
    const std::string missing = (root_ / "NO_SUCH" / "PROJECTS").string();
    const fw::New_Configuration made = fw::Create_Configuration(missing, "Boat");
    EXPECT_EQ(made.error_text, fw::Text_Name_Not_Valid);
    EXPECT_NE(made.reason.find(missing), std::string::npos) << made.reason;
    EXPECT_FALSE(fs::exists(root_ / "NO_SUCH"));
}

TEST_F(Configuration_Folders, CreatedConfigurationHasItsBinFolder) {
    const fw::New_Configuration made = fw::Create_Configuration(projects(), "Boat");
    ASSERT_TRUE(made.ok()) << made.reason;
    EXPECT_EQ(made.Dir_Conf, fw::join_path(projects(), "Boat"));
    EXPECT_TRUE(fs::is_directory(root_ / "PROJECTS" / "Boat" / "bin"));
}

// Windows drops a blank or full stop at the end of a folder name: the folder made would not be the
// one Dir_Conf names. Such names are refused as not valid, and nothing is created.
TEST_F(Configuration_Folders, NamesWindowsWouldAlterAreRefusedWithText105) {
    struct Case {
        const char* name;
        bool created;
    };
    // The first two rows are refused: each name ends in a blank or full stop, or consists of
    // nothing else. The last row shows that the same characters are accepted at the start or in
    // the middle.
    const Case cases[] = {
        {"Boat ", false},   {"Boat.", false},   {"Boat. ", false}, {"Boat .", false},
        {".", false},       {"..", false},      {" ", false},      {"...", false},
        {" Boat", true},    {"Boat.v2", true},  {"My Boat", true}, {".Boat", true},
    };
    for (const Case& c : cases) {
        const fw::New_Configuration made = fw::Create_Configuration(projects(), c.name);
        EXPECT_EQ(made.ok(), c.created) << '"' << c.name << '"';
        // The name check alone must agree with what creation does, since callers can use either.
        EXPECT_EQ(fw::Is_Valid_Configuration_Name(c.name), c.created) << '"' << c.name << '"';
        if (c.created) {
            EXPECT_EQ(made.Dir_Conf, fw::join_path(projects(), c.name));
            // Finding the name in the listing shows that the folder on disk bears the name that
            // was asked for.
            EXPECT_GE(fw::Search_Open_Conf(fw::List_Configurations(projects()), c.name), 0) << c.name;
        } else {
            EXPECT_EQ(made.error_text, fw::Text_Name_Not_Valid) << '"' << c.name << '"';
        }
    }
    // Exactly the four accepted names: a refused one that had left a folder would show up here.
    // The blank sorts before the full stop, and both before the letters.
    EXPECT_EQ(fw::List_Configurations(projects()), (std::vector<std::string>{" Boat", ".Boat", "Boat.v2", "My Boat"}));
}

TEST_F(Configuration_Folders, ListHoldsFoldersOnlySortedWithoutRegardToCase) {
    // In plain byte order the capitals would come first: Bravo, Charlie, alpha, delta.
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie"}) fs::create_directory(root_ / "PROJECTS" / name);
    // Would head the list if files were not left out.
    std::ofstream(root_ / "PROJECTS" / "Aardvark.xml") << "<x/>";
    EXPECT_EQ(fw::List_Configurations(projects()), (std::vector<std::string>{"alpha", "Bravo", "Charlie", "delta"}));
    // A missing projects folder gives an empty list, not an error.
    EXPECT_TRUE(fw::List_Configurations((root_ / "NO_SUCH").string()).empty());
}

TEST(Configuration_Names, SearchIgnoresTheCaseOfAToZOnly) {
    // Entries 1 and 2 differ only in case, so they show which one a search returns.
    const std::vector<std::string> SL = {"Alpha", "BOAT_b", "boat_B", "\xC3\x89t\xC3\xA9"};  // "Été"
    struct Case {
        const char* snc;
        int index;
    };
    // Both spellings of boat_b give 1, the first match. "Alph" shows that a beginning is not
    // enough. The accented letters differ in their second byte, 0x89 against 0xA9; that is the
    // same 0x20 that separates A from a, yet they must not match.
    const Case cases[] = {
        {"alpha", 0}, {"boat_b", 1}, {"BOAT_B", 1}, {"Alph", -1}, {"", -1},
        {"\xC3\x89t\xC3\xA9", 3},
        {"\xC3\xA9t\xC3\xA9", -1},  // "été": accented capitals are not folded
    };
    for (const Case& c : cases) EXPECT_EQ(fw::Search_Open_Conf(SL, c.snc), c.index) << c.snc;
}

TEST(Configuration_Names, CurrentNameIsThePartAfterTheProjectsFolder) {
    const std::string projects = fw::join_path("/app", "PROJECTS");
    EXPECT_EQ(fw::Current_Conf_Name(projects, fw::join_path(projects, "My Boat")), "My Boat");
    EXPECT_EQ(fw::Current_Conf_Name(projects, ""), "");
    // A folder outside the projects folder gives no name, even though its last part looks like
    // one.
    EXPECT_EQ(fw::Current_Conf_Name(projects, fw::join_path("/elsewhere", "My Boat")), "");
}

}  // namespace
