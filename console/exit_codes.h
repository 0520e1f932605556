#pragma once
// The console tool's exit codes, apart from the command-line parser so that the libraries below the
// console (the update and read front ends) can use them without pulling it in.

namespace fw::console {

// Every command exits with one of these, so scripts can tell a failed check from a mistyped command.
inline constexpr int Exit_Ok = 0;      // done, or every check passed
inline constexpr int Exit_Failed = 1;  // a check failed, or the input could not be read or written
inline constexpr int Exit_Usage = 2;   // the command line was wrong

}  // namespace fw::console
