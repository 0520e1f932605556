#pragma once
// The device's program memory as the boot loader reaches it: where the firmware image, the bank
// image, the identity word and the firmware checksum record stand. The updater writes and reads
// these addresses, the device simulator keeps them, the configurator builds a bank image of that
// length. Fixed by the device's boot loader and firmware.
#include <cstddef>
#include <cstdint>

namespace fw::device {

inline constexpr std::uint32_t Firmware_Start = 0x008000;  // firmware image, section 0
inline constexpr std::uint32_t Firmware_End = 0x023FFF;    // its last byte, inclusive
// The most a firmware image may hold: a longer one would run over the bank image, the identity word
// and the checksum record.
inline constexpr std::uint32_t Firmware_Section_Size = Firmware_End - Firmware_Start + 1;  // 114688
inline constexpr std::uint32_t Bank_Start = 0x054000;         // bank image, section 1
inline constexpr std::uint32_t Bank_Image_Size = 83968;       // always; the firmware reads it in place
inline constexpr std::uint32_t Identity_Address = 0x078000;   // identity word, most significant byte first
inline constexpr std::uint32_t Checksum_Record_Address = 0x078100;  // firmware checksum record
inline constexpr std::size_t Checksum_Record_Size = 12;       // start, stop, sum: 32 bits each, LSB first

}  // namespace fw::device
