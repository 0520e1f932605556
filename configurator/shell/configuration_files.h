#pragma once
// The five documents of a configuration folder, by path: what the dialogs read and write, what the
// bank builder compiles and what the console tool checks. Every reader takes them from here.
#include <string>

namespace fw {

inline constexpr char ParGen_File_Name[] = "ParGen.xml";
inline constexpr char RCobDef_File_Name[] = "RCobDef.xml";
inline constexpr char TCobDef_File_Name[] = "TCobDef.xml";
inline constexpr char RInfoCob_File_Name[] = "RInfoCob.xml";
inline constexpr char TInfoCob_File_Name[] = "TInfoCob.xml";
// The folder of the bank image built from them.
inline constexpr char Bin_Folder_Name[] = "bin";

struct Configuration_Files {
    std::string File_ParGen;
    std::string File_RCobDef;
    std::string File_TCobDef;
    std::string File_RInfoCob;
    std::string File_TInfoCob;

    // The five paths in the folder `dir_conf`; all empty for an empty folder name (no configuration
    // open), so that nothing can read or write a document beside the program instead.
    static Configuration_Files in(const std::string& dir_conf);

    bool operator==(const Configuration_Files&) const = default;
};

}  // namespace fw
