/*
 * Runs the tool's language command and checks the table of texts it prints as JSON, the lines its
 * --lint option reports, and its exit codes. The built-in English table, fetched once from an
 * empty folder, is the yardstick: entries of a language file replace its entries by index, and the
 * rest stay English. The shipped files are also read by a small strict parser kept here, so the
 * tool is compared with a reading that does not come from itself. The Italian text is then written
 * out again in other encodings and line ends, which must all give the same table. The last tests
 * read the shipped flag pictures straight from disk, without the tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../shell/text_encodings.h"
#include "file_io.h"
#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

using fw::test::read_bytes;
using fw::test::Temp_Folder;

const std::string shipped = std::string(FW_DIST_DIR) + "/LANGUAGE";

using Outcome = fw::test::Tool_Run;

Outcome run(const std::vector<std::string>& args) { return fw::test::run_framewright(args); }

// What the command prints: the language actually used, which may differ from the one asked for,
// and the texts, where the position in the vector is the index of a "STR" line.
struct Table {
    std::string language;
    std::vector<std::string> texts;
};

// Uses EXPECT because ASSERT needs a function that returns void. If the output is no JSON or lacks
// a key, the exception thrown here fails the test.
Table table_of(const std::vector<std::string>& args) {
    const Outcome r = run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    return {j.at("language").get<std::string>(), j.at("texts").get<std::vector<std::string>>()};
}

// The built-in English table, from a folder without any language file.
const Table& built_in() {
    // A static local, so the tool runs on the first call and later ones reuse the table. The
    // folder is gone once the lambda returns, which does no harm as the table is a copy.
    static const Table t = [] {
        const Temp_Folder empty;
        return table_of({"language", empty.str(), "English"});
    }();
    return t;
}

// The entries the built-in table gives a text (every other one holds a single blank).
std::size_t built_in_texts() {
    const auto& texts = built_in().texts;
    return static_cast<std::size_t>(std::count_if(texts.begin(), texts.end(), [](const std::string& t) { return t != " "; }));
}

// Splits at LF alone and leaves a CR at the end of the line, which read_shipped insists on. A
// final LF opens no further empty line, but text after the last LF is kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An independent reading of a shipped file, which keeps to a strict shape: UTF-8 with a mark, CR LF,
// every line "STR <index> = <text>", the text between pilcrows exactly when it has blanks at its ends.
std::map<int, std::string> read_shipped(const std::string& path) {
    const std::string bytes = read_bytes(path);
    EXPECT_EQ(bytes.substr(0, 3), fw::test::utf8_bom) << path;
    const std::string pilcrow = "\xC2\xB6";
    std::map<int, std::string> texts;
    for (const std::string& line : lines_of(bytes.substr(3))) {
        // "STR " digits " = " text "\r"
        const std::size_t digits_end = line.find_first_not_of("0123456789", 4);
        // The search for the end of the digits starts at 4, just behind "STR ", so a result of 4
        // means that there is no digit. The test of the last character comes at the end, when the
        // line is known not to be empty.
        const bool shaped = line.rfind("STR ", 0) == 0 && digits_end > 4 && digits_end != std::string::npos &&
                            line.compare(digits_end, 3, " = ") == 0 && line.back() == '\r';
        if (!shaped) {
            ADD_FAILURE() << path << ": line not in the shipped shape: " << line;
            // A misshapen line is recorded as a failure and skipped, so one run shows all of them.
            continue;
        }
        // The 4 taken off are the three characters of " = " and the CR. In "STR 12 = Ciao\r", 14
        // characters long, the digits end at 6, so the text starts at 9 and has 14 - 6 - 4 = 4
        // characters.
        std::string text = line.substr(digits_end + 3, line.size() - digits_end - 4);
        // A pilcrow is two bytes in UTF-8. The minimum of 4 keeps a text made of a single pilcrow
        // from matching as both the opening and the closing one.
        const bool wrapped = text.size() >= 4 && text.rfind(pilcrow, 0) == 0 &&
                             text.compare(text.size() - 2, 2, pilcrow) == 0;
        if (wrapped) text = text.substr(2, text.size() - 4);
        // Judged after the pilcrows are off. An empty text counts as having blank ends, so it too
        // must have been wrapped.
        const bool blank_ends = text.empty() || text.front() == ' ' || text.back() == ' ';
        EXPECT_EQ(wrapped, blank_ends) << path << ": pilcrows must stand exactly around texts with blanks at their ends: " << line;
        EXPECT_EQ(text.find(pilcrow), std::string::npos) << line;
        // emplace keeps the entry that is there and returns false, which is how an index used
        // twice is noticed.
        const bool inserted = texts.emplace(std::stoi(line.substr(4, digits_end - 4)), text).second;
        EXPECT_TRUE(inserted) << "index twice in " << path << ": " << line;
    }
    return texts;
}

bool blank_at_start(const std::string& s) { return !s.empty() && s.front() == ' '; }
bool blank_at_end(const std::string& s) { return !s.empty() && s.back() == ' '; }

TEST(ShippedLanguages, ItalianAgreesWithAnIndependentReading) {
    const std::map<int, std::string> italian = read_shipped(shipped + "/Italiano.lng");
    const Table table = table_of({"language", shipped, "Italiano"});
    EXPECT_EQ(table.language, "Italiano");

    // The expected table starts as a copy of the English one and takes the Italian texts over it,
    // as the tool should. An index beyond the table makes at() throw and fails the test.
    std::vector<std::string> expected = built_in().texts;
    ASSERT_EQ(expected.size(), 1300u);
    for (const auto& [index, text] : italian) expected.at(static_cast<std::size_t>(index)) = text;
    EXPECT_EQ(table.texts, expected);

    // Every English text has its Italian one, with the same blanks at its ends.
    for (std::size_t i = 0; i < built_in().texts.size(); ++i) {
        const std::string& english = built_in().texts[i];
        const auto it = italian.find(static_cast<int>(i));
        // A single blank marks an entry without a text, and a translation for it would be a
        // mistake in the shipped file.
        if (english == " ") {
            EXPECT_EQ(it, italian.end()) << "entry " << i << " has no English text";
            continue;
        }
        // The lines below dereference the iterator, so a missing entry has to end the test here.
        ASSERT_NE(it, italian.end()) << "entry " << i << " is not translated: " << english;
        EXPECT_EQ(blank_at_start(it->second), blank_at_start(english)) << "entry " << i;
        EXPECT_EQ(blank_at_end(it->second), blank_at_end(english)) << "entry " << i;
    }
    EXPECT_EQ(italian.size(), built_in_texts());
}

// Chosen in the options dialog after another language, English must give the built-in texts.
TEST(ShippedLanguages, EnglishFileRepeatsTheBuiltInTexts) {
    const std::map<int, std::string> english = read_shipped(shipped + "/English.lng");
    EXPECT_EQ(english.size(), built_in_texts());
    // Compared entry by entry first, which names the text that differs; the line after it checks
    // the same through the tool.
    for (const auto& [index, text] : english) EXPECT_EQ(text, built_in().texts.at(static_cast<std::size_t>(index)));
    EXPECT_EQ(table_of({"language", shipped, "English"}).texts, built_in().texts);
}

TEST(ShippedLanguages, LintFindsNothing) {
    for (const char* name : {"Italiano.lng", "English.lng"}) {
        const Outcome r = run({"language", "--lint", shipped + "/" + name});
        EXPECT_EQ(r.exit_code, 0) << name;
        EXPECT_EQ(r.out, "") << name;
    }
}

// --- The Italian file in every encoding and line end ------------------------------------------

std::u32string decode_utf8(const std::string& s) {
    // Expects well-formed UTF-8 and checks nothing: the first byte alone decides how many bytes
    // are read.
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        // The mask drops the length bits of the first byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3
        // further bytes. For C3 A8 that gives 3, and the loop makes it 3 * 64 + 0x28 = 0xE8, the
        // letter è.
        auto cp = static_cast<char32_t>(extra == 0 ? b : b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string replace_all(std::string s, const std::string& from, const std::string& to) {
    // Goes on behind the inserted text, so a replacement that contains the searched string is not
    // replaced again. The searched string must not be empty.
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

TEST(LanguageCommand, SameTableFromEveryEncodingAndLineEnd) {
    // The three bytes of the mark are cut off, so that they are not decoded as a character of the
    // text; the two UTF-8 variants below put the mark back.
    const std::string utf8 = read_bytes(shipped + "/Italiano.lng").substr(3);
    const std::u32string text = decode_utf8(utf8);
    const std::vector<std::pair<std::string, std::string>> files = {
        {"utf16le", fw::test::utf16_of(text, false)},
        {"utf16be", fw::test::utf16_of(text, true)},
        {"cp1252", fw::test::cp1252_of(text)},
        {"utf8 LF", std::string(fw::test::utf8_bom) + replace_all(utf8, "\r\n", "\n")},
        {"utf8 CR", std::string(fw::test::utf8_bom) + replace_all(utf8, "\r\n", "\r")},
    };
    const Table expected = table_of({"language", shipped, "Italiano"});
    for (const auto& [name, bytes] : files) {
        const Temp_Folder dir;
        dir.write("Italiano.lng", bytes);
        const Table t = table_of({"language", dir.str(), "Italiano"});
        EXPECT_EQ(t.language, "Italiano") << name;
        EXPECT_EQ(t.texts, expected.texts) << name;
        // Lint must be silent too: were a lone CR not taken as a line end, the file would look
        // like one long line.
        const Outcome lint = run({"language", "--lint", dir / "Italiano.lng"});
        EXPECT_EQ(lint.exit_code, 0) << name << ": " << lint.out;
    }
}

TEST(LanguageCommand, FallsBackToEnglishAsTheConfiguratorDoes) {
    const Temp_Folder dir;
    dir.write("English.lng", "STR 0 = Start\r\n");
    // Has a language's name but not the ending .lng, so its text must not turn up as entry 0 for
    // any of the names below.
    dir.write("Italiano", "STR 0 = not a language file\r\n");
    for (const std::string& name : {std::string("Klingon"), std::string("../Italiano"), std::string("..")}) {
        // table_of also expects exit code 0: an unknown name, or one that leads out of the folder,
        // is no error for this command.
        const Table t = table_of({"language", dir.str(), name});
        EXPECT_EQ(t.language, "English") << name;
        ASSERT_EQ(t.texts.size(), 1300u);
        EXPECT_EQ(t.texts[0], "Start") << name;
        // English.lng sets entry 0 alone, so entry 1 comes from the built-in table.
        EXPECT_EQ(t.texts[1], "Step 1") << name;
    }
}

// Folder names in any language reach the tool whole: on Windows its arguments come from the wide
// command line, not from the code page.
TEST(LanguageCommand, FolderWithAccentedNameIsFound) {
    const Temp_Folder dir;
    const std::filesystem::path folder = dir.path() / std::filesystem::path(u8"Lingue è ü Š");
    std::filesystem::create_directories(folder);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the tool reads it.
    std::ofstream(folder / "Italiano.lng", std::ios::binary) << "STR 0 = Inizio\r\n";
    const Table t = table_of({"language", fw::path_utf8(folder), "Italiano"});
    EXPECT_EQ(t.language, "Italiano");
    ASSERT_FALSE(t.texts.empty());
    EXPECT_EQ(t.texts[0], "Inizio");
}

TEST(LanguageCommand, LintListsIgnoredLinesByNumber) {
    const Temp_Folder dir;
    // Code page 1252 without a mark: the pilcrow is 0xB6.
    const std::string file = dir.write("Prova.lng",
                                       "STR 0 = Inizio\r\n"
                                       "str 1 = Passo 1\r\n"
                                       "\r\n"
                                       "STR 2 = \xB6 \xB6\r\n"
                                       "STR 1300 = oltre\r\n"
                                       "STR 3 = /#/ da fare\r\n"
                                       "STR 45= quarantacinque\r\n");
    const Outcome r = run({"language", "--lint", file});
    EXPECT_EQ(r.exit_code, 1);
    const std::vector<std::string> out = lines_of(r.out);
    ASSERT_EQ(out.size(), 4u) << r.out;
    EXPECT_EQ(out[0].rfind(file + ":2: ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind(file + ":5: ", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind(file + ":6: ", 0), 0u) << out[2];
    EXPECT_EQ(out[3].rfind(file + ":7: ", 0), 0u) << out[3];
    EXPECT_NE(out[3].find("sets entry 4"), std::string::npos) << out[3];
}

TEST(LanguageCommand, FolderNamedLikeALanguageFileCountsAsMissing) {
    const Temp_Folder dir;
    std::filesystem::create_directories(dir.path() / "Italiano.lng" / "x");  // exists, but not a file
    const Table t = table_of({"language", dir.str(), "Italiano"});
    EXPECT_EQ(t.language, "English");
    // There is no English.lng in this folder either, so the fallback ends at the built-in texts.
    EXPECT_EQ(t.texts, built_in().texts);
}

struct Usage_Case {
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest finds this by the argument's type and prints the name; without it, a failure would
// show the raw bytes of the struct.
void PrintTo(const Usage_Case& c, std::ostream* os) { *os << c.name; }

class LanguageUsage : public ::testing::TestWithParam<Usage_Case> {};

// Nothing may go to standard output, where a caller expects the JSON table.
TEST_P(LanguageUsage, ExitsTwoWithAUsageLine) {
    const Outcome r = run(GetParam().args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
}

// What is wrong here is the number of arguments or an unknown option, so the usage line is due
// whatever the named paths hold.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, LanguageUsage,
    ::testing::Values(Usage_Case{"Nothing", {"language"}}, Usage_Case{"FolderOnly", {"language", "/tmp"}},
                      Usage_Case{"LintAndFolder", {"language", "--lint", "a.lng", "/tmp"}},
                      Usage_Case{"LintWithoutFile", {"language", "--lint"}},
                      Usage_Case{"ExtraArgument", {"language", "/tmp", "Italiano", "more"}},
                      Usage_Case{"UnknownOption", {"language", "--bogus", "/tmp", "Italiano"}}),
    [](const ::testing::TestParamInfo<Usage_Case>& i) { return std::string(i.param.name); });

TEST(LanguageCommand, MissingFolderOrFileIsAnErrorNamingIt) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"language", "/nonexistent/LANGUAGE", "Italiano"},
                                                 std::vector<std::string>{"language", "--lint", "/nonexistent/It.lng"}}) {
        const Outcome r = run(args);
        // Lint gives 2 for a file it cannot read, which keeps that apart from 1 for a file with
        // ignored lines.
        EXPECT_EQ(r.exit_code, 2);
        EXPECT_NE(r.err.find("/nonexistent/"), std::string::npos) << r.err;
    }
}

// --- Flag pictures ----------------------------------------------------------------------------

struct Bitmap {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::string bytes;
    // Blue, green, red of the pixel, y = 0 at the top (the rows are stored bottom-up).
    std::array<unsigned char, 3> at(int x, int y) const {
        // 54 is the size of the headers in front of the pixels. Rows in a bitmap are padded to a
        // multiple of 4 bytes, which is left out here because 48 * 3 = 144 needs no padding; a
        // width such as 47 would be read wrongly. Pixel (8, 0) lies at 54 + 47 * 144 + 24 = 6846.
        const std::size_t offset = 54 + static_cast<std::size_t>((height - 1 - y) * width * 3 + x * 3);
        return {static_cast<unsigned char>(bytes[offset]), static_cast<unsigned char>(bytes[offset + 1]),
                static_cast<unsigned char>(bytes[offset + 2])};
    }
};

Bitmap read_bitmap(const std::string& path) {
    Bitmap b;
    b.bytes = read_bytes(path);
    EXPECT_GE(b.bytes.size(), 54u) << path;
    EXPECT_EQ(b.bytes.substr(0, 2), "BM") << path;
    const auto le32 = [&](std::size_t at) {
        int v = 0;
        // The numbers are stored with the low byte first, so the loop starts at the highest byte
        // and shifts it up.
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b.bytes[at + static_cast<std::size_t>(k)]);
        return v;
    };
    b.width = le32(18);
    b.height = le32(22);
    b.bits = static_cast<unsigned char>(b.bytes[28]);
    // Pixels that start right behind the headers mean that there is no palette in between, as at()
    // takes for granted.
    EXPECT_EQ(le32(10), 54) << path;
    EXPECT_EQ(b.bytes.size(), 54u + 48u * 48u * 3u) << path;
    return b;
}

TEST(ShippedFlags, AreFortyEightSquare) {
    for (const char* name : {"Italiano.bmp", "DefaultFlag.bmp"}) {
        const Bitmap b = read_bitmap(shipped + "/" + name);
        EXPECT_EQ(b.width, 48) << name;
        EXPECT_EQ(b.height, 48) << name;
        EXPECT_EQ(b.bits, 24) << name;
    }
}

TEST(ShippedFlags, ItalianIsGreenWhiteRedFromTheHoist) {
    const Bitmap b = read_bitmap(shipped + "/Italiano.bmp");
    // at() indexes the bytes without a check, so the size has to be settled before the first pixel
    // is read.
    ASSERT_EQ(b.bytes.size(), 54u + 48u * 48u * 3u);
    // The top, middle and bottom rows. The columns 8, 24 and 40 are the middles of three bands of
    // 16 pixels, well away from the edges between colours.
    for (int y : {0, 24, 47}) {
        const auto green = b.at(8, y);
        const auto white = b.at(24, y);
        const auto red = b.at(40, y);
        // The order is blue, green, red, so index 1 is green and index 2 red. Comparing the
        // channels leaves the exact shade free.
        EXPECT_TRUE(green[1] > green[0] && green[1] > green[2]) << "row " << y;
        EXPECT_TRUE(white[0] > 200 && white[1] > 200 && white[2] > 200) << "row " << y;
        EXPECT_TRUE(red[2] > red[0] && red[2] > red[1]) << "row " << y;
    }
}

}  // namespace
