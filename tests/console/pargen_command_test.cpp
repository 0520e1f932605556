// framewright check-pargen, run as the installed program is run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "../support/temp_folder.h"

namespace {

struct Outcome {
    int exit_code;
    std::string out;
};

class CheckParGen : public ::testing::Test {
protected:
    std::string write(const std::string& text) const { return folder_.write("ParGen.xml", text); }
    // Output goes through a file: the tool's stdout and stderr together, as a user sees them.
    Outcome run(const std::string& args) const {
        const std::string out = folder_ / "out.txt";
        const std::string command = "'" + std::string(FW_APP_DIR) + "/framewright' " + args + " > '" + out + "' 2>&1";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fw::test::read_bytes(out)};
    }
    fw::test::Temp_Folder folder_;
};

TEST_F(CheckParGen, AnswersWithTheFirstFailingCheck) {
    const std::string file = write(
        "<GeneralParameter><NMEA2000_DEVICE_ID>240</NMEA2000_DEVICE_ID><IDDev_Ser>0</IDDev_Ser></GeneralParameter>");
    const Outcome r = run("check-pargen '" + file + "'");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, file + ": Error NMEA 2000!! Device ID must be between 0 and 239\n");
}

TEST_F(CheckParGen, MissingFileHasTheDefaultsWhichPass) {
    const std::string file = folder_ / "ParGen.xml";
    const Outcome r = run("check-pargen '" + file + "'");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, file + ": OK\n");
}

TEST_F(CheckParGen, MalformedFileGivesItsLine) {
    const std::string file = write("<GeneralParameter>\n<IDDev_Ser>");
    const Outcome r = run("check-pargen '" + file + "'");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(file + ": line 2"), std::string::npos) << r.out;
}

TEST_F(CheckParGen, WithoutFileIsAUsageError) {
    const Outcome r = run("check-pargen");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.out.find("usage"), std::string::npos) << r.out;
}

}  // namespace
