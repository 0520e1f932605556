// framewright simulate-device as a script uses it: read the port from the first line, talk to it,
// stop it with SIGINT, compare the dump with what was sent.
#include <gtest/gtest.h>

#ifdef _WIN32

// Starts the built tool as a child process and plays the host on the pseudo-terminal it serves,
// while its standard output is read through a pipe. Running_Tool owns the child and the pipe's
// read end. Each device case takes the terminal's path from the first output line, sends the boot
// text, then waits for the next output line before it sends frames. A signal ends the child, and
// its exit code, answers and dump files are compared with what was sent. On Windows this skipped
// case is all that is built.
TEST(SimulateCommand, NeedsAPseudoTerminal) {
    GTEST_SKIP() << "the simulated device lives on a pseudo-terminal, which Windows does not have; these cases run on Linux";
}

#else

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_io.h"
#include "frame_text.h"
#include "host_port.h"
#include "temp_folder.h"
#include "../support/tool_run.h"

namespace {

using namespace std::chrono_literals;
using namespace fw::sim::test;

const std::string tool = fw::test::framewright_path();

// The tool running with its standard output on a pipe.
class Running_Tool {
public:
    // Takes the arguments by value because execv wants pointers to writable characters, and these
    // point into the strings themselves. They stay valid until the new program replaces the
    // child's memory.
    explicit Running_Tool(std::vector<std::string> args) {
        int out[2];
        // Without a pipe both members stay -1, so the destructor has nothing to kill or close and
        // line() returns an empty string.
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // The tool's error text is dropped; the cases judge it by standard output and exit
            // code.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::close(out[0]);
            std::vector<char*> argv{const_cast<char*>(tool.c_str())};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(tool.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The write end was closed just above, which leaves it to the child: once the child exits,
        // read() reports the end instead of blocking for good.
        out_ = out[0];
    }
    ~Running_Tool() {
        // A child that was already waited for must not be signalled, since the system may have
        // given its id to another process.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
    }

    // One line of standard output (blocking; the tool prints its port at once).
    std::string line() {
        // Reads byte by byte so that nothing behind the line end is swallowed and the next call
        // starts at the next line. If the tool exits, what came so far is returned.
        std::string s;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n') s += c;
        return s;
    }

    // Sends the signal and waits for the exit; the exit code, or -1 when it did not end by itself.
    int stop_with(int signal) {
        ::kill(pid_, signal);
        // A tool that dies of the signal itself gives -1, so an exit code of 0 shows that it
        // caught the signal and ended normally.
        return wait_exit(5s);
    }

    // Polls every 10 ms because waitpid has no time limit of its own. At the limit exited_ stays
    // false, which leaves the kill to the destructor.
    int wait_exit(std::chrono::milliseconds limit) {
        int status = 0;
        for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    bool exited_ = false;
};

// A file that cannot be read gives an empty vector, so it shows up as a wrong size or content in
// the comparison.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& p) {
    auto r = fw::read_file(p.string());
    return r ? r.value() : std::vector<std::uint8_t>{};
}

TEST(SimulateCommand, PrintsThePortServesAnUpdateAndDumpsOnSigint) {
    const fw::test::Temp_Folder dir_folder;
    const std::filesystem::path& dir = dir_folder.path();
    const std::string link = (dir / "ttySIM").string();

    Running_Tool sim({"simulate-device", "--baud", "0", "--link", link, "--dump", (dir / "dump").string(),
                      "--identity", "0x00038105"});
    const std::string path = sim.line();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << "first line: " << path;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), path);

