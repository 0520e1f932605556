#pragma once
// Unit UComon ("common", spelt as the product spells it): shared paths, settings and helpers.
// Shared paths and remembered values of the configurator, held by the main window and handed to
// every dialog, plus the fixed texts that several windows show.
#include <string>

#include "configuration_files.h"

namespace fw {

inline constexpr const char* SW_Code = "SW38104";
inline constexpr const char* SW_Desc = "NMEA 2000 / Modbus Slave - Converter";
inline constexpr const char* SW_Title = "Velmora - Configurator SW38104 - NMEA 2000 / Modbus Slave ";
inline constexpr const char* SW_Version = "1.000";

inline constexpr const char* Settings_File_Name = "Framewright.xml";
inline constexpr const char* Default_IP_Address = "192.168.2.205";
inline constexpr const char* Default_Language = "English";
// Host of the maker's web server (version check and links); kept in the settings file so it can
// be changed without a new build, and pointed at a local server in tests.
inline constexpr const char* Default_Web_Server = "www.velmora.com";

// What Framewright.xml remembers from one run to the next.
struct Settings {
    std::string Conf_Name;
    std::string Last_IP_Address = Default_IP_Address;
    std::string Language_Name = Default_Language;
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Enable_Double_Click_Auto_Size = false;
    std::string Web_Server = Default_Web_Server;

    bool operator==(const Settings&) const = default;
};

// The document paths (File_ParGen ...) are those of Dir_Conf, set together by Set_Files.
struct Comon : Settings, Configuration_Files {
    std::string Dir_App;
    std::string Dir_Master;
    std::string Dir_Projects;
    std::string Dir_Language;

    std::string Dir_Conf;  // empty while no configuration is open

    std::string settings_file() const;
};

// Dir_App and the three folders below it, created where missing. A folder that cannot be created
// is not reported: the file operations in it fail later with their own messages.
void Setup_Folders(Comon& comon, const std::string& dir_app);

// The five document paths from Dir_Conf.
void Set_Files(Comon& comon);

}  // namespace fw
