#pragma once
// Programs of the build run as child processes of a test, on POSIX systems: started with a few
// changes to the environment, sent signals by their id, waited for with a limit; and the running
// children of this process that run a given program file.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fw::test {

struct Child_End {
    bool ended = false;      // false: still running at the limit (it was then killed)
    bool by_signal = false;  // killed by a signal instead of returning from main
    int code = -1;           // exit code, or the signal's number
};

class Child {
public:
    // `environment` holds "NAME=VALUE" entries that replace or add to this process's environment;
    // with an `output` file, the child's standard output and error go there.
    Child(const std::string& program, const std::vector<std::string>& arguments,
          const std::vector<std::string>& environment = {}, const std::string& output = {}) {
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const std::string& change : environment) replaced = replaced || change.rfind(name, 0) == 0;
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        for (std::string& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (!output.empty()) {
            ::posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
        }
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        ::posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0) wait(std::chrono::milliseconds(0));
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }

    // Waits until the child has set a handler for `number` (it is then ready to be told to stop);
    // false when it has not within the limit.
    bool wait_catches(int number, std::chrono::milliseconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        do {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("SigCgt:", 0) != 0) continue;
                const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
                if (caught >> (number - 1) & 1U) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < until);
        return false;
    }

    // Waits for the end; a child still running at the limit is killed and reported as not ended.
    Child_End wait(std::chrono::milliseconds limit) {
        Child_End end;
        if (pid_ <= 0) return end;
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                pid_ = -1;
                return end;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        end.ended = true;
        end.by_signal = WIFSIGNALED(status);
        end.code = end.by_signal ? WTERMSIG(status) : WEXITSTATUS(status);
        return end;
    }

private:
    pid_t pid_ = -1;
};

// The children of this process that run `program` (a link to it counts as the program itself).
inline std::vector<pid_t> children_running(const std::string& program) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path wanted = fs::canonical(program, ec);
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (command) state ppid ...: the command may hold blanks and parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        std::istringstream rest(line.substr(close + 1));
        if (!(rest >> state >> ppid) || ppid != ::getpid()) continue;
        if (fs::canonical(fs::read_symlink(entry.path() / "exe", ec), ec) == wanted) found.push_back(std::stoi(name));
    }
    return found;
}

}  // namespace fw::test