    {
        // Opened through the link, not the printed path, which shows that the link leads to a
        // working terminal. The scope closes it before the second port opens.
        Host_Port app(link);
        ASSERT_TRUE(app.is_open());
        ASSERT_TRUE(app.write(boot_text));
    }
    // Blocks until the tool has taken the boot text, so no frame is sent too early.
    EXPECT_EQ(sim.line(), "Boot loader running");
    Host_Port port(path);
    ASSERT_TRUE(port.is_open());
    // Two digits 00, address 078000, command 03 and length 0080, a read of 128 bytes. The answer
    // is 256 data digits and 2 checksum digits, 258 in all.
    ASSERT_TRUE(port.write("00078000030080\r"));
    EXPECT_EQ(port.read(258, 2s).substr(0, 8), "00038105") << "--identity";
    const auto block = pattern(42);
    ASSERT_TRUE(port.write(data_frame(0x008000, 0x02, block)));
    EXPECT_EQ(port.read(6, 2s), ok_text);
    ASSERT_TRUE(port.write(read_frame(0x008000)));
    EXPECT_EQ(port.read(258, 2s), read_answer(block));
    // Three 32-bit words, least significant byte first: 0x00008000, 0x00008080 (the end of the one
    // block written) and 1.
    const std::vector<std::uint8_t> record{0x00, 0x80, 0x00, 0x00, 0x80, 0x80, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    ASSERT_TRUE(port.write(data_frame(0x078100, 0x0B, record)));
    EXPECT_EQ(port.read(6, 2s), ok_text);

    EXPECT_EQ(sim.stop_with(SIGINT), 0);
    const auto firmware = file_bytes(dir / "dump" / "firmware.bin");
    // Must hold before the first 128 bytes are taken from the vector.
    ASSERT_EQ(firmware.size(), 0x1C000u);
    EXPECT_EQ(std::vector<std::uint8_t>(firmware.begin(), firmware.begin() + 128), block);
    EXPECT_EQ(file_bytes(dir / "dump" / "bank.bin").size(), 83968u + 128u);
    EXPECT_EQ(file_bytes(dir / "dump" / "checksum_record.bin"), record);
    // Looks at the link itself. Plain exists() follows it and would also say false for a link left
    // behind whose terminal is gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "link removed at exit";
}

TEST(SimulateCommand, DumpsAtEveryRestartAndStopsOnSigterm) {
    const fw::test::Temp_Folder temp_folder;
    const std::filesystem::path& temp = temp_folder.path();
    const auto dir = temp / "dump";  // made by the tool
    Running_Tool sim({"simulate-device", "--baud", "0", "--dump", dir.string()});
    const std::string path = sim.line();
    {
        Host_Port app(path);
        ASSERT_TRUE(app.write(boot_text));
    }
    EXPECT_EQ(sim.line(), "Boot loader running");
    Host_Port port(path);
    const auto block = pattern(9);
    ASSERT_TRUE(port.write(data_frame(0x054000, 0x02, block)));
    EXPECT_EQ(port.read(6, 2s), ok_text);
    ASSERT_TRUE(port.write(reset_text));
    EXPECT_EQ(sim.line(), "Device restarted (1)");
    EXPECT_EQ(sim.line(), "Memory written to " + dir.string());
    // The tool is still running here; the "Memory written" line read just before tells that the
    // dump is complete. Address 0x054000 is the first byte of bank.bin.
    const auto bank = file_bytes(dir / "bank.bin");
    ASSERT_GE(bank.size(), 128u);
    EXPECT_EQ(std::vector<std::uint8_t>(bank.begin(), bank.begin() + 128), block) << "written before the exit";
    EXPECT_EQ(sim.stop_with(SIGTERM), 0);
}

// Each fault option reaches the device: a block write at 0x008000, then its read-back.
struct Fault_Case {
    std::vector<std::string> option;
    bool write_answered;
    // What the read-back should look like: unchanged, changed data with a checksum that fits it,
    // right data with a wrong checksum, or no answer.
    enum class Read { intact, wrong_byte_consistent, bad_checksum, none } read;
};

TEST(SimulateCommand, FaultOptionsActOnTheLine) {
    using R = Fault_Case::Read;
    // Addresses count as hexadecimal with or without 0x. The fault at 0x8080 must leave the block
    // at 0x8000 alone, and a device silent after 1 answer spends it on the write.
    const Fault_Case cases[] = {
        {{"--drop-answer-at", "8000"}, false, R::intact},
        {{"--drop-answer-at", "0x8080"}, true, R::intact},
        {{"--corrupt-read-at", "0x008000"}, true, R::wrong_byte_consistent},
        {{"--bad-checksum-at", "8000"}, true, R::bad_checksum},
        {{"--silent-after", "1"}, true, R::none},
    };
    const auto block = pattern(77);
    const std::string good = read_answer(block);
    for (const Fault_Case& c : cases) {
        SCOPED_TRACE(c.option[0] + " " + c.option[1]);
        std::vector<std::string> args{"simulate-device", "--baud", "0"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        Running_Tool sim(args);
        const std::string path = sim.line();
        {
            Host_Port app(path);
            ASSERT_TRUE(app.write(boot_text));
        }
        EXPECT_EQ(sim.line(), "Boot loader running");
        Host_Port port(path);
        ASSERT_TRUE(port.write(data_frame(0x008000, 0x02, block)));
        if (c.write_answered) EXPECT_EQ(port.read(6, 2s), ok_text);
        else EXPECT_EQ(port.read_until_quiet(200ms), "");
        // Sent even when the write went unanswered: the intact read-back shows that only the
        // answer was lost and the block was stored.
        ASSERT_TRUE(port.write(read_frame(0x008000)));
        const std::string answer = c.read == R::none ? port.read_until_quiet(200ms) : port.read(258, 2s);
        switch (c.read) {
        case R::intact: EXPECT_EQ(answer, good); break;
        case R::none: EXPECT_EQ(answer, ""); break;
        case R::bad_checksum:
            EXPECT_EQ(answer.substr(0, 256), good.substr(0, 256));
            EXPECT_NE(answer.substr(256), good.substr(256));
            break;
        case R::wrong_byte_consistent: {
            // Stops here on a short answer, because substr and stoul below would throw.
            ASSERT_EQ(answer.size(), 258u);
            EXPECT_NE(answer, good);
            std::vector<std::uint8_t> data;
            for (std::size_t i = 0; i < 256; i += 2)
                data.push_back(static_cast<std::uint8_t>(std::stoul(answer.substr(i, 2), nullptr, 16)));
            // The checksum sent must be the XOR of the changed data, so the checksum alone cannot
            // reveal the wrong byte.
            EXPECT_EQ(answer.substr(256), hex({xor_of(data)}));
            break;
        }
        }
        EXPECT_EQ(sim.stop_with(SIGINT), 0);
    }
}

TEST(SimulateCommand, BadArgumentsExitWithTwo) {
    // Covers text without hex digits, nine digits where a 32-bit word holds eight, a stray G after
    // a valid start, a baud rate in words, a negative count and an unknown option.
    const std::vector<std::vector<std::string>> cases{
        {"simulate-device", "--identity", "xyz"},
        {"simulate-device", "--identity", "123456789"},
        {"simulate-device", "--drop-answer-at", "0x8G00"},
        {"simulate-device", "--baud", "fast"},
        {"simulate-device", "--silent-after", "-1"},
        {"simulate-device", "--no-such-option"},
    };
    for (const auto& args : cases) {
        Running_Tool sim(args);
        // An accepted argument would leave the tool serving, and the wait would give -1 after 5 s.
        // The last case has no third element, hence the size check.
        EXPECT_EQ(sim.wait_exit(5s), 2) << args[1] << " " << (args.size() > 2 ? args[2] : "");
    }
}

}  // namespace

#endif
