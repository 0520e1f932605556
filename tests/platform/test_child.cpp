// A small program the process tests start: it exits with a given code, sleeps, or writes the
// arguments it received to a file, so the test can see them exactly as they arrived.
//   test_child exit N
//   test_child sleep MILLISECONDS
//   test_child args FILE ARG...   (each ARG followed by a NUL byte)
//   test_child print OUT ERR      (OUT on standard output, ERR on standard error, OUT again)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) return 100;
    const std::string mode = argv[1];
    if (mode == "exit") return std::atoi(argv[2]);
    if (mode == "sleep") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "args") {
        std::ofstream out(argv[2], std::ios::binary);
        for (int i = 3; i < argc; ++i) out << argv[i] << '\0';
        return out ? 0 : 101;
    }
    if (mode == "print" && argc >= 4) {
        // Flushed one by one, so that both streams into one file keep this order.
        for (const auto& [text, stream] : {std::pair{argv[2], stdout}, {argv[3], stderr}, {argv[2], stdout}}) {
            std::fputs(text, stream);
            std::fflush(stream);
        }
        return 0;
    }
    return 102;
}
