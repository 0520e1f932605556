/*
 * Compiles the configuration documents into one fixed-size binary image in memory and saves it as
 * a file. A build resets the tables, loads the parameters, the frames and then the register maps
 * into record arrays, and only afterwards serialises those arrays into the buffer, with the
 * checksummed parameter block last. The parameter block is also working state: the frame loaders
 * set its frame counts, and the map loaders use them as limits. Bank_Length stays zero until the
 * last step has succeeded, and image() and save_bank_to() rely on it to tell whether there is an
 * image.
 */
#include "USaveBincc.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "document.h"
#include "file_io.h"
#include "pargen.h"
#include "reading_rules.h"
#include "register_maps.h"
#include "row_names.h"
#include "row_reader.h"
#include "text_to_int.h"

namespace fw::bank {

namespace {

// Stored for a frame with neither multi-packet flag, whatever byte count its row gives.
constexpr std::uint16_t Single_Frame_Bytes = 8;

// The block's rates before ParGen.xml is read; a build always replaces them.
constexpr std::uint32_t Init_Can_Bit_Rate = 250000;
constexpr std::uint32_t Init_Serial_Baud_Rate = 9600;
constexpr std::uint32_t Milliseconds_Per_Second = 1000;

// The editors count registers against what the image holds.
static_assert(Register_Entries_Per_Map == static_cast<std::size_t>(fw::Register_Capacity));

constexpr std::uint32_t Pgn_Factor = 256;              // the PGN sits above the source address
// A priority of 6, a folded PGN of 0xFECA and source 0 add up to 0x18FECA00.
constexpr std::uint32_t Priority_Factor = 1u << 26;

// Reads a rate by its position in a list. A negative position, or one of N and above, takes the
// fallback and never reaches the array.
template <std::size_t N>
std::uint32_t code_to_rate(std::int32_t code, const std::array<Rate_Item, N>& rates, std::uint32_t fallback) {
    if (code < 0 || static_cast<std::size_t>(code) >= N) return fallback;
    return rates[static_cast<std::size_t>(code)].bit_per_second;
}

// Negative numbers keep their bits: -1 becomes 0xFFFFFFFF. Sums and products are formed on the
// unsigned value, where overflow wraps instead of being undefined.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }
// Keeps the low 16 bits without complaint: 65536 gives 0, and 65544 gives 8.
std::uint16_t u16(std::uint32_t v) { return static_cast<std::uint16_t>(v & 0xFFFFu); }

std::string too_many_rows(const std::string& path, std::size_t rows, const char* what, std::size_t limit) {
    return path + ": holds " + std::to_string(rows) + " " + what + ", the device takes at most " +
           std::to_string(limit);
}

// The attributes each kind of row is read for, and the builder's rules for them.
using Rx_Row = Row_Reader<attr::DataPage, attr::PGN, attr::ID_DEV, attr::MultiFrame, attr::FastPacket, attr::StartByte,
                         attr::NByte, attr::Delete, attr::OnRequest, attr::OnReq_Time>;
using Tx_Row = Row_Reader<attr::Priority, attr::DP, attr::PGN, attr::ID_DEV, attr::Trans_Prot, attr::Fast_Prot,
                         attr::Max_Bytes, attr::Add_Num_Byte, attr::OnRequest, attr::OnDataChange, attr::OnTimer,
                         attr::OnTimer_Time>;
using Map_Row = Row_Reader<attr::Index, attr::NrPdo, attr::PosComp, attr::Write_J1939>;
// These short names serve as template arguments of builder_number and builder_flag, which ties
// every attribute read to its rule table at compile time.
constexpr const auto& Rx = RCobDef_Attributes;
constexpr const auto& Tx = TCobDef_Attributes;
constexpr const auto& Map = Map_Attributes;

// An unsaved text wins over the file, but only when its key is the same string as the path;
// another spelling of the path reads the disk. A document that does not exist is returned as a
// success, so callers that care have to ask exists().
Expected<doc::Document> load_document(const std::string& path, const Unsaved_Texts* unsaved) {
    // Without a map this is an empty iterator that must not be compared; the next statement tests
    // the pointer first for that reason.
    const auto held = unsaved ? unsaved->find(path) : Unsaved_Texts::const_iterator{};
    doc::Document d = unsaved && held != unsaved->end() ? doc::Document::parse(held->second, path)
                                                        : doc::Document::load(path);
    if (d.exists() && !d.parsed()) return Expected<doc::Document>::fail(d.error());
    return d;
}

// Every child node of the parent is a row, whatever its name; rows are numbered from 1.
std::size_t count_rows(pugi::xml_node parent) {
    std::size_t n = 0;
    for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling()) ++n;
    return n;
}

// A frame table, refused whole when the device cannot take all its rows.
Expected<doc::Document> load_frame_table(const std::string& path, const Unsaved_Texts* unsaved) {
    auto loaded = load_document(path, unsaved);
    if (!loaded) return loaded;
    const std::size_t rows = count_rows(loaded->root());
    // The frame loaders index their record arrays by a running count and do not test it again, so
    // this refusal has to come before the first row is stored. A table filled exactly to the limit
    // passes.
    if (rows > Frame_Records_Per_Table) {
        return Expected<doc::Document>::fail(too_many_rows(path, rows, "frame rows", Frame_Records_Per_Table));
    }
    return loaded;
}

// Register rows of either direction. Rows that name no frame of the table use no entry.
struct Map_Target {
    std::span<Register_Entry, Register_Entries_Per_Map> entries;
    // Refers to the count inside the general parameter block; it is written once, after all rows
    // have been accepted.
    std::uint32_t& count;
    // The highest NrPdo that still names a frame, since NrPdo counts from 1.
    std::uint32_t frame_count;
    std::span<const std::uint16_t> data_offsets;  // per frame record
    bool transmit;
    // Positions in the old encoding have to be converted before they are split into halves.
    bool version_1;
};

// Packs each row that names a frame into the next free entry, turning byte positions within a
// frame into positions within the whole data area. The caller sets the count to zero beforehand,
// so a refusal leaves it at zero even though some entries are already filled.
Result load_map_rows(pugi::xml_node parent, const std::string& path, Map_Target target) {
    // Runs on past the table size, so that the refusal at the end can give the real number of
    // rows.
    std::size_t used = 0;
    // Advances for skipped rows too, so messages give the row's place in the document and not its
    // place in the table.
    int number = 1;
    for (pugi::xml_node row = parent.first_child(); row; row = row.next_sibling(), ++number) {
        Map_Row r(row, number, path);
        // Checked before one is taken off: the lowest number has no predecessor.
        const std::int32_t nr_pdo = builder_number<Map, attr::NrPdo>(r);
        // With three frames, NrPdo 1 to 3 become frames 0 to 2, while 0, -5 and 4 are skipped. The
        // skip comes before Index is read, so a row without a frame cannot refuse the build over
        // its Index.
        if (nr_pdo <= 0 || static_cast<std::uint32_t>(nr_pdo) > target.frame_count) continue;
        const std::int32_t f = nr_pdo - 1;
        const std::int32_t index = builder_number<Map, attr::Index>(r, true);
        if (r.failed()) return r.result();
        if (used < Register_Entries_Per_Map) {
            // One number holds two byte positions, each counted from 1: the high byte's in the
            // upper 16 bits and the low byte's in the lower 16.
            std::int32_t pos = builder_number<Map, attr::PosComp>(r);
            if (target.version_1) pos = Convert_PosComp_V1_to_V2(pos);
            const std::uint32_t p = u32(pos);
            const std::uint32_t d = target.data_offsets[static_cast<std::size_t>(f)];
            const std::uint32_t high = p >> 16;
            const std::uint32_t low = p & 0xFFFFu;
            Register_Entry& e = target.entries[used];
            e.index = u16(u32(index));
            e.frame = u16(u32(f));
            // The bit shares a word with the frame number, so it is or-ed in after the number is
            // stored. Receive rows never get it.
            if (target.transmit && builder_number<Map, attr::Write_J1939>(r) == 1) e.frame |= Send_On_Write_Bit;
            // Position 0 means the half has no source byte, so it must stay 0 and not become the
            // frame's offset. For a frame at offset 8, the position number 0x00030004 gives a high
            // source of 11 and a low source of 12.
            e.high_source = high == 0 ? 0 : u16(high + d);
            e.low_source = low == 0 ? 0 : u16(low + d);
        }
        ++used;
    }
    if (used > Register_Entries_Per_Map) {
        return Result::fail(too_many_rows(path, used, "register rows that name a frame", Register_Entries_Per_Map));
    }
    target.count = static_cast<std::uint32_t>(used);
    return Result::ok();
}

}  // namespace

