#pragma once
// The bank image: the gateway's whole configuration as one fixed-layout file that the device
// firmware reads in place. Every offset, width and constant here is a contract with the firmware,
// including the fields this product always leaves zero. All multi-byte fields are little-endian and
// are written field by field, so neither struct padding nor the host's byte order can leak in.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "device_memory.h"
#include "result.h"

namespace fw::bank {

// --- Sections, in file order --------------------------------------------------------------------
inline constexpr std::size_t Bank_Image_Size = device::Bank_Image_Size;  // always; no header, magic or version
inline constexpr std::size_t Frame_Record_Size = 32;
inline constexpr std::size_t Register_Entry_Size = 8;
inline constexpr std::size_t Frame_Records_Per_Table = 256;
inline constexpr std::size_t Register_Entries_Per_Map = 4096;
inline constexpr std::size_t General_Param_Block_Size = 2048;
inline constexpr std::size_t General_Param_Bytes = 328;          // parameters, then zeros up to the checksum
inline constexpr std::size_t Checksum_Offset = 2044;             // within the block; sums the bytes before it

inline constexpr std::size_t Frame_Table_Size = Frame_Records_Per_Table * Frame_Record_Size;        // 8192
inline constexpr std::size_t Register_Map_Size = Register_Entries_Per_Map * Register_Entry_Size;    // 32768

inline constexpr std::size_t Rx_Frames_Offset = 0x00000;
inline constexpr std::size_t Tx_Frames_Offset = 0x02000;
inline constexpr std::size_t Rx_Registers_Offset = 0x04000;
inline constexpr std::size_t Tx_Registers_Offset = 0x0C000;
inline constexpr std::size_t General_Param_Offset = 0x14000;

static_assert(Tx_Frames_Offset == Rx_Frames_Offset + Frame_Table_Size);
static_assert(Rx_Registers_Offset == Tx_Frames_Offset + Frame_Table_Size);
static_assert(Tx_Registers_Offset == Rx_Registers_Offset + Register_Map_Size);
static_assert(General_Param_Offset == Tx_Registers_Offset + Register_Map_Size);
static_assert(Bank_Image_Size == General_Param_Offset + General_Param_Block_Size);

// The updater writes the image at this device address; the firmware finds its tables through the
// four addresses below, which are written as constants whatever an update path does with the file.
inline constexpr std::uint32_t Device_Bank_Address = device::Bank_Start;
inline constexpr std::uint32_t Rx_Frames_Address = Device_Bank_Address + Rx_Frames_Offset;       // 0x54000
inline constexpr std::uint32_t Tx_Frames_Address = Device_Bank_Address + Tx_Frames_Offset;       // 0x56000
inline constexpr std::uint32_t Rx_Registers_Address = Device_Bank_Address + Rx_Registers_Offset; // 0x58000
inline constexpr std::uint32_t Tx_Registers_Address = Device_Bank_Address + Tx_Registers_Offset; // 0x60000

// --- Frame records (32 bytes) -------------------------------------------------------------------
namespace frame_field {
inline constexpr std::size_t Can_Id = 0;           // 4: source address + PGN x 256 (+ priority x 2^26 on transmit)
inline constexpr std::size_t Flags = 4;            // 1
inline constexpr std::size_t Rx_Start_Byte = 6;    // 2: 0-based first data byte taken (receive)
inline constexpr std::size_t Tx_Data_Offset_Copy = 6;  // 2: the data offset again (transmit)
inline constexpr std::size_t Byte_Count = 8;       // 2
inline constexpr std::size_t Data_Offset = 10;     // 2: running sum of the byte counts before this record
inline constexpr std::size_t Rx_On_Request_Time = 12;  // 4 (receive)
inline constexpr std::size_t Tx_Timer_Period = 16;     // 4 (transmit), ms
inline constexpr std::size_t Tx_Add_Num_Byte = 20;     // 2 (transmit)
}  // namespace frame_field

namespace rx_flag {
inline constexpr std::uint8_t MultiFrame = 0x01;  // transport protocol
inline constexpr std::uint8_t FastPacket = 0x02;
inline constexpr std::uint8_t Delete = 0x04;      // "Cancel Data"
inline constexpr std::uint8_t OnRequest = 0x08;
}  // namespace rx_flag

namespace tx_flag {
inline constexpr std::uint8_t OnRequest = 0x01;
inline constexpr std::uint8_t OnDataChange = 0x02;
inline constexpr std::uint8_t OnTimer = 0x04;
inline constexpr std::uint8_t Trans_Prot = 0x08;  // transport protocol
inline constexpr std::uint8_t Fast_Prot = 0x10;   // fast packet
}  // namespace tx_flag

// Parts of the 29-bit identifier as the firmware reads them.
inline constexpr std::uint32_t Can_Id_Source_Mask = 0xFF;
inline constexpr unsigned Can_Id_Pgn_Shift = 8;
inline constexpr std::uint32_t Can_Id_Pgn_Mask = 0x1FFFF;  // PGN with the data page in bit 16
inline constexpr unsigned Can_Id_Priority_Shift = 26;
inline constexpr std::uint32_t Can_Id_Priority_Mask = 0x7;

struct Rx_Frame_Record {
    std::uint32_t can_id = 0;
    std::uint8_t flags = 0;
    std::uint16_t start_byte = 0;
    std::uint16_t byte_count = 0;
    std::uint16_t data_offset = 0;
    std::uint32_t on_request_time = 0;

