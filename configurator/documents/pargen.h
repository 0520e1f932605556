#pragma once
// ParGen.xml, the communication settings of a configuration: the NMEA 2000 (CAN) side and the
// Modbus slave serial line, as plain data with their reading rules, defaults, checks and writer.
#include <array>
#include <optional>
#include <string>

#include "document.h"
#include "result.h"

namespace fw {

inline constexpr const char* ParGen_File_Name = "ParGen.xml";
inline constexpr const char* ParGen_Root = "GeneralParameter";

// The elements of ParGen.xml, in the order they are written; the dialog, the checks and the bank
// builder all read them by these names.
namespace par {
inline constexpr char BaudRateCAN[] = "BaudRateCAN";
inline constexpr char CANType[] = "CANType";
inline constexpr char TimeOut_Data[] = "TimeOut_Data";
inline constexpr char TO_ModReg[] = "TO_ModReg";
inline constexpr char Peer_to_Peer[] = "Peer_to_Peer";
inline constexpr char NMEA2000_DEVICE_ID[] = "NMEA2000_DEVICE_ID";
inline constexpr char Filter_FECA[] = "Filter_FECA";
inline constexpr char TimeOut_FECA[] = "TimeOut_FECA";
inline constexpr char Serial[] = "Serial";
inline constexpr char Baud_Ser[] = "Baud_Ser";
inline constexpr char Par_Ser[] = "Par_Ser";
inline constexpr char IDDev_Ser[] = "IDDev_Ser";
}  // namespace par

// The fixed items of the lists; a list value is the zero-based position of its item.
inline constexpr std::array<const char*, 9> BaudRateCAN_Items = {"10K", "20K", "50K", "100K", "125K",
                                                                 "250K", "500K", "800K", "1000K"};
inline constexpr std::array<const char*, 2> Serial_Items = {"RS232", "RS485"};
inline constexpr std::array<const char*, 8> Baud_Ser_Items = {"1200", "2400", "4800", "9600",
                                                              "19200", "38400", "57600", "115200"};
inline constexpr std::array<const char*, 3> Par_Ser_Items = {"NONE", "ODD", "EVEN"};

// A list position read from a document that names no item: the list shows no selection and the
// writer stores this value.
inline constexpr int No_Selection = -1;

inline constexpr int BaudRateCAN_250K = 5;
inline constexpr int Serial_RS232 = 0;
inline constexpr int Baud_Ser_115200 = 7;
inline constexpr int Par_Ser_None = 0;

// The device firmware knows a single CAN controller type; the element is written, never read.
inline constexpr const char* CANType_Value = "1";

// Language texts of the failed checks, in the order the checks run.
inline constexpr int Text_Err_TimeOut_Data = 423;
inline constexpr int Text_Err_TO_ModReg = 424;
inline constexpr int Text_Err_Device_ID = 425;
inline constexpr int Text_Err_TimeOut_FECA = 426;
inline constexpr int Text_Err_IDDev_Ser = 469;

// The values as the dialog holds them: typed fields as typed, lists as positions (or
// No_Selection), check boxes as flags. The defaults are those of a configuration without the file.
struct ParGen {
    int BaudRateCAN = BaudRateCAN_250K;
    std::string TimeOut_Data = "10";
    std::string TO_ModReg = "0";
    bool Peer_to_Peer = false;
    std::string NMEA2000_DEVICE_ID = "1";
    bool Filter_FECA = false;
    std::string TimeOut_FECA = "500";
    int Serial = Serial_RS232;
    int Baud_Ser = Baud_Ser_115200;
    int Par_Ser = Par_Ser_None;
    std::string IDDev_Ser = "1";

    bool operator==(const ParGen&) const = default;
};

// Reads the values from a loaded document; each element on its own, a missing one taking its
// default. A document that does not exist gives every default.
ParGen ParGen_From(const doc::Document& document);

// Reads the file. A missing file gives the defaults; a file that cannot be read or is not
// well-formed XML fails with the file, the line and the reason.
Expected<ParGen> Read_ParGen(const std::string& path);

// The twelve elements in the order they are written.
doc::Fields ParGen_Fields(const ParGen& values);

// Replaces the file whole (root GeneralParameter, then the document comment).
Result Write_ParGen(const std::string& path, const ParGen& values);

// The checks of OK, in order; the first that fails gives its language text index, nullopt when
// all pass.
std::optional<int> Controllo_Dati(const ParGen& values);

}  // namespace fw