std::string bank_file_path(const std::string& dir_conf) {
    return join_path(join_path(dir_conf, Bin_Folder_Name), Bank_File_Name);
}

// The records and the image buffer sit in one heap block, so a Bank_Builder itself holds little
// more than pointers and a length.
Bank_Builder::Bank_Builder() : tables_(std::make_unique<Tables>()) {}

// A view into the builder's own buffer, not a copy: the next build overwrites what it shows, and
// it must not outlive the builder.
std::span<const std::uint8_t> Bank_Builder::image() const {
    return std::span<const std::uint8_t>(tables_->Bank_Buffer).first(Bank_Length);
}

void Bank_Builder::Init_General_Param() {
    General_Param& g = tables_->general;
    // Load_ParGen only ever sets option bits and never clears one, so the flags of an earlier
    // build have to go here.
    g = General_Param{};
    g.can_bit_rate = Init_Can_Bit_Rate;
    g.serial_baud_rate = Init_Serial_Baud_Rate;
    // No document sets these four constants. Import_Bank compares an image against the same values
    // and warns where they differ.
    g.constant_16 = Constant_16_Value;
    g.constant_52 = Constant_52_Value;
    g.constant_60 = Constant_60_Value;
    g.constant_64 = Constant_64_Value;
}

// Clears whole tables and not just the rows in use, because Write_Frame_Tables writes every
// record. After a longer configuration, a shorter one would otherwise carry the old rows into the
// image.
void Bank_Builder::Clear_Frame_Tables() {
    tables_->rx_frames.fill(Rx_Frame_Record{});
    tables_->tx_frames.fill(Tx_Frame_Record{});
}

