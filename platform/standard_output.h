#pragma once
// Standard output for files written to it byte for byte (a CSV list with its own CR LF line ends).

namespace fw::platform {

// From here on, standard output passes every byte unchanged. Windows opens it in text mode, which
// would write each LF as CR LF; elsewhere bytes already pass unchanged.
void Binary_Standard_Output();

}  // namespace fw::platform
