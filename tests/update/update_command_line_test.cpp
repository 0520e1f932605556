// The updater's command line as the update dialog builds it: every row of the option table, and
// the files it names.
#include "update_command_line.h"

#include <gtest/gtest.h>

#include "USaveBincc.h"
#include "file_io.h"

namespace fw::update {
namespace {

TEST(Update_Options, EveryOptionWithAndWithoutReadBack) {
    struct Case {
        int option;
        bool read_back;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {Option_Firmware_And_Configuration, true, {"FW", "FR", "PW", "PR"}},
        {Option_Firmware_And_Configuration, false, {"FW", "NO", "PW", "NO"}},
        {Option_Firmware, true, {"FW", "FR", "NO", "NO"}},
        {Option_Firmware, false, {"FW", "NO", "NO", "NO"}},
        {Option_Configuration, true, {"NO", "NO", "PW", "PR"}},
        {Option_Configuration, false, {"NO", "NO", "PW", "NO"}},
        // A position the list does not hold asks the updater for nothing.
        {-1, true, {"NO", "NO", "NO", "NO"}},
        {3, false, {"NO", "NO", "NO", "NO"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> line = {"port"};
        Update_Options(line, c.option, c.read_back);
        std::vector<std::string> expected = {"port"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(line, expected) << "option " << c.option << (c.read_back ? " with" : " without") << " read-back";
    }
}

TEST(Update_Command_Line, PortTokensFirmwareImageAndBankImage) {
    const std::string master = join_path("/opt/Frame wright", "MASTER");
    const std::string conf = join_path(join_path("/opt/Frame wright", "PROJECTS"), "Boat \"One\"");
    const auto line = Update_Command_Line("/dev/ttyUSB0", Option_Firmware, true, master, conf);
    // Blanks and quotes stay inside their argument: the list is handed over as it is.
    const std::vector<std::string> expected = {"/dev/ttyUSB0", "FW", "FR", "NO", "NO",
                                               join_path(master, "sim38104.sim"),
                                               join_path(join_path(conf, "bin"), "bank.bin")};
    EXPECT_EQ(line, expected);
    EXPECT_EQ(line.back(), bank::bank_file_path(conf));
}

}  // namespace
}  // namespace fw::update