// A refused map load can leave entries behind under a count of zero; they are removed here before
// the next build.
void Bank_Builder::Clear_Register_Maps() {
    tables_->rx_registers.fill(Register_Entry{});
    tables_->tx_registers.fill(Register_Entry{});
}

// Without a document the block keeps what Init_General_Param set, and the build goes on with
// 250000 and 9600 bit/s.
Result Bank_Builder::Load_ParGen(const std::string& path) {
    auto loaded = load_document(path, unsaved_);
    if (!loaded) return Result::fail(loaded.message());
    const doc::Document& d = loaded.value();
    if (!d.exists()) return Result::ok();

    auto number = [&](const char* name, std::int32_t fallback) {
        const auto text = d.parameter(name);
        return text ? Text_To_Int_Def(*text, fallback) : fallback;
    };
    // Only the text 1 switches an option on. A missing parameter is an empty optional, which
    // compares unequal and so counts as off.
    auto is_on = [&](const char* name) { return d.parameter(name) == std::optional<std::string>("1"); };

    General_Param& g = tables_->general;
    namespace dflt = builder_default;
    // Two defaults apply in turn: a missing parameter takes the default list position, and a
    // position outside the list takes the rate for unknown codes.
    g.can_bit_rate = code_to_rate(number(par::BaudRateCAN, dflt::BaudRateCAN), BaudRateCAN_Rates, dflt::BaudRateCAN_Unknown);
    // The product wraps in 32 bits: 5 gives 5000, and -1 gives 4294966296. The importer's
    // seconds_of undoes exactly this.
    g.data_timeout = u32(number(par::TimeOut_Data, dflt::TimeOut_Data)) * Milliseconds_Per_Second;
    g.timeout_mod_reg = u32(number(par::TO_ModReg, dflt::TO_ModReg));
    if (is_on(par::Peer_to_Peer)) g.option_flags |= Option_Peer_To_Peer;
    g.nmea2000_device_id = u32(number(par::NMEA2000_DEVICE_ID, dflt::NMEA2000_DEVICE_ID));
    if (is_on(par::Filter_FECA)) g.option_flags |= Option_Filter_Feca;
    g.feca_time = u32(number(par::TimeOut_FECA, dflt::TimeOut_FECA));
    g.serial_baud_rate = code_to_rate(number(par::Baud_Ser, dflt::Baud_Ser), Baud_Ser_Rates, dflt::Baud_Ser_Unknown);
    g.serial_parity = u16(u32(number(par::Par_Ser, dflt::Par_Ser)));
    g.modbus_address = u32(number(par::IDDev_Ser, dflt::IDDev_Ser));
    return Result::ok();
}

