// framewright: the console tool beside the two programs. One binary, one subcommand per job.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"framewright: console tool of the Framewright NMEA 2000 / Modbus Slave configurator"};
    app.require_subcommand(1);
    // The same syntax on every system: an argument such as "/tmp/x" is a path, never a "/option".
    // Subcommands take this from the app when they are added, so it comes first.
    app.allow_windows_style_options(false);
    fw::console::Action action;
    // Subcommands register here, one line each.
    fw::console::add_language_commands(app, action);
    fw::console::add_bank_commands(app, action);
    fw::console::add_import_bank_command(app, action);
    fw::console::add_update_command(app, action);
    fw::console::add_read_device_command(app, action);
    fw::console::add_simulator_command(app, action);
    fw::console::add_pargen_command(app, action);
    fw::console::add_check_command(app, action);
    fw::console::add_export_command(app, action);
    fw::console::add_pgn_command(app, action);
    fw::console::add_preview_command(app, action);
    fw::console::add_simulate_gateway_command(app, action);

    try {
        std::vector<std::string> arguments = fw::platform::Utf8_Arguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& a : arguments) pointers.push_back(a.data());
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "framewright: " << e.what() << "\n" << "usage: framewright <command> [args...]  (framewright --help)\n";
        return fw::console::Exit_Usage;
    }
    if (!action) return fw::console::Exit_Usage;
    // The commands report bad input themselves; this only keeps a fault missed there from ending the
    // tool without a word.
    try {
        return action();
    } catch (const std::exception& e) {
        std::cerr << "framewright: internal error: " << e.what() << "\n";
        return fw::console::Exit_Failed;
    }
}