    void write(std::span<std::uint8_t, Frame_Record_Size> out) const;
    static Rx_Frame_Record read(std::span<const std::uint8_t, Frame_Record_Size> in);
    bool operator==(const Rx_Frame_Record&) const = default;
};

struct Tx_Frame_Record {
    std::uint32_t can_id = 0;
    std::uint8_t flags = 0;
    std::uint16_t data_offset_copy = 0;  // the builder always writes the data offset here as well
    std::uint16_t byte_count = 0;
    std::uint16_t data_offset = 0;
    std::uint32_t timer_period = 0;
    std::uint16_t add_num_byte = 0;

    void write(std::span<std::uint8_t, Frame_Record_Size> out) const;
    static Tx_Frame_Record read(std::span<const std::uint8_t, Frame_Record_Size> in);
    bool operator==(const Tx_Frame_Record&) const = default;
};

// --- Register entries (8 bytes) -----------------------------------------------------------------
namespace register_field {
inline constexpr std::size_t Index = 0;        // 2: Modbus register index
inline constexpr std::size_t Frame = 2;        // 2: 0-based frame record, bit 15 send-on-write
inline constexpr std::size_t High_Source = 4;  // 2: 0 = none, else data offset + 1-based byte position
inline constexpr std::size_t Low_Source = 6;   // 2: as above, for bits 0-7 of the register
}  // namespace register_field

inline constexpr std::uint16_t Send_On_Write_Bit = 0x8000;  // transmit entries only
inline constexpr std::uint16_t Frame_Number_Mask = 0x7FFF;

struct Register_Entry {
    std::uint16_t index = 0;
    std::uint16_t frame = 0;
    std::uint16_t high_source = 0;
    std::uint16_t low_source = 0;