Result Bank_Builder::Load_CobDef(const std::string& rcobdef_path, const std::string& tcobdef_path) {
    if (Result r = load_receive_frames(rcobdef_path); !r) return r;
    return load_transmit_frames(tcobdef_path);
}

Result Bank_Builder::load_receive_frames(const std::string& path) {
    General_Param& g = tables_->general;
    g.rx_frames_address = Rx_Frames_Address;
    g.rx_frame_count = 0;
    auto table = load_frame_table(path, unsaved_);
    if (!table) return Result::fail(table.message());
    // Running start of each frame's bytes: frames of 8, 20 and 8 bytes get offsets 0, 8 and 28.
    // The record keeps the low 16 bits of the sum.
    std::uint32_t d = 0;
    int number = 1;
    for (pugi::xml_node row = table->root().first_child(); row; row = row.next_sibling(), ++number) {
        Rx_Row r(row, number, path);
        Rx_Frame_Record& rec = tables_->rx_frames[g.rx_frame_count];
        const std::int32_t dp = builder_number<Rx, attr::DataPage>(r);
        const std::int32_t pgn = builder_number<Rx, attr::PGN>(r);
        const std::int32_t id = builder_number<Rx, attr::ID_DEV>(r);
        // Receive identifiers carry no priority. A folded PGN of 0xFECA and source 3 give
        // 0xFECA03; an ID_DEV above 255 would carry into the PGN.
        rec.can_id = u32(id) + Pgn_Factor * u32(Fold_Data_Page(dp, pgn));
        rec.flags = 0;
        if (builder_flag<Rx, attr::MultiFrame>(r)) rec.flags |= rx_flag::MultiFrame;
        if (builder_flag<Rx, attr::FastPacket>(r)) rec.flags |= rx_flag::FastPacket;
        if (builder_flag<Rx, attr::Delete>(r)) rec.flags |= rx_flag::Delete;
        if (builder_flag<Rx, attr::OnRequest>(r)) rec.flags |= rx_flag::OnRequest;
        // Stored whether or not OnRequest is set, unlike the transmit timer period, which is
        // cleared without its flag.
        rec.on_request_time = u32(builder_number<Rx, attr::OnReq_Time>(r));
        // StartByte and NByte are read only when one of these flags is set, so in a single-frame
        // row they have no effect. StartByte counts from 1 in the document and from 0 in the
        // record.
        if (rec.flags & (rx_flag::MultiFrame | rx_flag::FastPacket)) {
            // An empty or zero StartByte gives 0xFFFF: the device reads it as it stands.
            rec.start_byte = u16(u32(builder_number<Rx, attr::StartByte>(r, true)) - 1u);
            rec.byte_count = u16(u32(builder_number<Rx, attr::NByte>(r, true)));
        } else {
            rec.start_byte = 0;
            rec.byte_count = Single_Frame_Bytes;
        }
        // One test covers all reads of the row. It comes before the count goes up, so a refused
        // row is never counted.
        if (r.failed()) return r.result();
        rec.data_offset = u16(d);
        d += rec.byte_count;
        ++g.rx_frame_count;
    }
    return Result::ok();
}

