// What a crash-safe write asks of a POSIX system, seen from the calls it makes: the file's bytes
// reach the disk before the rename, the rename reaches it before the write reports success. A
// power cut cannot be staged in a test, so this program stands between the writer and the C
// library: its own fsync and rename record each call and pass it on.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/temp_folder.h"
#include "file_io.h"

namespace {

std::mutex calls_mutex;
std::vector<std::string> calls;

void record(std::string call) {
    std::lock_guard lock(calls_mutex);
    calls.push_back(std::move(call));
}

std::string path_of(int fd) {
    char link[PATH_MAX] = {};
    const ssize_t n = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<std::size_t>(n)) : "fd " + std::to_string(fd);
}

template <class Function>
Function next_in_line(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
    record("fsync " + path_of(fd));
    static const auto real = next_in_line<int (*)(int)>("fsync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    record(std::string("rename ") + from + " -> " + to);
    static const auto real = next_in_line<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

namespace {

namespace fs = std::filesystem;

// The calls about files in `folder`, with the folder written as "." and temporary names as "TMP".
std::vector<std::string> calls_in(const fs::path& folder) {
    const std::string base = fs::canonical(folder).string();
    std::vector<std::string> out;
    std::lock_guard lock(calls_mutex);
    for (std::string c : calls) {
        if (c.find(base) == std::string::npos) continue;
        for (std::size_t at; (at = c.find(base)) != std::string::npos;) c.replace(at, base.size(), ".");
        for (std::size_t at; (at = c.find(".tmp")) != std::string::npos;) {
            const std::size_t end = c.find_first_of(" ", at);
            c.replace(at, (end == std::string::npos ? c.size() : end) - at, "<TMP>");
        }
        out.push_back(c);
    }
    return out;
}

TEST(PowerSafeWrite, FileIsOnTheDiskBeforeItsRenameAndTheRenameBeforeSuccess) {
    const fw::test::Temp_Folder dir;
    const std::string file = fs::canonical(dir.path()).string() + "/ParGen.xml";
    ASSERT_TRUE(fw::write_file_atomic(file, std::string_view("<GeneralParameter/>")));
    EXPECT_EQ(calls_in(dir.path()), (std::vector<std::string>{"fsync ./ParGen.xml<TMP>",
                                                              "rename ./ParGen.xml<TMP> -> ./ParGen.xml", "fsync ."}));
}

TEST(PowerSafeWrite, WriteThatFailsKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    // A limit on the size of files fails the write itself as a full disk does, for root as well.
    const fw::test::Temp_Folder dir;
    const std::string file = dir.write("bank.bin", "previous image");
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const fw::Result r = fw::write_file_atomic(file, std::string(83968, 'B'));
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);

    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find(file + ": write failed"), std::string::npos) << r.message();
    EXPECT_EQ(fw::test::read_bytes(file), "previous image");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
