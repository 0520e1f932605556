// build-bank: compiles a configuration folder into its bank image.
// dump-bank: shows what an image holds, for a person or (with --json) for a program, so support
// staff can see what a device was given.
#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "USaveBincc.h"
#include "bank_layout.h"
#include "commands.h"
#include "file_io.h"

namespace fw::console {

namespace {

using namespace fw::bank;
using nlohmann::ordered_json;

// Errors go to stderr, so output redirected from stdout stays free of them. The exit code is
// returned to let callers end with "return fail(...)".
int fail(const char* command, const std::string& message) {
    std::cerr << "framewright " << command << ": " << message << "\n";
    return Exit_Failed;
}

int run_build_bank(const std::string& project_dir, const std::string& output) {
    if (!folder_exists(project_dir)) return fail("build-bank", project_dir + ": no such configuration folder");
    auto builder = std::make_unique<Bank_Builder>();
    // The builder keeps the result: the save and general() below both depend on this call having
    // succeeded. On failure the function returns before either save, so an existing image is left
    // as it was.
    if (Result built = builder->Build_Bank(fw::Configuration_Files::in(project_dir)); !built) {
        return fail("build-bank", built.message() + " (nothing written)");
    }
    // Serves only the printed line; the save below chooses its own path from the same test, so the
    // two conditions must stay alike.
    const std::string target = output.empty() ? bank_file_path(project_dir) : output;
    const Result saved = output.empty() ? builder->Save_Bank(project_dir) : builder->save_bank_to(output);
    if (!saved) return fail("build-bank", saved.message());
    const General_Param& g = builder->general();
    std::cout << target << ": " << g.rx_frame_count << " receive frames, " << g.tx_frame_count
              << " transmit frames, " << g.rx_register_count << " receive registers, " << g.tx_register_count
              << " transmit registers\n";
    return Exit_Ok;
}

// --- Decoding for people and programs ------------------------------------------------------------

struct Can_Id {
    std::uint32_t source, pgn, priority;
};

// The source is masked in place, while PGN and priority are shifted down first, so their masks
// apply to the shifted value. The result holds plain numbers that can be printed as they are.
Can_Id split(std::uint32_t can_id) {
    return {can_id & Can_Id_Source_Mask, (can_id >> Can_Id_Pgn_Shift) & Can_Id_Pgn_Mask,
            (can_id >> Can_Id_Priority_Shift) & Can_Id_Priority_Mask};
}

// The digits are a minimum without the prefix: hex(0x1F, 5) gives 0x0001F, while hex(0x123456, 5)
// keeps all six digits. The width follows the "0x" because setw applies only to the next item
// written.
std::string hex(std::uint32_t value, int digits) {
    std::ostringstream out;
    out << "0x" << std::uppercase << std::hex << std::setw(digits) << std::setfill('0') << value;
    return out.str();
}

// Joins the names of the set bits in the order of the table, so a receive frame with MultiFrame
// and OnRequest gives "transport,on-request". Bits without a name are passed over, and a value
// with no named bit gives "-"; the JSON output carries the raw number as well.
std::string flag_names(std::uint8_t flags, const std::vector<std::pair<std::uint8_t, const char*>>& names) {
    std::string text;
    for (const auto& [bit, name] : names) {
        if (flags & bit) text += (text.empty() ? "" : ",") + std::string(name);
    }
    return text.empty() ? "-" : text;
}

// The order here is the order in the flags column. Receive and transmit flags are separate sets of
// bits, so a record must be read with the table of its own direction even where the names agree.
const std::vector<std::pair<std::uint8_t, const char*>> rx_flag_names = {
    {rx_flag::MultiFrame, "transport"}, {rx_flag::FastPacket, "fast-packet"}, {rx_flag::Delete, "cancel-data"},
    {rx_flag::OnRequest, "on-request"}};
const std::vector<std::pair<std::uint8_t, const char*>> tx_flag_names = {
    {tx_flag::OnRequest, "on-request"}, {tx_flag::OnDataChange, "on-change"}, {tx_flag::OnTimer, "on-timer"},
    {tx_flag::Trans_Prot, "transport"}, {tx_flag::Fast_Prot, "fast-packet"}};

// How many records of a table to show: the count the block gives, but never past the table.
std::size_t in_use(std::uint32_t count, std::size_t table_size) {
    // The count comes from the file and may be any 32-bit number; used directly as a loop bound it
    // could run past the array. With a table of 200, a count of 300 gives 200 and a count of 12
    // gives 12.
    return std::min<std::size_t>(count, table_size);
}

// Compares the decoded image with what the builder writes and returns one sentence per deviation,
// or an empty list. Nothing is corrected and nothing stops the dump: both output forms show the
// image's own values and add these sentences at the end.
std::vector<std::string> warnings_of(const Bank_Image& image) {
    const General_Param& g = image.general;
    std::vector<std::string> w;
    if (!image.checksum_ok()) {
        w.push_back("checksum wrong: the block holds " + std::to_string(image.stored_checksum) + ", its bytes sum to " +
                    std::to_string(image.computed_checksum));
    }
    // A count equal to the limit is a full table and gives no warning. Above it, the dump shows
    // only the records the table has, and this sentence explains why fewer appear than the count
    // says.
    auto count_check = [&](const char* what, std::uint32_t count, std::size_t limit) {
        if (count > limit) {
            w.push_back(std::string(what) + " count " + std::to_string(count) + " is more than the table holds (" +
                        std::to_string(limit) + ")");
        }
    };
    count_check("receive frame", g.rx_frame_count, Frame_Records_Per_Table);
    count_check("transmit frame", g.tx_frame_count, Frame_Records_Per_Table);
    count_check("receive register", g.rx_register_count, Register_Entries_Per_Map);
    count_check("transmit register", g.tx_register_count, Register_Entries_Per_Map);
    // The addresses are only compared. The dump reads its records from the decoded arrays, so a
    // wrong address does not change which records are shown.
    auto address_check = [&](const char* what, std::uint32_t address, std::uint32_t expected) {
        if (address != expected) {
            w.push_back(std::string(what) + " address is " + hex(address, 5) + ", the device expects " + hex(expected, 5));
        }
    };
    address_check("receive frame table", g.rx_frames_address, Rx_Frames_Address);
    address_check("transmit frame table", g.tx_frames_address, Tx_Frames_Address);
    address_check("receive register map", g.rx_registers_address, Rx_Registers_Address);
    address_check("transmit register map", g.tx_registers_address, Tx_Registers_Address);
    // One deviation is enough for the warning, which then lists all four values so that the odd
    // one can be found by position.
    if (g.constant_16 != Constant_16_Value || g.constant_52 != Constant_52_Value ||
        g.constant_60 != Constant_60_Value || g.constant_64 != Constant_64_Value) {
        // The expected numbers are written out in the text, so a change to the Constant_ values
        // has to be repeated here.
        w.push_back("the fixed values at block offsets 16, 52, 60, 64 are " + std::to_string(g.constant_16) + ", " +
                    std::to_string(g.constant_52) + ", " + std::to_string(g.constant_60) + ", " +
                    std::to_string(g.constant_64) + " instead of 8, 10000, 9600, 8");
    }
    if (image.nonzero_reserved_bytes > 0) {
        w.push_back(std::to_string(image.nonzero_reserved_bytes) +
                    " bytes that are always zero are not: the file was not made by this builder");
    }
    return w;
}

// Codes other than 0 to 2 give "unknown"; the caller prints the number beside the name, so the
// stored code stays visible.
const char* parity_name(std::uint16_t parity) {
    switch (parity) {
        case 0: return "none";
        case 1: return "odd";
        case 2: return "even";
        default: return "unknown";
    }
}

// Bits other than these two get no name here. They still show in the hexadecimal value that
// print_image puts in front.
std::string option_names(std::uint32_t flags) {
    std::string text;
    if (flags & Option_Peer_To_Peer) text += "peer-to-peer";
    if (flags & Option_Filter_Feca) text += (text.empty() ? "" : ",") + std::string("FECA filter");
    return text.empty() ? "-" : text;
}

// The key names are what reading programs rely on, so renaming one breaks them. ordered_json keeps
// the keys in the order written here. Counts and addresses are the raw values from the block, even
// where warnings_of objects to them.
ordered_json general_json(const General_Param& g) {
    return {{"can_bit_rate", g.can_bit_rate},
            {"serial_baud_rate", g.serial_baud_rate},
            {"serial_parity", g.serial_parity},
            {"modbus_slave_address", g.modbus_address},
            {"nmea2000_device_id", g.nmea2000_device_id},
            {"option_flags", g.option_flags},
            {"peer_to_peer", (g.option_flags & Option_Peer_To_Peer) != 0},
            {"feca_filter", (g.option_flags & Option_Filter_Feca) != 0},
            {"timeout_modbus_register", g.timeout_mod_reg},
            {"feca_filter_time_ms", g.feca_time},
            {"data_timeout_ms", g.data_timeout},
            {"receive_frame_count", g.rx_frame_count},
            {"transmit_frame_count", g.tx_frame_count},
            {"receive_register_count", g.rx_register_count},
            {"transmit_register_count", g.tx_register_count},
            {"receive_frames_address", g.rx_frames_address},
            {"transmit_frames_address", g.tx_frames_address},
            {"receive_registers_address", g.rx_registers_address},
            {"transmit_registers_address", g.tx_registers_address},
            {"constants", {g.constant_16, g.constant_52, g.constant_60, g.constant_64}}};
}

// The part that both directions share; the callers append their own fields after it. The record
// number is the position in the table, counted from 0, and flags is the undecoded byte.
ordered_json frame_json(std::size_t n, std::uint32_t can_id, std::uint8_t flags) {
    const Can_Id id = split(can_id);
    return {{"record", n}, {"can_id", can_id}, {"priority", id.priority}, {"pgn", id.pgn},
            {"source_address", id.source}, {"flags", flags}};
}

ordered_json image_json(const std::string& path, const Bank_Image& image) {
    const General_Param& g = image.general;
    ordered_json j;
    j["file"] = path;
    // The fixed size of an image, not a measurement of the file.
    j["length"] = Bank_Image_Size;
    j["checksum"] = {{"stored", image.stored_checksum},
                     {"computed", image.computed_checksum},
                     {"correct", image.checksum_ok()}};
    j["general"] = general_json(g);
    ordered_json rx = ordered_json::array();
    // The array may be shorter than receive_frame_count under "general", which is not cut to the
    // table size.
    for (std::size_t n = 0; n < in_use(g.rx_frame_count, Frame_Records_Per_Table); ++n) {
        const Rx_Frame_Record& r = image.rx_frames[n];
        ordered_json f = frame_json(n, r.can_id, r.flags);
        // Each flag becomes its own true or false key, so a program need not know the bit values
        // behind "flags".
        f["transport"] = (r.flags & rx_flag::MultiFrame) != 0;
        f["fast_packet"] = (r.flags & rx_flag::FastPacket) != 0;
        f["cancel_data"] = (r.flags & rx_flag::Delete) != 0;
        f["on_request"] = (r.flags & rx_flag::OnRequest) != 0;
        f["start_byte"] = r.start_byte;
        f["byte_count"] = r.byte_count;
        f["data_offset"] = r.data_offset;
        f["on_request_time_ms"] = r.on_request_time;
        rx.push_back(std::move(f));
    }
    j["receive_frames"] = std::move(rx);
    ordered_json tx = ordered_json::array();
    for (std::size_t n = 0; n < in_use(g.tx_frame_count, Frame_Records_Per_Table); ++n) {
        const Tx_Frame_Record& t = image.tx_frames[n];
        ordered_json f = frame_json(n, t.can_id, t.flags);
        f["on_request"] = (t.flags & tx_flag::OnRequest) != 0;
        f["on_data_change"] = (t.flags & tx_flag::OnDataChange) != 0;
        f["on_timer"] = (t.flags & tx_flag::OnTimer) != 0;
        f["transport"] = (t.flags & tx_flag::Trans_Prot) != 0;
        f["fast_packet"] = (t.flags & tx_flag::Fast_Prot) != 0;
        f["data_offset"] = t.data_offset;
        f["data_offset_copy"] = t.data_offset_copy;
        f["byte_count"] = t.byte_count;
        f["timer_period_ms"] = t.timer_period;
        f["add_num_byte"] = t.add_num_byte;
        tx.push_back(std::move(f));
    }
    j["transmit_frames"] = std::move(tx);
    // Generic in the map so that one body serves both directions, whatever the two array types
    // are.
    auto entries = [](const auto& map, std::uint32_t count, bool transmit) {
        ordered_json list = ordered_json::array();
        for (std::size_t n = 0; n < in_use(count, Register_Entries_Per_Map); ++n) {
            const Register_Entry& e = map[n];
            ordered_json item = {{"entry", n},
                                 {"index", e.index},
                                 {"frame", e.frame & Frame_Number_Mask},
                                 {"high_source", e.high_source},
                                 {"low_source", e.low_source}};
            // Receive entries lack this key altogether instead of carrying false.
            if (transmit) item["send_on_write"] = (e.frame & Send_On_Write_Bit) != 0;
            list.push_back(std::move(item));
        }
        return list;
    };
    j["receive_registers"] = entries(image.rx_registers, g.rx_register_count, false);
    j["transmit_registers"] = entries(image.tx_registers, g.tx_register_count, true);
    // Without warnings this is an empty array, so the key can be read without testing for it.
    j["warnings"] = warnings_of(image);
    return j;
}

// Writes the same image as image_json, laid out for reading. A field added to one form has to be
// added to the other by hand, as the two share only the helpers.
void print_image(std::ostream& out, const std::string& path, const Bank_Image& image) {
    const General_Param& g = image.general;
    out << path << ": " << Bank_Image_Size << " bytes, checksum " << image.stored_checksum
        << (image.checksum_ok() ? " (correct)" : " (WRONG: the bytes sum to " + std::to_string(image.computed_checksum) + ")")
        << "\n\nGeneral parameters\n";
    // The longest label, "Table addresses (rx/tx registers)", has 33 characters, so the width of
    // 34 leaves one blank before its value. A longer label would touch the value.
    auto line = [&](const char* name, const std::string& value) {
        out << "  " << std::left << std::setw(34) << name << value << "\n";
    };
    line("CAN bit rate (bit/s)", std::to_string(g.can_bit_rate));
    line("Modbus serial baud rate (bit/s)", std::to_string(g.serial_baud_rate));
    line("Serial parity", std::to_string(g.serial_parity) + " (" + parity_name(g.serial_parity) + ")");
    line("Modbus slave address", std::to_string(g.modbus_address));
    line("NMEA 2000 device ID", std::to_string(g.nmea2000_device_id));
    line("Options", hex(g.option_flags, 8) + " (" + option_names(g.option_flags) + ")");
    line("Time-out Modbus register", std::to_string(g.timeout_mod_reg));
    line("FECA filter time (ms)", std::to_string(g.feca_time));
    line("Data time-out (ms)", std::to_string(g.data_timeout));
    line("Receive frames in use", std::to_string(g.rx_frame_count));
    line("Transmit frames in use", std::to_string(g.tx_frame_count));
    line("Receive registers in use", std::to_string(g.rx_register_count));
    line("Transmit registers in use", std::to_string(g.tx_register_count));
    line("Table addresses (rx/tx frames)", hex(g.rx_frames_address, 5) + " " + hex(g.tx_frames_address, 5));
    line("Table addresses (rx/tx registers)", hex(g.rx_registers_address, 5) + " " + hex(g.tx_registers_address, 5));

    // Each column title with its blanks is as wide as the setw for that column: "CAN id" fills 12,
    // which holds the ten characters of hex(can_id, 8) and two blanks. Title and widths must
    // change together.
    out << "\nReceive frames\n  rec  CAN id      pri  PGN     SA   start  bytes  offset  on-req ms  flags\n";
    for (std::size_t n = 0; n < in_use(g.rx_frame_count, Frame_Records_Per_Table); ++n) {
        const Rx_Frame_Record& r = image.rx_frames[n];
        const Can_Id id = split(r.can_id);
        // Left alignment stays in force for the stream, but setw is spent on one item and is
        // therefore repeated for each column.
        out << "  " << std::left << std::setw(5) << n << std::setw(12) << hex(r.can_id, 8) << std::setw(5)
            << id.priority << std::setw(8) << id.pgn << std::setw(5) << id.source << std::setw(7) << r.start_byte
            << std::setw(7) << r.byte_count << std::setw(8) << r.data_offset << std::setw(11) << r.on_request_time
            << flag_names(r.flags, rx_flag_names) << "\n";
    }
    out << "\nTransmit frames\n  rec  CAN id      pri  PGN     SA   offset  bytes  timer ms  addr bytes  flags\n";
    for (std::size_t n = 0; n < in_use(g.tx_frame_count, Frame_Records_Per_Table); ++n) {
        const Tx_Frame_Record& t = image.tx_frames[n];
        const Can_Id id = split(t.can_id);
        // The widths differ from the receive table after the source address, since the columns
        // there are different ones.
        out << "  " << std::left << std::setw(5) << n << std::setw(12) << hex(t.can_id, 8) << std::setw(5)
            << id.priority << std::setw(8) << id.pgn << std::setw(5) << id.source << std::setw(8) << t.data_offset
            << std::setw(7) << t.byte_count << std::setw(10) << t.timer_period << std::setw(12) << t.add_num_byte
            << flag_names(t.flags, tx_flag_names) << "\n";
    }
    // The rows come from the same capped count as in the JSON form, so both forms list the same
    // entries.
    auto entries = [&](const char* title, const auto& map, std::uint32_t count, bool transmit) {
        out << "\n" << title << "\n  entry  index  frame  high src  low src" << (transmit ? "  send on write" : "")
            << "\n";
        for (std::size_t n = 0; n < in_use(count, Register_Entries_Per_Map); ++n) {
            const Register_Entry& e = map[n];
            out << "  " << std::left << std::setw(7) << n << std::setw(7) << e.index << std::setw(7)
                << (e.frame & Frame_Number_Mask) << std::setw(10) << e.high_source << std::setw(9) << e.low_source;
            // Printed only for the transmit map, matching the extra title above.
            if (transmit) out << ((e.frame & Send_On_Write_Bit) ? "  yes" : "  no");
            out << "\n";
        }
    };
    entries("Receive registers", image.rx_registers, g.rx_register_count, false);
    entries("Transmit registers", image.tx_registers, g.tx_register_count, true);
    const auto warnings = warnings_of(image);
    // The heading is left out when there is nothing to report.
    if (!warnings.empty()) {
        out << "\nWarnings\n";
        for (const std::string& w : warnings) out << "  " << w << "\n";
    }
}

int run_dump_bank(const std::string& path, bool json) {
    auto bytes = read_file(path);
    if (!bytes) return fail("dump-bank", bytes.message());
    // Only a file that cannot be decoded ends in failure. An image that decodes but has a wrong
    // checksum is still shown and gives Exit_Ok, so a script has to look at "correct" or
    // "warnings" in the JSON instead of the exit code.
    const auto image = decode_bank(bytes.value());
    if (!image) return fail("dump-bank", path + ": not a bank image: " + image.message());
    if (json) {
        // The JSON text, indented by two blanks, is all that this function writes to stdout here,
        // so it can be piped straight into a parser.
        std::cout << image_json(path, image.value()).dump(2) << "\n";
    } else {
        print_image(std::cout, path, image.value());
    }
    return Exit_Ok;
}

}  // namespace

// Registers both subcommands. Parsing fills the option variables and stores the chosen command in
// action without running it; whoever owns action calls it later. The callbacks hold action by
// reference, so it must live for as long as the app may parse.
void add_bank_commands(CLI::App& app, Action& action) {
    auto* build = app.add_subcommand("build-bank", "Build the bank image of a configuration folder");
    // CLI11 writes through the references given to add_option, after this function has returned.
    // The shared pointers captured by the callbacks keep those strings alive, and the copies
    // inside action keep them until the command has run.
    auto project = std::make_shared<std::string>();
    auto output = std::make_shared<std::string>();
    build->add_option("PROJECT_DIR", *project, "configuration folder holding the five documents")->required();
    // Left empty when the option is not given, which run_build_bank takes as the choice of the
    // default path.
    build->add_option("-o,--output", *output, "write the image here instead of PROJECT_DIR/bin/bank.bin");
    build->callback([&action, project, output] { action = [project, output] { return run_build_bank(*project, *output); }; });

    auto* dump = app.add_subcommand("dump-bank", "Show what a bank image holds");
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    dump->add_option("FILE", *file, "bank image file")->required();
    dump->add_flag("--json", *json, "print JSON for programs");
    // The values are read when the action runs, so they are the parsed ones and not those at
    // registration.
    dump->callback([&action, file, json] { action = [file, json] { return run_dump_bank(*file, *json); }; });
}

}  // namespace fw::console