Result Bank_Builder::load_transmit_frames(const std::string& path) {
    General_Param& g = tables_->general;
    g.tx_frames_address = Tx_Frames_Address;
    g.tx_frame_count = 0;
    auto table = load_frame_table(path, unsaved_);
    if (!table) return Result::fail(table.message());
    std::uint32_t d = 0;
    int number = 1;
    for (pugi::xml_node row = table->root().first_child(); row; row = row.next_sibling(), ++number) {
        Tx_Row r(row, number, path);
        Tx_Frame_Record& rec = tables_->tx_frames[g.tx_frame_count];
        const std::int32_t priority = builder_number<Tx, attr::Priority>(r);
        const std::int32_t dp = builder_number<Tx, attr::DP>(r);
        const std::int32_t pgn = builder_number<Tx, attr::PGN>(r);
        const std::int32_t id = builder_number<Tx, attr::ID_DEV>(r);
        if (r.failed()) return r.result();
        // Added, not or-ed: out-of-range parts run into the neighbouring bits as the device expects.
        rec.can_id = u32(id) + Pgn_Factor * u32(Fold_Data_Page(dp, pgn)) + Priority_Factor * u32(priority);
        rec.flags = 0;
        if (builder_flag<Tx, attr::Trans_Prot>(r)) rec.flags |= tx_flag::Trans_Prot;
        if (builder_flag<Tx, attr::Fast_Prot>(r)) rec.flags |= tx_flag::Fast_Prot;
        const std::int32_t max_bytes = builder_number<Tx, attr::Max_Bytes>(r);
        rec.add_num_byte = u16(u32(builder_number<Tx, attr::Add_Num_Byte>(r)));
        if (builder_flag<Tx, attr::OnRequest>(r)) rec.flags |= tx_flag::OnRequest;
        if (builder_flag<Tx, attr::OnDataChange>(r)) rec.flags |= tx_flag::OnDataChange;
        if (builder_flag<Tx, attr::OnTimer>(r)) rec.flags |= tx_flag::OnTimer;
        rec.timer_period = u32(builder_number<Tx, attr::OnTimer_Time>(r));
        // A period left over in a row whose timer is off does not reach the image.
        if (!(rec.flags & tx_flag::OnTimer)) rec.timer_period = 0;
        rec.data_offset = u16(d);
        rec.data_offset_copy = rec.data_offset;
        // Max_Bytes counts only with one of the two protocol flags, and then only its low 16 bits;
        // any other frame takes 8.
        rec.byte_count =
            (rec.flags & (tx_flag::Trans_Prot | tx_flag::Fast_Prot)) ? u16(u32(max_bytes)) : Single_Frame_Bytes;
        d += rec.byte_count;
        ++g.tx_frame_count;
    }
    return Result::ok();
}

Result Bank_Builder::Load_InfoCob(const std::string& rinfocob_path, const std::string& tinfocob_path) {
    if (Result r = load_receive_map(rinfocob_path); !r) return r;
    return load_transmit_map(tinfocob_path);
}

Result Bank_Builder::load_receive_map(const std::string& path) {
    General_Param& g = tables_->general;
    g.rx_registers_address = Rx_Registers_Address;
    g.rx_register_count = 0;
    auto loaded = load_document(path, unsaved_);
    if (!loaded) return Result::fail(loaded.message());
    // Copying the offsets into a plain array lets load_map_rows serve both directions, although
    // their record types differ.
    std::array<std::uint16_t, Frame_Records_Per_Table> offsets{};
    for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = tables_->rx_frames[i].data_offset;
    return load_map_rows(loaded->root(), path,
                         {tables_->rx_registers, g.rx_register_count, g.rx_frame_count, offsets, false, false});
}

Result Bank_Builder::load_transmit_map(const std::string& path) {
    General_Param& g = tables_->general;
    g.tx_registers_address = Tx_Registers_Address;
    g.tx_register_count = 0;
    auto loaded = load_document(path, unsaved_);
    if (!loaded) return Result::fail(loaded.message());
    const doc::Document& d = loaded.value();
    // Leaves before the version is looked at; the table's address is already set and its count is
    // zero.
    if (!d.exists()) return Result::ok();

    // Old maps have no Version element and keep their rows under the root; current ones say
    // version 2 and keep them under Rows. A version that is not a positive number means no rows.
    const std::int32_t version = TInfoCob_Version(d.root());
    const auto rows = TInfoCob_Rows(d.root(), version, path);
    if (!rows) return Result::fail(rows.message());
    std::array<std::uint16_t, Frame_Records_Per_Table> offsets{};
    for (std::size_t i = 0; i < offsets.size(); ++i) offsets[i] = tables_->tx_frames[i].data_offset;
    return load_map_rows(rows.value(), path,
                         {tables_->tx_registers, g.tx_register_count, g.tx_frame_count, offsets, true, version == 1});
}

