/*
 * Creates a pseudo-terminal and plays the far end of a serial line through its master, while the
 * port under test opens the slave by its path. open() makes the master non-blocking and hands both
 * descriptors to the object, which owns them until its destructor. send() and receive() therefore
 * wait in poll rather than in write or read. settings() reads back what the port has set on the
 * terminal.
 */
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pty_pair.h"

namespace fw::test {
namespace {

class Posix_Pty_Pair final : public Pty_Pair {
public:
    Posix_Pty_Pair(int master, int slave, std::string path) : master_(master), slave_(slave), path_(std::move(path)) {}
    ~Posix_Pty_Pair() override {
        ::close(slave_);
        ::close(master_);
    }

    const std::string& port() const override { return path_; }

    void send(std::span<const std::uint8_t> bytes) override {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
                // An error other than an interruption or a full buffer ends the send, and the
                // caller is not told that the rest was dropped.
                return;
            } else {
                // The buffer is full or the call was interrupted: wait up to 100 ms for room, then
                // try again from the first unsent byte.
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }

    std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds timeout) override {
        std::vector<std::uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (bytes.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // Leaving here also keeps a negative time from poll, which would take it as no limit
            // at all. The cast cuts off fractions, so less than 1 ms left counts as none.
            if (left.count() <= 0) break;
            pollfd p{master_, POLLIN, 0};
            // A timeout and an interrupted poll both go back to the top, where the time left is
            // worked out afresh.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            std::uint8_t chunk[4096];
            // Never takes more than was asked for: with a count of 5000, a full first chunk of
            // 4096 leaves at most 904 for the next read, and later bytes stay queued.
            const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - bytes.size()));
            if (n > 0) bytes.insert(bytes.end(), chunk, chunk + n);
        }
        return bytes;
    }

    std::optional<Line_Settings> settings() const override {
        // The master and the slave share one set of terminal settings.
        termios t{};
        if (::tcgetattr(slave_, &t) != 0) return std::nullopt;
        Line_Settings s;
        const speed_t speed = ::cfgetospeed(&t);
        // baud stays 0 when the two directions differ or the speed is not in the table.
        if (speed == ::cfgetispeed(&t)) {
            const std::pair<speed_t, unsigned> rates[] = {{B1200, 1200U},  {B2400, 2400U},   {B4800, 4800U},
                                                          {B9600, 9600U},  {B19200, 19200U}, {B38400, 38400U},
                                                          {B57600, 57600U}, {B115200, 115200U}};
            for (const auto& [code, rate] : rates) {
                if (speed == code) s.baud = rate;
            }
        }
        // CSIZE is a mask over a multi-bit field, so the sizes are compared whole; 0 stands for
        // anything but 7 or 8 bits.
        s.data_bits = (t.c_cflag & CSIZE) == CS8 ? 8U : (t.c_cflag & CSIZE) == CS7 ? 7U : 0U;
        s.parity = (t.c_cflag & PARENB) != 0;
        s.two_stop_bits = (t.c_cflag & CSTOPB) != 0;
        s.hardware_flow = (t.c_cflag & CRTSCTS) != 0;
        s.software_flow = (t.c_iflag & (IXON | IXOFF)) != 0;
        s.local_and_read = (t.c_cflag & CLOCAL) != 0 && (t.c_cflag & CREAD) != 0;
        s.raw = (t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP)) == 0 &&
                (t.c_oflag & OPOST) == 0;
        return s;
    }

private:
    int master_;
    int slave_;  // held open so the far end never sees a hang-up between the port's close and reopen
    std::string path_;
};

}  // namespace

std::unique_ptr<Pty_Pair> Pty_Pair::open(std::string& why_not) {
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        why_not = std::string("openpty failed: ") + std::strerror(errno);
        return nullptr;
    }
    // The slave starts cooked (echo, CR/LF translation): only the port under test may change that,
    // so nothing is set here. Settings asked through the master would reach the slave as well.
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    return std::make_unique<Posix_Pty_Pair>(master, slave, name);
}

bool running_under_wine() { return false; }

}  // namespace fw::test
