/*
 * Turns a bank image back into the documents that would build it again, the reverse of
 * Bank_Builder. Import_Bank tests the raw bytes, decodes them and hands the records to an
 * Importer, which checks the counts, then reads parameters, frames and register entries in turn
 * and collects rows and warnings. What a document cannot express and would change the meaning of
 * the data refuses the import; what a build would merely overwrite becomes a warning. The two
 * Import_Bank_ functions write the result into a configuration folder and return the warnings to
 * the caller.
 */
#include "bank_import.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "USaveBincc.h"
#include "bank_layout.h"
#include "configurations.h"
#include "file_io.h"
#include "frame_tables.h"

namespace fw::bank {

namespace {

constexpr std::uint8_t Erased_Byte = 0xFF;
// Has to equal the builder's constant of the same name, since images are checked against what a
// build writes.
constexpr std::uint16_t Single_Frame_Bytes = 8;
constexpr std::uint32_t Milliseconds_Per_Second = 1000;
constexpr const char* Yes = "Y";
constexpr const char* No = "N";
// The bits of a transmit identifier between the source address and the priority.
constexpr std::uint32_t Pgn_Below_Priority = (1u << (Can_Id_Priority_Shift - Can_Id_Pgn_Shift)) - 1;

// The builder writes a 32-bit field from Text_To_Int_Def, a signed number: the same bits read back
// as signed give the text that builds them again.
std::string signed_text(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }
const char* flag_text(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) ? Yes : No; }

// Takes the lowest four bits each time and puts the digit in front. The loop body runs before the
// test, so 0 gives 0x0 and not a bare prefix; there is no padding.
std::string hex(std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xFu]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

template <std::size_t N>
std::string list_of(const std::array<Rate_Item, N>& rates) {
    std::string text;
    for (const Rate_Item& r : rates) text += (text.empty() ? "" : ", ") + std::to_string(r.bit_per_second);
    return text;
}

// The list position that gives `rate`. A position outside the list would also give the list's
// fallback rate, but the position itself says it as well and is what the dialog shows.
template <std::size_t N>
Expected<int> position_of(std::uint32_t rate, const std::array<Rate_Item, N>& rates, const char* what) {
    // Takes the first match, so a rate listed twice would give the lower position.
    const auto at =
        std::find_if(rates.begin(), rates.end(), [rate](const Rate_Item& r) { return r.bit_per_second == rate; });
    if (at == rates.end()) {
        return Expected<int>::fail(std::string("the ") + what + " " + std::to_string(rate) +
                                   " bit/s is none of the list's (" + list_of(rates) + ")");
    }
    return static_cast<int>(at - rates.begin());
}

// The seconds whose product with 1000, in 32 bits, is `ms`: the builder multiplies without a check
// for overflow, so a document may give any multiple of 8 (1000 = 8 x 125). Of the eight numbers that
// give it, the one nearest to zero is taken (5 for 5000 ms, -1 for the bits of -1000).
std::optional<std::int32_t> seconds_of(std::uint32_t ms) {
    constexpr std::uint32_t Power_Of_Two = 8;
    // Seconds times 1000 equals ms modulo 2^32 exactly when seconds times 125 equals ms / 8 modulo
    // 2^29. Because 125 is odd it has an inverse there, and multiplying by that inverse solves for
    // the seconds.
    constexpr std::uint32_t Odd_Part = Milliseconds_Per_Second / Power_Of_Two;  // 125
    constexpr std::uint32_t Modulus_Bits = 29;                                  // 32 - 3
    constexpr std::uint32_t Modulus_Mask = (1u << Modulus_Bits) - 1;
    // A product with 1000 stays a multiple of 8 even after wrapping, so 1001, for example, has no
    // solution.
    if (ms % Power_Of_Two != 0) return std::nullopt;
    // Inverse of 125 modulo 2^29 by Newton's iteration (each step doubles the bits that are right).
    std::uint32_t inverse = Odd_Part;
    // The start value 125 is its own inverse in the lowest 3 bits, since 125 x 125 leaves 1 modulo
    // 8. The steps raise the correct bits to 6, 12, 24 and 48, so the fourth already covers all 32
    // and the fifth changes nothing. The unsigned subtraction is meant to wrap.
    for (int i = 0; i < 5; ++i) inverse *= 2 - Odd_Part * inverse;
    // For 5000 ms this is 625 times the inverse of 125, which gives 5. For the bits of -1000 it
    // gives 536870911, one less than 2^29.
    const std::uint32_t base = ((ms / Power_Of_Two) * inverse) & Modulus_Mask;
    std::int32_t best = static_cast<std::int32_t>(base);
    for (std::uint32_t k = 1; k < Power_Of_Two; ++k) {
        // Adding a multiple of 2^29 changes the product by a multiple of 2^32, so all eight
        // candidates build the same field. From k = 4 the top bit is set and the number reads as
        // negative: 536870911 with k = 7 becomes -1.
        const auto candidate = static_cast<std::int32_t>(base + (k << Modulus_Bits));
        // Worked out in 64 bits because the lowest 32-bit number has no positive counterpart in 32
        // bits; it does occur as a candidate, for 0 ms with k = 4.
        const auto magnitude = [](std::int32_t v) { return v < 0 ? -static_cast<std::int64_t>(v) : std::int64_t{v}; };
        // The strict comparison keeps the earlier, positive number when two are equally near to
        // zero.
        if (magnitude(candidate) < magnitude(best)) best = candidate;
    }
    return best;
}

// Works through one decoded image and is meant for a single run(): rows and warnings are appended
// to out_, so a second run would add them all again. It keeps a reference to the image, which has
// to outlive it.
class Importer {
public:
    explicit Importer(const Bank_Image& image) : image_(image) {}

