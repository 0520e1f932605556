// Whole-file reads and crash-safe writes: what they refuse, what they keep, what they leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../support/temp_folder.h"
#include "file_io.h"

namespace {

namespace fs = std::filesystem;
using fw::test::Temp_Folder;

TEST(ReadFile, ReadsTheWholeFile) {
    const Temp_Folder dir;
    const std::string bytes("\0\x01\xFF text\r\n", 10);
    const auto read = fw::read_file(dir.write("data.bin", bytes));
    ASSERT_TRUE(read) << read.message();
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
}

TEST(ReadFile, RefusesWhatIsNoRegularFileSayingWhereAndWhy) {
    const Temp_Folder dir;
    fs::create_directory(dir.path() / "folder.xml");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {dir / "folder.xml", "is a folder, not a file"},
        {dir / "missing.xml", "cannot open for reading"},
        {dir / "missing-folder/x.xml", "cannot open for reading"},
    };
    for (const Case& c : cases) {
        const auto read = fw::read_file(c.path);
        ASSERT_FALSE(read) << c.path;
        EXPECT_NE(read.message().find(c.path), std::string::npos) << read.message();
        EXPECT_NE(read.message().find(c.reason), std::string::npos) << read.message();
        EXPECT_FALSE(fw::check_regular_file(c.path)) << c.path;
    }
}

}  // namespace
