/*
 * Opens the device's terminal as a host program would and moves raw bytes over it, waiting in poll
 * rather than in read or write. The descriptor is the only state: it is negative after a failed
 * open or a close, and reading, writing and the hang-up check need it open. Reads return what has
 * come when time runs out, so callers judge the result by its content.
 */
#include "host_port.h"

#ifndef _WIN32  // the far end of a pseudo-terminal, which Windows does not have

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace fw::sim::test {

Host_Port::Host_Port(const std::string& path) {
    // O_NOCTTY keeps the port from becoming the process's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(fd_, TCSANOW, &t);
    ::ioctl(fd_, TIOCEXCL);
}

Host_Port::~Host_Port() { close(); }

void Host_Port::close() {
    if (fd_ < 0) return;
    ::ioctl(fd_, TIOCNXCL);  // or a reopen by a user who is not root fails
    ::close(fd_);
    fd_ = -1;
}

bool Host_Port::write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from done.
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

std::string Host_Port::read(std::size_t count, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so bytes that trickle in do not extend the limit.
    const auto end = Clock::now() + limit;
    std::string got;
    char buf[512];
    while (got.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        // Never asks for more than is missing, which leaves later bytes for the next read.
        const ssize_t n = ::read(fd_, buf, std::min(sizeof buf, count - got.size()));
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR)) break;
    }
    return got;
}

std::string Host_Port::read_until_quiet(std::chrono::milliseconds quiet) {
    std::string got;
    char buf[512];
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // The quiet time starts afresh after each chunk.
        if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return got;
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n <= 0) return got;
        got.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace fw::sim::test

namespace fw::sim::test {

bool Host_Port::hung_up() {
    pollfd p{fd_, POLLIN, 0};
    // POLLHUP is reported without being asked for.
    return ::poll(&p, 1, 200) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace fw::sim::test

#endif