    void write(std::span<std::uint8_t, Register_Entry_Size> out) const;
    static Register_Entry read(std::span<const std::uint8_t, Register_Entry_Size> in);
    bool operator==(const Register_Entry&) const = default;
};

// --- General parameter block (2048 bytes) -------------------------------------------------------
namespace param_field {
inline constexpr std::size_t Can_Bit_Rate = 0;          // 4, bit/s
inline constexpr std::size_t Serial_Baud_Rate = 12;     // 4, bit/s
inline constexpr std::size_t Constant_16 = 16;          // 2, always 8
inline constexpr std::size_t Serial_Parity = 18;        // 2: 0 none, 1 odd, 2 even
inline constexpr std::size_t Modbus_Address = 24;       // 4
inline constexpr std::size_t Nmea2000_Device_Id = 28;   // 4
inline constexpr std::size_t Constant_52 = 52;          // 2, always 10000
inline constexpr std::size_t Constant_60 = 60;          // 4, always 9600
inline constexpr std::size_t Constant_64 = 64;          // 2, always 8
inline constexpr std::size_t Option_Flags = 152;        // 4: bit 0 peer-to-peer, bit 1 FECA filter
inline constexpr std::size_t TimeOut_Mod_Reg = 252;     // 4, a register index
inline constexpr std::size_t Feca_Time = 256;           // 4, ms
inline constexpr std::size_t Rx_Register_Count = 260;   // 4
inline constexpr std::size_t Tx_Register_Count = 264;   // 4
inline constexpr std::size_t Rx_Registers_Addr = 268;   // 4
inline constexpr std::size_t Tx_Registers_Addr = 272;   // 4
inline constexpr std::size_t Data_Timeout = 276;        // 4, ms
inline constexpr std::size_t Rx_Frame_Count = 312;      // 4
inline constexpr std::size_t Tx_Frame_Count = 316;      // 4
inline constexpr std::size_t Rx_Frames_Addr = 320;      // 4
inline constexpr std::size_t Tx_Frames_Addr = 324;      // 4
}  // namespace param_field

inline constexpr std::uint16_t Constant_16_Value = 8;
inline constexpr std::uint16_t Constant_52_Value = 10000;
inline constexpr std::uint32_t Constant_60_Value = 9600;
inline constexpr std::uint16_t Constant_64_Value = 8;

inline constexpr std::uint32_t Option_Peer_To_Peer = 0x1;
inline constexpr std::uint32_t Option_Filter_Feca = 0x2;

// The 328 parameter bytes. Every other byte of the block is zero apart from the checksum.
struct General_Param {
    std::uint32_t can_bit_rate = 0;
    std::uint32_t serial_baud_rate = 0;
    std::uint16_t constant_16 = 0;
    std::uint16_t serial_parity = 0;
    std::uint32_t modbus_address = 0;
    std::uint32_t nmea2000_device_id = 0;
    std::uint16_t constant_52 = 0;
    std::uint32_t constant_60 = 0;
    std::uint16_t constant_64 = 0;
    std::uint32_t option_flags = 0;
    std::uint32_t timeout_mod_reg = 0;
    std::uint32_t feca_time = 0;
    std::uint32_t rx_register_count = 0;
    std::uint32_t tx_register_count = 0;
    std::uint32_t rx_registers_address = 0;
    std::uint32_t tx_registers_address = 0;
    std::uint32_t data_timeout = 0;
    std::uint32_t rx_frame_count = 0;
    std::uint32_t tx_frame_count = 0;
    std::uint32_t rx_frames_address = 0;
    std::uint32_t tx_frames_address = 0;

    // Writes the 328 parameter bytes, zeros where the block holds no parameter.
    void write(std::span<std::uint8_t, General_Param_Bytes> out) const;
    static General_Param read(std::span<const std::uint8_t, General_Param_Bytes> in);
    bool operator==(const General_Param&) const = default;
};

// Byte sum of the block's first 2044 bytes, each taken unsigned.
std::uint32_t block_checksum(std::span<const std::uint8_t, General_Param_Block_Size> block);

// --- Little-endian access ------------------------------------------------------------------------
void put_u16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value);
void put_u32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value);
std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t offset);
std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t offset);

// --- A whole image, decoded ----------------------------------------------------------------------
struct Bank_Image {
    std::array<Rx_Frame_Record, Frame_Records_Per_Table> rx_frames{};
    std::array<Tx_Frame_Record, Frame_Records_Per_Table> tx_frames{};
    std::array<Register_Entry, Register_Entries_Per_Map> rx_registers{};
    std::array<Register_Entry, Register_Entries_Per_Map> tx_registers{};
    General_Param general{};
    std::uint32_t stored_checksum = 0;
    std::uint32_t computed_checksum = 0;
    // Bytes the layout defines as zero but that are not (reserved fields of records and the block).
    std::size_t nonzero_reserved_bytes = 0;

    bool checksum_ok() const { return stored_checksum == computed_checksum; }
};

// Decodes any image of the right length; any other length is an error that says so.
Expected<Bank_Image> decode_bank(std::span<const std::uint8_t> bytes);

}  // namespace fw::bank
