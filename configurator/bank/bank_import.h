#pragma once
// The builder's inverse: a bank image (from a file or read out of a device) back into the five
// documents of a configuration, so that building them gives the same image again, byte for byte.
// What an image cannot hold comes back in one form: numbers in decimal, no Mnemonic, no Start Byte
// and Num Bytes on single frames, the settings no image field keeps (CANType, Serial) as a new
// configuration has them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame_rows.h"
#include "pargen.h"
#include "register_maps.h"
#include "result.h"

namespace fw::bank {

// The contents of the five documents, as their writers take them.
struct Imported_Configuration {
    ParGen pargen;
    std::vector<RCobDef_Row> receive_frames;
    std::vector<TCobDef_Row> transmit_frames;
    std::vector<Register_Row> receive_map;   // in the order of the image's entries
    std::vector<Register_Row> transmit_map;
    // What the documents cannot carry (a rebuild gives zero or the constant there), and map bytes
    // beyond their frame's bytes; each names the record or entry.
    std::vector<std::string> warnings;
};

// Decodes an image. Refused, with the reason and the record or entry at fault: a length other than
// the image's; an erased image (all 0xFF: "the device holds no configuration"); a parameter block
// whose checksum is wrong; counts beyond the tables; a rate or data time-out that no document gives;
// data offsets that are not the running sums of the byte counts; a register entry naming a frame
// beyond the used ones, or a byte before its frame's data.
Expected<Imported_Configuration> Import_Bank(std::span<const std::uint8_t> image);

// Writes the five documents (through the documents' own writers) and the empty bin folder into the
// new folder Dir_Conf, whole or not at all: a folder that already exists is never written into.
Result Write_Configuration(const Imported_Configuration& configuration, const std::string& Dir_Conf);

// Both steps for an image held in memory or in a file; gives the warnings.
Expected<std::vector<std::string>> Import_Bank_Into(std::span<const std::uint8_t> image, const std::string& Dir_Conf);
Expected<std::vector<std::string>> Import_Bank_File(const std::string& bank_file, const std::string& Dir_Conf);

}  // namespace fw::bank
