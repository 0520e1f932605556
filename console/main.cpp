// framewright: the console tool beside the two programs. One binary, one subcommand per job.
#include <iostream>

#include "commands.h"

int main(int argc, char** argv) {
    CLI::App app{"framewright: console tool of the Framewright NMEA 2000 / Modbus Slave configurator"};
    app.require_subcommand(1);
    fw::console::Action action;
    // Subcommands register here, one line each.
    fw::console::add_language_commands(app, action);
    fw::console::add_bank_commands(app, action);
    fw::console::add_update_command(app, action);
    fw::console::add_simulator_command(app, action);
    fw::console::add_pargen_command(app, action);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "framewright: " << e.what() << "\n" << "usage: framewright <command> [args...]  (framewright --help)\n";
        return 2;
    }
    return action ? action() : 2;
}