    Expected<Imported_Configuration> run() {
        const General_Param& g = image_.general;
        // Has to come first: the steps after it use the counts as bounds for fixed-size arrays.
        if (Result r = check_counts(); !r) return fail(r);
        if (Result r = general(); !r) return fail(r);
        if (Result r = receive_frames(); !r) return fail(r);
        if (Result r = transmit_frames(); !r) return fail(r);
        // The register entries are resolved against the frames' data offsets, which the two frame
        // steps have by now checked against the byte counts.
        if (Result r = register_map(false, image_.rx_registers, g.rx_register_count); !r) return fail(r);
        if (Result r = register_map(true, image_.tx_registers, g.tx_register_count); !r) return fail(r);
        if (image_.nonzero_reserved_bytes != 0) {
            warn(std::to_string(image_.nonzero_reserved_bytes) +
                 " bytes that the layout keeps zero are not zero; a build writes zero there");
        }
        return out_;
    }

private:
    static Expected<Imported_Configuration> fail(const Result& r) {
        return Expected<Imported_Configuration>::fail(r.message());
    }
    void warn(std::string text) { out_.warnings.push_back(std::move(text)); }

    Result check_counts() const {
        const General_Param& g = image_.general;
        const struct {
            std::uint32_t count;
            std::size_t limit;
            const char* what;
        } counts[] = {{g.rx_frame_count, Frame_Records_Per_Table, "receive frame records"},
                      {g.tx_frame_count, Frame_Records_Per_Table, "transmit frame records"},
                      {g.rx_register_count, Register_Entries_Per_Map, "receive register entries"},
                      {g.tx_register_count, Register_Entries_Per_Map, "transmit register entries"}};
        for (const auto& c : counts) {
            // A count equal to the limit is a full table and passes.
            if (c.count > c.limit) {
                return Result::fail("the image counts " + std::to_string(c.count) + " " + c.what +
                                    ", its table holds " + std::to_string(c.limit));
            }
        }
        return Result::ok();
    }

