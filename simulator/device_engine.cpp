/*
 * Plays the device's side of a serial boot protocol, one received byte at a time. Until the boot
 * command appears, receive() ignores its input; after that it gathers characters up to the frame
 * end and passes the frame to take_frame(), which checks it and works on a sparse memory of
 * blocks. The returned bytes are the answer, and an empty vector means silence. Faults given at
 * construction spoil or hold back chosen answers. write_dump() saves three regions of the same
 * memory to files.
 */
#include "device_engine.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "file_io.h"

namespace fw::sim {

namespace {

// Frame layout: hex2 memory type, hex6 address, hex2 command, hex4 length, then (data frames only)
// hex2 per data byte and hex2 XOR of them.
constexpr std::size_t header_chars = 14;
constexpr std::size_t max_frame_chars = 600;  // a write block is 272; anything longer is garbage

constexpr char hex_digits[] = "0123456789ABCDEF";

// Lower-case hex digits give -1 too, so a frame that contains them is refused.
int upper_hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The caller must have checked the range and the digits: a -1 from upper_hex_value() would set
// every bit of the result. Each digit shifts the value by four bits, so "0010" gives 16.
std::uint32_t hex_field(const std::string& text, std::size_t at, std::size_t digits) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < digits; ++i)
        v = (v << 4) | static_cast<std::uint32_t>(upper_hex_value(text[at + i]));
    return v;
}

void append_hex2(std::vector<std::uint8_t>& out, std::uint8_t byte) {
    out.push_back(static_cast<std::uint8_t>(hex_digits[byte >> 4]));
    out.push_back(static_cast<std::uint8_t>(hex_digits[byte & 0x0F]));
}

std::vector<std::uint8_t> text_answer(std::string_view text) {
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> error_answer(std::string_view what) {
    std::vector<std::uint8_t> out(what.begin(), what.end());
    out.push_back('\r');
    out.push_back('\n');
    return out;
}

}  // namespace

// The identity is stored high byte first: 0x12345678 becomes 12 34 56 78 in ascending addresses.
Device_Engine::Device_Engine(std::uint32_t identity, Faults faults) : faults_(faults) {
    const std::array<std::uint8_t, 4> word{static_cast<std::uint8_t>(identity >> 24),
                                           static_cast<std::uint8_t>(identity >> 16),
                                           static_cast<std::uint8_t>(identity >> 8),
                                           static_cast<std::uint8_t>(identity)};
    write_memory(device::Identity_Address, word);
}

std::vector<std::uint8_t> Device_Engine::receive(std::uint8_t byte) {
    if (!boot_mode_) {
        // The application only listens for the boot command; it may come after any other bytes.
        app_tail_.push_back(static_cast<char>(byte));
        // Keeps a sliding window as long as the command, so the match works at any position in the
        // stream.
        if (app_tail_.size() > boot_command.size()) app_tail_.erase(0, app_tail_.size() - boot_command.size());
        if (app_tail_ == boot_command) {
            boot_mode_ = true;
            app_tail_.clear();
            frame_.clear();
            frame_overflow_ = false;
        }
        return {};
    }
    if (byte != frame_end) {
        // Characters past the limit are dropped but remembered in the flag, which bounds the
        // memory used; the error answer waits for the frame end.
        if (frame_.size() < max_frame_chars)
            frame_.push_back(static_cast<char>(byte));
        else
            frame_overflow_ = true;
        return {};
    }
    std::string text;
    // The swap empties the collector before any return below, so the next byte starts a new frame.
    text.swap(frame_);
    const bool overflow = frame_overflow_;
    frame_overflow_ = false;
    frames_.push_back(text);

    // The count includes the current frame: with a limit of 2, the third frame is the first
    // without an answer. Silenced frames are recorded but not carried out, so they change no
    // memory.
    if (faults_.silent_after_frames && static_cast<long long>(frames_.size()) > *faults_.silent_after_frames)
        return {};
    if (overflow) return error_answer(err_frame);
    return take_frame(text);
}

