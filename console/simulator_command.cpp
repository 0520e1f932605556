// framewright simulate-device: the device on a pseudo-terminal, for demos, scripts and tests.
// The port's path is the first line printed, so a script can read it and hand it to the updater.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "commands.h"
#include "file_io.h"
#include "simulated_device.h"

namespace fw::console {

namespace {

// The handler sets it and the loop in run_simulator polls it.
std::atomic<bool> stop_requested{false};

extern "C" void request_stop(int) { stop_requested.store(true); }

// A hexadecimal number, "0x" optional (addresses and identity words are always written in hex).
std::optional<std::uint32_t> parse_hex(std::string text) {
    // A bare "0x" is too short to lose its prefix and then fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    // Eight digits fill 32 bits, so the shifts below cannot push a digit out.
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        // Stays -1 for a character that is no hex digit, which refuses the whole text.
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (d < 0) return std::nullopt;
        // Moves the digits so far up by one place and adds the new one: "1F" gives 1, then 16 + 15
        // = 31.
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

// An empty string tells CLI11 that the value is accepted; other text is the error it shows.
const CLI::Validator hex_number(
    [](std::string& text) { return parse_hex(text) ? std::string{} : "not a hexadecimal number: " + text; }, "HEX");

// The hex options stay as text, where empty means not given; options_from turns them into numbers.
struct Simulate_Args {
    std::string link;
    std::string dump;
    unsigned baud = 115200;
    std::string identity;
    std::string drop_answer_at;
    std::string corrupt_read_at;
    std::string bad_checksum_at;
    // Optional because 0 is a real choice, silence from the start, and must differ from not given.
    std::optional<int> silent_after;
    std::string firmware;
    std::string bank;
};

// The validator has already refused bad text during parsing, so no value here means the option was
// not given.
std::optional<std::uint32_t> hex_option(const std::string& text) {
    return text.empty() ? std::nullopt : parse_hex(text);
}

fw::Expected<fw::sim::Options> options_from(const Simulate_Args& a) {
    fw::sim::Options o;
    // Pairs each file name with the place for its bytes. The pairs hold pointers, so copying them
    // in the loop still fills o itself. The first file that cannot be read ends the function with
    // its message.
    for (auto [file, image] : {std::pair{&a.firmware, &o.firmware_image}, std::pair{&a.bank, &o.bank_image}}) {
        if (file->empty()) continue;
        auto bytes = fw::read_file(*file);
        if (!bytes) return fw::Expected<fw::sim::Options>::fail(bytes.message());
        *image = std::move(bytes.value());
    }
    o.link_path = a.link;
    o.baud = a.baud;
    // Without --identity the default in Options stands; the faults below are assigned outright,
    // with no value meaning no such fault.
    if (auto id = hex_option(a.identity)) o.identity = *id;
    o.faults.drop_answer_at = hex_option(a.drop_answer_at);
    o.faults.corrupt_read_at = hex_option(a.corrupt_read_at);
    o.faults.bad_checksum_at = hex_option(a.bad_checksum_at);
    o.faults.silent_after_frames = a.silent_after;
    return o;
}

// Having no folder counts as success, so callers need not ask whether --dump was given.
bool write_dump(const fw::sim::Simulated_Device& device, const std::string& dir) {
    if (dir.empty()) return true;
    if (fw::Result r = device.dump(dir); !r) {
        std::cerr << "framewright simulate-device: " << r.message() << "\n";
        return false;
    }
    std::cout << "Memory written to " << dir << std::endl;
    return true;
}

int run_simulator(const Simulate_Args& args) {
    const auto options = options_from(args);
    if (!options) {
        std::cerr << "framewright simulate-device: " << options.message() << "\n";
        return Exit_Failed;
    }
    auto started = fw::sim::Simulated_Device::start(options.value());
    if (!started) {
        std::cerr << "framewright simulate-device: " << started.message() << "\n";
        return Exit_Failed;
    }
    // A reference into started, which must therefore live to the end of the function.
    fw::sim::Simulated_Device& device = *started.value();
    // Flushed at once, as a waiting script needs the path before it can open the port.
    std::cout << device.port_path() << std::endl;

    stop_requested.store(false);
    std::signal(SIGINT, request_stop);
    std::signal(SIGTERM, request_stop);

    // Tell what the device does, and refresh the dump at every restart (the end of an update), so a
    // script can compare without stopping the simulator.
    bool boot = false;
    int resets = 0;
    bool dump_ok = true;
    // Polls every 20 ms, which also bounds how long a stop waits, apart from a dump being written.
    // A boot loader phase shorter than one round can go unreported.
    while (!stop_requested.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (device.boot_mode() != boot) {
            boot = !boot;
            if (boot) std::cout << "Boot loader running" << std::endl;
        }
        // Compares counts, so two restarts within one round give one line with the newer number
        // and one dump.
        if (const int now = device.resets(); now != resets) {
            resets = now;
            std::cout << "Device restarted (" << resets << ")" << std::endl;
            // write_dump stands on the left so that it runs even after an earlier dump failed; the
            // other way round, && would skip it. One failure stays in dump_ok to the end.
            dump_ok = write_dump(device, args.dump) && dump_ok;
        }
    }
    // Stopped before the last dump below is taken.
    device.stop();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // The last dump is written here too, whatever dump_ok says. Exit_Ok needs this one and those
    // before it to have worked.
    return write_dump(device, args.dump) && dump_ok ? Exit_Ok : Exit_Failed;
}

}  // namespace

void add_simulator_command(CLI::App& app, Action& action) {
    auto args = std::make_shared<Simulate_Args>();
    CLI::App* cmd = app.add_subcommand(
        "simulate-device",
        "Play the device on a pseudo-terminal: prints the port's path first, runs until Ctrl-C or SIGTERM");
    cmd->add_option("--link", args->link, "Also make a symbolic link to the port at this path");
    // Takes the default for the help text from args->baud, so changing the field is enough.
    cmd->add_option("--baud", args->baud, "Pace the line like a real one at this rate; 0 = unpaced")
        ->capture_default_str();
    cmd->add_option("--identity", args->identity, "Identity word at 0x078000 (hex), to play a wrong device")
        ->check(hex_number);
    cmd->add_option("--dump", args->dump,
                    "Write firmware.bin, bank.bin and checksum_record.bin into this folder at exit and at "
                    "every device restart");
    cmd->add_option("--drop-answer-at", args->drop_answer_at, "Give no answer to the first frame for this block address (hex)")
        ->check(hex_number);
    cmd->add_option("--corrupt-read-at", args->corrupt_read_at,
                    "First read of this block (hex) answers one wrong byte with a matching checksum")
        ->check(hex_number);
    cmd->add_option("--bad-checksum-at", args->bad_checksum_at, "First read of this block (hex) answers a wrong checksum")
        ->check(hex_number);
    cmd->add_option("--firmware", args->firmware, "Start with this firmware image in memory at 0x008000");
    cmd->add_option("--bank", args->bank, "Start with this bank image in memory at 0x054000 (a configured device)");
    // 0 is allowed and negative numbers are refused while parsing.
    cmd->add_option("--silent-after", args->silent_after, "Answer nothing after this many boot loader frames")
        ->check(CLI::NonNegativeNumber);
    // Holds a copy of the shared pointer, so the arguments are still there when main runs the
    // action after parsing.
    cmd->callback([args, &action] { action = [args] { return run_simulator(*args); }; });
}

}  // namespace fw::console
