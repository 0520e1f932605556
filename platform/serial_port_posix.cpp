// The serial port on Linux and other POSIX systems, over termios.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "serial_port.h"

namespace fw::platform {
namespace {

constexpr auto write_limit = std::chrono::milliseconds(1000);  // longest wait for a write to leave

std::string reason(int error_number) { return std::strerror(error_number); }

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Pseudo-terminals and some adapters have no modem lines; the kernel then answers one of these.
bool means_not_supported(int error_number) {
    return error_number == ENOTTY || error_number == EINVAL || error_number == ENOTSUP || error_number == EOPNOTSUPP;
}

std::optional<speed_t> speed_of(unsigned baud) {
    switch (baud) {
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return std::nullopt;
    }
}

class Posix_Serial_Port final : public Serial_Transport {
public:
    ~Posix_Serial_Port() override { close(); }

    Port_Result open(const std::string& device_name) override { return open_with(device_name, Serial_Settings{}); }

    Port_Result open_with(const std::string& device_name, const Serial_Settings& line) override {
        std::lock_guard lock(mutex_);
        close_locked();
        if (device_name.empty()) return Port_Result::fail(Port_Status::caller_error, "No serial port named");
        const std::optional<speed_t> speed = speed_of(line.baud);
        if (!speed || (line.stop_bits != 1 && line.stop_bits != 2))
            return Port_Result::fail(Port_Status::caller_error, "Unsupported line settings for " + device_name + ": " + describe(line));

        const int fd = ::open(device_name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return os_failure("Cannot open " + device_name, errno);

        // TIOCEXCL keeps other programs out, but not root; the advisory lock also keeps out a
        // second copy of this program running as root.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error_number = errno;
            ::close(fd);
            if (error_number == EWOULDBLOCK)
                return Port_Result::fail(Port_Status::os_error, "Cannot open " + device_name + ": the port is in use by another program");
            return os_failure("Cannot lock " + device_name, error_number);
        }
        if (::ioctl(fd, TIOCEXCL) != 0) {
            const int error_number = errno;
            ::close(fd);
            return os_failure("Cannot hold " + device_name + " exclusively", error_number);
        }

        termios settings{};
        if (::tcgetattr(fd, &settings) != 0) return fail_and_close(fd, "Cannot read the settings of " + device_name);
        ::cfmakeraw(&settings);
        settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        settings.c_cflag |= CS8 | CLOCAL | CREAD;
        if (line.parity != Parity::none) settings.c_cflag |= PARENB;
        if (line.parity == Parity::odd) settings.c_cflag |= PARODD;
        if (line.stop_bits == 2) settings.c_cflag |= CSTOPB;
        settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        if (::cfsetispeed(&settings, *speed) != 0 || ::cfsetospeed(&settings, *speed) != 0 ||
            ::tcsetattr(fd, TCSANOW, &settings) != 0)
            return fail_and_close(fd, "Cannot set " + device_name + " to " + describe(line));

        fd_ = fd;
        device_ = device_name;
        // The device may wait for DTR; where the line does not exist (a pseudo-terminal) the port is
        // still usable, and raise_dtr() tells a caller who cares.
        (void)raise_dtr_locked();
        return Port_Result::ok();
    }

    void close() override {
        std::lock_guard lock(mutex_);
        close_locked();
    }

    bool is_open() const override {
        std::lock_guard lock(mutex_);
        return fd_ >= 0;
    }

    Port_Result write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return not_open();
        const auto deadline = std::chrono::steady_clock::now() + write_limit;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + sent, bytes.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return os_failure("Cannot write to " + device_, errno);
            pollfd p{fd_, POLLOUT, 0};
            const int wait = remaining_ms(deadline);
            if (wait == 0 || (::poll(&p, 1, wait) == 0 && remaining_ms(deadline) == 0))
                return Port_Result::fail(Port_Status::os_error,
                                         "Writing to " + device_ + " timed out after " + std::to_string(write_limit.count()) +
                                             " ms (" + std::to_string(sent) + " of " + std::to_string(bytes.size()) +
                                             " bytes sent)");
        }
        return Port_Result::ok();
    }

    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0 || buffer.empty()) return 0;
        for (;;) {
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n > 0) return static_cast<std::size_t>(n);
            if (n < 0 && errno == EINTR) continue;
            return 0;  // nothing queued (EAGAIN), or the other side hung up (EIO on a pseudo-terminal)
        }
    }

    std::size_t queued() override {
        std::lock_guard lock(mutex_);
        return queued_locked();
    }

    void purge() override {
        std::lock_guard lock(mutex_);
        if (fd_ >= 0) ::tcflush(fd_, TCIOFLUSH);
    }

    Port_Result raise_dtr() override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return not_open();
        return raise_dtr_locked();
    }

    bool wait_for_input(std::chrono::milliseconds timeout) override {
        std::lock_guard lock(mutex_);
        if (fd_ < 0) return false;
        if (queued_locked() > 0) return true;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            const int r = ::poll(&p, 1, remaining_ms(deadline));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            if (queued_locked() > 0) return true;
            // Hung up (the device restarting) with nothing to read: poll would answer at once,
            // forever. Sleep out the time so a caller waiting in a loop does not spin.
            std::this_thread::sleep_for(deadline - std::chrono::steady_clock::now());
            return queued_locked() > 0;
        }
    }

private:
    void close_locked() {
        if (fd_ < 0) return;
        // The exclusive flag belongs to the terminal, not to this descriptor, and can outlast close()
        // (a USB port still hanging up after the boot command); left set, the reopen by a user who
        // is not root fails with EBUSY.
        ::ioctl(fd_, TIOCNXCL);
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        fd_ = -1;
        device_.clear();
    }

    std::size_t queued_locked() {
        int count = 0;
        if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &count) != 0 || count < 0) return 0;
        return static_cast<std::size_t>(count);
    }

    Port_Result raise_dtr_locked() {
        int bits = TIOCM_DTR;
        if (::ioctl(fd_, TIOCMBIS, &bits) == 0) return Port_Result::ok();
        const int error_number = errno;
        if (means_not_supported(error_number))
            return Port_Result::fail(Port_Status::not_supported, device_ + " has no DTR line: " + reason(error_number));
        return os_failure("Cannot raise DTR on " + device_, error_number);
    }

    Port_Result not_open() const { return Port_Result::fail(Port_Status::caller_error, "The serial port is not open"); }

    static Port_Result os_failure(const std::string& what, int error_number) {
        return Port_Result::fail(Port_Status::os_error, what + ": " + reason(error_number));
    }

    static Port_Result fail_and_close(int fd, const std::string& what) {
        const int error_number = errno;
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return os_failure(what, error_number);
    }

    mutable std::mutex mutex_;
    int fd_ = -1;
    std::string device_;
};

}  // namespace

std::unique_ptr<Serial_Transport> make_serial_port() { return std::make_unique<Posix_Serial_Port>(); }

}  // namespace fw::platform
