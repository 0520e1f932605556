#pragma once
// The device's side of the boot loader link, on bytes: application mode until the boot command, then
// the boot loader answering frame after frame, with its program memory kept in RAM. No OS headers and
// no clock here, so the protocol can be checked byte for byte on any platform; pacing and the
// pseudo-terminal live in paced_line.h and simulated_device.h.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_memory.h"
#include "result.h"

namespace fw::sim {

// Program memory: the memory map is the device's (device_memory.h).
inline constexpr std::uint32_t block_size = 128;           // every read and write moves one block
inline constexpr std::uint32_t address_limit = 0x1000000;  // addresses are six hex digits

// Boot loader commands and the one memory type the updater uses.
inline constexpr std::uint8_t cmd_write_block = 0x02;
inline constexpr std::uint8_t cmd_read_block = 0x03;
inline constexpr std::uint8_t cmd_write_checksum_record = 0x0B;
inline constexpr std::uint8_t cmd_reset = 0x41;
inline constexpr std::uint8_t program_memory = 0x00;

// What the application waits for, and what the boot loader answers.
inline constexpr std::string_view boot_command = "GO_TO_BOOTO\r";
inline constexpr std::string_view ok_answer = "O.K.\r\n";
inline constexpr std::uint8_t frame_end = '\r';

// A malformed frame gets one of these (then CR LF) instead of silence, so the host fails at once
// instead of waiting out its time-out, and a person at a terminal sees what was wrong. None begins
// with "O.K.", so the link never takes one as accepted.
inline constexpr std::string_view err_frame = "ERR FRAME";        // not upper-case hex, or an odd or short frame
inline constexpr std::string_view err_command = "ERR COMMAND";    // a command the boot loader does not have
inline constexpr std::string_view err_length = "ERR LENGTH";      // length field wrong for the command or the frame
inline constexpr std::string_view err_checksum = "ERR CHECKSUM";  // XOR of the data bytes does not match
inline constexpr std::string_view err_address = "ERR ADDRESS";    // memory type, or an address the command cannot take

// Faults a test can ask for. Each block fault applies once, to the first matching frame.
struct Faults {
    std::optional<std::uint32_t> drop_answer_at{};   // no answer to the first frame for this block address
    std::optional<std::uint32_t> corrupt_read_at{};  // first read answer of this block: one data byte wrong, checksum consistent
    std::optional<std::uint32_t> bad_checksum_at{};  // first read answer of this block: wrong checksum (the link retries)
    std::optional<int> silent_after_frames{};        // no answers at all (and nothing done) after N boot loader frames
};

class Device_Engine {
public:
    explicit Device_Engine(std::uint32_t identity, Faults faults = {});

    // Takes one byte as it arrives from the host; returns the answer it completes (mostly nothing).
    std::vector<std::uint8_t> receive(std::uint8_t byte);

    // Program memory; bytes never written read 0xFF, as erased flash does.
    std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t length) const;
    // Every boot loader frame received, as its text without the CR, in order.
    const std::vector<std::string>& frames() const { return frames_; }
    bool boot_mode() const { return boot_mode_; }
    int resets() const { return resets_; }
    // The 12 bytes of the last accepted checksum record, as sent; none before the first.
    std::optional<std::array<std::uint8_t, device::Checksum_Record_Size>> checksum_record() const;

private:
    std::vector<std::uint8_t> take_frame(const std::string& text);
    std::vector<std::uint8_t> read_block_answer(std::uint32_t address);
    void write_memory(std::uint32_t address, std::span<const std::uint8_t> bytes);
    bool take_fault(std::optional<std::uint32_t>& fault, std::uint32_t address);

    std::map<std::uint32_t, std::array<std::uint8_t, block_size>> blocks_;  // by block address
    Faults faults_;
    bool boot_mode_ = false;
    bool record_written_ = false;
    int resets_ = 0;
    std::string app_tail_;  // last bytes seen in application mode, to spot the boot command
    std::string frame_;     // boot loader frame being received
    bool frame_overflow_ = false;
    std::vector<std::string> frames_;
};

// Files of a dump: the regions an update writes, so a test or a script can compare them with the
// files it sent.
inline constexpr std::string_view dump_firmware_name = "firmware.bin";          // 0x008000..0x023FFF
inline constexpr std::string_view dump_bank_name = "bank.bin";                  // bank image plus the block after it
inline constexpr std::string_view dump_checksum_record_name = "checksum_record.bin";  // 12 bytes at 0x078100
inline constexpr std::uint32_t dump_bank_size = device::Bank_Image_Size + block_size;

// Writes the three files into `dir` (created when missing). Unwritten bytes are 0xFF.
fw::Result write_dump(const Device_Engine& engine, const std::string& dir);

}  // namespace fw::sim