// Writes every record, used or not, so the tables after these start at the same place for any
// configuration. Returns the position where the next writer goes on.
std::size_t Bank_Builder::Write_Frame_Tables(std::size_t start, std::span<std::uint8_t> buffer) const {
    std::size_t at = start;
    for (const Rx_Frame_Record& rec : tables_->rx_frames) {
        rec.write(buffer.subspan(at).first<Frame_Record_Size>());
        at += Frame_Record_Size;
    }
    for (const Tx_Frame_Record& rec : tables_->tx_frames) {
        rec.write(buffer.subspan(at).first<Frame_Record_Size>());
        at += Frame_Record_Size;
    }
    return at;
}

std::size_t Bank_Builder::Write_Register_Maps(std::size_t start, std::span<std::uint8_t> buffer) const {
    std::size_t at = start;
    // The list holds pointers because naming the arrays themselves would copy both tables.
    for (const auto* map : {&tables_->rx_registers, &tables_->tx_registers}) {
        for (const Register_Entry& e : *map) {
            e.write(buffer.subspan(at).first<Register_Entry_Size>());
            at += Register_Entry_Size;
        }
    }
    return at;
}

std::size_t Bank_Builder::Write_General_Param(std::size_t start, std::span<std::uint8_t> buffer) const {
    const auto block = buffer.subspan(start).first<General_Param_Block_Size>();
    // The buffer is reused between builds and the parameters fill only the front of the block, so
    // the rest has to be zeroed each time.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    tables_->general.write(block.first<General_Param_Bytes>());
    // The sum is taken over the block's contents, so nothing in the block may change after this
    // line.
    put_u32(block, Checksum_Offset, block_checksum(block));
    return start + General_Param_Block_Size;
}

// The steps read the unsaved texts through a member that is valid only during this call; the
// default argument is a temporary that dies with it. Wrapping build() clears the pointer in one
// place, whichever of its returns is taken.
Result Bank_Builder::Build_Bank(const Configuration_Files& documents, const Unsaved_Texts& unsaved) {
    unsaved_ = &unsaved;
    const Result built = build(documents);
    unsaved_ = nullptr;
    return built;
}

Result Bank_Builder::build(const Configuration_Files& documents) {
    // Set before anything can fail, so every early return below leaves no image, not even the
    // previous one.
    Bank_Length = 0;
    Init_General_Param();
    Clear_Frame_Tables();
    Clear_Register_Maps();
    if (Result r = Load_ParGen(documents.File_ParGen); !r) return r;
    if (Result r = Load_CobDef(documents.File_RCobDef, documents.File_TCobDef); !r) return r;
    // The register maps point into the frames' data offsets, so they load after the frames.
    if (Result r = Load_InfoCob(documents.File_RInfoCob, documents.File_TInfoCob); !r) return r;

    std::span<std::uint8_t> buffer(tables_->Bank_Buffer);
    // Each writer starts where the one before it ended, so the order of these three calls is the
    // layout of the image.
    std::size_t length = Write_Frame_Tables(0, buffer);
    length = Write_Register_Maps(length, buffer);
    length = Write_General_Param(length, buffer);
    Bank_Length = length;
    return Result::ok();
}

Result Bank_Builder::save_bank_to(const std::string& path) const {
    // The length is either 0 or the total of the three writers, which has to match the layout's
    // size.
    if (Bank_Length != Bank_Image_Size) {
        return Result::fail(path + ": not written, there is no bank image (the last build did not succeed)");
    }
    return write_file_atomic(path, image());
}

Result Bank_Builder::Save_Bank(const std::string& dir_conf) const {
    // The folder is made with the configuration; make it again if someone removed it since.
    const std::string bin = join_path(dir_conf, Bin_Folder_Name);
    // The bin folder is made only inside an existing configuration folder, so a mistyped path does
    // not create a new tree.
    if (!folder_exists(bin) && folder_exists(dir_conf)) {
        std::error_code ec;
        std::filesystem::create_directory(utf8_path(bin), ec);
        // If the folder has appeared in the meantime, create_directory reports no error and the
        // save goes on.
        if (ec) return Result::fail(bin + ": cannot create the folder: " + ec.message());
    }
    return save_bank_to(bank_file_path(dir_conf));
}

}  // namespace fw::bank
