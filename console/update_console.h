#pragma once
// The console front end of the automatic update sequence, apart from the argument parsing and the
// real port, so the tests can run it over their own transport.
#include <ostream>
#include <stop_token>
#include <string>
#include <vector>

#include "update_sequence.h"

namespace fw::console {

// Runs the sequence for the updater's command line `arguments` (port, four tokens, two files),
// printing each status change and the progress to `out` and errors to `err`. Returns 0 when every
// requested stage ended "OK", 1 otherwise, 2 when nothing is requested.
int run_update(const std::vector<std::string>& arguments, const fw::updater::Sequence_Settings& settings,
               std::ostream& out, std::ostream& err, std::stop_token stop = {});

// Reads the device's bank image over `port` and imports it into the new configuration folder
// `project_dir`, keeping the image as `bank_out` when that is not empty. A folder that already exists
// is refused before the device is reached. Returns 0 when the configuration was written, else 1.
int run_read_device(const std::string& port, const std::string& project_dir, const std::string& bank_out,
                    const fw::updater::Sequence_Settings& settings, std::ostream& out, std::ostream& err,
                    std::stop_token stop = {});

}  // namespace fw::console