    // A field the documents cannot set: a build writes `expected` there whatever the image held.
    void constant(std::uint32_t value, std::uint32_t expected, const char* what) {
        if (value != expected) {
            warn(std::string("the general parameter block holds ") + std::to_string(value) + " as " + what +
                 "; a build writes " + std::to_string(expected));
        }
    }

    Result general() {
        const General_Param& g = image_.general;
        ParGen& p = out_.pargen;
        // The three values that may have no counterpart in a document are worked out first, so a
        // refusal comes before any parameter is filled in.
        const auto can = position_of(g.can_bit_rate, BaudRateCAN_Rates, "CAN bit rate");
        if (!can) return Result::fail(can.message());
        const auto serial = position_of(g.serial_baud_rate, Baud_Ser_Rates, "Modbus serial baud rate");
        if (!serial) return Result::fail(serial.message());
        const auto seconds = seconds_of(g.data_timeout);
        if (!seconds) {
            return Result::fail("the data time-out " + std::to_string(g.data_timeout) +
                                " ms is not one a document gives (a number of seconds times 1000)");
        }
        p.BaudRateCAN = can.value();
        p.TimeOut_Data = std::to_string(*seconds);
        p.TO_ModReg = signed_text(g.timeout_mod_reg);
        p.Peer_to_Peer = (g.option_flags & Option_Peer_To_Peer) != 0;
        p.NMEA2000_DEVICE_ID = signed_text(g.nmea2000_device_id);
        p.Filter_FECA = (g.option_flags & Option_Filter_Feca) != 0;
        p.TimeOut_FECA = signed_text(g.feca_time);
        p.Baud_Ser = serial.value();
        p.Par_Ser = g.serial_parity;
        p.IDDev_Ser = signed_text(g.modbus_address);
        // Bits other than the two options have no parameter to carry them. They are lost on
        // import, which is why the user is told.
        if ((g.option_flags & ~(Option_Peer_To_Peer | Option_Filter_Feca)) != 0) {
            warn("the option flags " + hex(g.option_flags) + " hold bits no setting gives; a build clears them");
        }
        // These values and the four addresses below are compared only; nothing of them goes into
        // the documents.
        constant(g.constant_16, Constant_16_Value, "the word at offset 16");
        constant(g.constant_52, Constant_52_Value, "the word at offset 52");
        constant(g.constant_60, Constant_60_Value, "the value at offset 60");
        constant(g.constant_64, Constant_64_Value, "the word at offset 64");
        constant(g.rx_frames_address, Rx_Frames_Address, "the receive frames' address");
        constant(g.tx_frames_address, Tx_Frames_Address, "the transmit frames' address");
        constant(g.rx_registers_address, Rx_Registers_Address, "the receive registers' address");
        constant(g.tx_registers_address, Tx_Registers_Address, "the transmit registers' address");
        return Result::ok();
    }

    // The builder places each frame's bytes after the previous frame's, in 16 bits; the register
    // entries point into that area, so a different offset would change what every register reads.
    static Result running_sum(const char* table, std::size_t n, std::uint16_t offset, std::uint16_t expected) {
        // After frames of 8 and 20 bytes, record 2 has to say 28. The message gives the record
        // counted from 0 and the row counted from 1, as the document numbers it.
        if (offset == expected) return Result::ok();
        return Result::fail(std::string(table) + " frame record " + std::to_string(n) + " (row " +
                            std::to_string(n + 1) + ") has data offset " + std::to_string(offset) +
                            ", but the byte counts before it sum to " + std::to_string(expected));
    }

    // Refused and not just warned about: a build would put 8 here whatever the row said, which
    // would move the data of every later frame.
    static Result single_frame_count(const char* table, std::size_t n, std::uint16_t count) {
        if (count == Single_Frame_Bytes) return Result::ok();
        return Result::fail(std::string(table) + " frame record " + std::to_string(n) + " (row " +
                            std::to_string(n + 1) + ") is a single frame of " + std::to_string(count) +
                            " bytes; a document gives a single frame 8");
    }

