/*
 * Converts between the gateway's bank image and typed records, one field at a time. The four
 * little-endian helpers do the byte work; the write and read pair of each record type uses them
 * with the same field offsets, so the two must change together. decode_bank checks the length,
 * reads the tables and the parameter block, then fills in the two checksums and the count of stray
 * reserved bytes. That count writes the decoded records out again, so it depends on write and read
 * being exact inverses.
 */
#include "bank_layout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fw::bank {

// Stores the low byte first: 10000 (0x2710) becomes 10 27. The offset is not range-checked here,
// so the caller must leave two bytes of room.
void put_u16(std::span<std::uint8_t> out, std::size_t offset, std::uint16_t value) {
    out[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    out[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Byte i takes bits 8i to 8i+7, so 0x00054000 is stored as 00 40 05 00.
void put_u32(std::span<std::uint8_t> out, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFFu);
}

std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t offset) {
    return static_cast<std::uint16_t>(in[offset] | (in[offset + 1] << 8));
}

// Inverse of put_u32: the bytes 00 40 05 00 give 0x00054000.
std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t offset) {
    std::uint32_t value = 0;
    // The cast comes before the shift; otherwise the byte would be promoted to a signed int, and a
    // top byte of 0x80 or more would reach its sign bit.
    for (std::size_t i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
    return value;
}

void Rx_Frame_Record::write(std::span<std::uint8_t, Frame_Record_Size> out) const {
    // Clears the gaps first, here byte 5 and bytes 16 to 31, so a reused buffer cannot leave old
    // data in them.
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    put_u32(out, frame_field::Can_Id, can_id);
    out[frame_field::Flags] = flags;
    put_u16(out, frame_field::Rx_Start_Byte, start_byte);
    put_u16(out, frame_field::Byte_Count, byte_count);
    put_u16(out, frame_field::Data_Offset, data_offset);
    put_u32(out, frame_field::Rx_On_Request_Time, on_request_time);
}

// Takes the fields only. Bytes in the gaps are dropped here and noticed later by
// count_nonzero_reserved.
Rx_Frame_Record Rx_Frame_Record::read(std::span<const std::uint8_t, Frame_Record_Size> in) {
    Rx_Frame_Record r;
    r.can_id = get_u32(in, frame_field::Can_Id);
    r.flags = in[frame_field::Flags];
    r.start_byte = get_u16(in, frame_field::Rx_Start_Byte);
    r.byte_count = get_u16(in, frame_field::Byte_Count);
    r.data_offset = get_u16(in, frame_field::Data_Offset);
    r.on_request_time = get_u32(in, frame_field::Rx_On_Request_Time);
    return r;
}

// Shares the first twelve bytes' arrangement with the receive record, but bytes 6 and 7 hold the
// offset copy and the gaps are byte 5, bytes 12 to 15 and bytes 22 to 31.
void Tx_Frame_Record::write(std::span<std::uint8_t, Frame_Record_Size> out) const {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    put_u32(out, frame_field::Can_Id, can_id);
    out[frame_field::Flags] = flags;
    put_u16(out, frame_field::Tx_Data_Offset_Copy, data_offset_copy);
    put_u16(out, frame_field::Byte_Count, byte_count);
    put_u16(out, frame_field::Data_Offset, data_offset);
    put_u32(out, frame_field::Tx_Timer_Period, timer_period);
    put_u16(out, frame_field::Tx_Add_Num_Byte, add_num_byte);
}

// Reads both data offsets as they stand, without comparing them, so an image in which they differ
// still decodes.
Tx_Frame_Record Tx_Frame_Record::read(std::span<const std::uint8_t, Frame_Record_Size> in) {
    Tx_Frame_Record r;
    r.can_id = get_u32(in, frame_field::Can_Id);
    r.flags = in[frame_field::Flags];
    r.data_offset_copy = get_u16(in, frame_field::Tx_Data_Offset_Copy);
    r.byte_count = get_u16(in, frame_field::Byte_Count);
    r.data_offset = get_u16(in, frame_field::Data_Offset);
    r.timer_period = get_u32(in, frame_field::Tx_Timer_Period);
    r.add_num_byte = get_u16(in, frame_field::Tx_Add_Num_Byte);
    return r;
}

// Needs no clearing first: four 2-byte fields fill the 8 bytes completely.
void Register_Entry::write(std::span<std::uint8_t, Register_Entry_Size> out) const {
    put_u16(out, register_field::Index, index);
    put_u16(out, register_field::Frame, frame);
    put_u16(out, register_field::High_Source, high_source);
    put_u16(out, register_field::Low_Source, low_source);
}

// The frame value stays raw, with the send-on-write bit still in it; a user of it must apply
// Frame_Number_Mask to get the record number.
Register_Entry Register_Entry::read(std::span<const std::uint8_t, Register_Entry_Size> in) {
    Register_Entry e;
    e.index = get_u16(in, register_field::Index);
    e.frame = get_u16(in, register_field::Frame);
    e.high_source = get_u16(in, register_field::High_Source);
    e.low_source = get_u16(in, register_field::Low_Source);
    return e;
}

// Covers only the first 328 bytes of the block. The zeros after them and the checksum are left to
// the caller, and the checksum has to be computed after this has run.
void General_Param::write(std::span<std::uint8_t, General_Param_Bytes> out) const {
    using namespace param_field;
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    put_u32(out, Can_Bit_Rate, can_bit_rate);
    put_u32(out, Serial_Baud_Rate, serial_baud_rate);
    put_u16(out, Constant_16, constant_16);
    put_u16(out, Serial_Parity, serial_parity);
    put_u32(out, Modbus_Address, modbus_address);
    put_u32(out, Nmea2000_Device_Id, nmea2000_device_id);
    put_u16(out, Constant_52, constant_52);
    put_u32(out, Constant_60, constant_60);
    put_u16(out, Constant_64, constant_64);
    put_u32(out, Option_Flags, option_flags);
    put_u32(out, TimeOut_Mod_Reg, timeout_mod_reg);
    put_u32(out, Feca_Time, feca_time);
    put_u32(out, Rx_Register_Count, rx_register_count);
    put_u32(out, Tx_Register_Count, tx_register_count);
    put_u32(out, Rx_Registers_Addr, rx_registers_address);
    put_u32(out, Tx_Registers_Addr, tx_registers_address);
    put_u32(out, Data_Timeout, data_timeout);
    put_u32(out, Rx_Frame_Count, rx_frame_count);
    put_u32(out, Tx_Frame_Count, tx_frame_count);
    put_u32(out, Rx_Frames_Addr, rx_frames_address);
    put_u32(out, Tx_Frames_Addr, tx_frames_address);
}

// The constants, counts and addresses are taken as found, so a caller must check the counts
// against the table sizes before using them as limits.
General_Param General_Param::read(std::span<const std::uint8_t, General_Param_Bytes> in) {
    using namespace param_field;
    General_Param p;
    p.can_bit_rate = get_u32(in, Can_Bit_Rate);
    p.serial_baud_rate = get_u32(in, Serial_Baud_Rate);
    p.constant_16 = get_u16(in, Constant_16);
    p.serial_parity = get_u16(in, Serial_Parity);
    p.modbus_address = get_u32(in, Modbus_Address);
    p.nmea2000_device_id = get_u32(in, Nmea2000_Device_Id);
    p.constant_52 = get_u16(in, Constant_52);
    p.constant_60 = get_u32(in, Constant_60);
    p.constant_64 = get_u16(in, Constant_64);
    p.option_flags = get_u32(in, Option_Flags);
    p.timeout_mod_reg = get_u32(in, TimeOut_Mod_Reg);
    p.feca_time = get_u32(in, Feca_Time);
    p.rx_register_count = get_u32(in, Rx_Register_Count);
    p.tx_register_count = get_u32(in, Tx_Register_Count);
    p.rx_registers_address = get_u32(in, Rx_Registers_Addr);
    p.tx_registers_address = get_u32(in, Tx_Registers_Addr);
    p.data_timeout = get_u32(in, Data_Timeout);
    p.rx_frame_count = get_u32(in, Rx_Frame_Count);
    p.tx_frame_count = get_u32(in, Tx_Frame_Count);
    p.rx_frames_address = get_u32(in, Rx_Frames_Addr);
    p.tx_frames_address = get_u32(in, Tx_Frames_Addr);
    return p;
}

// The sum cannot overflow: 2044 bytes of 0xFF give 521220. An erased block therefore fails the
// comparison, since its stored value reads as 0xFFFFFFFF.
std::uint32_t block_checksum(std::span<const std::uint8_t, General_Param_Block_Size> block) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < Checksum_Offset; ++i) sum += block[i];
    return sum;
}

