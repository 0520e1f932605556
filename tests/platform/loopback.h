#pragma once
// A serial line whose far end sends back every byte it receives, as a loopback plug does. On POSIX
// systems it is a pseudo-terminal echoed by a thread; on Windows it is the COM port named by the
// environment variable FW_TEST_LOOPBACK_PORT (make test-windows maps one to an echoing
// pseudo-terminal of the machine running Wine).
#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "pty_pair.h"

namespace fw::test {

class Loopback {
public:
    // nullptr with `why_not` filled when no loopback line can be had here.
    static std::unique_ptr<Loopback> open(std::string& why_not);
    explicit Loopback(std::string port) : port_(std::move(port)) {}
    explicit Loopback(std::unique_ptr<Pty_Pair> pty);
    ~Loopback();
    Loopback(const Loopback&) = delete;
    Loopback& operator=(const Loopback&) = delete;

    const std::string& port() const { return port_; }

private:
    std::string port_;
    std::unique_ptr<Pty_Pair> pty_;
    std::atomic<bool> stop_{false};
    std::thread echo_;
};

}  // namespace fw::test
