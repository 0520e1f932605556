// framewright simulate-gateway: the gateway as a Modbus RTU slave with a configuration's address,
// baud rate and parity, on a new pseudo-terminal (--link) or an existing serial port (--port), fed
// by a candump log. Frames that the master's writes change are printed as candump lines.
#include <atomic>
#include <csignal>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "commands.h"
#include "configuration_bank.h"
#include "file_io.h"
#include "gateway_server.h"
#include "pseudo_terminal.h"

namespace fw::console {

namespace {

using namespace fw::gateway;

// Set by the signal handler and watched by server.run, hence atomic.
std::atomic<bool> stop_requested{false};
// A handler may interrupt the program at nearly any point, so it does no more than set the flag;
// closing and printing happen in run_simulate_gateway.
extern "C" void request_gateway_stop(int) { stop_requested.store(true); }

// Address 0 is the broadcast address in Modbus, so the range for one slave starts at 1.
inline constexpr std::uint32_t Highest_Slave_Address = 247;

// The parser's callback sees to it that either link or port is given, and that loop and fast come
// with a log.
struct Gateway_Args {
    std::string configuration;
    std::string link;
    std::string port;
    std::string candump;
    bool loop = false;
    bool fast = false;
};

int fail(const std::string& message, int code = Exit_Failed) {
    std::cerr << "framewright simulate-gateway: " << message << "\n";
    return code;
}

// The line the configuration sets: 8 data bits, and the stop bits Modbus RTU asks for (2 without
// parity, 1 with).
Expected<platform::Serial_Settings> line_of(const bank::General_Param& g) {
    platform::Serial_Settings s;
    s.baud = g.serial_baud_rate;
    // A parity outside the three is refused rather than replaced, as a master set up from the same
    // configuration could not talk to a guessed one.
    switch (g.serial_parity) {
        case 0: s.parity = platform::Parity::none; break;
        case 1: s.parity = platform::Parity::odd; break;
        case 2: s.parity = platform::Parity::even; break;
        default:
            return Expected<platform::Serial_Settings>::fail("serial parity " + std::to_string(g.serial_parity) +
                                                             " is none of 0 (none), 1 (odd), 2 (even)");
    }
    // Both cases give 11 bits for a character: 1 start, 8 data and 2 stop bits, or 1 start, 8
    // data, 1 parity and 1 stop bit.
    s.stop_bits = s.parity == platform::Parity::none ? 2 : 1;
    return s;
}

// Reads the whole log into replay.frames before a line is opened, so a log that cannot be read
// stops the run early. The path is taken as a file; "-" has no special meaning here.
bool read_log(const std::string& path, Replay& replay) {
    std::ifstream file(utf8_path(path), std::ios::binary);
    if (!file) {
        fail(path + ": cannot open the log");
        return false;
    }
    Candump_Reader reader(file);
    while (auto f = reader.next()) replay.frames.push_back(*f);
    // The loop above also ends on a read error, which would otherwise pass for a shorter log.
    if (file.bad()) {
        fail(path + ": cannot read the log");
        return false;
    }
    for (const std::string& e : reader.errors()) std::cerr << "framewright simulate-gateway: " << path << ": " << e << "\n";
    if (reader.error_count() > reader.errors().size()) {
        std::cerr << "framewright simulate-gateway: " << path << ": " << reader.error_count() - reader.errors().size()
                  << " more lines that are not candump lines\n";
    }
    for (const std::string& n : reader.notes()) std::cerr << "framewright simulate-gateway: " << path << ": " << n << "\n";
    return true;
}

// Checks the configuration and the log first, then opens the line, serves until a stop or a fault,
// and closes the line either way.
int run_simulate_gateway(const Gateway_Args& args) {
    const auto image = load_bank(args.configuration);
    if (!image) return fail(image.message());
    const bank::General_Param& g = image->general;
    // Checked while the address is still a wide number: the cast to one byte further down would
    // turn 300 into 44.
    if (g.modbus_address < 1 || g.modbus_address > Highest_Slave_Address) {
        return fail("the configuration's Modbus slave address " + std::to_string(g.modbus_address) +
                    " is not one from 1 to 247");
    }
    const auto settings = line_of(g);
    if (!settings) return fail(settings.message());

    Replay replay;
    replay.fast = args.fast;
    replay.loop = args.loop;
    if (!args.candump.empty() && !read_log(args.candump, replay)) return Exit_Failed;

    std::unique_ptr<platform::Serial_Transport> line;
    std::string where;
    if (!args.link.empty()) {
        std::string why_not;
        auto pty = platform::Pseudo_Terminal::create(args.link, why_not);
        if (!pty) return fail(why_not);
        where = args.link + " (" + pty->port_path() + ")";
        // The text in where is made before this line because pty is empty after the move.
        line = std::move(pty);
    } else {
        // A real port is opened with the configuration's baud rate, parity and stop bits. In the
        // branch above they are not applied to the pseudo-terminal; the server gets the baud rate
        // in both cases.
        line = platform::make_serial_port();
        if (platform::Port_Result opened = line->open_with(args.port, settings.value()); !opened) return fail(opened.message);
        where = args.port;
    }

    // Bytes that waited on the line before the gateway was there are no requests to it. Dropped
    // before the gateway says it is ready, so nothing a master sends after that is lost.
    line->purge();
    auto engine = std::make_unique<Gateway_Engine>(image.value());
    // The server works on the engine and the line declared before it, so they outlive it. The
    // replay is moved in and must not be used here afterwards.
    Gateway_Server server(*engine, static_cast<std::uint8_t>(g.modbus_address), settings->baud, *line, std::move(replay),
                          std::cout);
    // endl flushes, so a script reading through a pipe sees at once that the gateway is ready.
    std::cout << "Modbus RTU slave " << g.modbus_address << " on " << where << ", " << platform::describe(settings.value())
              << std::endl;

    // Cleared before the handlers are set; done after them, it could wipe out a stop that had just
    // arrived.
    stop_requested.store(false);
    std::signal(SIGINT, request_gateway_stop);
    std::signal(SIGTERM, request_gateway_stop);
    const platform::Port_Result served = server.run(stop_requested);
    // From here a second Ctrl-C ends the program in the ordinary way, even if closing the line
    // hangs.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    line->close();
    // Looked at after the clean-up, so a fault while serving also closes the line and restores the
    // signals.
    if (!served) return fail(served.message);
    std::cout << "Stopped after " << server.requests_answered() << " answers" << std::endl;
    return Exit_Ok;
}

}  // namespace

void add_simulate_gateway_command(CLI::App& app, Action& action) {
    auto args = std::make_shared<Gateway_Args>();
    CLI::App* cmd = app.add_subcommand(
        "simulate-gateway",
        "Play the gateway as a Modbus RTU slave on a new pseudo-terminal or a serial port, fed by a candump log; "
        "runs until Ctrl-C");
    cmd->add_option("CONFIGURATION", args->configuration, "configuration folder (built in memory) or bank image file")
        ->required();
    auto* link = cmd->add_option("--link", args->link, "make a pseudo-terminal and a symbolic link to it here (Linux)");
    auto* port = cmd->add_option("--port", args->port, "serve on this serial port (COM3, /dev/ttyUSB0)");
    // Together these refuse both options at once; the callback below refuses neither.
    link->excludes(port);
    port->excludes(link);
    cmd->add_option("--candump", args->candump, "candump log to replay at its time stamps");
    cmd->add_flag("--loop", args->loop, "replay the log again and again");
    cmd->add_flag("--fast", args->fast, "replay the log at once, not at its time stamps");
    // What is thrown here comes out of the parse in main as a ParseError, so the user gets the
    // usage line and Exit_Usage before any file is read.
    cmd->callback([args, &action] {
        if (args->link.empty() && args->port.empty()) throw CLI::RequiredError("--link or --port");
        if ((args->loop || args->fast) && args->candump.empty()) throw CLI::ValidationError("--loop and --fast need --candump");
        action = [args] { return run_simulate_gateway(*args); };
    });
}

}  // namespace fw::console
