#pragma once
// The largest configuration the editors allow, written once per program into the system's temporary
// folder, for the benchmarks that read it.
#include <string>

namespace fw::bench {

inline constexpr int Frames = 250;      // rows of each frame table
inline constexpr int Registers = 4096;  // register entries the device takes per direction

// The five documents with Frames frames each way and `registers` registers in each map, frame by
// frame as the editors write them, and the bin folder. Returns the configuration's folder.
std::string Largest_Configuration(int registers = Registers);

}  // namespace fw::bench
