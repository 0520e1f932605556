// Starting a program with an argument list and waiting for it, with a small child program.
#include "process.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "file_io.h"

namespace fw::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

const std::string child = FW_TEST_CHILD;

TEST(Run_And_Wait, ReportsTheExitCodeOfAFinishedProgram) {
    // A non-zero code is still a normal end: started and finished hold and error stays empty for 3
    // and 42 just as for 0.
    for (int code : {0, 3, 42}) {
        const auto outcome = Run_And_Wait(child, {"exit", std::to_string(code)}, 10s);
        EXPECT_TRUE(outcome.started) << outcome.error;
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exit_code, code);
        EXPECT_TRUE(outcome.error.empty());
    }
}

TEST(Run_And_Wait, StopsWaitingAtTheLimitAndKeepsCallingBetweenWaits) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    // The child sleeps 1500 ms against a limit of 200 ms, so a wait between the two can only have
    // ended at the limit.
    const auto outcome = Run_And_Wait(child, {"sleep", "1500"}, 200ms, [&] { ++calls; });
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(outcome.started) << outcome.error;
    EXPECT_FALSE(outcome.finished);
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 1500ms) << "the wait must end at the limit, not when the program ends";
    // Two calls within 200 ms need the wait to be cut into slices; a single call before or after
    // one long wait would not pass.
    EXPECT_GE(calls, 2) << "a window waiting here would not repaint";
}

// A program still running at the limit is waited for once it ends, so it does not stay behind as
// a zombie for as long as the configurator runs.
TEST(Run_And_Wait, ProgramLeftRunningIsCollectedWhenItEnds) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no ended process around once its handle is closed";
#else
    // The limit of 20 ms passes while the child still has about 180 ms to sleep, which gives the
    // unfinished outcome this test needs.
    const auto outcome = Run_And_Wait(child, {"sleep", "200"}, 20ms);
    ASSERT_TRUE(outcome.started) << outcome.error;
    ASSERT_FALSE(outcome.finished);
    // The child ends after about 200 ms, so this leaves more than a second for it to be collected
    // in the background.
    std::this_thread::sleep_for(1500ms);
    int status = 0;
    // With WNOHANG, waitpid returns a process id when an ended child is still uncollected, 0 when
    // children are still running and -1 when there are none. The -1 asks about every child of this
    // process, so one left behind by an earlier test would fail here too.
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0) << "an ended child was left for this program to collect";
#endif
}

TEST(Run_And_Wait, MissingProgramIsNotStartedAndSaysWhich) {
    const std::string missing = "framewright-no-such-program-7f3a";
    int calls = 0;
    const auto outcome = Run_And_Wait(missing, {"x"}, 5s, [&] { ++calls; });
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.finished);
    EXPECT_THAT(outcome.error, HasSubstr(missing));
    EXPECT_EQ(calls, 0) << "nothing to wait for";
}

TEST(Run_And_Wait, ArgumentsArriveExactlyAsGiven) {
    // Blanks, quotes and backslashes in every position a command line quoting rule trips over.
    const std::vector<std::string> arguments = {
        R"(\\.\COM3)",
        "FW",
        "",
        R"(C:\Program Files\Framewright\MASTER\sim38104.sim)",
        R"(say "hello")",
        R"(ends with a backslash\)",
        R"(two before a quote\\"x)",
        R"(\\server\share\)",
        "tab\there",
        "'single'",
        "$HOME;echo no-shell|*",
    };
    const auto file = std::filesystem::temp_directory_path() /
                      ("fw_process_args_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    // The child takes the file from argv[2] and writes out what follows from argv[3] on, so
    // neither the mode nor the file name appears among the received arguments.
    std::vector<std::string> call = {"args", path_utf8(file)};
    call.insert(call.end(), arguments.begin(), arguments.end());

    const auto outcome = Run_And_Wait(child, call, 10s);
    ASSERT_TRUE(outcome.started) << outcome.error;
    ASSERT_TRUE(outcome.finished);
    // The child returns 101 when its output stream failed, so 0 is needed before the file can be
    // compared.
    ASSERT_EQ(outcome.exit_code, 0);

    const auto written = read_file(path_utf8(file));
    std::filesystem::remove(file);
    ASSERT_TRUE(written) << written.message();
    std::vector<std::string> received;
    std::string current;
    // NUL ends each argument rather than separating two, so an empty argument survives: the bytes
    // "FW", NUL, NUL give "FW" and then "". No argument can itself contain a NUL, which makes the
    // split unambiguous.
    for (const std::uint8_t c : written.value()) {
        if (c == 0) {
            received.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(c);
        }
    }
    EXPECT_EQ(received, arguments);
}

// Output into files: each stream alone, both into one file in the order written, and a stream left
// alone when its path is empty.
TEST(Run_And_Wait, SendsTheOutputWhereAsked) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("fw_process_output_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::string out = path_utf8(folder / "out"), err = path_utf8(folder / "err"), both = path_utf8(folder / "both");
    // A read failure is turned into text, so the comparison fails and shows the reason instead of
    // stopping the test.
    auto text_of = [](const std::string& path) {
        const auto bytes = read_file(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "(unreadable: " + bytes.message() + ")";
    };
    // The first case must replace this text; if output were appended to an existing file, it would
    // show up in front of "[out][out]".
    write_file_atomic(out, std::string_view("left from before"));

    // The child prints its first text, its second on the error stream, then the first again. For
    // the shared file the two streams must not each keep a write position of their own starting at
    // 0, or "[err]" would land on top of the first "[out]".
    const struct {
        Output_Files files;
        std::string out_text, err_text;
    } cases[] = {
        {{out, err}, "[out][out]", "[err]"},
        {{both, both}, "[out][err][out]", "[out][err][out]"},
        {{out, ""}, "[out][out]", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("out " + c.files.out + ", err " + c.files.err);
        // Cleared before each case, so that after the loop the file can exist only if the last
        // case, whose error path is empty, made it.
        std::filesystem::remove(err);
        const auto outcome = Run_And_Wait(child, {"print", "[out]", "[err]"}, 10s, {}, c.files);
        ASSERT_TRUE(outcome.started) << outcome.error;
        ASSERT_TRUE(outcome.finished);
        EXPECT_EQ(text_of(c.files.out), c.out_text);
        if (!c.files.err.empty()) {
            EXPECT_EQ(text_of(c.files.err), c.err_text);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(err)) << "an empty path makes no file";
    std::filesystem::remove_all(folder);
}

TEST(Run_And_Wait, AnOutputFileThatCannotBeMadeStartsNothing) {
    // The parent folder does not exist, so the file cannot be created, although the program itself
    // would start and exit with 0.
    const std::string nowhere = path_utf8(std::filesystem::temp_directory_path() / "fw-no-such-folder-7f3a" / "out");
    const auto outcome = Run_And_Wait(child, {"exit", "0"}, 5s, {}, {nowhere, ""});
    EXPECT_FALSE(outcome.started);
    EXPECT_THAT(outcome.error, HasSubstr(child));
}

}  // namespace
}  // namespace fw::platform