    void unknown_flags(const char* table, std::size_t n, std::uint8_t flags, unsigned known) {
        if ((flags & ~known) == 0) return;
        warn(std::string(table) + " frame record " + std::to_string(n) + " has flags " + hex(flags) +
             " that no column gives; a build clears them");
    }

    // An empty record is what the builder's clearing leaves beyond the used rows, so anything else
    // there would vanish in a rebuild. Only the first such record is reported, to keep the list of
    // warnings short. Needs a count no larger than the table, which check_counts has ensured.
    template <class Record, std::size_t N>
    void unused_records(const std::array<Record, N>& records, std::uint32_t used, const char* what) {
        for (std::size_t i = used; i < N; ++i) {
            if (!(records[i] == Record{})) {
                warn(std::string(what) + " beyond the " + std::to_string(used) +
                     " in use are not all zero (the first at " + std::to_string(i) + "); a build clears them");
                return;
            }
        }
    }

    Result receive_frames() {
        const std::uint32_t count = image_.general.rx_frame_count;
        // Kept in 16 bits so that it wraps just as the builder's stored offsets do: 65530 plus 8
        // gives 2.
        std::uint16_t sum = 0;
        for (std::size_t n = 0; n < count; ++n) {
            const Rx_Frame_Record& rec = image_.rx_frames[n];
            if (Result r = running_sum("receive", n, rec.data_offset, sum); !r) return r;
            RCobDef_Row row;
            // Everything above the source address goes into PGN as one number, and no separate
            // data page is set. An identifier of 0xFECA03 gives PGN 65226 and ID_DEV 3.
            row.PGN = std::to_string(rec.can_id >> Can_Id_Pgn_Shift);
            row.ID_DEV = std::to_string(rec.can_id & Can_Id_Source_Mask);
            row.MultiFrame = flag_text(rec.flags, rx_flag::MultiFrame);
            row.FastPacket = flag_text(rec.flags, rx_flag::FastPacket);
            row.Delete = flag_text(rec.flags, rx_flag::Delete);
            row.OnRequest = flag_text(rec.flags, rx_flag::OnRequest);
            // Taken over even without the OnRequest flag, because the builder stores the time in
            // either case.
            row.OnReq_Time = signed_text(rec.on_request_time);
            if (rec.flags & (rx_flag::MultiFrame | rx_flag::FastPacket)) {
                // The builder stores StartByte - 1 in 16 bits: 0xFFFF comes from 0.
                row.StartByte = std::to_string(static_cast<std::uint16_t>(rec.start_byte + 1u));
                row.NByte = std::to_string(rec.byte_count);
            } else {
                // A single frame's row has no use for a start byte or a length, so the record must
                // hold the fixed values for a rebuild to match. A wrong length is refused, while a
                // stray start byte only gives a warning.
                if (Result r = single_frame_count("receive", n, rec.byte_count); !r) return r;
                if (rec.start_byte != 0) {
                    warn("receive frame record " + std::to_string(n) + " is a single frame with start byte " +
                         std::to_string(rec.start_byte) + "; a build writes 0");
                }
            }
            unknown_flags("receive", n, rec.flags,
                          rx_flag::MultiFrame | rx_flag::FastPacket | rx_flag::Delete | rx_flag::OnRequest);
            out_.receive_frames.push_back(std::move(row));
            // Added after the row is done, so that the check at the top of the loop sees the sum
            // of the frames before it.
            sum = static_cast<std::uint16_t>(sum + rec.byte_count);
        }
        unused_records(image_.rx_frames, count, "receive frame records");
        return Result::ok();
    }