// The first check that fails decides the error: shape and digits, then command and length, data
// checksum, memory type, and address last. Memory is written only after all of them pass.
std::vector<std::uint8_t> Device_Engine::take_frame(const std::string& text) {
    if (text.size() < header_chars || text.size() % 2 != 0) return error_answer(err_frame);
    if (!std::all_of(text.begin(), text.end(), [](char c) { return upper_hex_value(c) >= 0; }))
        return error_answer(err_frame);

    const std::uint32_t memory_type = hex_field(text, 0, 2);
    const std::uint32_t address = hex_field(text, 2, 6);
    const auto command = static_cast<std::uint8_t>(hex_field(text, 8, 2));
    const std::uint32_t length = hex_field(text, 10, 4);

    std::vector<std::uint8_t> data;
    const bool has_data = command == cmd_write_block || command == cmd_write_checksum_record;
    switch (command) {
    case cmd_write_block:
    case cmd_read_block:
        if (length != block_size) return error_answer(err_length);
        break;
    case cmd_write_checksum_record:
        if (length != device::Checksum_Record_Size) return error_answer(err_length);
        break;
    case cmd_reset:
        if (length != 0) return error_answer(err_length);
        break;
    default:
        return error_answer(err_command);
    }
    // Two characters per data byte plus two for the checksum: 128 data bytes make 14 + 256 + 2 =
    // 272 characters.
    const std::size_t expected_chars = has_data ? header_chars + 2 * std::size_t{length} + 2 : header_chars;
    if (text.size() != expected_chars) return error_answer(err_length);
    if (has_data) {
        std::uint8_t x = 0;
        for (std::size_t i = 0; i < length; ++i) {
            data.push_back(static_cast<std::uint8_t>(hex_field(text, header_chars + 2 * i, 2)));
            x ^= data.back();
        }
        // The XOR covers the data bytes alone; the header is not protected by it.
        if (hex_field(text, header_chars + 2 * std::size_t{length}, 2) != x) return error_answer(err_checksum);
    }
    if (memory_type != program_memory) return error_answer(err_address);

    std::vector<std::uint8_t> answer;
    switch (command) {
    case cmd_write_block:
        if (address % block_size != 0) return error_answer(err_address);
        write_memory(address, data);
        answer = text_answer(ok_answer);
        break;
    case cmd_read_block:
        if (address % block_size != 0) return error_answer(err_address);
        answer = read_block_answer(address);
        break;
    case cmd_write_checksum_record:
        if (address != device::Checksum_Record_Address) return error_answer(err_address);
        write_memory(address, data);
        record_written_ = true;
        answer = text_answer(ok_answer);
        break;
    case cmd_reset:
        if (address != 0) return error_answer(err_address);
        // Restarts into the application: no answer, memory kept (it is flash).
        boot_mode_ = false;
        ++resets_;
        return {};
    default:
        break;
    }
    // The command has already been carried out here, so a dropped answer to a write still leaves
    // the new data in memory. Error answers and resets return earlier and do not use up this
    // fault.
    if (take_fault(faults_.drop_answer_at, address)) return {};
    return answer;
}

std::vector<std::uint8_t> Device_Engine::read_block_answer(std::uint32_t address) {
    std::vector<std::uint8_t> data = memory(address, block_size);
    std::uint8_t x = 0;
    for (std::uint8_t b : data) x ^= b;
    if (take_fault(faults_.corrupt_read_at, address)) {
        // One byte wrong and the checksum made to match it: the link takes the answer, only a
        // comparison with the file can tell.
        x ^= data[0];
        data[0] ^= 0x5A;
        x ^= data[0];
    }
    // Inverting the sum after the step above guarantees a mismatch, even when both faults hit the
    // same address.
    if (take_fault(faults_.bad_checksum_at, address)) x ^= 0xFF;

    std::vector<std::uint8_t> out;
    out.reserve(2 * block_size + 2);
    for (std::uint8_t b : data) append_hex2(out, b);
    append_hex2(out, x);
    return out;
}

// A fault fires once: the match clears it through the reference, so a repeated request for the
// same address gets a normal answer.
bool Device_Engine::take_fault(std::optional<std::uint32_t>& fault, std::uint32_t address) {
    if (!fault || *fault != address) return false;
    fault.reset();
    return true;
}

void Device_Engine::write_memory(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint32_t a = (address + static_cast<std::uint32_t>(i)) % address_limit;
        // Blocks are keyed by their start address: with blocks of 128, address 300 falls in block
        // 256 at offset 44. A new block is filled with 0xFF first, so bytes not yet written read
        // as erased flash. Addresses past the limit wrap to zero.
        auto [it, added] = blocks_.try_emplace(a - a % block_size);
        if (added) it->second.fill(0xFF);
        it->second[a % block_size] = bytes[i];
    }
}

// Looks blocks up without creating them; whatever was never written comes back as 0xFF.
std::vector<std::uint8_t> Device_Engine::memory(std::uint32_t address, std::size_t length) const {
    std::vector<std::uint8_t> out(length, 0xFF);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t a = (address + static_cast<std::uint32_t>(i)) % address_limit;
        const auto it = blocks_.find(a - a % block_size);
        if (it != blocks_.end()) out[i] = it->second[a % block_size];
    }
    return out;
}

std::optional<std::array<std::uint8_t, device::Checksum_Record_Size>> Device_Engine::checksum_record() const {
    // Only the checksum record command sets this flag; a block write over the same addresses does
    // not.
    if (!record_written_) return std::nullopt;
    const std::vector<std::uint8_t> bytes = memory(device::Checksum_Record_Address, device::Checksum_Record_Size);
    std::array<std::uint8_t, device::Checksum_Record_Size> record{};
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return record;
}

// An existing folder is accepted. The first file that fails ends the dump, and files written
// before it stay.
fw::Result write_dump(const Device_Engine& engine, const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(fw::utf8_path(dir), ec);
    if (ec) return fw::Result::fail("Cannot create the dump folder " + dir + ": " + ec.message());

    struct Region {
        std::string_view name;
        std::uint32_t start;
        std::size_t size;
    };
    const Region regions[] = {
        {dump_firmware_name, device::Firmware_Start, device::Firmware_Section_Size},
        {dump_bank_name, device::Bank_Start, dump_bank_size},
        {dump_checksum_record_name, device::Checksum_Record_Address, device::Checksum_Record_Size},
    };
    for (const Region& r : regions) {
        const std::vector<std::uint8_t> bytes = engine.memory(r.start, r.size);
        if (fw::Result written = fw::write_file_atomic(fw::join_path(dir, r.name), bytes); !written)
            return written;
    }
    return fw::Result::ok();
}

}  // namespace fw::sim
