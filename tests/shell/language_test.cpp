/*
 * Checks the table of interface texts from a single line of a language file up to choosing a
 * language. Bytes are decoded to UTF-8, split into lines and parsed, and each accepted line
 * overwrites one numbered entry of a table that already holds the default texts. Most tests
 * therefore build a default table, apply some text and compare the result with a fresh default
 * table. Select_Language adds the choice of file and the fallback to English, and the lint tests
 * cover the report on lines that are ignored or look doubtful.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "ULanguage.h"
#include "language_lint.h"
#include "text_encodings.h"

namespace {

using fw::Language_Table;
using fw::Line_Outcome;

// Builds a new table on each call, so a test can alter its own copy and still compare it with an
// untouched one.
Language_Table defaults() {
    Language_Table t;
    t.Load_Default_Language();
    return t;
}

// Indexes whose entry differs between two tables.
std::vector<int> changed_entries(const Language_Table& a, const Language_Table& b) {
    std::vector<int> changed;
    // Walks upwards, so the result is in ascending order and can be compared directly with a
    // literal list such as {15, 16, 17, 18}. Both tables must already be loaded, as they are
    // indexed up to Lang_Count.
    for (int i = 0; i < fw::Lang_Count; ++i) {
        if (a[i] != b[i]) changed.push_back(i);
    }
    return changed;
}

// --- One line of a language file -------------------------------------------------------------

struct Line_Case {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique and made of
    // letters and digits.
    const char* name;
    const char* line;
    Line_Outcome outcome;
    // The -1 in the rows of ignored lines is a filler: the test compares the index for applied
    // lines only.
    int index;             // the entry set, when applied
    const char* text;      // its new text, when applied
};

void PrintTo(const Line_Case& c, std::ostream* os) { *os << c.name; }

class LanguageLine : public ::testing::TestWithParam<Line_Case> {};

// Each line is parsed for its outcome and also applied to a default table: an applied line changes
// exactly its entry (or nothing, when the text equals the default), an ignored line changes nothing.
TEST_P(LanguageLine, SetsOneEntryOrNone) {
    const Line_Case& c = GetParam();
    const fw::Parsed_Line p = fw::Parse_Language_Line(c.line);
    EXPECT_EQ(p.outcome, c.outcome) << fw::Describe(p.outcome);

    // Goes through the table as well as the parser, so a line that parses correctly but is stored
    // in the wrong place is also caught.
    Language_Table table = defaults();
    table.Apply_Language_Text(c.line);
    const std::vector<int> changed = changed_entries(defaults(), table);
    if (c.outcome == Line_Outcome::applied) {
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(table[c.index], c.text);
        // An entry set to its default text leaves no difference to find. "STR 103 = OK" is such a
        // case: it is applied, yet the list of changes must be empty.
        const bool same_as_default = defaults()[c.index] == c.text;
        EXPECT_EQ(changed, same_as_default ? std::vector<int>{} : std::vector<int>{c.index});
    } else {
        // The message is built only when the check fails, so front() is never called on an empty
        // list.
        EXPECT_TRUE(changed.empty()) << "entry " << changed.front() << " became \"" << table[changed.front()] << "\"";
    }
}

// The index is what stands between "STR" and the first "=", less its last character, which counts
// as the separator whatever it is. "STR12=Apri" thus leaves "1", and "STR5=Apri" leaves nothing.
// In the text the comment is cut first, then outer blanks, then pilcrows (C2 B6 in UTF-8): a
// leading one is removed and the next one ends the text. So "¶ a /#/ b ¶" becomes "¶ a" and then "
// a", while "¶¶x" gives an empty text. A lone pilcrow sets an entry to empty; plain blanks are
// ignored as empty_text.
INSTANTIATE_TEST_SUITE_P(
    Grammar, LanguageLine,
    ::testing::Values(
        Line_Case{"Plain", "STR 15 = Nuova configurazione", Line_Outcome::applied, 15, "Nuova configurazione"},
        Line_Case{"BlanksAroundIndexAndEquals", "  STR   15   =   Apri  ", Line_Outcome::applied, 15, "Apri"},
        Line_Case{"ControlCharactersTrimmed", "\x01\tSTR 15 = Apri\t\x02", Line_Outcome::applied, 15, "Apri"},
        Line_Case{"AnyCharacterIsTheSeparator", "STR 15x= Apri", Line_Outcome::applied, 15, "Apri"},
        Line_Case{"DigitTakenAsSeparator", "STR12=Apri", Line_Outcome::applied, 1, "Apri"},
        Line_Case{"OneDigitIndexWithoutSeparator", "STR5=Apri", Line_Outcome::no_separator, -1, ""},
        Line_Case{"NoIndex", "STR = Apri", Line_Outcome::no_separator, -1, ""},
        Line_Case{"OnlyBlanksForIndex", "STR  = Apri", Line_Outcome::no_separator, -1, ""},
        Line_Case{"SmallLetters", "str 15 = Apri", Line_Outcome::no_str, -1, ""},
        Line_Case{"MixedCase", "Str 15 = Apri", Line_Outcome::no_str, -1, ""},
        Line_Case{"NoEquals", "STR 15 Apri", Line_Outcome::no_equals, -1, ""},
        Line_Case{"IndexZero", "STR 0 = Inizio", Line_Outcome::applied, 0, "Inizio"},
        Line_Case{"Index1299", "STR 1299 = ultimo", Line_Outcome::applied, 1299, "ultimo"},
        Line_Case{"Index1300", "STR 1300 = oltre", Line_Outcome::index_out_of_range, -1, ""},
        Line_Case{"NegativeIndex", "STR -1 = prima", Line_Outcome::index_out_of_range, -1, ""},
        Line_Case{"IndexTooLongForAnInt", "STR 99999999999 = x", Line_Outcome::index_out_of_range, -1, ""},
        Line_Case{"IndexIsDecimalOnly", "STR $F = x", Line_Outcome::index_not_a_number, -1, ""},
        Line_Case{"WordBeforeIndex", "STRING 15 = x", Line_Outcome::index_not_a_number, -1, ""},
        Line_Case{"EqualsInText", "STR 15 = a = b", Line_Outcome::applied, 15, "a = b"},
        Line_Case{"EmptyText", "STR 15 =    ", Line_Outcome::empty_text, -1, ""},
        Line_Case{"TextOnlyAComment", "STR 15 =  /#/ da tradurre", Line_Outcome::comment_only, -1, ""},
        Line_Case{"WholeLineComment", "/#/ finestra principale", Line_Outcome::comment_line, -1, ""},
        Line_Case{"CommentAfterText", "STR 15 = Apri   /#/ nota", Line_Outcome::applied, 15, "Apri"},
        Line_Case{"CommentMarkNeedsAllThree", "STR 15 = a /# b", Line_Outcome::applied, 15, "a /# b"},
        Line_Case{"PilcrowsKeepBlanks", "STR 15 = \xC2\xB6  parola  \xC2\xB6", Line_Outcome::applied, 15, "  parola  "},
        Line_Case{"LonePilcrowIsEmptyText", "STR 15 = \xC2\xB6", Line_Outcome::applied, 15, ""},
        Line_Case{"LeadingPilcrowOnly", "STR 15 = \xC2\xB6 a", Line_Outcome::applied, 15, " a"},
        Line_Case{"PilcrowCutsTheText", "STR 15 = ab\xC2\xB6 cd", Line_Outcome::applied, 15, "ab"},
        Line_Case{"TwoLeadingPilcrows", "STR 15 = \xC2\xB6\xC2\xB6x", Line_Outcome::applied, 15, ""},
        Line_Case{"CommentCutBeforePilcrows", "STR 15 = \xC2\xB6 a /#/ b \xC2\xB6", Line_Outcome::applied, 15, " a"},
        Line_Case{"SameTextAsDefault", "STR 103 = OK", Line_Outcome::applied, 103, "OK"},
        Line_Case{"BlankLine", "   \t", Line_Outcome::empty_line, -1, ""}),
    [](const ::testing::TestParamInfo<Line_Case>& i) { return std::string(i.param.name); });

// --- Several lines ---------------------------------------------------------------------------

TEST(LanguageFile, LastLineWinsAndIgnoredLinesKeepTheEarlierText) {
    Language_Table table = defaults();
    // Entry 16 is set once and then meets three ignored lines: a comment alone, an empty text and
    // "str" in small letters. None of them may clear "tre".
    table.Apply_Language_Text("STR 15 = uno\nSTR 15 = due\nSTR 16 = tre\nSTR 16 = /#/ x\nSTR 16 =\nstr 16 = y\n");
    EXPECT_EQ(table[15], "due");
    EXPECT_EQ(table[16], "tre");
}

TEST(LanguageFile, EqualDefaultTextsAreSeparateEntries) {
    Language_Table table = defaults();
    // The test means something only while these pairs share a default text, so it stops here if a
    // default is reworded. Changing one entry of a pair must leave its twin alone, because entries
    // are known by index and not by their text.
    ASSERT_EQ(table[23], table[24]);
    ASSERT_EQ(table[19], table[314]);
    table.Apply_Language_Text("STR 23 = Definisci ricezione\nSTR 314 = Nuova versione");
    EXPECT_EQ(table[23], "Definisci ricezione");
    EXPECT_EQ(table[24], "Define NMEA 2000");
    EXPECT_EQ(table[19], "New Version Available. Click Here for more Details");
}

TEST(LanguageFile, LineEndsCrLfLfCrAndMixedReadAlike) {
    // The last literal is split because a hex escape takes in all hex digits that follow:
    // "\xB6due" would read the "d" as part of the number.
    const std::vector<std::string> lines = {"STR 0 = zero", "STR 1 = uno", "", "STR 2 = \xC2\xB6" "due \xC2\xB6"};
    // Puts the end after each line, the last included, so the empty line yields two ends in a row.
    const auto joined = [&](const std::string& end) {
        std::string text;
        for (const std::string& l : lines) text += l + end;
        return text;
    };
    Language_Table expected = defaults();
    expected.Apply_Language_Text(joined("\n"));
    // Makes sure the reference table was really changed; otherwise tables that had all ignored
    // their text would compare equal.
    ASSERT_EQ(expected[0], "zero");
    ASSERT_EQ(expected[2], "due ");

    // The mixed text has neither the empty line nor an end after its last line. Both differences
    // must leave the table the same.
    for (const std::string& text : {joined("\r\n"), joined("\r"), std::string("STR 0 = zero\r\nSTR 1 = uno\rSTR 2 = \xC2\xB6" "due \xC2\xB6")}) {
        Language_Table table = defaults();
        table.Apply_Language_Text(text);
        EXPECT_EQ(table.Entries(), expected.Entries()) << "file text: " << ::testing::PrintToString(text);
    }
}

TEST(LanguageFile, SplitLinesKeepsEmptyLinesBetweenEnds) {
    // "\r\n" is one line end, not two, while "\r\r" is two and so encloses an empty line. The end
    // after "c" closes that line and starts no further one.
    EXPECT_EQ(fw::Split_Lines("a\r\n\r\nb\r\rc\n"), (std::vector<std::string_view>{"a", "", "b", "", "c"}));
}

// --- Encodings -------------------------------------------------------------------------------

// The same file in every encoding the table reads gives the same table. The text holds a pilcrow
// (0xB6 in code page 1252), a euro sign (0x80) and accented letters.
TEST(LanguageEncoding, SameTableFromEveryEncoding) {
    const std::u32string text =
        U"STR 15 = Caffè ¶\r\nSTR 16 = ¶ 5 € ¶\r\nSTR 17 = Più, perché l’altro\r\nSTR 18 = ¶\r\n";
    fw::test::Temp_Folder dir;
    // The UTF-8 file needs its byte-order mark: without one its bytes would be read as code page
    // 1252. The flag of utf16_of selects big endian.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"utf8", std::string(fw::test::utf8_bom) + fw::test::utf8_of(text)},
        {"utf16le", fw::test::utf16_of(text, false)},
        {"utf16be", fw::test::utf16_of(text, true)},
        {"cp1252", fw::test::cp1252_of(text)},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Language_Table table = defaults();
        // Stops the whole test when a load fails, since the checks below would then compare mere
        // defaults.
        ASSERT_TRUE(table.Load_Language_File(dir.write(name + ".lng", bytes)));
        // The closing pilcrow keeps the blank before it, which would otherwise be trimmed from the
        // end of the line.
        EXPECT_EQ(table[15], "Caff\xC3\xA8 ");
        EXPECT_EQ(table[16], " 5 \xE2\x82\xAC ");
        EXPECT_EQ(table[17], "Pi\xC3\xB9, perch\xC3\xA9 l\xE2\x80\x99" "altro");
        EXPECT_EQ(table[18], "");
        EXPECT_EQ(changed_entries(defaults(), table), (std::vector<int>{15, 16, 17, 18}));
    }
}

TEST(LanguageEncoding, Utf16SurrogatePairsBecomeOneCharacter) {
    for (bool big_endian : {false, true}) {
        Language_Table table = defaults();
        // U+1D11E lies above FFFF, so UTF-16 stores it as the pair D834 DD1E. Decoding the halves
        // separately would give two invalid characters instead of the four bytes F0 9D 84 9E.
        const std::string bytes = fw::test::utf16_of(U"STR 15 = nota \U0001D11E", big_endian);
        table.Apply_Language_Text(fw::Decode_Language_File(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        EXPECT_EQ(table[15], "nota \xF0\x9D\x84\x9E") << (big_endian ? "big endian" : "little endian");
    }
}

struct Decode_Case {
    const char* name;
    // A std::string and not a char pointer, because UTF-16 bytes contain zeros. Rows with zeros
    // must pass their length, or the literal would end at the first one.
    std::string bytes;
    std::string utf8;
};

void PrintTo(const Decode_Case& c, std::ostream* os) { *os << c.name; }

class LanguageDecode : public ::testing::TestWithParam<Decode_Case> {};

TEST_P(LanguageDecode, GivesValidUtf8) {
    const Decode_Case& c = GetParam();
    // The span only points at the case's bytes, and the cast is needed because the decoder takes
    // unsigned bytes.
    EXPECT_EQ(fw::Decode_Language_File(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size())), c.utf8);
}

// Malformed input never stops the decoding; each bad piece becomes U+FFFD, which is EF BF BD in
// UTF-8. A sequence cut off at the end gives one such character for E2 82, but the overlong C0 AF
// gives two, one per byte. After FF FE the units are little endian: D800 has no partner and is
// replaced, and the following 0041 is still read as "A". Byte 81 has no character in code page
// 1252 and passes through as U+0081, written C2 81.
INSTANTIATE_TEST_SUITE_P(
    Marks, LanguageDecode,
    ::testing::Values(
        // Without a mark, UTF-8 bytes are read as code page 1252, as the configurator has always done.
        Decode_Case{"Utf8WithoutMarkIsCodePage1252", "Caff\xC3\xA8", "Caff\xC3\x83\xC2\xA8"},
        Decode_Case{"CodePage1252UnassignedByte", "a\x81", "a\xC2\x81"},
        Decode_Case{"BrokenUtf8AfterMark", "\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        Decode_Case{"TruncatedUtf8AtEnd", "\xEF\xBB\xBF" "a\xE2\x82", "a\xEF\xBF\xBD"},
        Decode_Case{"OverlongUtf8", "\xEF\xBB\xBF" "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Decode_Case{"Utf16LoneSurrogate", std::string("\xFF\xFE\x00\xD8\x41\x00", 6), "\xEF\xBF\xBD" "A"},
        Decode_Case{"Utf16OddLastByteDropped", std::string("\xFE\xFF\x00\x41\x00", 5), "A"},
        Decode_Case{"MarkOnly", "\xEF\xBB\xBF", ""}),
    [](const ::testing::TestParamInfo<Decode_Case>& i) { return std::string(i.param.name); });

// --- Default texts ---------------------------------------------------------------------------

TEST(DefaultLanguage, HoldsTheTextsOfEachBlockAndBlanksElsewhere) {
    const Language_Table table = defaults();
    // The loop below indexes up to Count(), and the ranges assume this size, so a different size
    // ends the test at once.
    ASSERT_EQ(table.Count(), 1300);
    // Each dialog owns one block; nothing outside the blocks holds a text by default.
    const std::vector<std::pair<int, int>> blocks = {{0, 28},    {100, 110}, {200, 207}, {300, 321}, {400, 469},
                                                     {600, 628}, {640, 650}, {700, 731}, {740, 750}, {800, 835},
                                                     {900, 939}, {1000, 1023}, {1030, 1050}, {1060, 1060},
                                                     {1100, 1126}, {1150, 1168}, {1200, 1237}, {1240, 1243}};
    int texts = 0;
    for (int i = 0; i < table.Count(); ++i) {
        bool in_block = false;
        // Both ends of a range belong to the block, so {1060, 1060} is a block of one entry.
        for (const auto& [first, last] : blocks) in_block = in_block || (i >= first && i <= last);
        if (in_block) {
            ++texts;
            // A single blank marks an entry without a text. Inside a block it would mean that a
            // default was forgotten, and outside one any other value means that a text was added
            // without extending the ranges.
            EXPECT_NE(table[i], " ") << "entry " << i;
            EXPECT_FALSE(table[i].empty()) << "entry " << i;
        } else {
            EXPECT_EQ(table[i], " ") << "entry " << i;
        }
    }
    // Beyond the original table: the frame tables' counters and questions, the register map
    // editors' capacity, byte, row and export texts, the Preview panels, the read of a configuration
    // from a device; the catalogue's words, picker and Map Field.
    EXPECT_EQ(texts, 292 + 11 + 11 + 13 + 14 + 27 + 19 + 24 + 21 + 1);
}

struct Default_Case {
    int index;
    const char* text;
};

void PrintTo(const Default_Case& c, std::ostream* os) { *os << "entry " << c.index; }

class DefaultText : public ::testing::TestWithParam<Default_Case> {};

// Compares the exact text, because blanks at the ends and runs of blanks inside are part of the
// defaults.
TEST_P(DefaultText, KeepsItsBlanks) { EXPECT_EQ(defaults()[GetParam().index], GetParam().text); }

// Entries 9, 11, 617 and 925 end in a blank, 306, 317 and 404 have one on each side, and 803 and
// 903 hold runs of blanks inside. Entries 0 and 28 are the two ends of the first block, which
// would show a shift in the numbering.
INSTANTIATE_TEST_SUITE_P(
    Blanks, DefaultText,
    ::testing::Values(Default_Case{9, "None Configuration Opened "}, Default_Case{11, "Opened Configuration of the Converter : "},
                      Default_Case{306, " / "}, Default_Case{317, " to "}, Default_Case{404, " Select Device "},
                      Default_Case{617, "Error in row "}, Default_Case{803, "PGN            SA"},
                      Default_Case{903, "PRIOR    PGN       SA"}, Default_Case{925, "Byte "},
                      Default_Case{1213, "Find all Velmora Devices"}, Default_Case{1237, "Error!!! Check the Ip Address"},
                      Default_Case{0, "Begin"}, Default_Case{28, "Update Device USB"}));

TEST(DefaultLanguage, ReloadUndoesAFile) {
    Language_Table table = defaults();
    // Entry 500 lies outside the blocks and holds a single blank by default. The reload must
    // restore it too, not just the entries that have a default text.
    table.Apply_Language_Text("STR 15 = x\nSTR 500 = y");
    table.Load_Default_Language();
    EXPECT_EQ(table.Entries(), defaults().Entries());
}

// --- Select_Language -------------------------------------------------------------------------

class SelectLanguage : public ::testing::Test {
protected:
    fw::test::Temp_Folder app;
    // Uses app in its initialiser, so app has to be declared first.
    std::string lang_dir = app / "LANGUAGE";

    void SetUp() override {
        app.write("LANGUAGE/Italiano.lng", "STR 15 = Nuova configurazione\r\nSTR 16 = Apri configurazione\r\n");
        // F6 is "ö" in code page 1252, which applies as the file has no mark. The literal is split
        // because the "f" after it is also a hex digit.
        app.write("LANGUAGE/Deutsch.lng", "STR 16 = Konfiguration \xF6" "ffnen\r\n");
    }
    // Select_Language writes the language it really loaded back into the name it is given. Taking
    // the name by value gives it a variable to change, and returning it lets a test see whether a
    // fallback took place. Falling back still counts as success, hence the check here for all
    // callers.
    std::string select(std::string name, Language_Table& table) {
        EXPECT_TRUE(fw::Select_Language(table, name, lang_dir));
        return name;
    }
};

TEST_F(SelectLanguage, LoadsTheNamedFile) {
    // Not loaded beforehand: selecting a language must also fill in the defaults for entries the
    // file leaves out, such as entry 0.
    Language_Table table;
    EXPECT_EQ(select("Italiano", table), "Italiano");
    EXPECT_EQ(table.Count(), 1300);
    EXPECT_EQ(table[15], "Nuova configurazione");
    EXPECT_EQ(table[0], "Begin");
}

TEST_F(SelectLanguage, SwitchingResetsEntriesTheNewFileDoesNotSet) {
    Language_Table table;
    select("Italiano", table);
    EXPECT_EQ(select("Deutsch", table), "Deutsch");
    // Deutsch.lng has no line for entry 15. Seeing the default here, and not the Italian text,
    // shows that the defaults are restored before the new file is applied.
    EXPECT_EQ(table[15], "New Configuration");
    EXPECT_EQ(table[16], "Konfiguration \xC3\xB6" "ffnen");
}

TEST_F(SelectLanguage, MissingFileFallsBackToBuiltInEnglish) {
    Language_Table table;
    select("Italiano", table);
    // No English.lng exists in this folder, so the name comes back as "English" and the table
    // holds the built-in texts alone.
    EXPECT_EQ(select("Klingon", table), "English");
    EXPECT_EQ(table.Entries(), defaults().Entries());
}

TEST_F(SelectLanguage, MissingFileFallsBackToEnglishFile) {
    // With an English.lng present the fallback loads it over the built-in texts, so edits made
    // there take effect.
    app.write("LANGUAGE/English.lng", "STR 15 = New Configuration (edited)\r\n");
    Language_Table table;
    EXPECT_EQ(select("Klingon", table), "English");
    EXPECT_EQ(table[15], "New Configuration (edited)");
}

// A name that is not a plain file name counts as missing, even where a file would be found by it.
TEST_F(SelectLanguage, NameOutsideTheFolderCountsAsMissing) {
    app.write("Secret.lng", "STR 15 = outside\r\n");
    app.write("LANGUAGE/sub/Nested.lng", "STR 15 = nested\r\n");
    // Where each refused name would lead if it were taken as it is.
    app.write("LANGUAGE/..lng", "STR 15 = dot\r\n");
    // The extension is added to the name as it stands: "." leads to "..lng" and ".." to "...lng".
    app.write("LANGUAGE/...lng", "STR 15 = dots\r\n");
    // Where "C:" is a drive, no file name can hold the colon: the name would reach the drive instead.
    if (!std::filesystem::path("C:x").has_root_name()) app.write("LANGUAGE/C:Italiano.lng", "STR 15 = stream\r\n");
    // For the name with a zero byte inside: a system call that takes a C string would stop at the
    // zero, lose ".lng" and open this file.
    app.write("LANGUAGE/Italiano", "STR 15 = cut at the zero\r\n");
    const std::string absolute = app / "Secret";
    // The last name needs its length of 10 (eight letters, the zero and the "x"), or the string
    // would end at the zero.
    for (const std::string& name : {std::string("../Secret"), std::string("..\\Secret"), std::string("sub/Nested"),
                                    std::string(".."), std::string("."), std::string(""), absolute,
                                    std::string("C:Italiano"), std::string("Italiano\0x", 10)}) {
        Language_Table table;
        EXPECT_EQ(select(name, table), "English") << "name: " << name;
        // The planted files set entry 15 to other texts, so the default here shows that none of
        // them was read, whatever name was reported.
        EXPECT_EQ(table[15], "New Configuration") << "name: " << name;
    }
}

TEST(LanguageName, PlainNames) {
    EXPECT_TRUE(fw::Is_Plain_Language_Name("Italiano"));
    EXPECT_TRUE(fw::Is_Plain_Language_Name("Portugu\xC3\xAAs (Brasil)"));
    // Two dots are refused as a whole name but allowed at the start of a longer one, and so are
    // blanks, brackets and letters outside ASCII.
    EXPECT_TRUE(fw::Is_Plain_Language_Name("..Italiano"));
}

TEST(LanguageFileRead, MissingFileIsAnErrorNamingIt) {
    Language_Table table = defaults();
    const fw::Result r = table.Load_Language_File("/nonexistent/Italiano.lng");
    EXPECT_FALSE(r);
    EXPECT_NE(r.message().find("/nonexistent/Italiano.lng"), std::string::npos) << r.message();
    // A failed read must leave the table as it was, so a caller can go on using the texts it has.
    EXPECT_EQ(table.Entries(), defaults().Entries());
}

// --- Lint ------------------------------------------------------------------------------------

struct Expected_Finding {
    // Counted from 1, with empty lines included.
    int line;
    // Comparing a part leaves the rest of the wording free to change.
    const char* says;  // a part of the message
};

struct Lint_Case {
    const char* name;
    std::string bytes;
    // In the order in which the lint reports them; an empty list means the file must give no
    // finding.
    std::vector<Expected_Finding> findings;
};

void PrintTo(const Lint_Case& c, std::ostream* os) { *os << c.name; }

class LanguageLint : public ::testing::TestWithParam<Lint_Case> {};

TEST_P(LanguageLint, ListsEachIgnoredOrSuspectLine) {
    const Lint_Case& c = GetParam();
    const auto findings =
        fw::Lint_Language_File(std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()));
    // The loop indexes both lists with one counter, so unequal sizes must end the test first.
    ASSERT_EQ(findings.size(), c.findings.size()) << ::testing::PrintToString(c.bytes);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        EXPECT_EQ(findings[i].line, c.findings[i].line) << findings[i].message;
        EXPECT_NE(findings[i].message.find(c.findings[i].says), std::string::npos) << findings[i].message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Findings, LanguageLint,
    ::testing::Values(
        Lint_Case{"CleanFileWithBlankLines", "\xEF\xBB\xBFSTR 0 = Inizio\r\n\r\nSTR 1 = \xC2\xB6 Passo 1 \xC2\xB6\r\n", {}},
        Lint_Case{"EachReason",
                  "str 1 = a\nSTR 2 a\nSTR 1300 = a\nSTR 3 =  \nSTR 4 = /#/ a\n/#/ titolo\nSTR x = a\nSTR5=a\n",
                  {{1, "STR"}, {2, "no \"=\""}, {3, "outside 0 to 1299"}, {4, "empty"}, {5, "comment only"},
                   {6, "comment only"}, {7, "not a decimal number"}, {8, "no separator"}}},
        Lint_Case{"DigitSeparatorIsTakenButSuspect", "STR 12=Apri\n", {{1, "sets entry 1;"}}},
        Lint_Case{"TextAfterClosingPilcrow", "\xEF\xBB\xBFSTR 7 = \xC2\xB6 a \xC2\xB6 b\nSTR 8 = \xC2\xB6 c \xC2\xB6 /#/ x\n", {{1, "dropped"}}},
        Lint_Case{"RepeatedIndex", "STR 7 = a\nSTR 8 = b\nSTR 7 = c\n", {{3, "already set on line 1"}}},
        Lint_Case{"Utf8WithoutMark", "STR 0 = Inizio\nSTR 1 = Caff\xC3\xA8\n", {{2, "byte-order mark"}}},
        Lint_Case{"CodePage1252IsFine", "STR 0 = Caff\xE8 \x80\n", {}}),
    [](const ::testing::TestParamInfo<Lint_Case>& i) { return std::string(i.param.name); });

}  // namespace
