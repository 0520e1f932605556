/*
 * Checks how the general parameters are read from an XML file, validated and written back. The
 * file tests share a fixture that gives each test its own temporary folder; they write a file or
 * leave it absent, read it and compare the resulting values or the bytes written again. Reading is
 * lenient: a missing file or element gives defaults, and an odd value is kept, replaced by a
 * default or turned into no selection, depending on its kind. The range checks are tested apart
 * from any file, on a default set with one or more fields changed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "pargen.h"

namespace {

namespace fs = std::filesystem;

class ParGenFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name keeps the folders of different tests apart. For a parameterized test
        // that name holds a slash, as in "ReadsByItsRule/ListPositionInHex", so the path gets one
        // more level and create_directories has to make both.
        dir_ = fs::temp_directory_path() / ("fw_pargen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; the test of a missing file depends
        // on the folder being empty.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = (dir_ / "ParGen.xml").string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The stream is a temporary, so it is flushed and closed when the statement ends and a read
    // that follows sees the whole text. Binary mode here and in read() keeps line ends as they
    // are.
    void write(const std::string& text) const { std::ofstream(file_, std::ios::binary) << text; }
    std::string read() const {
        std::ifstream in(file_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path dir_;
    std::string file_;
};

TEST_F(ParGenFiles, NoFileGivesDefaultsAndWritesAllTwelveElements) {
    const auto read_back = fw::Read_ParGen(file_);
    ASSERT_TRUE(read_back) << read_back.message();
    const fw::ParGen& p = read_back.value();
    // The list fields hold positions, so the default is looked up in the item list: position 5 is
    // "250K" here, and it is the 5 that gets written below.
    EXPECT_EQ(fw::BaudRateCAN_Items[static_cast<std::size_t>(p.BaudRateCAN)], std::string("250K"));
    EXPECT_EQ(p.TimeOut_Data, "10");
    EXPECT_EQ(p.TO_ModReg, "0");
    EXPECT_FALSE(p.Peer_to_Peer);
    EXPECT_EQ(p.NMEA2000_DEVICE_ID, "1");
    EXPECT_FALSE(p.Filter_FECA);
    EXPECT_EQ(p.TimeOut_FECA, "500");
    EXPECT_EQ(fw::Serial_Items[static_cast<std::size_t>(p.Serial)], std::string("RS232"));
    EXPECT_EQ(fw::Baud_Ser_Items[static_cast<std::size_t>(p.Baud_Ser)], std::string("115200"));
    EXPECT_EQ(fw::Par_Ser_Items[static_cast<std::size_t>(p.Par_Ser)], std::string("NONE"));
    EXPECT_EQ(p.IDDev_Ser, "1");
    EXPECT_EQ(fw::Controllo_Dati(p), std::nullopt);

    ASSERT_TRUE(fw::Write_ParGen(file_, p));
    // The comparison is of the whole text, so it fixes the order of the elements, the 0 and 1 of
    // the check boxes, the lack of line breaks and the version comment after the root.
    EXPECT_EQ(read(),
              "<GeneralParameter><BaudRateCAN>5</BaudRateCAN><CANType>1</CANType><TimeOut_Data>10</TimeOut_Data>"
              "<TO_ModReg>0</TO_ModReg><Peer_to_Peer>0</Peer_to_Peer><NMEA2000_DEVICE_ID>1</NMEA2000_DEVICE_ID>"
              "<Filter_FECA>0</Filter_FECA><TimeOut_FECA>500</TimeOut_FECA><Serial>0</Serial><Baud_Ser>7</Baud_Ser>"
              "<Par_Ser>0</Par_Ser><IDDev_Ser>1</IDDev_Ser></GeneralParameter><!--SW_VERSION = 1.000-->");
}

// Numbers typed in hex, such as "$10", "0xEF" and "x3E8", must return in the same notation.
// Turning them into integers on the way would still give the right value but fail the comparison.
TEST_F(ParGenFiles, ValuesComeBackAsTyped) {
    fw::ParGen p;
    p.BaudRateCAN = 8;
    p.TimeOut_Data = "$10";
    p.TO_ModReg = "65535";
    p.Peer_to_Peer = true;
    p.NMEA2000_DEVICE_ID = "0xEF";
    p.Filter_FECA = true;
    p.TimeOut_FECA = "x3E8";
    p.Serial = 1;
    p.Baud_Ser = 0;
    p.Par_Ser = 2;
    p.IDDev_Ser = "247";
    ASSERT_TRUE(fw::Write_ParGen(file_, p));
    const auto back = fw::Read_ParGen(file_);
    ASSERT_TRUE(back) << back.message();
    EXPECT_EQ(back.value(), p);
}

// One element of an otherwise default file, and what the dialog makes of it.
struct ElementCase {
    const char* name;
    const char* xml;   // the element, or empty for a file without it
    fw::ParGen expected;
};

// Lets an expected value name only its differences from the defaults, so a case fails if reading
// disturbs another field as well.
fw::ParGen with(auto change) {
    fw::ParGen p;
    change(p);
    return p;
}

void PrintTo(const ElementCase& c, std::ostream* os) { *os << c.xml; }

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ParGenElements : public ParGenFiles, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ParGenElements, ReadsByItsRule) {
    write(std::string("<GeneralParameter>") + GetParam().xml + "</GeneralParameter><!--SW_VERSION = 1.000-->");
    const auto p = fw::Read_ParGen(file_);
    ASSERT_TRUE(p) << p.message();
    EXPECT_EQ(p.value(), GetParam().expected);
}

// List positions have two ways to be wrong. Text that is no number, such as "250K", gives the
// default, while a number outside the list, such as 9 for BaudRateCAN or -2 for Par_Ser, gives
// No_Selection. A check box is set by exactly "1": both "true" and " 1" leave it clear.
INSTANTIATE_TEST_SUITE_P(
    Rules, ParGenElements,
    ::testing::Values(
        ElementCase{"EmptyRootGivesDefaults", "", fw::ParGen{}},
        ElementCase{"CheckBoxOnlyForOne", "<Peer_to_Peer>1</Peer_to_Peer><Filter_FECA>1</Filter_FECA>",
                    with([](fw::ParGen& p) { p.Peer_to_Peer = p.Filter_FECA = true; })},
        ElementCase{"CheckBoxWordTrueIsUnchecked", "<Peer_to_Peer>true</Peer_to_Peer><Filter_FECA> 1</Filter_FECA>", fw::ParGen{}},
        ElementCase{"ListPositionInHex", "<BaudRateCAN>$8</BaudRateCAN>", with([](fw::ParGen& p) { p.BaudRateCAN = 8; })},
        ElementCase{"ListPositionNotANumberGivesDefault", "<BaudRateCAN>250K</BaudRateCAN><Par_Ser></Par_Ser>", fw::ParGen{}},
        ElementCase{"ListPositionPastTheEndIsNoSelection", "<BaudRateCAN>9</BaudRateCAN><Baud_Ser>8</Baud_Ser>",
                    with([](fw::ParGen& p) { p.BaudRateCAN = p.Baud_Ser = fw::No_Selection; })},
        ElementCase{"NegativeListPositionIsNoSelection", "<Par_Ser>-2</Par_Ser>",
                    with([](fw::ParGen& p) { p.Par_Ser = fw::No_Selection; })},
        ElementCase{"HiddenSerialKeepsRS485", "<Serial>1</Serial>", with([](fw::ParGen& p) { p.Serial = 1; })},
        ElementCase{"FieldsKeepTextAsStored", "<TimeOut_Data> 12 </TimeOut_Data><IDDev_Ser></IDDev_Ser>",
                    with([](fw::ParGen& p) {
                        // Text fields are neither trimmed nor replaced. An element that is present
                        // but empty gives an empty text; the default is for an element that is
                        // absent.
                        p.TimeOut_Data = " 12 ";
                        p.IDDev_Ser = "";
                    })},
        ElementCase{"OneMissingElementTakesItsDefaultOnly",
                    "<BaudRateCAN>2</BaudRateCAN><TimeOut_Data>30</TimeOut_Data><NMEA2000_DEVICE_ID>7</NMEA2000_DEVICE_ID>"
                    "<Serial>1</Serial><Baud_Ser>3</Baud_Ser><Par_Ser>1</Par_Ser><IDDev_Ser>9</IDDev_Ser>",
                    with([](fw::ParGen& p) {
                        p.BaudRateCAN = 2;
                        p.TimeOut_Data = "30";
                        p.NMEA2000_DEVICE_ID = "7";
                        p.Serial = 1;
                        p.Baud_Ser = 3;
                        p.Par_Ser = 1;
                        p.IDDev_Ser = "9";
                    })}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The number that was out of range is not kept: 12 becomes No_Selection on reading and is written
// as -1, so loading and saving changes such a file.
TEST_F(ParGenFiles, ListPositionOutsideTheListIsStoredAsMinusOne) {
    write("<GeneralParameter><BaudRateCAN>12</BaudRateCAN><Serial>4</Serial></GeneralParameter>");
    const auto p = fw::Read_ParGen(file_);
    ASSERT_TRUE(p);
    ASSERT_TRUE(fw::Write_ParGen(file_, p.value()));
    const std::string text = read();
    EXPECT_NE(text.find("<BaudRateCAN>-1</BaudRateCAN>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Serial>-1</Serial>"), std::string::npos) << text;
}

// TimeOut_Data and the root are left open. Unlike a bad value, broken XML makes the read fail, and
// the message starts the position with the path followed by ": line".
TEST_F(ParGenFiles, MalformedFileFailsWithPathAndLine) {
    write("<GeneralParameter>\n<BaudRateCAN>5</BaudRateCAN>\n<TimeOut_Data>\n");
    const auto p = fw::Read_ParGen(file_);
    ASSERT_FALSE(p);
    EXPECT_NE(p.message().find(file_ + ": line"), std::string::npos) << p.message();
}

// A valid set of values with one field changed, and the text the checks answer with.
struct CheckCase {
    const char* name;
    // A pointer to member lets one test body set whichever text field the case names.
    std::string fw::ParGen::*field;
    const char* text;
    bool filter_feca;
    std::optional<int> expected;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << '"' << c.text << '"' << (c.filter_feca ? " with Filter FECA" : ""); }

class ParGenChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ParGenChecks, RangeAndNumberRule) {
    fw::ParGen p;
    p.Filter_FECA = GetParam().filter_feca;
    p.*GetParam().field = GetParam().text;
    EXPECT_EQ(fw::Controllo_Dati(p), GetParam().expected);
}

using P = fw::ParGen;
// Each limit is tried on its last good value and the next one: 239 passes and 240 answers 425, and
// the same holds in hex for 0xEF and 0xF0. The number must fill the whole text, so "10 " and "1e3"
// are refused. TimeOut_FECA is looked at only while Filter_FECA is set.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, ParGenChecks,
    ::testing::Values(
        CheckCase{"TimeOutZero", &P::TimeOut_Data, "0", false, std::nullopt},
        CheckCase{"TimeOutMax", &P::TimeOut_Data, "100000", false, std::nullopt},
        CheckCase{"TimeOutOneMore", &P::TimeOut_Data, "100001", false, 423},
        CheckCase{"TimeOutNegative", &P::TimeOut_Data, "-1", false, 423},
        CheckCase{"TimeOutExponentIsNotAnInteger", &P::TimeOut_Data, "1e3", false, 423},
        CheckCase{"TimeOutEmpty", &P::TimeOut_Data, "", false, 423},
        CheckCase{"TimeOutTrailingBlank", &P::TimeOut_Data, "10 ", false, 423},
        CheckCase{"ModRegMax", &P::TO_ModReg, "65535", false, std::nullopt},
        CheckCase{"ModRegOneMore", &P::TO_ModReg, "65536", false, 424},
        CheckCase{"DeviceIdMax", &P::NMEA2000_DEVICE_ID, "239", false, std::nullopt},
        CheckCase{"DeviceIdOneMore", &P::NMEA2000_DEVICE_ID, "240", false, 425},
        CheckCase{"DeviceIdHex", &P::NMEA2000_DEVICE_ID, "0xEF", false, std::nullopt},
        CheckCase{"DeviceIdHexOneMore", &P::NMEA2000_DEVICE_ID, "0xF0", false, 425},
        CheckCase{"FecaUncheckedTakesAnyText", &P::TimeOut_FECA, "whatever", false, std::nullopt},
        CheckCase{"FecaCheckedMax", &P::TimeOut_FECA, "10000", true, std::nullopt},
        CheckCase{"FecaCheckedOneMore", &P::TimeOut_FECA, "10001", true, 426},
        CheckCase{"FecaCheckedNotANumber", &P::TimeOut_FECA, "whatever", true, 426},
        CheckCase{"SlaveIdZero", &P::IDDev_Ser, "0", false, 469},
        CheckCase{"SlaveIdOne", &P::IDDev_Ser, "1", false, std::nullopt},
        CheckCase{"SlaveIdMax", &P::IDDev_Ser, "247", false, std::nullopt},
        CheckCase{"SlaveIdOneMore", &P::IDDev_Ser, "248", false, 469}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Faults are added from the later checks to the earlier ones and none is taken away. Each new
// answer therefore shows that its check runs before those already failing: 423, then 424, then
// 425, then 469.
TEST(ParGenCheckOrder, FirstFailingCheckAnswers) {
    fw::ParGen p;
    p.IDDev_Ser = "0";
    p.NMEA2000_DEVICE_ID = "240";
    EXPECT_EQ(fw::Controllo_Dati(p), 425);
    p.TO_ModReg = "x";
    EXPECT_EQ(fw::Controllo_Dati(p), 424);
    p.TimeOut_Data = "";
    EXPECT_EQ(fw::Controllo_Dati(p), 423);
}

}  // namespace
