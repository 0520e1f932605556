// POSIX streams never translate line ends.
#include "standard_output.h"

namespace fw::platform {

void Binary_Standard_Output() {}

}  // namespace fw::platform
