/*
 * Builds a bank image in which each new frame takes the next slot and the next stretch of its
 * direction's data area. Registers are given as byte positions within a frame and stored as
 * positions in that area, so a frame must be added before its registers. Receive and transmit
 * sides count their offsets separately, and the finished image is handed to the engine under test.
 */
#pragma once
// A decoded bank image put together by hand, record by record, as a builder would lay it out:
// running data offsets, byte sources as data offset plus the 1-based byte position.
#include <cstdint>
#include <optional>

#include "bank_layout.h"

namespace fw::test {

class Image_Maker {
public:
    // Returns the frame's number (from 0).
    std::size_t rx_frame(std::uint32_t pgn, std::uint8_t source, std::uint8_t flags = 0, std::uint16_t start = 0,
                         std::uint16_t count = 8) {
        const std::size_t n = image.general.rx_frame_count++;
        auto& r = image.rx_frames[n];
        // The PGN sits above the source byte: 127488 and 0x11 give 0x01F20011. The priority bits
        // stay 0 here, unlike in a transmit record.
        r.can_id = source + pgn * 256;
        r.flags = flags;
        r.start_byte = start;
        r.byte_count = count;
        r.data_offset = rx_offset_;
        rx_offset_ = static_cast<std::uint16_t>(rx_offset_ + count);
        return n;
    }
    std::size_t tx_frame(std::uint32_t pgn, std::uint8_t source, std::uint8_t priority, std::uint8_t flags = 0,
                         std::uint16_t count = 8) {
        const std::size_t n = image.general.tx_frame_count++;
        auto& t = image.tx_frames[n];
        t.can_id = source + pgn * 256 + (std::uint32_t{priority} << 26);
        t.flags = flags;
        t.byte_count = count;
        t.data_offset = t.data_offset_copy = tx_offset_;
        tx_offset_ = static_cast<std::uint16_t>(tx_offset_ + count);
        return n;
    }
    // Byte positions from 1; 0 for none.
    void rx_register(std::uint16_t index, std::size_t frame, int high, int low) {
        image.rx_registers[image.general.rx_register_count++] = entry(index, frame, high, low, image.rx_frames[frame].data_offset);
    }
    void tx_register(std::uint16_t index, std::size_t frame, int high, int low, bool send_on_write = false) {
        bank::Register_Entry e = entry(index, frame, high, low, image.tx_frames[frame].data_offset);
        // The flag shares the field with the frame number, so it is added after the entry is made.
        if (send_on_write) e.frame |= bank::Send_On_Write_Bit;
        image.tx_registers[image.general.tx_register_count++] = e;
    }

    bank::Bank_Image image{};

private:
    static bank::Register_Entry entry(std::uint16_t index, std::size_t frame, int high, int low, std::uint16_t offset) {
        bank::Register_Entry e;
        e.index = index;
        e.frame = static_cast<std::uint16_t>(frame);
        // 0 must stay 0, since adding the offset would turn "no byte" into a real position. With
        // offset 28, position 2 becomes 30.
        e.high_source = static_cast<std::uint16_t>(high == 0 ? 0 : offset + high);
        e.low_source = static_cast<std::uint16_t>(low == 0 ? 0 : offset + low);
        return e;
    }
    std::uint16_t rx_offset_ = 0;
    std::uint16_t tx_offset_ = 0;
};

}  // namespace fw::test
