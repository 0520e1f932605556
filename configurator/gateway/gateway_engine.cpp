/*
 * Runs a gateway on a decoded bank image: CAN frames come in and fill a receive byte area,
 * register writes fill a transmit byte area, and registers are read as views of those bytes. The
 * constructor builds the lookups from PGN and source to records and from register index to map
 * entries. Receiving finds the records of a frame, joins multi-packet messages and stores the
 * bytes each record asks for. Writing a register returns the records it touched, and
 * transmit_frames turns such a record into the CAN frames to send.
 */
#include "gateway_engine.h"

#include <algorithm>
#include <numeric>

namespace fw::gateway {

namespace {

using namespace fw::bank;

// Byte sources are 16 bits and data offsets plus byte counts stay below 2 x 65536: the areas are
// that large, so no record or source of any image reaches past them.
constexpr std::size_t Data_Area_Size = 2 * 65536;
// One slot for each value a 16-bit index can take, so rx_first_entry_ needs no range check.
constexpr std::size_t Register_Indexes = 65536;
constexpr std::uint8_t Tp_Priority = 7;  // the usual priority of transport protocol frames
constexpr std::uint8_t Tp_Dt_Bytes = 7;
constexpr std::uint8_t Fast_First_Bytes = 6;
constexpr std::uint8_t Fast_Next_Bytes = 7;

std::uint32_t record_pgn(std::uint32_t can_id) { return (can_id >> Can_Id_Pgn_Shift) & Can_Id_Pgn_Mask; }
std::uint8_t record_source(std::uint32_t can_id) { return static_cast<std::uint8_t>(can_id & Can_Id_Source_Mask); }
// The source takes the low 8 bits and the PGN the bits above, so no two pairs collide: PGN 0x1F200
// from source 0x11 gives 0x1F20011.
std::uint32_t route_key(std::uint32_t pgn, std::uint8_t source) { return (pgn << 8) | source; }

// Masks the identifier to its valid bits and copies at most Can_Data_Max bytes; length tells how
// many of them count.
Can_Frame make_frame(std::uint32_t id, std::span<const std::uint8_t> bytes) {
    Can_Frame f;
    f.id = id & Can_Id_Mask;
    f.length = static_cast<std::uint8_t>(std::min(bytes.size(), Can_Data_Max));
    std::copy_n(bytes.begin(), f.length, f.data.begin());
    return f;
}

}  // namespace

// Counts from the image are capped at the table sizes, so later loops stay inside the tables.
// rx_frames_ also sizes fast_packets_, and members initialise in declaration order, so it has to
// be declared first. The receive area starts at 0, the transmit area at Not_Available, so bytes
// nobody has written go out as "not available".
Gateway_Engine::Gateway_Engine(const Bank_Image& image)
    : image_(image),
      rx_frames_(std::min<std::size_t>(image.general.rx_frame_count, Frame_Records_Per_Table)),
      tx_frames_(std::min<std::size_t>(image.general.tx_frame_count, Frame_Records_Per_Table)),
      rx_entries_(std::min<std::size_t>(image.general.rx_register_count, Register_Entries_Per_Map)),
      tx_entries_(std::min<std::size_t>(image.general.tx_register_count, Register_Entries_Per_Map)),
      rx_area_(Data_Area_Size, 0),
      tx_area_(Data_Area_Size, Not_Available),
      fast_packets_(rx_frames_),
      bams_(256),
      rx_first_entry_(Register_Indexes, -1) {
    // Several records may share one PGN and source; all of them are kept under the key, in table
    // order.
    for (std::size_t n = 0; n < rx_frames_; ++n) {
        const std::uint32_t id = image_.rx_frames[n].can_id;
        routes_[route_key(record_pgn(id), record_source(id))].records.push_back(n);
    }
    // Runs backwards so that, where an index occurs twice, the earliest entry is stored last and
    // wins.
    for (std::size_t n = rx_entries_; n-- > 0;) rx_first_entry_[image_.rx_registers[n].index] = static_cast<std::int32_t>(n);
    for (std::size_t n = 0; n < tx_entries_; ++n) tx_by_index_[image_.tx_registers[n].index].push_back(n);
}

// Copies the record's window of the message into the receive area. With start_byte 2, byte_count 4
// and a 5-byte message, bytes 2 to 4 land at data_offset to data_offset + 2, and the fourth place
// keeps its old value.
void Gateway_Engine::keep(std::size_t record, std::span<const std::uint8_t> message) {
    const Rx_Frame_Record& r = image_.rx_frames[record];
    for (std::size_t i = 0; i < r.byte_count; ++i) {
        const std::size_t from = static_cast<std::size_t>(r.start_byte) + i;
        if (from >= message.size()) break;  // past the message's end: left as it was
        rx_area_[r.data_offset + i] = message[from];
    }
}

void Gateway_Engine::receive(const Can_Frame& frame) {
    const Can_Id id = decode_can_id(frame.id);
    const std::span<const std::uint8_t> data = frame.bytes();

    // Transport protocol frames feed the source's BAM; a finished message goes to its own records.
    if (id.pgn == Pgn_Tp_Cm && id.destination == Global_Address) {
        bams_[id.source].control(data);
    } else if (id.pgn == Pgn_Tp_Dt && id.destination == Global_Address) {
        if (auto message = bams_[id.source].data(data)) {
            if (auto it = routes_.find(route_key(message->pgn, id.source)); it != routes_.end()) {
                for (std::size_t n : it->second.records) {
                    const std::uint8_t flags = image_.rx_frames[n].flags;
                    if ((flags & rx_flag::MultiFrame) && !(flags & rx_flag::FastPacket)) keep(n, message->bytes);
                }
            }
        }
    }

    // Every frame gets here, transport frames too, and is looked up under its own PGN. Records
    // marked MultiFrame without FastPacket are skipped below, as they are filled from a finished
    // BAM only.
    const auto it = routes_.find(route_key(id.pgn, id.source));
    if (it == routes_.end()) return;
    for (std::size_t n : it->second.records) {
        const std::uint8_t flags = image_.rx_frames[n].flags;
        if (flags & rx_flag::FastPacket) {
            // Each record has an assembler of its own, so it must be given every frame of its PGN
            // and source; nothing is stored until add returns a whole message.
            if (auto message = fast_packets_[n].add(data)) keep(n, *message);
        } else if (!(flags & rx_flag::MultiFrame)) {
            keep(n, data);
        }
    }
}

// Takes a message that is already whole, bypassing routing and assembly; a record number past the
// table is ignored.
void Gateway_Engine::receive_message(std::size_t record, std::span<const std::uint8_t> message) {
    if (record < rx_frames_) keep(record, message);
}

// Sources in the image count from 1, and 0 means that the half has no byte and reads as 0.
std::uint8_t Gateway_Engine::rx_byte(std::uint16_t source) const { return source == 0 ? 0 : rx_area_[source - 1u]; }

Register_View Gateway_Engine::view(const Register_Entry& e, bool transmit) const {
    Register_View v;
    v.index = e.index;
    v.frame = e.frame & Frame_Number_Mask;
    v.send_on_write = transmit && (e.frame & Send_On_Write_Bit) != 0;
    std::uint32_t can_id = 0;
    std::uint16_t offset = 0;
    // A frame number outside the table leaves can_id and offset at 0 instead of reading past the
    // array.
    if (transmit && v.frame < Frame_Records_Per_Table) {
        can_id = image_.tx_frames[v.frame].can_id;
        offset = image_.tx_frames[v.frame].data_offset;
    } else if (!transmit && v.frame < Frame_Records_Per_Table) {
        can_id = image_.rx_frames[v.frame].can_id;
        offset = image_.rx_frames[v.frame].data_offset;
    }
    v.pgn = record_pgn(can_id);
    v.source = record_source(can_id);
    v.priority = static_cast<std::uint8_t>((can_id >> Can_Id_Priority_Shift) & Can_Id_Priority_Mask);
    // Source and offset are positions in the same data area, the source counted from 1, so the
    // difference is the byte's number in the record from 1: source 10 with data_offset 8 is byte
    // 2.
    if (e.high_source != 0) v.high_byte = static_cast<int>(e.high_source) - offset;
    if (e.low_source != 0) v.low_byte = static_cast<int>(e.low_source) - offset;
    return v;
}

namespace {
// Sorts positions rather than entries, leaving the image untouched. The sort is stable, so entries
// with the same index keep their map order.
template <class Map>
std::vector<std::size_t> by_index(const Map& entries, std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return entries[a].index < entries[b].index; });
    return order;
}
}  // namespace

