/*
 * Turns the far end of a pseudo-terminal into an echo: a thread collects input for up to 20 ms or
 * 4096 bytes, then sends it back. The destructor stops and joins it before pty_ goes.
 */
#include "loopback.h"

#include <cstdlib>

namespace fw::test {

// port_ is declared before pty_, so the name is read before the pointer is moved from.
Loopback::Loopback(std::unique_ptr<Pty_Pair> pty) : port_(pty->port()), pty_(std::move(pty)) {
    echo_ = std::thread([this] {
        while (!stop_.load()) {
            const auto bytes = pty_->receive(4096, std::chrono::milliseconds(20));
            if (!bytes.empty()) pty_->send(bytes);
        }
    });
}

Loopback::~Loopback() {
    stop_.store(true);
    if (echo_.joinable()) echo_.join();
}

std::unique_ptr<Loopback> Loopback::open(std::string& why_not) {
    std::string pty_why_not;
    if (auto pty = Pty_Pair::open(pty_why_not)) return std::make_unique<Loopback>(std::move(pty));
    const char* port = std::getenv("FW_TEST_LOOPBACK_PORT");
    if (port != nullptr && *port != '\0') return std::make_unique<Loopback>(std::string(port));
    why_not = pty_why_not + ", and FW_TEST_LOOPBACK_PORT names no COM port wired to an echo";
    return nullptr;
}

}  // namespace fw::test
