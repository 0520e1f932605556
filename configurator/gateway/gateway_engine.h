#pragma once
// What the gateway does with a bank image: the bytes it keeps of the NMEA 2000 frames it receives,
// the Modbus registers those bytes make, and the frames that registers written by the Modbus master
// make. It reads only the decoded image, so what it shows is what the device was given.
//
// Left out on purpose, since the image does not say what the device does with them: data time-outs
// and the time-out register, Cancel Data, On Request, when timer or on-change frames go.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "bank_layout.h"
#include "can_frame.h"
#include "reassembly.h"

namespace fw::gateway {

// Bytes a transmit frame holds until a register is written there: NMEA 2000's "not available".
inline constexpr std::uint8_t Not_Available = 0xFF;

// One register of a map as the preview lists it.
struct Register_View {
    std::uint16_t index = 0;
    std::uint16_t value = 0;
    std::size_t frame = 0;  // frame record, from 0
    std::uint32_t pgn = 0;
    std::uint8_t source = 0;
    std::uint8_t priority = 0;
    // Position of the byte within the frame's bytes (from 1), none where the half has no source.
    std::optional<int> high_byte;
    std::optional<int> low_byte;
    bool send_on_write = false;  // transmit only
};

class Gateway_Engine {
public:
    explicit Gateway_Engine(const bank::Bank_Image& image);

    // --- Receive ---
    void receive(const Can_Frame& frame);
    // A whole message of the receive record, however it came (the bytes a person typed for a frame):
    // its byte window is kept as a reassembled message's would be.
    void receive_message(std::size_t record, std::span<const std::uint8_t> message);
    // The receive map's registers by register index (map order among equal indexes).
    std::vector<Register_View> receive_registers() const;

    // --- Transmit ---
    // Puts the value's halves at the byte sources of every transmit register with this index.
    // Returns the transmit frame records whose bytes it wrote, in table order; empty when no
    // transmit register has this index.
    std::vector<std::size_t> write_register(std::uint16_t index, std::uint16_t value);
    // The transmit frame record's bytes (its byte count of them).
    std::vector<std::uint8_t> transmit_bytes(std::size_t record) const;
    // The frames that carry the record on the bus: one frame, or the frames of a fast packet (with
    // this sequence counter) or a BAM.
    std::vector<Can_Frame> transmit_frames(std::size_t record, std::uint8_t sequence = 0) const;
    std::vector<Register_View> transmit_registers() const;

    // --- As the Modbus master sees it ---
    bool readable(std::uint16_t index) const;  // in either map
    bool writable(std::uint16_t index) const;  // in the transmit map
    // The receive map's value; for a register only in the transmit map, its last written value (0
    // before any write).
    std::uint16_t read_register(std::uint16_t index) const;

    const bank::Bank_Image& image() const { return image_; }
    std::size_t rx_frame_count() const { return rx_frames_; }
    std::size_t tx_frame_count() const { return tx_frames_; }

private:
    struct Rx_Route {
        std::vector<std::size_t> records;
    };
    void keep(std::size_t record, std::span<const std::uint8_t> message);
    std::uint8_t rx_byte(std::uint16_t source) const;
    Register_View view(const bank::Register_Entry& e, bool transmit) const;

    bank::Bank_Image image_;
    std::size_t rx_frames_ = 0;
    std::size_t tx_frames_ = 0;
    std::size_t rx_entries_ = 0;
    std::size_t tx_entries_ = 0;
    std::vector<std::uint8_t> rx_area_;
    std::vector<std::uint8_t> tx_area_;
    std::unordered_map<std::uint32_t, Rx_Route> routes_;  // (PGN, source) to receive records
    std::vector<Fast_Packet_Assembler> fast_packets_;     // one per receive record
    std::vector<Bam_Assembler> bams_;                     // one per source address
    std::vector<std::int32_t> rx_first_entry_;            // register index to its first receive entry, -1 none
    std::unordered_map<std::uint16_t, std::vector<std::size_t>> tx_by_index_;
    std::unordered_map<std::uint16_t, std::uint16_t> written_;  // last value the master wrote
};

}  // namespace fw::gateway
