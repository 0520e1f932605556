#pragma once
// Controllo_Dati (Italian, "data check"): the product's name for the dialog's checks, kept as it names them.
// ParGen.xml, the communication settings of a configuration: the NMEA 2000 (CAN) side and the
// Modbus slave serial line, as plain data with their reading rules, defaults, checks and writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "document.h"
#include "result.h"

namespace fw {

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

// An item of a rate list: what the dialog shows, and the rate the bank builder gives the device.
struct Rate_Item {
    const char* text;
    std::uint32_t bit_per_second;
};
inline constexpr std::array<Rate_Item, 9> BaudRateCAN_Rates = {{{"10K", 10000},
                                                                {"20K", 20000},
                                                                {"50K", 50000},
                                                                {"100K", 100000},
                                                                {"125K", 125000},
                                                                {"250K", 250000},
                                                                {"500K", 500000},
                                                                {"800K", 800000},
                                                                {"1000K", 1000000}}};
inline constexpr std::array<Rate_Item, 8> Baud_Ser_Rates = {{{"1200", 1200},
                                                             {"2400", 2400},
                                                             {"4800", 4800},
                                                             {"9600", 9600},
                                                             {"19200", 19200},
                                                             {"38400", 38400},
                                                             {"57600", 57600},
                                                             {"115200", 115200}}};

template <std::size_t N>
constexpr std::array<const char*, N> Item_Texts(const std::array<Rate_Item, N>& rates) {
    std::array<const char*, N> texts{};
    for (std::size_t i = 0; i < N; ++i) texts[i] = rates[i].text;
    return texts;
}

// The fixed items of the lists; a list value is the zero-based position of its item.
inline constexpr std::array<const char*, 9> BaudRateCAN_Items = Item_Texts(BaudRateCAN_Rates);
inline constexpr std::array<const char*, 2> Serial_Items = {"RS232", "RS485"};
inline constexpr std::array<const char*, 8> Baud_Ser_Items = Item_Texts(Baud_Ser_Rates);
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

// What a missing element gives, side by side for the two readers of ParGen.xml. They differ by
// design: the dialog shows these for a configuration without the file or the element, and saves
// them on OK; the bank builder gives the device its own when an element is missing or not a number.
// Change one only with the other in view.
namespace dialog_default {
inline constexpr int BaudRateCAN = BaudRateCAN_250K;
inline constexpr const char* TimeOut_Data = "10";  // seconds
inline constexpr const char* TO_ModReg = "0";
inline constexpr const char* NMEA2000_DEVICE_ID = "1";
inline constexpr const char* TimeOut_FECA = "500";  // ms
inline constexpr int Serial = Serial_RS232;
inline constexpr int Baud_Ser = Baud_Ser_115200;
inline constexpr int Par_Ser = Par_Ser_None;
inline constexpr const char* IDDev_Ser = "1";
}  // namespace dialog_default

namespace builder_default {
inline constexpr std::int32_t BaudRateCAN = BaudRateCAN_250K;
inline constexpr std::int32_t TimeOut_Data = 5;  // seconds
inline constexpr std::int32_t TO_ModReg = 0;
inline constexpr std::int32_t NMEA2000_DEVICE_ID = 1;
inline constexpr std::int32_t TimeOut_FECA = 50;  // ms
inline constexpr std::int32_t Baud_Ser = Baud_Ser_115200;
inline constexpr std::int32_t Par_Ser = Par_Ser_None;
inline constexpr std::int32_t IDDev_Ser = 1;
// A list position that names no item gives these rates.
inline constexpr std::uint32_t BaudRateCAN_Unknown = 250000;
inline constexpr std::uint32_t Baud_Ser_Unknown = 115200;
}  // namespace builder_default

// The values as the dialog holds them: typed fields as typed, lists as positions (or
// No_Selection), check boxes as flags. The defaults are those of a configuration without the file.
struct ParGen {
    int BaudRateCAN = dialog_default::BaudRateCAN;
    std::string TimeOut_Data = dialog_default::TimeOut_Data;
    std::string TO_ModReg = dialog_default::TO_ModReg;
    bool Peer_to_Peer = false;
    std::string NMEA2000_DEVICE_ID = dialog_default::NMEA2000_DEVICE_ID;
    bool Filter_FECA = false;
    std::string TimeOut_FECA = dialog_default::TimeOut_FECA;
    int Serial = dialog_default::Serial;
    int Baud_Ser = dialog_default::Baud_Ser;
    int Par_Ser = dialog_default::Par_Ser;
    std::string IDDev_Ser = dialog_default::IDDev_Ser;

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
