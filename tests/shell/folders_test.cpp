/*
 * Checks how the program's folders are created and how file paths are derived from them.
 * Setup_Folders fills the folder paths in a Comon and creates the folders under the given root,
 * here a temporary one. Set_Files then builds the document paths from Dir_Conf, so the tests set
 * Dir_Conf first and call it again after a change.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/temp_folder.h"
#include "UComon.h"
#include "file_io.h"

namespace {

namespace fs = std::filesystem;

TEST(Folders, CreatesTheMissingOnesAndKeepsWhatIsThere) {
    fw::test::Temp_Folder app;
    const std::string kept = app.write("LANGUAGE/Italiano.lng", "STR 0 = Inizio");
    fw::Comon comon;
    fw::Setup_Folders(comon, app.str());

    // Compared as paths, not strings, so a different but equivalent separator does not matter
    // here.
    EXPECT_EQ(fs::path(comon.Dir_App), app.path());
    EXPECT_EQ(fs::path(comon.Dir_Master), app.path() / "MASTER");
    EXPECT_EQ(fs::path(comon.Dir_Projects), app.path() / "PROJECTS");
    EXPECT_EQ(fs::path(comon.Dir_Language), app.path() / "LANGUAGE");
    for (const std::string& dir : {comon.Dir_Master, comon.Dir_Projects, comon.Dir_Language}) {
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
    }
    EXPECT_EQ(fw::test::read_bytes(kept), "STR 0 = Inizio");
    EXPECT_EQ(fs::path(comon.settings_file()), app.path() / "Framewright.xml");
}

// A folder that cannot be created is not reported; the paths are still set for later messages.
TEST(Folders, UncreatableFolderIsNotAnError) {
    fw::test::Temp_Folder app;
    // A file already holding the name keeps the folder from being created. PROJECTS must still
    // appear, so one failure may not end the set-up.
    app.write("MASTER", "a file where the folder should be");
    fw::Comon comon;
    fw::Setup_Folders(comon, app.str());
    EXPECT_FALSE(fs::is_directory(comon.Dir_Master));
    EXPECT_TRUE(fs::is_directory(comon.Dir_Projects));
}

// Qt hands the program's folder over with '/' on Windows too; messages show the paths made from
// it, so they must read with the system's own separator.
TEST(Folders, PathsMadeFromAFolderWrittenWithSlashesUseTheSystemsSeparator) {
    fw::test::Temp_Folder app;
    fw::Comon comon;
    fw::Setup_Folders(comon, app.path().generic_string());
    comon.Dir_Conf = fw::join_path(comon.Dir_Projects, "Boat");
    fw::Set_Files(comon);
    // The separator that must not appear: a backslash where the system uses '/', and '/' on
    // Windows.
    const char foreign = fs::path::preferred_separator == '/' ? '\\' : '/';
    for (const std::string& path : {comon.Dir_Master, comon.Dir_Projects, comon.Dir_Language, comon.settings_file(),
                                    comon.Dir_Conf, comon.File_ParGen, comon.File_TInfoCob}) {
        EXPECT_EQ(path.find(foreign), std::string::npos) << path;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(path.rfind(app.str(), 0), 0u) << path;
    }
    EXPECT_TRUE(fs::is_directory(comon.Dir_Projects));
}

TEST(Folders, DocumentPathsFollowTheOpenConfiguration) {
    fw::Comon comon;
    // With no configuration open the paths must stay empty; a bare "ParGen.xml" would point into
    // the working directory.
    fw::Set_Files(comon);
    EXPECT_EQ(comon.File_ParGen, "");
    EXPECT_EQ(comon.File_TInfoCob, "");

    comon.Dir_Conf = (fs::path("app") / "PROJECTS" / "Boat").string();
    fw::Set_Files(comon);
    const fs::path conf = comon.Dir_Conf;
    EXPECT_EQ(fs::path(comon.File_ParGen), conf / "ParGen.xml");
    EXPECT_EQ(fs::path(comon.File_RCobDef), conf / "RCobDef.xml");
    EXPECT_EQ(fs::path(comon.File_TCobDef), conf / "TCobDef.xml");
    EXPECT_EQ(fs::path(comon.File_RInfoCob), conf / "RInfoCob.xml");
    EXPECT_EQ(fs::path(comon.File_TInfoCob), conf / "TInfoCob.xml");
}

}  // namespace
