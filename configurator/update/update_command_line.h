#pragma once
// What the update dialog hands the serial updater: the program beside the configurator, and its
// command line as a list of arguments (no shell splits a path with blanks or reads its quotes).
#include <string>
#include <vector>

namespace fw::update {

// Positions of the update options list.
constexpr int Option_Firmware_And_Configuration = 0;
constexpr int Option_Firmware = 1;
constexpr int Option_Configuration = 2;

// The firmware image in the MASTER folder.
inline constexpr const char* Firmware_Image_Name = "sim38104.sim";

// <Dir_App>/USB_38104_Update, with the system's program suffix (".exe" on Windows).
std::string Updater_Program(const std::string& Dir_App);
// <Dir_Master>/sim38104.sim
std::string Firmware_Image_Path(const std::string& Dir_Master);

// Appends the updater's four stage tokens for an option and the read-back choice: FW or NO, FR or
// NO, PW or NO, PR or NO. A position the list does not hold asks for nothing (four NO).
void Update_Options(std::vector<std::string>& command_line, int option_index, bool read_back);

// The port's device name, the four tokens, the firmware image and the bank image of the open
// configuration.
std::vector<std::string> Update_Command_Line(const std::string& port_device, int option_index, bool read_back,
                                             const std::string& Dir_Master, const std::string& Dir_Conf);

}  // namespace fw::update
