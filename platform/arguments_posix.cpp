// POSIX systems pass the arguments as the bytes they were given; names are UTF-8 already.
#include "arguments.h"

namespace fw::platform {

std::vector<std::string> Utf8_Arguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace fw::platform
