// framewright check-pargen, run as the installed program is run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

class CheckParGen : public ::testing::Test {
protected:
    std::string write(const std::string& text) const { return folder_.write("ParGen.xml", text); }
    // The tool's standard output and error together, as a user sees them.
    static fw::test::Tool_Run run(const std::vector<std::string>& arguments) {
        return fw::test::run_framewright(arguments, fw::test::Streams::together);
    }
    fw::test::Temp_Folder folder_;
};

TEST_F(CheckParGen, AnswersWithTheFirstFailingCheck) {
    const std::string file = write(
        "<GeneralParameter><NMEA2000_DEVICE_ID>240</NMEA2000_DEVICE_ID><IDDev_Ser>0</IDDev_Ser></GeneralParameter>");
    const fw::test::Tool_Run r = run({"check-pargen", file});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, file + ": Error NMEA 2000!! Device ID must be between 0 and 239\n");
}

// The dialog takes a missing document as its defaults, but a check asked for by name must not pass a
// file that is not there (a mistyped path would read as checked).
TEST_F(CheckParGen, MissingFileIsNotPassed) {
    const std::string file = folder_ / "ParGen.xml";
    const fw::test::Tool_Run r = run({"check-pargen", file});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out.rfind("framewright check-pargen: " + file + ": cannot open for reading: ", 0), 0u) << r.out;
}

TEST_F(CheckParGen, MalformedFileGivesItsLine) {
    const std::string file = write("<GeneralParameter>\n<IDDev_Ser>");
    const fw::test::Tool_Run r = run({"check-pargen", file});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(file + ": line 2"), std::string::npos) << r.out;
}

TEST_F(CheckParGen, WithoutFileIsAUsageError) {
    const fw::test::Tool_Run r = run({"check-pargen"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.out.find("usage"), std::string::npos) << r.out;
}

}  // namespace