    Result transmit_frames() {
        const std::uint32_t count = image_.general.tx_frame_count;
        std::uint16_t sum = 0;
        for (std::size_t n = 0; n < count; ++n) {
            const Tx_Frame_Record& rec = image_.tx_frames[n];
            if (Result r = running_sum("transmit", n, rec.data_offset, sum); !r) return r;
            TCobDef_Row row;
            // The builder adds priority x 2^26, PGN x 256 and the source address: cutting the sum at
            // bits 26 and 8 gives parts that add up to it again, whatever carried into what.
            row.Priority = std::to_string(rec.can_id >> Can_Id_Priority_Shift);
            // The mask takes off the priority bits that the shift leaves on top. From 0x18FECA03
            // come priority 6, PGN 0xFECA and ID_DEV 3.
            row.PGN = std::to_string((rec.can_id >> Can_Id_Pgn_Shift) & Pgn_Below_Priority);
            row.ID_DEV = std::to_string(rec.can_id & Can_Id_Source_Mask);
            row.Trans_Prot = flag_text(rec.flags, tx_flag::Trans_Prot);
            row.Fast_Prot = flag_text(rec.flags, tx_flag::Fast_Prot);
            row.OnRequest = flag_text(rec.flags, tx_flag::OnRequest);
            row.OnDataChange = flag_text(rec.flags, tx_flag::OnDataChange);
            row.OnTimer = flag_text(rec.flags, tx_flag::OnTimer);
            row.Add_Num_Byte = std::to_string(rec.add_num_byte);
            // The length goes into the row only for a frame with a protocol flag. For the others
            // the builder ignores Max_Bytes, so the record has to hold 8.
            if (rec.flags & (tx_flag::Trans_Prot | tx_flag::Fast_Prot)) {
                row.Max_Bytes = std::to_string(rec.byte_count);
            } else if (Result r = single_frame_count("transmit", n, rec.byte_count); !r) {
                return r;
            }
            // Without the flag the builder clears the period, so a value found there cannot be
            // kept and is only reported.
            if (rec.flags & tx_flag::OnTimer) {
                row.OnTimer_Time = signed_text(rec.timer_period);
            } else if (rec.timer_period != 0) {
                warn("transmit frame record " + std::to_string(n) + " has timer period " +
                     std::to_string(rec.timer_period) + " without On Timer; a build writes 0");
            }
            // The offset that passed the running sum is the one that counts; a differing copy does
            // not stop the import, as a rebuild makes both equal.
            if (rec.data_offset_copy != rec.data_offset) {
                warn("transmit frame record " + std::to_string(n) + " holds data offset " +
                     std::to_string(rec.data_offset_copy) + " at offset 6 and " + std::to_string(rec.data_offset) +
                     " at offset 10; a build writes the second in both");
            }
            unknown_flags("transmit", n, rec.flags,
                          tx_flag::OnRequest | tx_flag::OnDataChange | tx_flag::OnTimer | tx_flag::Trans_Prot |
                              tx_flag::Fast_Prot);
            out_.transmit_frames.push_back(std::move(row));
            sum = static_cast<std::uint16_t>(sum + rec.byte_count);
        }
        unused_records(image_.tx_frames, count, "transmit frame records");
        return Result::ok();
    }

    // The 1-based byte of its frame that a byte source names: the builder stores data offset + byte
    // (in 16 bits), 0 for none.
    Expected<int> byte_of(const char* table, std::size_t n, const char* half, std::uint16_t source,
                          std::uint16_t offset, std::uint16_t bytes, std::size_t frame) {
        // Zero is tested before the offset comes into play, as it means no byte at all. With a
        // frame at offset 8, source 11 is byte 3 of the frame.
        if (source == 0) return 0;
        // Positions count from 1, so even a source equal to the offset lies before the frame's
        // first byte, and no row can describe it.
        if (source <= offset) {
            return Expected<int>::fail(std::string(table) + " register entry " + std::to_string(n) + ": its " + half +
                                       " byte source " + std::to_string(source) + " lies before the data of frame " +
                                       std::to_string(frame + 1) + " (data offset " + std::to_string(offset) + ")");
        }
        const int position = source - offset;
        // Only a warning, since the builder does not compare a position with the frame's length:
        // the same row builds the same source again.
        if (position > bytes) {
            warn(std::string(table) + " register entry " + std::to_string(n) + ": its " + half + " byte is byte " +
                 std::to_string(position) + " of frame " + std::to_string(frame + 1) + ", which keeps " +
                 std::to_string(bytes) + "; imported as it stands (it reads the data after that frame's)");
        }
        return position;
    }

