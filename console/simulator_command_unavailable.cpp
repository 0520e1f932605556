// Systems without pseudo-terminals have no device simulator: simulate-device is not offered there.
#include "commands.h"

namespace fw::console {

void add_simulator_command(CLI::App&, Action&) {}

}  // namespace fw::console
