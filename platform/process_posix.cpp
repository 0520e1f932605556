// Starting a program and waiting for it on POSIX systems: posix_spawn, never a shell.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "process.h"

extern char** environ;

namespace fw::platform {
namespace {

constexpr auto wait_step = std::chrono::milliseconds(10);  // how often the end is checked

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);  // as a shell reports a killed program
    return -1;
}

}  // namespace

Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits) {
    Process_Outcome outcome;
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp searches PATH for a bare name, as the Windows side does.
    const int error_number = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error_number != 0) {
        outcome.error = "Cannot start " + program + ": " + std::strerror(error_number);
        return outcome;
    }
    outcome.started = true;

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            outcome.finished = true;
            outcome.exit_code = exit_code_of(status);
            return outcome;
        }
        if (r < 0 && errno != EINTR) {
            outcome.error = "Cannot wait for " + program + ": " + std::strerror(errno);
            return outcome;
        }
        if (std::chrono::steady_clock::now() - start >= limit) return outcome;  // it keeps running
        if (between_waits) between_waits();
        std::this_thread::sleep_for(wait_step);
    }
}

}  // namespace fw::platform