    // Reverses the builder's load_map_rows for one direction, making one row for each entry in use
    // and keeping their order. The direction chooses the frame table, the output list and whether
    // the send-on-write bit is looked at.
    template <std::size_t N>
    Result register_map(bool transmit, const std::array<Register_Entry, N>& entries, std::uint32_t count) {
        const char* table = transmit ? "transmit" : "receive";
        const std::uint32_t frames = transmit ? image_.general.tx_frame_count : image_.general.rx_frame_count;
        auto& rows = transmit ? out_.transmit_map : out_.receive_map;
        for (std::size_t n = 0; n < count; ++n) {
            const Register_Entry& e = entries[n];
            // Only transmit entries carry the send-on-write bit; in a receive entry it is part of a
            // frame number no table has.
            const std::uint16_t frame = transmit ? (e.frame & Frame_Number_Mask) : e.frame;
            // Has to stand before the frame arrays are indexed below. The limit is the number of
            // frames in use, so an entry naming a cleared record is refused as well.
            if (frame >= frames) {
                return Result::fail(std::string(table) + " register entry " + std::to_string(n) + " names frame " +
                                    std::to_string(frame + 1) + ", but the image has " + std::to_string(frames) +
                                    " " + table + " frames");
            }
            // Already known to equal the sum of the byte counts before it, so a rebuild places the
            // frame at the same offset and the positions found here stay right.
            const std::uint16_t offset =
                transmit ? image_.tx_frames[frame].data_offset : image_.rx_frames[frame].data_offset;
            const std::uint16_t bytes = transmit ? image_.tx_frames[frame].byte_count : image_.rx_frames[frame].byte_count;
            const auto high = byte_of(table, n, "high", e.high_source, offset, bytes, frame);
            if (!high) return Result::fail(high.message());
            const auto low = byte_of(table, n, "low", e.low_source, offset, bytes, frame);
            if (!low) return Result::fail(low.message());
            Register_Row row;
            // Rows count frames from 1 while entries count them from 0; the builder takes the 1
            // off again.
            row.NrPdo = frame + 1;
            row.reg.Ind_Mod = std::to_string(e.index);
            row.reg.HiPart = high.value();
            row.reg.LoPart = low.value();
            // The condition is the whole of transmit and the bit together, so a receive row always
            // gets 0.
            row.reg.Write = transmit && (e.frame & Send_On_Write_Bit) ? 1 : 0;
            rows.push_back(std::move(row));
        }
        // As with the frame records, entries past the count ought to be empty, and one warning
        // stands for all that are not.
        for (std::size_t i = count; i < N; ++i) {
            if (!(entries[i] == Register_Entry{})) {
                warn(std::string(table) + " register entries beyond the " + std::to_string(count) +
                     " in use are not all zero (the first at " + std::to_string(i) + "); a build clears them");
                break;
            }
        }
        return Result::ok();
    }

    const Bank_Image& image_;
    Imported_Configuration out_;
};

}  // namespace

