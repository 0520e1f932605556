// The console updater's output and exit codes, over a scripted boot loader.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sstream>

#include <gtest/gtest.h>

#include "scripted_port.h"
#include "update_console.h"
#include "temp_folder.h"

namespace fw::console {
namespace {

using namespace std::chrono_literals;
using fw::updater::Expected_Protection;
using fw::updater::testing::Memory_Device;
using fw::updater::testing::Port_Script;

// Each test gets new files, a new script and a new device. The port is made by a factory over the
// shared script, so a test steers the run by changing script or device before it calls run().
class ConsoleUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        firmware = (folder / "firmware.bin").string();
        bank = (folder / "bank.bin").string();
        std::ofstream(firmware, std::ios::binary) << std::string(200, 'F');
        // 256 bytes, the length given to bank_image_size below, so the two numbers must change
        // together.
        std::ofstream(bank, std::ios::binary) << std::string(256, 'B');
        settings.make_port = fw::updater::testing::factory(script);
        settings.link.boot_pump_step = 0ms;
        settings.link.ok_empty_polls = 20;
        settings.after_start = settings.after_init = settings.after_write = settings.after_stage = 0ms;
        // 20 ms is four progress periods of 5 ms; the other waits set here are zero so the tests
        // do not sleep.
        settings.after_crc = 20ms;
        settings.progress_period = 5ms;
        settings.bank_image_size = 256;  // short images keep the transfers short
        // The script gets a reference, not a copy. Faults set later on device, or a new
        // Memory_Device assigned to it, therefore reach the next run.
        script->answer = std::ref(device);
    }

    // Puts the tokens between the port and the two files: {"FW", "NO", "NO", "NO"} becomes seven
    // arguments. The output of successive runs adds up in out and err unless the test clears them.
    int run(const std::vector<std::string>& tokens) {
        std::vector<std::string> args = {"/dev/fake"};
        args.insert(args.end(), tokens.begin(), tokens.end());
        args.push_back(firmware);
        args.push_back(bank);
        return run_update(args, settings, out, err);
    }
    // The output without the progress line's rewrites.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) {
            // Rewrites separated by a carriage return count as one line here, so the whole
            // progress line goes at once, with anything else printed on it.
            if (line.find('%') == std::string::npos) result.push_back(line);
        }
        return result;
    }

    fw::test::Temp_Folder temp_;
    // Initialised from temp_, so it has to stay declared after it.
    const std::filesystem::path folder = temp_.path();
    std::string firmware, bank;
    std::shared_ptr<Port_Script> script = std::make_shared<Port_Script>();
    Memory_Device device{static_cast<std::uint32_t>(Expected_Protection)};
    fw::updater::Sequence_Settings settings;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(ConsoleUpdateTest, PrintsEachStatusChangeAndSucceeds) {
    EXPECT_EQ(run({"FW", "FR", "NO", "NO"}), 0);
    // FW and FR ask for a write and then a read of the firmware, while the two NO tokens leave the
    // project unused. The comparison is exact, so a repeated or reordered status fails too.
    const std::vector<std::string> expected = {
        "INIT: Waiting...", "FIRMWARE: Waiting...", "PROJECT: Not Used", "INIT: OK",
        "FIRMWARE: Write in Progress...", "FIRMWARE: Read in Progress...", "FIRMWARE: OK",
    };
    EXPECT_EQ(lines(), expected);
    EXPECT_NE(out.str().find("\r  100%"), std::string::npos) << out.str();
}

TEST_F(ConsoleUpdateTest, ExitCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> tokens;
        std::uint32_t identity;
        int code;
    };
    // The first case also shows that lower-case tokens are accepted. The last has only the read
    // tokens FR and PR, which without a write count as no request.
    const std::vector<Case> cases = {
        {"both stages", {"fw", "NO", "pw", "pr"}, static_cast<std::uint32_t>(Expected_Protection), 0},
        {"wrong device", {"FW", "NO", "PW", "NO"}, 0x38105, 1},
        {"nothing requested", {"NO", "FR", "NO", "PR"}, static_cast<std::uint32_t>(Expected_Protection), 2},
    };
    for (const auto& c : cases) {
        device = Memory_Device(c.identity);
        // Cleared before each run, so after the loop the streams hold only the last case. The two
        // checks below depend on "nothing requested" staying last.
        out.str("");
        err.str("");
        EXPECT_EQ(run(c.tokens), c.code) << c.what << "\n" << out.str();
    }
    // Errors go to standard error, so a script reading the status lines never takes one for a status.
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "Error!!! No update must do into device.\n");
}

TEST_F(ConsoleUpdateTest, SerialErrorGoesToErrorsAndStatusLinesStay) {
    script->fail_open = true;
    EXPECT_EQ(run({"FW", "NO", "NO", "NO"}), 1);
    // The waiting lines come out before the port fails, and no further INIT status follows them.
    EXPECT_EQ(lines(), (std::vector<std::string>{"INIT: Waiting...", "FIRMWARE: Waiting...", "PROJECT: Not Used"}));
    EXPECT_NE(err.str().find("error: cannot send the boot command: port /dev/fake is not open"), std::string::npos)
        << err.str();
}

TEST_F(ConsoleUpdateTest, SaysWhileABlockIsResent) {
    device.drop_answer_at = 3;  // the first firmware block, twice
    device.drops = 2;
    // Two lost answers are made good by resending, so the run still ends with 0.
    EXPECT_EQ(run({"FW", "NO", "NO", "NO"}), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("no answer from the device: resending the block at 0x008000"), std::string::npos) << text;
    EXPECT_NE(text.find("the device answers again"), std::string::npos) << text;
}

}  // namespace
}  // namespace fw::console
