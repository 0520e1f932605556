// `framewright update` as a process: bad arguments, and Ctrl-C in the middle of a transfer against
// the paced simulator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/temp_folder.h"
#include "../support/tool_run.h"

#ifndef _WIN32  // the Ctrl-C case: POSIX processes and signals, the simulated device
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "simulated_device.h"
#endif

namespace {

TEST(UpdateProcess, BadArgumentsExitWithTwo) {
    // In order: no arguments, the bank file left out, an unknown token FX, and well-formed tokens
    // that request no write.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"COM3", "FW", "NO", "NO", "NO", "fw.bin"},
        {"COM3", "FX", "NO", "NO", "NO", "fw.bin", "bank.bin"},
        {"COM3", "NO", "FR", "NO", "PR", "fw.bin", "bank.bin"},
    };
    // Taken by value because "update" is inserted in front of the arguments.
    for (auto args : cases) {
        args.insert(args.begin(), "update");
        const fw::test::Tool_Run r = fw::test::run_framewright(args, fw::test::Streams::together);
        EXPECT_EQ(r.exit_code, 2) << r.out;
        EXPECT_FALSE(r.out.empty());
    }
}

}  // namespace

#ifdef _WIN32

// Has the same name as the POSIX test, so the case is listed as skipped on Windows instead of
// being absent.
TEST(UpdateProcess, CtrlCStopsTheTransferAndReleasesThePort) {
    GTEST_SKIP() << "needs the simulated device, which lives on a pseudo-terminal, and a signal sent to the "
                    "tool: neither exists on Windows";
}

#else

namespace {

using namespace std::chrono_literals;

// The pid stays -1 when the pipe or the fork fails, which the caller checks before using the
// child. finish() reaps the process and closes out.
struct Child {
    pid_t pid = -1;
    int out = -1;  // stdout and stderr of the child
};

Child start(std::vector<std::string> args) {
    args.insert(args.begin(), {fw::test::framewright_path(), "update"});
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        std::vector<char*> argv;
        // The pointers refer to the strings inside args, so the loop must go by reference;
        // pointers into copies would dangle before execv.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves out the exit handlers and buffered output
        // that the fork copied from the test process.
        _exit(127);
    }
    close(fds[1]);
    // With a blocking pipe, drain() would hang while the child is silent and finish() could not
    // keep its time limit.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    return {pid, fds[0]};
}

// Takes what is there now and returns: read gives -1 when the pipe is empty and 0 once its writers
// have closed it.
void drain(const Child& c, std::string& text) {
    char buffer[4096];
    for (ssize_t n; (n = read(c.out, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
}

// Waits for the child to end within `limit`; -1 when it did not (it is then killed).
int finish(const Child& c, std::string& text, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(c.pid, &status, WNOHANG) == 0) {
        // Emptied while waiting, because a child blocked on a full pipe would never end.
        drain(c, text);
        if (std::chrono::steady_clock::now() > until) {
            kill(c.pid, SIGKILL);
            // Reaps the killed child so that no zombie remains.
            waitpid(c.pid, &status, 0);
            close(c.out);
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    // Picks up what the child wrote between the last drain and its end.
    drain(c, text);
    close(c.out);
    // -2 means a signal ended the child. An unhandled Ctrl-C would give that, so the 1 expected
    // below shows that the tool caught it and exited by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(UpdateProcess, CtrlCStopsTheTransferAndReleasesThePort) {
    fw::sim::Options options;
    options.baud = 115200;
    auto device = fw::sim::Simulated_Device::start(options);
    ASSERT_TRUE(device) << device.message();
    const fw::test::Temp_Folder folder;
    const std::string file = folder.write("firmware.sim", std::string(128 * 400, 'x'));

    // unused.bin is never created: the project tokens are both NO, but the argument must still be
    // there.
    const Child child = start({device.value()->port_path(), "fw", "NO", "NO", "NO", file, "unused.bin"});
    ASSERT_GT(child.pid, 0);
    std::string text;
    // Waits up to 20 s (2000 times 10 ms) for the fourth frame, so the signal arrives after the
    // exchange has begun.
    for (int i = 0; i < 2000 && device.value()->frames().size() < 4; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_GE(device.value()->frames().size(), 4u) << "the transfer never started";
    kill(child.pid, SIGINT);
    // Half the ten seconds the whole transfer takes: a transfer that goes on is not waited for.
    const int code = finish(child, text, 5s);
    EXPECT_EQ(code, 1) << text;
    EXPECT_NE(text.find("INIT: OK"), std::string::npos) << text;
    EXPECT_NE(text.find("FIRMWARE: Write in Progress..."), std::string::npos) << text;
    EXPECT_NE(text.find("stopped"), std::string::npos) << text;
    // The interrupted tool must not have reset the device.
    EXPECT_EQ(device.value()->resets(), 0);
}

}  // namespace

#endif
