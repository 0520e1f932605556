// build-bank and dump-bank as programs: the console tool is run from build/app with a temporary
// project folder, and its files, output and exit codes are checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/tool_run.h"
#include "bank_fixture.h"

namespace {

using namespace bank_test;

// The tool's standard output and error together, as a user sees them.
fw::test::Tool_Run run_tool(const std::vector<std::string>& arguments) {
    return fw::test::run_framewright(arguments, fw::test::Streams::together);
}

std::string arg(const fs::path& p) { return p.string(); }

// Gives each test a small project whose rows are the source of the numbers checked below: two
// receive frames, one transmit frame and one register map row each way. SetUp builds no image, so
// a test that needs one runs build-bank first.
class BankTool : public ProjectFolder {
protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        fs::remove_all(dir_ / "bin");  // build-bank makes it
        // BaudRateCAN and Baud_Ser are positions in a list of rates, not rates: CAN position 6
        // comes out as 500000 bit/s and serial position 3 as 9600.
        write_pargen({{"BaudRateCAN", "6"}, {"Baud_Ser", "3"}, {"Par_Ser", "1"}, {"IDDev_Ser", "9"},
                      {"Peer_to_Peer", "1"}});
        // The first frame is a single one and keeps 8 bytes at data offset 0. The second keeps the
        // 16 bytes of its NByte, so its data starts at offset 8.
        write_rcobdef({rx_frame_row("127250", "1", {{"DataPage", "1"}}),
                       rx_frame_row("129029", "2",
                                    {{"DataPage", "1"}, {"FastPacket", "Y"}, {"StartByte", "8"}, {"NByte", "16"}})});
        write_tcobdef({tx_frame_row("2", "127250", "35", {{"DP", "1"}, {"OnTimer", "Y"}, {"OnTimer_Time", "100"}})});
        // PosComp packs two byte positions, counted from 1, as high * 65536 + low. 131073 is 2 *
        // 65536 + 1, so byte 2 of the second frame feeds the high half of register 10 and byte 1
        // the low half.
        write_rinfocob({map_row("10", "2", "131073")});
        // PosComp 1 has no high position and uses byte 1 for the low half. The last argument is
        // Write_J1939, which the dump shows as send_on_write.
        write_tinfocob({tx_map_row("20", "1", "2", "1")});
    }
};

TEST_F(BankTool, BuildBankWritesTheImageIntoBinAndCountsWhatItHolds) {
    const fw::test::Tool_Run r = run_tool({"build-bank", arg(dir_)});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("2 receive frames, 1 transmit frames, 1 receive registers, 1 transmit registers"),
              std::string::npos)
        << r.out;
    const Image img{read_bytes(bank_file())};
    ASSERT_EQ(img.bytes.size(), image_size);
    // The identifier is the PGN shifted left by 8 plus the source address: 129029 is 0x1F805 and
    // ID_DEV is 2. DataPage 1 changes nothing here, because this PGN already has bit 0x10000 set.
    EXPECT_EQ(img.u32(rx_frame(1)), 0x01F80502u);
    EXPECT_EQ(img.u16(rx_entry(0) + 4), 10u);  // byte 2 of the frame at data offset 8
    EXPECT_EQ(img.u32(param(0)), 500000u);
}

TEST_F(BankTool, BuildBankWritesWhereDashOSays) {
    const fs::path elsewhere = dir_ / "copy.bin";
    const fw::test::Tool_Run r = run_tool({"build-bank", arg(dir_), "-o", arg(elsewhere)});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(read_bytes(elsewhere).size(), image_size);
    // SetUp removed bin, so an image there could only come from this run: -o replaces the default
    // place instead of adding a second copy.
    EXPECT_FALSE(fs::exists(bank_file()));
}

TEST_F(BankTool, RefusedBuildExitsWithTheReasonAndKeepsTheOldImage) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    const auto old_image = read_bytes(bank_file());
    // This row lacks Priority, so the build must stop at row 1. The valid build before it supplies
    // the image that has to survive.
    write_text("TCobDef.xml", R"(<COBID><row DP="0" PGN="127250"/></COBID>)");
    const fw::test::Tool_Run r = run_tool({"build-bank", arg(dir_)});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("TCobDef.xml: row 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Priority"), std::string::npos) << r.out;
    // Comparing the bytes, not just the file's presence, would also catch an output file truncated
    // or half written before the refusal.
    EXPECT_EQ(read_bytes(bank_file()), old_image);
}

TEST_F(BankTool, DumpBankShowsParametersRecordsAndChecksum) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    const fw::test::Tool_Run r = run_tool({"dump-bank", arg(bank_file())});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    for (const char* expected : {"(correct)", "500000", "peer-to-peer", "0x01F80502", "129029", "fast-packet",
                                 "on-timer", "Transmit registers"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " not in:\n" << r.out;
    }
    EXPECT_EQ(r.out.find("Warnings"), std::string::npos) << r.out;
}

