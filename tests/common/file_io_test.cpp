// Whole-file reads and crash-safe writes: what they refuse, what they keep, what they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "file_io.h"

namespace {

namespace fs = std::filesystem;
using fw::test::Temp_Folder;

// The file begins with a NUL and holds a CR LF, so a reader that treats it as a C string or opens
// it in text mode on Windows gives back fewer bytes and fails.
TEST(ReadFile, ReadsTheWholeFile) {
    const Temp_Folder dir;
    // The length 10 is given because the constructor without it would stop at the leading NUL. It
    // counts NUL, 0x01, 0xFF, a blank, four letters, CR and LF.
    const std::string bytes("\0\x01\xFF text\r\n", 10);
    const auto read = fw::read_file(dir.write("data.bin", bytes));
    // Stops the test here on a failed read, since the next line dereferences the result.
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
    // A folder gets a reason of its own, because opening one fails differently from system to
    // system. The last two cases differ in what is absent, the file alone or its folder too, yet
    // share one reason.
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
        // The check that reads nothing must agree with the reader on each of these paths.
        EXPECT_FALSE(fw::check_regular_file(c.path)) << c.path;
    }
}

// Names in the folder, sorted.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted to compare with a fixed
    // list. It does not descend: a subfolder shows up as one name.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteFileAtomic, ReplacesTheWholeFileAndLeavesNothingElse) {
    const Temp_Folder dir;
    // The old text is longer than the new one on purpose: writing "new" over it without cutting
    // the file would leave "newonger previous text".
    const std::string file = dir.write("ParGen.xml", "a longer previous text");
    ASSERT_TRUE(fw::write_file_atomic(file, std::string_view("new")));
    EXPECT_EQ(fw::test::read_bytes(file), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

TEST(WriteFileAtomic, ReadOnlyFileIsRefusedAndKept) {
    const Temp_Folder dir;
    const std::string file = dir.write("ParGen.xml", "previous");
    // On POSIX a rename over a read-only file needs write permission on the folder alone, so it
    // would succeed here. The refusal therefore has to come from looking at the file itself.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const fw::Result r = fw::write_file_atomic(file, std::string_view("new"));
    // Write permission comes back before the first ASSERT, which may leave the test early: a file
    // still read-only resists deletion on Windows.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find(file), std::string::npos) << r.message();
    EXPECT_NE(r.message().find("read-only"), std::string::npos) << r.message();
    EXPECT_EQ(fw::test::read_bytes(file), "previous");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"ParGen.xml"});
}

TEST(WriteFileAtomic, RenameThatFailsLeavesNoTemporaryFile) {
    // A folder that is not empty cannot be replaced by a file, on any system and for any user.
    const Temp_Folder dir;
    // Writing a file inside makes "bank.bin" a folder that is not empty.
    dir.write("bank.bin/inside", "x");
    const std::string target = dir / "bank.bin";
    const fw::Result r = fw::write_file_atomic(target, std::string_view("image"));
    ASSERT_FALSE(r);
    // The message shows that the write got as far as the replacing step, which is where a finished
    // temporary file would be left lying about.
    EXPECT_NE(r.message().find(target + ": cannot replace the file"), std::string::npos) << r.message();
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"bank.bin"});
    EXPECT_EQ(names_in(dir.path() / "bank.bin"), std::vector<std::string>{"inside"});
}

TEST(WriteFileAtomic, TemporaryFilesAKilledWriteLeftAreClearedByTheNextWriteOfThatFile) {
    const Temp_Folder dir;
    const std::string file = dir.write("RCobDef.xml", "previous");
    // Leftovers have the target's name, ".tmp", digits, a dash and digits; the digits vary in
    // length, so both a short and a long form are tried.
    for (const char* name : {"RCobDef.xml.tmp123-0", "RCobDef.xml.tmp99887766-12"}) dir.write(name, "half");
    // Names the writer never makes stay, as do another file's leftovers.
    for (const char* name : {"RCobDef.xml.tmp-notes", "RCobDef.xml.tmp1-", "RCobDef.xml.tmp1-2.bak", "TCobDef.xml.tmp1-2"}) {
        // The first name has no digits before the dash, the second none after it, the third goes
        // on after the digits, and the fourth has the right shape but belongs to TCobDef.xml.
        dir.write(name, "kept");
    }
    ASSERT_TRUE(fw::write_file_atomic(file, std::string_view("new")));
    EXPECT_EQ(fw::test::read_bytes(file), "new");
    // Sorted by byte, "-" comes before "1", hence ".tmp-notes" first. The extra parentheses keep
    // the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"RCobDef.xml", "RCobDef.xml.tmp-notes", "RCobDef.xml.tmp1-",
                                                               "RCobDef.xml.tmp1-2.bak", "TCobDef.xml.tmp1-2"}));
}

TEST(FileSnapshot, PutsBackTheBytesOrTheAbsenceOfAFile) {
    const Temp_Folder dir;
    const std::string kept = dir.write("RCobDef.xml", std::string("before\0\xff", 8));
    const std::string absent = dir / "RInfoCob.xml";
    const auto kept_before = fw::File_Snapshot::take(kept);
    // Taking a snapshot of a file that does not exist succeeds and records the absence; restoring
    // it then removes whatever was made there since.
    const auto absent_before = fw::File_Snapshot::take(absent);
    ASSERT_TRUE(kept_before && absent_before);
    dir.write("RCobDef.xml", "after, and longer");
    dir.write("RInfoCob.xml", "made since");

    ASSERT_TRUE(kept_before.value().restore());
    ASSERT_TRUE(absent_before.value().restore());
    EXPECT_EQ(fw::test::read_bytes(kept), std::string("before\0\xff", 8));
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"RCobDef.xml"});
}

TEST(FileSnapshot, AFileThatCannotBeReadIsNoSnapshot) {
    const Temp_Folder dir;
    // A path that exists but cannot be read must fail rather than count as absent, because
    // restoring an absence deletes the file.
    fs::create_directories(dir.path() / "RCobDef.xml");
    const auto taken = fw::File_Snapshot::take(dir / "RCobDef.xml");
    ASSERT_FALSE(taken);
    EXPECT_NE(taken.message().find("RCobDef.xml"), std::string::npos) << taken.message();
}

TEST(Utf8, OnlyWellFormedTextPasses) {
    struct Case {
        const char* what;
        std::string text;
        bool utf8;
    };
    // The overlong forms C0 AF and E0 80 AF both decode to 0x2F, the slash, which fits in one
    // byte. ED A0 80 gives U+D800, the first surrogate, and F4 90 80 80 gives U+110000, one past
    // the accepted F4 8F BF BF. In the last case the literal is split before "a", which would
    // otherwise be read as a further digit of the escape \x9A.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII", "Boat 1", true},
        {"two, three and four bytes", "\xC3\xA8 \xE2\x82\xAC \xF0\x9F\x9A\xA2", true},
        {"the last code point", "\xF4\x8F\xBF\xBF", true},
        {"windows-1252 letter", "Citt\xE0", false},
        {"lone continuation byte", "\x80", false},
        {"cut short at the end", "a\xE2\x82", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three bytes", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"continuation missing in the middle", "\xF0\x9F\x9A" "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(fw::is_utf8(c.text), c.utf8) << c.what;
}

}  // namespace
