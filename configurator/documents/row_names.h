#pragma once
// Every element and attribute name of the four row documents (RCobDef.xml, TCobDef.xml,
// RInfoCob.xml, TInfoCob.xml), written once; their file names stand with the configuration's paths.
// The readers, the writers, the checks, the console tool and the bank builder all use these; the
// builder passes them as template arguments to its row reader, so they are arrays rather than
// pointers.
#include "configuration_files.h"

namespace fw {

namespace element {
inline constexpr char COBID[] = "COBID";        // root of both frame tables
inline constexpr char RInfoCob[] = "RInfoCob";  // root of the receive register map
inline constexpr char TInfoCob[] = "TInfoCob";  // root of the transmit register map
inline constexpr char Version[] = "Version";    // transmit map: its Index says the version
inline constexpr char Rows[] = "Rows";          // transmit map, version 2: holds the rows
}  // namespace element

namespace attr {
// Frame tables, both directions.
inline constexpr char PGN[] = "PGN";
inline constexpr char ID_DEV[] = "ID_DEV";
inline constexpr char OnRequest[] = "OnRequest";
inline constexpr char Mnemonic[] = "Mnemonic";
// Receive frame table.
inline constexpr char DataPage[] = "DataPage";
inline constexpr char MultiFrame[] = "MultiFrame";
inline constexpr char FastPacket[] = "FastPacket";
inline constexpr char StartByte[] = "StartByte";
inline constexpr char NByte[] = "NByte";
inline constexpr char Delete[] = "Delete";
inline constexpr char OnReq_Time[] = "OnReq_Time";
// Transmit frame table.
inline constexpr char Priority[] = "Priority";
inline constexpr char DP[] = "DP";
inline constexpr char Trans_Prot[] = "Trans_Prot";
inline constexpr char Fast_Prot[] = "Fast_Prot";
inline constexpr char Max_Bytes[] = "Max_Bytes";
inline constexpr char Add_Num_Byte[] = "Add_Num_Byte";
inline constexpr char OnDataChange[] = "OnDataChange";
inline constexpr char OnTimer[] = "OnTimer";
inline constexpr char OnTimer_Time[] = "OnTimer_Time";
// Register maps, both directions (Write_J1939 transmit only); also Version's Index.
inline constexpr char Index[] = "Index";
inline constexpr char NrPdo[] = "NrPdo";
inline constexpr char PosComp[] = "PosComp";
inline constexpr char Write_J1939[] = "Write_J1939";
}  // namespace attr

}  // namespace fw