TEST_F(BankTool, DumpBankJsonGivesEveryRecordInUse) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    const fw::test::Tool_Run r = run_tool({"dump-bank", "--json", arg(bank_file())});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    // r.out holds both output streams and parse throws on anything beside one JSON value, so this
    // also checks that --json prints nothing else.
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["length"], image_size);
    EXPECT_EQ(j["checksum"]["correct"], true);
    EXPECT_EQ(j["general"]["serial_baud_rate"], 9600);
    EXPECT_EQ(j["general"]["serial_parity"], 1);
    EXPECT_EQ(j["general"]["modbus_slave_address"], 9);
    // j is const, and indexing a const JSON array past its end is undefined, so the size has to be
    // asserted before [1] is read.
    ASSERT_EQ(j["receive_frames"].size(), 2u);
    EXPECT_EQ(j["receive_frames"][1]["pgn"], 129029);
    EXPECT_EQ(j["receive_frames"][1]["source_address"], 2);
    // StartByte counts from 1 in the document and from 0 in the image, so 8 is shown as 7.
    EXPECT_EQ(j["receive_frames"][1]["start_byte"], 7);
    EXPECT_EQ(j["receive_frames"][1]["byte_count"], 16);
    EXPECT_EQ(j["receive_frames"][1]["data_offset"], 8);
    ASSERT_EQ(j["transmit_frames"].size(), 1u);
    EXPECT_EQ(j["transmit_frames"][0]["priority"], 2);
    EXPECT_EQ(j["transmit_frames"][0]["timer_period_ms"], 100);
    ASSERT_EQ(j["receive_registers"].size(), 1u);
    // Sources count from 1 over the kept data of the frames together: data offset 8 plus byte 2
    // gives 10, plus byte 1 gives 9.
    EXPECT_EQ(j["receive_registers"][0]["high_source"], 10);
    EXPECT_EQ(j["receive_registers"][0]["low_source"], 9);
    ASSERT_EQ(j["transmit_registers"].size(), 1u);
    EXPECT_EQ(j["transmit_registers"][0]["send_on_write"], true);
    // NrPdo 1 names the first transmit frame, which is record 0 in the image.
    EXPECT_EQ(j["transmit_registers"][0]["frame"], 0);
    EXPECT_TRUE(j["warnings"].empty());
}

TEST_F(BankTool, DumpBankReportsAWrongChecksum) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    auto bytes = read_bytes(bank_file());
    // The last four bytes of the image hold the checksum. Flipping the lowest bit there leaves the
    // parameters as they were but moves the stored sum by one.
    bytes.at(param(2044)) ^= 0x01;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tool opens it.
    std::ofstream(bank_file(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    const fw::test::Tool_Run text = run_tool({"dump-bank", arg(bank_file())});
    EXPECT_NE(text.out.find("WRONG"), std::string::npos) << text.out;
    const fw::test::Tool_Run json = run_tool({"dump-bank", "--json", arg(bank_file())});
    EXPECT_EQ(nlohmann::json::parse(json.out)["checksum"]["correct"], false);
}

TEST_F(BankTool, FailuresAndBadArguments) {
    write_text("short.bin", std::string(1000, '\0'));
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string says;
    };
    // A command that was understood but could not be carried out exits with 1 and names the cause;
    // arguments that do not fit the command exit with 2 and print the usage.
    const std::vector<Case> cases = {
        {{"dump-bank", arg(dir_ / "short.bin")}, 1, "83968"},
        {{"dump-bank", arg(dir_ / "absent.bin")}, 1, "absent.bin"},
        {{"build-bank", arg(dir_ / "no_such_project")}, 1, "no_such_project"},
        {{"build-bank"}, 2, "usage"},
        {{"dump-bank"}, 2, "usage"},
        {{"build-bank", arg(dir_), "--frobnicate"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        const fw::test::Tool_Run r = run_tool(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.arguments) << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << testing::PrintToString(c.arguments) << "\n" << r.out;
    }
}

// import-bank: the configuration comes back in a new folder, and building it gives the image again.
TEST_F(BankTool, ImportBankWritesTheConfigurationThatBuildsTheSameImage) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    const fs::path imported = dir_ / "imported";
    const fw::test::Tool_Run r = run_tool({"import-bank", arg(bank_file()), arg(imported)});
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_NE(r.out.find("2 receive frames, 1 transmit frames, 1 receive registers, 1 transmit registers"),
              std::string::npos)
        << r.out;
    // The second image gets its own file, so the original is still there to compare with.
    const fs::path again = dir_ / "again.bin";
    ASSERT_EQ(run_tool({"build-bank", arg(imported), "-o", arg(again)}).exit_code, 0);
    EXPECT_EQ(read_bytes(again), read_bytes(bank_file()));
}

TEST_F(BankTool, ImportBankRefusalsWriteNothing) {
    ASSERT_EQ(run_tool({"build-bank", arg(dir_)}).exit_code, 0);
    // The file has the full image length, so it passes the length check and is refused for its
    // erased content.
    write_text("erased.bin", std::string(image_size, '\xFF'));
    fs::create_directory(dir_ / "taken");
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string says;
        // A folder that must not exist after the run; left empty where the case has no such folder
        // to look for.
        fs::path not_made;
    };
    const std::vector<Case> cases = {
        {{"import-bank", arg(dir_ / "erased.bin"), arg(dir_ / "a")}, 1, "the device holds no configuration", dir_ / "a"},
        {{"import-bank", arg(dir_ / "absent.bin"), arg(dir_ / "b")}, 1, "absent.bin", dir_ / "b"},
        {{"import-bank", arg(bank_file()), arg(dir_ / "taken")}, 1, "already exists", {}},
        {{"import-bank", arg(bank_file())}, 2, "usage", {}},
        {{"import-bank"}, 2, "usage", {}},
    };
    for (const Case& c : cases) {
        const fw::test::Tool_Run r = run_tool(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << testing::PrintToString(c.arguments) << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << testing::PrintToString(c.arguments) << "\n" << r.out;
        if (!c.not_made.empty()) {
            EXPECT_FALSE(fs::exists(c.not_made));
        }
    }
    // The image offered for this folder was a valid one, so the refusal was due to the folder
    // alone, and it must still be empty.
    EXPECT_TRUE(fs::is_empty(dir_ / "taken"));
}

}  // namespace