namespace {

// Cuts out N bytes as a fixed-size span, the type the read functions require. Offset + N must lie
// within the bytes; decode_bank's length check ensures that.
template <std::size_t N>
std::span<const std::uint8_t, N> at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return bytes.subspan(offset).first<N>();
}

// Counts the bytes where the image differs from its decoded fields written back: those are the
// bytes the layout keeps zero, so a difference means the file was not made by this builder.
std::size_t count_nonzero_reserved(std::span<const std::uint8_t> bytes, const Bank_Image& image) {
    // Starts as zeros, and the writers fill in only what was decoded. Field bytes thus come back
    // equal, and a nonzero byte in a gap shows up as a difference. A field added to read but not
    // to write would be counted here too.
    std::vector<std::uint8_t> again(Bank_Image_Size, 0);
    std::span<std::uint8_t> out(again);
    for (std::size_t i = 0; i < Frame_Records_Per_Table; ++i) {
        image.rx_frames[i].write(out.subspan(Rx_Frames_Offset + i * Frame_Record_Size).first<Frame_Record_Size>());
        image.tx_frames[i].write(out.subspan(Tx_Frames_Offset + i * Frame_Record_Size).first<Frame_Record_Size>());
    }
    image.general.write(out.subspan(General_Param_Offset).first<General_Param_Bytes>());
    std::size_t count = 0;
    auto compare = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) count += bytes[i] != again[i] ? 1u : 0u;
    };
    // One range covers both frame tables, which lie next to each other. The register maps were not
    // written into the copy, so they must stay outside the comparison.
    compare(Rx_Frames_Offset, Rx_Registers_Offset);  // register entries have no reserved bytes
    // Stops before the checksum, which General_Param does not hold and which is therefore still
    // zero in the copy.
    compare(General_Param_Offset, General_Param_Offset + Checksum_Offset);
    return count;
}

}  // namespace

