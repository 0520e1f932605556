#pragma once
// Starting another program and waiting for it to end.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace fw::platform {

struct Process_Outcome {
    bool started = false;
    bool finished = false;  // false when the wait ended at the limit; the program then keeps running
    int exit_code = 0;
    std::string error;      // why it did not start, with the system's reason
};

// Where the started program's standard output and error go. An empty path leaves the stream where
// this program's goes; the same path for both puts both in one file, in the order they were written.
// The files are created or emptied first.
struct Output_Files {
    std::string out;
    std::string err;
};

// Starts `program` with `arguments` as a list (no shell splits or interprets them), then waits until
// it ends or `limit` has passed, calling `between_waits` every few milliseconds (a window uses it to
// keep painting).
Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits = {},
                             const Output_Files& output = {});

}  // namespace fw::platform
