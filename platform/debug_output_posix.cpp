// The debug output is standard error.
#include "debug_output.h"

#include <cstdio>

namespace fw::platform {

void Debug_Output(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
}

}  // namespace fw::platform