std::vector<Register_View> Gateway_Engine::receive_registers() const {
    std::vector<Register_View> out;
    for (std::size_t n : by_index(image_.rx_registers, rx_entries_)) {
        const Register_Entry& e = image_.rx_registers[n];
        Register_View v = view(e, false);
        v.value = static_cast<std::uint16_t>(rx_byte(e.high_source) << 8 | rx_byte(e.low_source));
        out.push_back(v);
    }
    return out;
}

std::vector<Register_View> Gateway_Engine::transmit_registers() const {
    std::vector<Register_View> out;
    for (std::size_t n : by_index(image_.tx_registers, tx_entries_)) {
        Register_View v = view(image_.tx_registers[n], true);
        v.value = read_register(v.index);
        out.push_back(v);
    }
    return out;
}

// Stores the value in every transmit entry of the index and returns the records whose bytes were
// written, in table order. An unknown index changes nothing and returns an empty list.
std::vector<std::size_t> Gateway_Engine::write_register(std::uint16_t index, std::uint16_t value) {
    const auto it = tx_by_index_.find(index);
    if (it == tx_by_index_.end()) return {};
    // The whole word is kept apart from the byte area, so a register with only one half mapped
    // still reads back as written.
    written_[index] = value;
    std::vector<std::size_t> positions;
    for (std::size_t n : it->second) {
        const Register_Entry& e = image_.tx_registers[n];
        // The high half goes to the high source: 0x1234 with sources 5 and 6 puts 0x12 at position
        // 4 and 0x34 at position 5.
        if (e.high_source != 0) {
            tx_area_[e.high_source - 1u] = static_cast<std::uint8_t>(value >> 8);
            positions.push_back(e.high_source - 1u);
        }
        if (e.low_source != 0) {
            tx_area_[e.low_source - 1u] = static_cast<std::uint8_t>(value & 0xFF);
            positions.push_back(e.low_source - 1u);
        }
    }
    // The frames that own the bytes written, by their place in the transmit data area.
    std::vector<std::size_t> records;
    for (std::size_t r = 0; r < tx_frames_; ++r) {
        const Tx_Frame_Record& t = image_.tx_frames[r];
        // The range is half open: a record at offset 8 with 8 bytes owns positions 8 to 15. A
        // record is listed once, however many of its bytes were written.
        const bool owns = std::any_of(positions.begin(), positions.end(), [&](std::size_t p) {
            return p >= t.data_offset && p < static_cast<std::size_t>(t.data_offset) + t.byte_count;
        });
        if (owns) records.push_back(r);
    }
    return records;
}

