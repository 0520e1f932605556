#pragma once
// Unit USaveBincc ("save bin"): the product's name for the bank image builder, class Bank_Builder.
// The bank image builder: compiles the five documents of a configuration into the bank image and
// writes it to <project>/bin/bank.bin. A build always starts from scratch and reads the documents
// as they are on disk.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "bank_layout.h"
#include "configuration_files.h"
#include "pgn.h"
#include "register_maps.h"
#include "result.h"

namespace fw::bank {

inline constexpr const char* Bank_File_Name = "bank.bin";

// Document texts a build takes in place of the files at these paths: a dialog's unsaved edits,
// previewed without writing them.
using Unsaved_Texts = std::map<std::string, std::string>;

// <dir_conf>/bin/bank.bin
std::string bank_file_path(const std::string& dir_conf);

// The builder's steps with the document model's rules (pgn.h, register_maps.h).
using fw::Convert_PosComp_V1_to_V2;
using fw::Fold_Data_Page;

// Holds the tables and the buffer for the life of the program and reuses them for every build;
// each build resets them first, so nothing of an earlier build reaches a later one.
class Bank_Builder {
public:
    Bank_Builder();

    // Reads the documents and assembles the image. A refused build (a document that cannot be
    // parsed, a row lacking a required attribute, more rows than the device takes) says which file,
    // row and attribute, and leaves no image to save.
    Result Build_Bank(const Configuration_Files& documents, const Unsaved_Texts& unsaved = {});
    // Writes the image of the last successful build to <dir_conf>/bin/bank.bin, replacing the file
    // only once the new one is complete.
    Result Save_Bank(const std::string& dir_conf) const;
    Result save_bank_to(const std::string& path) const;

    // The assembled image; empty unless the last build succeeded.
    std::span<const std::uint8_t> image() const;
    const General_Param& general() const { return tables_->general; }

private:
    // The steps of a build, in the order Build_Bank runs them.
    void Init_General_Param();
    void Clear_Frame_Tables();
    void Clear_Register_Maps();
    Result Load_ParGen(const std::string& path);
    Result Load_CobDef(const std::string& rcobdef_path, const std::string& tcobdef_path);
    Result Load_InfoCob(const std::string& rinfocob_path, const std::string& tinfocob_path);
    std::size_t Write_Frame_Tables(std::size_t start, std::span<std::uint8_t> buffer) const;
    std::size_t Write_Register_Maps(std::size_t start, std::span<std::uint8_t> buffer) const;
    std::size_t Write_General_Param(std::size_t start, std::span<std::uint8_t> buffer) const;

    struct Tables {
        std::array<Rx_Frame_Record, Frame_Records_Per_Table> rx_frames;
        std::array<Tx_Frame_Record, Frame_Records_Per_Table> tx_frames;
        std::array<Register_Entry, Register_Entries_Per_Map> rx_registers;
        std::array<Register_Entry, Register_Entries_Per_Map> tx_registers;
        General_Param general;
        // Exactly one image long: the writers cannot run past it unnoticed.
        std::array<std::uint8_t, Bank_Image_Size> Bank_Buffer;
    };

    Result build(const Configuration_Files& documents);
    Result load_receive_frames(const std::string& path);
    Result load_transmit_frames(const std::string& path);
    Result load_receive_map(const std::string& path);
    Result load_transmit_map(const std::string& path);

    std::unique_ptr<Tables> tables_;
    std::size_t Bank_Length = 0;
    const Unsaved_Texts* unsaved_ = nullptr;  // during a build only
};

}  // namespace fw::bank
