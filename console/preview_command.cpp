// framewright preview: what the Modbus master would read from a configuration after the NMEA 2000
// traffic of a candump log, and which frames registers it writes would give.
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "candump.h"
#include "commands.h"
#include "configuration_bank.h"
#include "field_value.h"
#include "file_io.h"
#include "gateway_engine.h"
#include "program_catalogue.h"
#include "register_write.h"

namespace fw::console {

namespace {

using namespace fw::gateway;
using nlohmann::ordered_json;

// An empty candump means no replay and "-" means standard input. The writes stay as typed until
// run_preview parses them.
struct Preview_Args {
    std::string configuration;
    std::string candump;
    std::vector<std::string> writes;
    bool json = false;
};

// Returns the code it was given, so a caller can report and leave in one statement; replay has a
// bool to return and ignores it.
int fail(const std::string& message, int code = Exit_Failed) {
    std::cerr << "framewright preview: " << message << "\n";
    return code;
}

// Four digits at least, filled with zeros: 255 gives 0x00FF.
std::string hex4(std::uint16_t v) {
    std::ostringstream out;
    out << "0x" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << v;
    return out.str();
}

// A missing byte must not look like byte 0, hence "none" in the table and null in JSON.
std::string byte_text(const std::optional<int>& b) { return b ? std::to_string(*b) : "none"; }
ordered_json byte_json(const std::optional<int>& b) { return b ? ordered_json(*b) : ordered_json(nullptr); }

// Replays the log; false (with the message printed) when it cannot be read at all.
bool replay(Gateway_Engine& engine, const std::string& path, Log_Time& last_time) {
    // Declared outside the if because in may point to it until the end of the function.
    std::ifstream file;
    std::istream* in = &std::cin;
    if (path != "-") {
        file.open(utf8_path(path), std::ios::binary);
        if (!file) {
            fail(path + ": cannot open the log");
            return false;
        }
        in = &file;
    }
    Candump_Reader reader(*in);
    std::size_t frames = 0;
    while (auto f = reader.next()) {
        engine.receive(f->frame);
        // A frame without a time leaves the last known one standing. The caller later stamps the
        // printed transmit frames with it.
        if (f->time) last_time = *f->time;
        ++frames;
    }
    // The loop ends in the same way at the end of the log and on a read error; bad() tells the
    // second apart.
    if (in->bad()) {
        fail(path + ": cannot read the log");
        return false;
    }
    const std::string name = path == "-" ? "standard input" : path;
    // Lines that could not be understood are reported but do not fail the replay; the frames
    // around them have already been received.
    for (const std::string& e : reader.errors()) std::cerr << "framewright preview: " << name << ": " << e << "\n";
    // The reader counts more errors than it keeps texts for. With 25 counted and 20 kept, the line
    // below says 5 more.
    if (reader.error_count() > reader.errors().size()) {
        std::cerr << "framewright preview: " << name << ": " << reader.error_count() - reader.errors().size()
                  << " more lines that are not candump lines\n";
    }
    for (const std::string& n : reader.notes()) std::cerr << "framewright preview: " << name << ": " << n << "\n";
    if (reader.note_count() > reader.notes().size()) {
        std::cerr << "framewright preview: " << name << ": " << reader.note_count() - reader.notes().size()
                  << " more lines passed over\n";
    }
    return true;
}

// The whole catalogue field a receive register holds, with its value, where it holds one.
std::optional<Field_Value> field_of(const Gateway_Engine& engine, const Register_View& v) {
    return Receive_Register_Field(Program_Catalogue(), engine, v);
}

// One --write. Its frames are positions in the transmit table counted from 0, filled in when
// run_preview makes the write.
struct Write {
    std::uint16_t reg;
    std::uint16_t value;
    std::vector<std::size_t> frames;
};

// Parses the writes, loads the configuration, replays the log, makes the writes, then prints. The
// result goes to standard output after the last step that can report a failure, so a failed run
// leaves no half table or half JSON there.
int run_preview(const Preview_Args& args) {
    // Parsed before anything is loaded, so a mistyped REG=VALUE ends with Exit_Usage even when the
    // configuration is bad too.
    std::vector<Write> writes;
    for (const std::string& w : args.writes) {
        const auto parsed = parse_register_write(w);
        if (!parsed) return fail("--write " + w + ": " + parsed.message(), Exit_Usage);
        writes.push_back({parsed->reg, parsed->value, {}});
    }
    const auto image = load_bank(args.configuration);
    if (!image) return fail(image.message());
    auto engine = std::make_unique<Gateway_Engine>(image.value());

    // Stays at zero when no log is given or no frame in it has a time.
    Log_Time last_time{};
    if (!args.candump.empty() && !replay(*engine, args.candump, last_time)) return Exit_Failed;
    // Made in command line order and after the replay, so the log's frames are in the engine
    // before the first write. An index outside the transmit map ends the run.
    for (Write& w : writes) {
        if (!engine->writable(w.reg)) {
            return fail("--write " + std::to_string(w.reg) + ": no register of the transmit map has this index");
        }
        w.frames = engine->write_register(w.reg, w.value);
    }

    const std::vector<Register_View> receive = engine->receive_registers();
    if (args.json) {
        ordered_json out;
        out["receive"] = ordered_json::array();
        for (const Register_View& v : receive) {
            ordered_json item = {{"register", v.index},
                                 {"value", v.value},
                                 {"frame", v.frame + 1},
                                 {"pgn", v.pgn},
                                 {"source", v.source},
                                 {"high_byte", byte_json(v.high_byte)},
                                 {"low_byte", byte_json(v.low_byte)}};
            // These three keys appear just for a register that holds a whole field. A field
            // without a value keeps the keys, with physical as null.
            if (const auto field = field_of(*engine, v)) {
                item["field"] = field->field;
                item["physical"] = field->value ? ordered_json(*field->value) : ordered_json(nullptr);
                item["unit"] = field->unit.empty() ? ordered_json(nullptr) : ordered_json(field->unit);
            }
            out["receive"].push_back(std::move(item));
        }
        // Each frame a write reached, once, in table order, as it stands after every write.
        std::vector<std::size_t> frames;
        for (const Write& w : writes) frames.insert(frames.end(), w.frames.begin(), w.frames.end());
        // unique drops equal neighbours only, so the sort must come first: frames 2, 0 from one
        // write and 2 from another become 0, 2, 2 and then 0, 2.
        std::sort(frames.begin(), frames.end());
        frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
        out["transmit"] = ordered_json::array();
        for (std::size_t n : frames) {
            const auto& t = engine->image().tx_frames[n];
            ordered_json registers = ordered_json::array();
            // Goes back over the writes to name the registers that reached this frame, in command
            // line order.
            for (const Write& w : writes) {
                if (std::find(w.frames.begin(), w.frames.end(), n) != w.frames.end()) registers.push_back(w.reg);
            }
            const Can_Id id = decode_can_id(t.can_id);
            // The PGN is the 17 bits above the source byte: 0x09F20003 shifted right by 8 is
            // 0x09F200, and the mask leaves 0x1F200, which is 127488. The frame number is counted
            // from 1 for the reader.
            out["transmit"].push_back({{"frame", n + 1},
                                       {"pgn", (t.can_id >> 8) & 0x1FFFF},
                                       {"priority", id.priority},
                                       {"source", id.source},
                                       {"data", hex_bytes(engine->transmit_bytes(n))},
                                       {"registers", registers}});
        }
        std::cout << out.dump() << "\n";
        return Exit_Ok;
    }

    std::cout << "Register  Value          Frame  PGN     Source  High byte  Low byte  Field\n";
    for (const Register_View& v : receive) {
        // left stays in force once set, but setw holds for one item, so it is repeated. The widths
        // must match the heading above: 9 and 6 together fill the 15 columns under Value. The int
        // keeps a byte from being printed as a character.
        std::cout << std::left << std::setw(10) << v.index << std::setw(9) << hex4(v.value) << std::setw(6) << v.value
                  << std::setw(7) << v.frame + 1 << std::setw(8) << v.pgn << std::setw(8) << int{v.source}
                  << std::setw(11) << byte_text(v.high_byte);
        // The low byte is padded just when a field follows it, so other lines end without blanks.
        if (const auto field = field_of(*engine, v)) {
            std::cout << std::setw(10) << byte_text(v.low_byte) << field->field << " = " << Field_Value_Text(*field);
        } else {
            std::cout << byte_text(v.low_byte);
        }
        std::cout << "\n";
    }
    // The frames are built here, after the last write, so a frame listed under the first write
    // also shows what later writes put into it.
    for (const Write& w : writes) {
        std::cout << "\nWrite " << w.reg << " = " << w.value << " (" << hex4(w.value) << ")\n";
        for (std::size_t n : w.frames) {
            for (const Can_Frame& f : engine->transmit_frames(n)) std::cout << candump_line(f, last_time) << "\n";
        }
    }
    return Exit_Ok;
}

}  // namespace

void add_preview_command(CLI::App& app, Action& action) {
    auto args = std::make_shared<Preview_Args>();
    CLI::App* cmd = app.add_subcommand(
        "preview", "Show the Modbus registers of a configuration after a candump log, and the frames written registers give");
    cmd->add_option("CONFIGURATION", args->configuration, "configuration folder (built in memory) or bank image file")
        ->required();
    cmd->add_option("--candump", args->candump, "candump log to replay (- for standard input)");
    // Without allow_extra_args(false) a vector option takes the words after it as well, and in
    // "--write 5=1 folder" the folder would be lost as CONFIGURATION.
    cmd->add_option("--write", args->writes, "REG=VALUE: write a transmit register (decimal, or hexadecimal after 0x)")
        ->allow_extra_args(false);
    cmd->add_flag("--json", args->json, "print JSON for programs");
    cmd->callback([args, &action] { action = [args] { return run_preview(*args); }; });
}

}  // namespace fw::console
