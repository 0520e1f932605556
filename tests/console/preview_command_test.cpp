// framewright preview, run as a user runs it, on a configuration folder and on its bank image.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

// Each test gets its own temporary folder with a small configuration under Boat and a candump log
// beside it. The tool is given the log as received traffic and --write as a change to a transmit
// register, and its report is compared with values worked out by hand from those files. The same
// expected JSON serves for the folder and for the bank image built from it, so the two ways of
// loading a configuration are held to one result.
class PreviewCommand : public ::testing::Test {
protected:
    // The row's PGN leaves out the data page: 65536 + 61952 = 127488. PosComp holds the high
    // byte's position times 65536 plus the low byte's, so 196610 = 3 * 65536 + 2 means bytes 3 and
    // 2, and 1 means byte 1 with no high byte.
    void SetUp() override {
        // Engine speed of PGN 127488 from source 17 (bytes 2-3) into register 16, the instance into 15.
        write("RCobDef.xml", "<COBID><row DataPage=\"1\" PGN=\"61952\" ID_DEV=\"17\" MultiFrame=\"N\" FastPacket=\"N\" "
                             "StartByte=\"\" NByte=\"\" Delete=\"N\"/></COBID>");
        write("RInfoCob.xml", "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"196610\"/>"
                              "<row Index=\"15\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
        write("TCobDef.xml", "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" Trans_Prot=\"N\" "
                             "Fast_Prot=\"N\"/></COBID>");
        // 131075 = 2 * 65536 + 3, so register 65 sends its high byte in byte 2 and its low byte in
        // byte 3.
        write("TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"65\" NrPdo=\"1\" PosComp=\"131075\" "
                              "Write_J1939=\"1\"/></Rows></TInfoCob>");
        // 09F20011 carries PGN 127488 from source 0x11 = 17. Bytes 2-3 are 70 17, low byte first:
        // 0x1770 = 6000, times 0.25 is 1500 rpm. The second frame comes from source 18, which has
        // no row, so it must not change the registers.
        log_ = folder_.write("boat.log",
                             "(1718000000.100000) can0 09F20011#057017D00705FFFF\n"
                             "(1718000000.200000) can0 09F20012#00FFFFFFFFFFFFFF\n"
                             "not a frame\n"
                             "can0  123   [1]  00\n");
    }
    void write(const std::string& name, const std::string& text) const { folder_.write("Boat/" + name, text); }
    std::string dir() const { return folder_ / "Boat"; }
    fw::test::Temp_Folder folder_;
    std::string log_;
};

// The written frame's identifier 18FF0823 is priority 6, PGN 65288 (0xFF08) and source 35 (0x23).
// Bytes that no register fills stay FF, and the time stamp is that of the last valid frame in the
// log.
TEST_F(PreviewCommand, TextShowsEachRegisterAndTheWrittenFrame) {
    const auto r = fw::test::run_framewright({"preview", dir(), "--candump", log_, "--write", "65=0x0102"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Register  Value          Frame  PGN     Source  High byte  Low byte  Field\n"
              "15        0x0005   5     1      127488  17      none       1\n"
              "16        0x1770   6000  1      127488  17      3          2         Speed = 1500 rpm\n"
              "\n"
              "Write 65 = 258 (0x0102)\n"
              "(1718000000.200000) can0 18FF0823#FF0102FFFFFFFFFF\n");
    // The bad lines are named with their numbers; the frames after them still counted.
    EXPECT_NE(r.err.find(log_ + ": line 3: not a candump line"), std::string::npos) << r.err;
    // This line is well formed but has a three-digit identifier, so it gets a reason of its own
    // instead of being called unreadable.
    EXPECT_NE(r.err.find("line 4: standard 11-bit identifier"), std::string::npos) << r.err;
}

TEST_F(PreviewCommand, JsonOfFolderAndOfItsBankImageAgree) {
    // Both sides are compared as parsed JSON, so spacing and key order do not matter. Register 15
    // has no field, physical or unit key, while its missing high byte is an explicit null.
    const nlohmann::json expected = nlohmann::json::parse(R"({
        "receive": [
            {"register": 15, "value": 5, "frame": 1, "pgn": 127488, "source": 17, "high_byte": null, "low_byte": 1},
            {"register": 16, "value": 6000, "frame": 1, "pgn": 127488, "source": 17, "high_byte": 3, "low_byte": 2,
             "field": "Speed", "physical": 1500.0, "unit": "rpm"}],
        "transmit": [
            {"frame": 1, "pgn": 65288, "priority": 6, "source": 35, "data": "FF0102FFFFFFFFFF", "registers": [65]}]})");
    // The value is decimal here and hexadecimal in the text test; 258 and 0x0102 must give the
    // same frame bytes.
    const auto from_folder = fw::test::run_framewright({"preview", dir(), "--candump", log_, "--write", "65=258", "--json"});
    ASSERT_EQ(from_folder.exit_code, 0) << from_folder.err;
    EXPECT_EQ(nlohmann::json::parse(from_folder.out), expected);

    // The image goes outside Boat, so a bank.bin found under Boat/bin at the end could not be the
    // one asked for with -o.
    const std::string bank = folder_ / "bank.bin";
    ASSERT_EQ(fw::test::run_framewright({"build-bank", dir(), "-o", bank}).exit_code, 0);
    const auto from_image = fw::test::run_framewright({"preview", bank, "--candump", log_, "--write", "65=258", "--json"});
    ASSERT_EQ(from_image.exit_code, 0) << from_image.err;
    EXPECT_EQ(nlohmann::json::parse(from_image.out), expected);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "Boat" / "bin" / "bank.bin")) << "the preview writes nothing";
}

TEST_F(PreviewCommand, ExitCodesSayWhatWentWrong) {
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    };
    // Status 2 is for arguments that are wrong in themselves, such as 70000, which does not fit 16
    // bits. Status 1 is for well-formed arguments that fail against the configuration or the
    // files: 66=1 can be read, but the transmit map holds only register 65.
    const std::vector<Case> cases = {
        {{"preview", dir(), "--write", "65"}, 2, "--write 65: not REG=VALUE"},
        {{"preview", dir(), "--write", "65=70000"}, 2, "value \"70000\" is not a number from 0 to 65535"},
        {{"preview", dir(), "--write", "x=1"}, 2, "register \"x\" is not a number"},
        {{"preview"}, 2, "CONFIGURATION is required"},
        {{"preview", dir(), "--write", "66=1"}, 1, "--write 66: no register of the transmit map has this index"},
        {{"preview", folder_ / "missing"}, 1, "missing"},
        {{"preview", log_}, 1, "not a bank image"},
        {{"preview", dir(), "--candump", folder_ / "none.log"}, 1, "none.log: cannot open the log"},
    };
    for (const Case& c : cases) {
        const auto r = fw::test::run_framewright(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.arguments.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
