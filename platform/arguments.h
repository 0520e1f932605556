#pragma once
// The program's command-line arguments as UTF-8 text, as the rest of the system speaks it.
#include <string>
#include <vector>

namespace fw::platform {

// argv[0] included. Windows hands main() its arguments in the ANSI code page, which cannot hold
// every name a folder may have, so there they are read again from the wide command line.
std::vector<std::string> Utf8_Arguments(int argc, char** argv);

}  // namespace fw::platform
