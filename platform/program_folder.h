#pragma once
// The folder the running program was started from: the application folder, beside which stand
// MASTER, PROJECTS and LANGUAGE.
#include <string>

namespace fw::platform {

// UTF-8, without a separator at the end; empty when the system cannot say.
std::string Program_Folder();

}  // namespace fw::platform
