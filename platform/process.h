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

// Starts `program` with `arguments` as a list (no shell splits or interprets them), then waits until
// it ends or `limit` has passed, calling `between_waits` every few milliseconds (a window uses it to
// keep painting).
Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits = {});

}  // namespace fw::platform