// Precondition: record is a valid transmit table index, such as those write_register returns.
std::vector<std::uint8_t> Gateway_Engine::transmit_bytes(std::size_t record) const {
    const Tx_Frame_Record& t = image_.tx_frames[record];
    const auto begin = tx_area_.begin() + t.data_offset;
    return {begin, begin + t.byte_count};
}

// Splits the record's bytes by its flags: fast packet, BAM or a single frame. The sequence matters
// to fast packets only, where it lets a receiver tell successive messages apart.
std::vector<Can_Frame> Gateway_Engine::transmit_frames(std::size_t record, std::uint8_t sequence) const {
    const Tx_Frame_Record& t = image_.tx_frames[record];
    const std::vector<std::uint8_t> bytes = transmit_bytes(record);
    std::vector<Can_Frame> frames;
    if (t.flags & tx_flag::Fast_Prot) {
        // The sequence fills the top three bits and the frame number the lower five: sequence 9
        // wraps to 1, giving 0x20, and the third frame starts with 0x22.
        const auto counter = static_cast<std::uint8_t>((sequence & 0x7) << 5);
        std::vector<std::uint8_t> first{counter, static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), Fast_Packet_Max))};
        const std::size_t length = first[1];
        std::size_t at = std::min<std::size_t>(Fast_First_Bytes, length);
        first.insert(first.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        first.resize(Can_Data_Max, Not_Available);
        frames.push_back(make_frame(t.can_id, first));
        // A 20-byte message takes 6 bytes in the first frame, then 7 and 7: three frames in all.
        for (std::uint8_t n = 1; at < length; ++n) {
            std::vector<std::uint8_t> next{static_cast<std::uint8_t>(counter | n)};
            const std::size_t take = std::min<std::size_t>(Fast_Next_Bytes, length - at);
            next.insert(next.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
            next.resize(Can_Data_Max, Not_Available);
            frames.push_back(make_frame(t.can_id, next));
            at += take;
        }
        return frames;
    }
    // A message that fits one frame skips the transport protocol and is sent as a plain frame
    // under its own identifier.
    if ((t.flags & tx_flag::Trans_Prot) && bytes.size() > Can_Data_Max) {
        const std::size_t length = std::min(bytes.size(), Transport_Max);
        const std::uint32_t pgn = record_pgn(t.can_id);
        const std::uint8_t source = record_source(t.can_id);
        // Rounds up: 20 bytes need (20 + 6) / 7 = 3 packets, the last carrying 6 bytes and one of
        // padding.
        const auto packets = static_cast<std::uint8_t>((length + Tp_Dt_Bytes - 1) / Tp_Dt_Bytes);
        const std::vector<std::uint8_t> announce{Tp_Cm_Bam,
                                                 static_cast<std::uint8_t>(length & 0xFF),
                                                 static_cast<std::uint8_t>(length >> 8),
                                                 packets,
                                                 0xFF,
                                                 static_cast<std::uint8_t>(pgn & 0xFF),
                                                 static_cast<std::uint8_t>((pgn >> 8) & 0xFF),
                                                 static_cast<std::uint8_t>(pgn >> 16)};
        // The announcement must go first, since the data packets carry only a number and bytes,
        // not the PGN or length. Those are sent low byte first: length 300 as 0x2C, 0x01.
        frames.push_back(make_frame(encode_can_id(Tp_Priority, Pgn_Tp_Cm, source), announce));
        for (std::size_t p = 0; p < packets; ++p) {
            // Packet numbers start at 1, while p counts from 0 to find the packet's bytes.
            std::vector<std::uint8_t> packet{static_cast<std::uint8_t>(p + 1)};
            const std::size_t at = p * Tp_Dt_Bytes;
            const std::size_t take = std::min<std::size_t>(Tp_Dt_Bytes, length - at);
            packet.insert(packet.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + take));
            packet.resize(Can_Data_Max, Not_Available);
            frames.push_back(make_frame(encode_can_id(Tp_Priority, Pgn_Tp_Dt, source), packet));
        }
        return frames;
    }
    frames.push_back(make_frame(t.can_id, bytes));
    return frames;
}

bool Gateway_Engine::readable(std::uint16_t index) const {
    return rx_first_entry_[index] >= 0 || tx_by_index_.contains(index);
}

bool Gateway_Engine::writable(std::uint16_t index) const { return tx_by_index_.contains(index); }

// The receive map comes first: an index in both maps reads the received bytes, not the value
// written. A transmit register not yet written reads 0, though its bytes in the transmit area are
// still Not_Available.
std::uint16_t Gateway_Engine::read_register(std::uint16_t index) const {
    if (const std::int32_t n = rx_first_entry_[index]; n >= 0) {
        const Register_Entry& e = image_.rx_registers[static_cast<std::size_t>(n)];
        return static_cast<std::uint16_t>(rx_byte(e.high_source) << 8 | rx_byte(e.low_source));
    }
    const auto it = written_.find(index);
    return it == written_.end() ? 0 : it->second;
}

}  // namespace fw::gateway
