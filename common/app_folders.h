#pragma once
// The folders inside the application folder, as installed: the programs stand beside these four.
// Each name is written here alone; everything that builds one of their paths uses these.

namespace fw {

inline constexpr char Master_Folder_Name[] = "MASTER";        // the firmware image to write
inline constexpr char Projects_Folder_Name[] = "PROJECTS";    // one folder for each configuration
inline constexpr char Language_Folder_Name[] = "LANGUAGE";    // language files and their flags
inline constexpr char Catalogue_Folder_Name[] = "CATALOGUE";  // the NMEA 2000 catalogue and its licence

}  // namespace fw
