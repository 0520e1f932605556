// The C runtime's standard output leaves text mode for binary mode.
#include "standard_output.h"

#include <cstdio>

#include <fcntl.h>
#include <io.h>

namespace fw::platform {

void Binary_Standard_Output() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

}  // namespace fw::platform
