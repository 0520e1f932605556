// The updater's command line fed any arguments (split at NUL bytes): the request never asks for a
// read-back without its write, and the positions land where the table puts them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "update_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments;
    std::string current;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0) arguments.push_back(current);
    const auto r = fw::updater::parse_command_line(arguments);
    if (r.PCount != static_cast<int>(arguments.size())) __builtin_trap();
    if ((r.PRFirm && !r.PFirm) || (r.PRProj && !r.PProj)) __builtin_trap();
    if (arguments.size() >= 1 && r.Com_Port != arguments[0]) __builtin_trap();
    if (arguments.size() >= 7 && r.Proj_File != arguments[6]) __builtin_trap();
    if (arguments.size() < 6 && !r.Firm_File.empty()) __builtin_trap();
    return 0;
}
