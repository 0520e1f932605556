/*
 * Turns version texts into numbers and judges server answers against the program's version, each
 * from a table of literal cases. A readable text gives its digits as one integer, 1.234 as 1234,
 * and an unreadable one gives -1. Whole answers then go through the comparison, where error text
 * and blanks must count as not newer. The tests share no state and need no network.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "version_check.h"

namespace {

struct ConvCase {
    const char* text;
    int expected;
};

// GoogleTest calls PrintTo for a parameter in its reports; without it the struct would be shown as
// raw bytes.
void PrintTo(const ConvCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConvVersion : public ::testing::TestWithParam<ConvCase> {};

TEST_P(ConvVersion, ReadsDigitDotThreeDigits) { EXPECT_EQ(fw::Conv_Version(GetParam().text), GetParam().expected); }

// Blanks before the number are skipped and five characters count: 1.2345 is cut to 1.234 and gives
// 1234.
INSTANTIATE_TEST_SUITE_P(
    Table, ConvVersion,
    ::testing::Values(ConvCase{"1.000", 1000}, ConvCase{"VER. 1.234", 1234}, ConvCase{"VER.   2.005  ", 2005},
                      ConvCase{"VER. 1.2345", 1234},       // characters after the fifth are ignored
                      ConvCase{"VER. 1_001", 1001},        // the second character is skipped whatever it is
                      ConvCase{"VER. 1.00", -1},           // too short
                      ConvCase{"", -1}, ConvCase{"VER.", -1},
                      ConvCase{"VER. a.bcd", -1}, ConvCase{"VER. 1.0 0", -1},
                      ConvCase{"<html> <body>Not found</body></html>", -1},
                      ConvCase{"one two.333", -1}));       // only the part after the first blank counts

struct AnswerCase {
    const char* answer;
    bool newer;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.answer << '"'; }

class VersionAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(VersionAnswer, ComparedWithProgramVersion) {
    EXPECT_EQ(fw::Is_Newer_Version(GetParam().answer, "1.000"), GetParam().newer) << '"' << GetParam().answer << '"';
}

// Newer means strictly greater: 1.000 against 1.000 is false.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionAnswer,
    ::testing::Values(AnswerCase{"VER. 1.001", true}, AnswerCase{"VER. 1.001\r\n", true},
                      AnswerCase{"  VER. 2.000  ", true}, AnswerCase{"VER. 1.000", false},
                      AnswerCase{"VER. 0.999", false}, AnswerCase{"ver. 0.000", false},
                      AnswerCase{"VER. 0.000", false}, AnswerCase{"", false}, AnswerCase{" \r\n", false},
                      AnswerCase{"VER. x.yyy", false}, AnswerCase{"Internal Server Error", false}));

// The calls with one argument compare with the program's own version, 1000.
TEST(VersionAnswer, ProgramVersionIsTheOneInTheAboutBox) {
    EXPECT_EQ(fw::Conv_Version(fw::SW_Version), 1000);
    EXPECT_TRUE(fw::Is_Newer_Version("VER. 1.001"));
    EXPECT_FALSE(fw::Is_Newer_Version("VER. 1.000"));
}

// The host goes in unchanged, so a port number stays with it.
TEST(WebAddresses, BuiltFromTheHostSetting) {
    EXPECT_EQ(fw::Version_Url("www.velmora.com"), "http://www.velmora.com/home/download/GetversionSW.asp?nomesw=SW38104");
    EXPECT_EQ(fw::Version_Url("127.0.0.1:8080"), "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=SW38104");
}

}  // namespace
