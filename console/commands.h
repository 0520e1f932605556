#pragma once
// Each subcommand of the console tool registers itself with one of these functions, called from
// main.cpp. The chosen command's action is stored in `action` and run once the whole command line
// has been parsed; it returns the process exit code.
#include <functional>

#include <CLI/CLI.hpp>

#include "exit_codes.h"

namespace fw::console {

using Action = std::function<int()>;

void add_language_commands(CLI::App& app, Action& action);   // language, language --lint
void add_bank_commands(CLI::App& app, Action& action);       // build-bank, dump-bank
void add_update_command(CLI::App& app, Action& action);      // update
void add_read_device_command(CLI::App& app, Action& action); // read-device
void add_pargen_command(CLI::App& app, Action& action);      // check-pargen
void add_check_command(CLI::App& app, Action& action);       // check
void add_export_command(CLI::App& app, Action& action);      // export-registers
void add_pgn_command(CLI::App& app, Action& action);         // pgn
void add_simulator_command(CLI::App& app, Action& action);   // simulate-device (where pseudo-terminals exist)
void add_import_bank_command(CLI::App& app, Action& action); // import-bank
void add_preview_command(CLI::App& app, Action& action);      // preview
void add_simulate_gateway_command(CLI::App& app, Action& action);  // simulate-gateway

}  // namespace fw::console
