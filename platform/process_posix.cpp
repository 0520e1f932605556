// Starting a program and waiting for it on POSIX systems: posix_spawn, never a shell.
#include <fcntl.h>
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

// The file actions that send the child's output where `output` says.
class Redirections {
public:
    explicit Redirections(const Output_Files& output) {
        ::posix_spawn_file_actions_init(&actions_);
        constexpr int flags = O_WRONLY | O_CREAT | O_TRUNC;
        constexpr mode_t mode = 0644;
        if (!output.out.empty()) ::posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, output.out.c_str(), flags, mode);
        if (!output.err.empty()) {
            if (output.err == output.out) {
                ::posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
            } else {
                ::posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, output.err.c_str(), flags, mode);
            }
        }
    }
    ~Redirections() { ::posix_spawn_file_actions_destroy(&actions_); }
    Redirections(const Redirections&) = delete;
    Redirections& operator=(const Redirections&) = delete;

    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

Process_Outcome Run_And_Wait(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds limit, const std::function<void()>& between_waits,
                             const Output_Files& output) {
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
    const Redirections redirections(output);
    const int error_number =
        ::posix_spawnp(&pid, program.c_str(), redirections.get(), nullptr, argv.data(), environ);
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
        if (std::chrono::steady_clock::now() - start >= limit) {
            // It keeps running; whoever waits for it ends with it, so it does not stay a zombie.
            std::thread([pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
                }
            }).detach();
            return outcome;
        }
        if (between_waits) between_waits();
        std::this_thread::sleep_for(wait_step);
    }
}

}  // namespace fw::platform
