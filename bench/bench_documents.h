#pragma once
// The documents the benchmarks read: the largest configuration the editors allow, written once per
// program into the system's temporary folder, and pugixml's parse of them, the yardstick of the goals.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace fw::bench {

inline constexpr int Frames = 250;      // rows of each frame table
inline constexpr int Registers = 4096;  // register entries the device takes per direction

// The five documents with Frames frames each way and `registers` registers in each map, frame by
// frame as the editors write them, and the bin folder. Returns the configuration's folder.
std::string Largest_Configuration(int registers = Registers);

// Loads each document with pugixml alone; a document that does not parse ends the benchmark.
void Parse_Documents(const std::vector<std::string>& paths, benchmark::State& state);

}  // namespace fw::bench
