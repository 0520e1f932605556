// framewright check-pargen, run as the installed program is run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exit_code;
    std::string out;
};

class CheckParGen : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fw_check_pargen_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& text) const {
        const fs::path file = dir_ / "ParGen.xml";
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    Outcome run(const std::string& args) const {
        const fs::path out = dir_ / "out.txt";
        const std::string command = "\"" + (fs::path(FW_APP_DIR) / "framewright").string() + "\" " + args + " > \"" +
                                    out.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(out, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#ifdef _WIN32
        return {status, text};
#else
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
#endif
    }
    fs::path dir_;
};

TEST_F(CheckParGen, AnswersWithTheFirstFailingCheck) {
    const std::string file = write(
        "<GeneralParameter><NMEA2000_DEVICE_ID>240</NMEA2000_DEVICE_ID><IDDev_Ser>0</IDDev_Ser></GeneralParameter>");
    const Outcome r = run("check-pargen \"" + file + "\"");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, file + ": Error NMEA 2000!! Device ID must be between 0 and 239\n");
}

TEST_F(CheckParGen, MissingFileHasTheDefaultsWhichPass) {
    const std::string file = (dir_ / "ParGen.xml").string();
    const Outcome r = run("check-pargen \"" + file + "\"");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, file + ": OK\n");
}

TEST_F(CheckParGen, MalformedFileGivesItsLine) {
    const std::string file = write("<GeneralParameter>\n<IDDev_Ser>");
    const Outcome r = run("check-pargen \"" + file + "\"");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find(file + ": line 2"), std::string::npos) << r.out;
}

TEST_F(CheckParGen, WithoutFileIsAUsageError) {
    const Outcome r = run("check-pargen");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.out.find("usage"), std::string::npos) << r.out;
}

}  // namespace
