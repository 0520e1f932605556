#pragma once
// Runs the console tool `framewright` of this build as its own process, as a user or a script runs
// it: the arguments as a list, no shell in between, on Linux and on Windows alike.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "temp_folder.h"

namespace fw::test {

struct Tool_Run {
    int exit_code = -1;
    std::string out;  // with `Streams::together`, standard output and error as they came
    std::string err;
};

enum class Streams { apart, together };

// The tool beside the other programs of the build. Windows finds a program by a Windows path, so
// where the build dir is a Linux path seen through Wine (drive Z:), it is spelled that way.
inline std::string framewright_path() {
    std::string path = std::string(FW_APP_DIR) + "/framewright";
#ifdef _WIN32
    if (!path.empty() && path.front() == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    path += ".exe";
#endif
    return path;
}

// Windows programs write text with CR LF line ends; the tests compare the text a user reads.
inline std::string as_text(std::string bytes) {
#ifdef _WIN32
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    }
    return text;
#else
    return bytes;
#endif
}

// `program` another copy of the tool (one without the files beside it, say).
inline Tool_Run run_framewright(const std::vector<std::string>& arguments, Streams streams = Streams::apart,
                                std::chrono::seconds limit = std::chrono::seconds(60),
                                const std::string& program = framewright_path()) {
    const Temp_Folder outputs;
    const std::string out = outputs / "out";
    const std::string err = streams == Streams::together ? out : outputs / "err";
    const auto outcome = platform::Run_And_Wait(program, arguments, limit, {}, {out, err});
    Tool_Run run;
    if (!outcome.started || !outcome.finished) {
        ADD_FAILURE() << "framewright did not "
                      << (outcome.started ? "end within " + std::to_string(limit.count()) + " s" : "start: " + outcome.error);
        return run;
    }
    run.exit_code = outcome.exit_code;
    run.out = as_text(read_bytes(out));
    if (streams == Streams::apart) run.err = as_text(read_bytes(err));
    return run;
}

}  // namespace fw::test