Expected<Bank_Image> decode_bank(std::span<const std::uint8_t> bytes) {
    // Must come first, because the reads below do no bounds checks of their own.
    if (bytes.size() != Bank_Image_Size) {
        return Expected<Bank_Image>::fail("a bank image is " + std::to_string(Bank_Image_Size) + " bytes long, this one " +
                                         std::to_string(bytes.size()));
    }
    Bank_Image image;
    // Decodes all 256 records of each table, whatever the frame counts in the parameter block say.
    for (std::size_t i = 0; i < Frame_Records_Per_Table; ++i) {
        image.rx_frames[i] = Rx_Frame_Record::read(at<Frame_Record_Size>(bytes, Rx_Frames_Offset + i * Frame_Record_Size));
        image.tx_frames[i] = Tx_Frame_Record::read(at<Frame_Record_Size>(bytes, Tx_Frames_Offset + i * Frame_Record_Size));
    }
    for (std::size_t i = 0; i < Register_Entries_Per_Map; ++i) {
        image.rx_registers[i] =
            Register_Entry::read(at<Register_Entry_Size>(bytes, Rx_Registers_Offset + i * Register_Entry_Size));
        image.tx_registers[i] =
            Register_Entry::read(at<Register_Entry_Size>(bytes, Tx_Registers_Offset + i * Register_Entry_Size));
    }
    const auto block = at<General_Param_Block_Size>(bytes, General_Param_Offset);
    image.general = General_Param::read(block.first<General_Param_Bytes>());
    // Checksum_Offset counts from the start of the block, not of the image. A mismatch is no
    // failure here: both sums are kept, and checksum_ok tells the caller.
    image.stored_checksum = get_u32(block, Checksum_Offset);
    image.computed_checksum = block_checksum(block);
    // Has to follow the reads above, because it writes the decoded frames and parameters back out
    // to compare them.
    image.nonzero_reserved_bytes = count_nonzero_reserved(bytes, image);
    return image;
}

}  // namespace fw::bank