// Takes the bytes of a whole image and returns the configuration or the reason for refusing it.
// The tests run from the coarsest to the finest, so the message names the most basic thing that is
// wrong.
Expected<Imported_Configuration> Import_Bank(std::span<const std::uint8_t> image) {
    using Out = Expected<Imported_Configuration>;
    if (image.size() != Bank_Image_Size) {
        return Out::fail("a bank image is " + std::to_string(Bank_Image_Size) + " bytes long, this one " +
                         std::to_string(image.size()));
    }
    // Tested before decoding so that an empty device gets a message of its own and not a complaint
    // about the checksum.
    if (std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == Erased_Byte; })) {
        return Out::fail("the device holds no configuration (every byte of the bank image is 0xFF, erased memory)");
    }
    const auto decoded = decode_bank(image);
    if (!decoded) return Out::fail(decoded.message());
    // The sum covers the general parameter block only. Disagreements inside the frame and register
    // tables are left for the Importer's own checks to find.
    if (!decoded->checksum_ok()) {
        return Out::fail("the general parameter block's checksum is " + std::to_string(decoded->stored_checksum) +
                         ", but its bytes sum to " + std::to_string(decoded->computed_checksum) +
                         ": the image is damaged");
    }
    // The temporary Importer refers to the decoded image, which lives until this function returns;
    // the result is a value of its own and does not point into it.
    return Importer(decoded.value()).run();
}

// Each document is written into the folder handed to the callback, which need not be Dir_Conf
// itself, so no path in here may be built from Dir_Conf. The first failure ends the callback and
// is passed back through create_folder_whole.
Result Write_Configuration(const Imported_Configuration& c, const std::string& Dir_Conf) {
    return create_folder_whole(Dir_Conf, [&c](const std::string& folder) {
        const Configuration_Files files = Configuration_Files::in(folder);
        if (Result r = Write_ParGen(files.File_ParGen, c.pargen); !r) return r;
        if (Result r = Write_Frame_Table<Receive_Table>(files.File_RCobDef, c.receive_frames); !r) return r;
        if (Result r = Write_Frame_Table<Transmit_Table>(files.File_TCobDef, c.transmit_frames); !r) return r;
        if (Result r = Save_Register_Rows(files.File_RInfoCob, Map_Direction::receive, c.receive_map); !r) return r;
        if (Result r = Save_Register_Rows(files.File_TInfoCob, Map_Direction::transmit, c.transmit_map); !r) return r;
        // A configuration has its bin folder from the start; the next update builds the image there.
        std::error_code ec;
        // Left empty here: importing writes the documents, not a copy of the image.
        std::filesystem::create_directory(utf8_path(join_path(folder, Bin_Folder_Name)), ec);
        if (ec) return Result::fail(join_path(folder, Bin_Folder_Name) + ": cannot create the folder: " + ec.message());
        return Result::ok();
    });
}

namespace {

// The common end of both imports. The source prefix goes in front of import failures only, as
// these speak of the image; a failed write passes on its own message.
Expected<std::vector<std::string>> write_with_warnings(Expected<Imported_Configuration> imported,
                                                        const std::string& Dir_Conf, const std::string& source) {
    using Out = Expected<std::vector<std::string>>;
    if (!imported) return Out::fail(source + imported.message());
    if (Result r = Write_Configuration(imported.value(), Dir_Conf); !r) return Out::fail(r.message());
    // Moved out only after the writing is done, because Write_Configuration reads the same object.
    return std::move(imported->warnings);
}

}  // namespace

// The bytes come from memory, so there is no file name to put before a message.
Expected<std::vector<std::string>> Import_Bank_Into(std::span<const std::uint8_t> image, const std::string& Dir_Conf) {
    return write_with_warnings(Import_Bank(image), Dir_Conf, "");
}

Expected<std::vector<std::string>> Import_Bank_File(const std::string& bank_file, const std::string& Dir_Conf) {
    const auto bytes = read_file(bank_file);
    // A file that cannot be read ends here, before any folder is created; the message is passed on
    // without the prefix.
    if (!bytes) return Expected<std::vector<std::string>>::fail(bytes.message());
    return write_with_warnings(Import_Bank(bytes.value()), Dir_Conf, bank_file + ": ");
}

}  // namespace fw::bank
