/*
 * Builds the serial updater's argument list and the paths that go into it. The option's position
 * picks a row in one of two token tables, and the four tokens go between the port and the two
 * image paths, seven arguments in all. The rows follow the Option_ constants, so a new option
 * needs a row at the same position in both tables.
 */
#include "update_command_line.h"

#include <array>

#include "USaveBincc.h"
#include "file_io.h"

namespace fw::update {
namespace {

using Tokens = std::array<const char*, 4>;

// By option position; the read-back tokens only where something is written.
constexpr std::array<Tokens, 3> With_Read_Back = {{
    {"FW", "FR", "PW", "PR"},
    {"FW", "FR", "NO", "NO"},
    {"NO", "NO", "PW", "PR"},
}};
constexpr std::array<Tokens, 3> Without_Read_Back = {{
    {"FW", "NO", "PW", "NO"},
    {"FW", "NO", "NO", "NO"},
    {"NO", "NO", "PW", "NO"},
}};
constexpr Tokens Nothing = {"NO", "NO", "NO", "NO"};

// The build gives the suffix programs carry on the system it builds for.
constexpr const char* Updater_Program_Name = "USB_38104_Update" FW_EXECUTABLE_SUFFIX;

}  // namespace

std::string Updater_Program(const std::string& Dir_App) { return join_path(Dir_App, Updater_Program_Name); }

std::string Firmware_Image_Path(const std::string& Dir_Master) { return join_path(Dir_Master, Firmware_Image_Name); }

void Update_Options(std::vector<std::string>& command_line, int option_index, bool read_back) {
    const bool known = option_index >= 0 && option_index < static_cast<int>(With_Read_Back.size());
    // Position 1 gives FW FR NO NO with read-back and FW NO NO NO without; -1 or 3 gives Nothing.
    // The inner choice compiles only while both tables have the same length.
    const Tokens& tokens = !known ? Nothing
                                  : (read_back ? With_Read_Back : Without_Read_Back)[static_cast<std::size_t>(option_index)];
    command_line.insert(command_line.end(), tokens.begin(), tokens.end());
}

std::vector<std::string> Update_Command_Line(const std::string& port_device, int option_index, bool read_back,
                                             const std::string& Dir_Master, const std::string& Dir_Conf) {
    std::vector<std::string> command_line = {port_device};
    Update_Options(command_line, option_index, read_back);
    command_line.push_back(Firmware_Image_Path(Dir_Master));
    command_line.push_back(bank::bank_file_path(Dir_Conf));
    return command_line;
}

}  // namespace fw::update
