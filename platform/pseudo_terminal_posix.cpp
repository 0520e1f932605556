// Pseudo-terminals on Linux and other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "pseudo_terminal.h"

namespace fw::platform {

namespace {

// Reads errno at the moment of the call, so it belongs right after the failed system call, before
// another one overwrites the value.
std::string reason() { return std::strerror(errno); }

// Sets the descriptor to -1 after closing, so a second call does nothing and cannot close a number
// the system has since given to another file.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Raw on the far side before anyone opens it: frames pass byte for byte whatever a host sets.
bool make_raw(int fd) {
    // Starts from the terminal's current settings, so fields not touched here keep their values.
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    // CLOCAL ignores modem lines, which a pseudo-terminal lacks; CREAD lets input through.
    t.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&t, B115200);
    ::cfsetospeed(&t, B115200);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

}  // namespace

struct Pseudo_Terminal::State {
    // Covers the early returns of create(), where no Pseudo_Terminal exists yet to call close().
    // It leaves the link alone, because create() records one only as its last step.
    ~State() {
        close_fd(master);
        close_fd(far_hold);
    }
    void remove_link() {
        if (link.empty()) return;
        std::error_code ec;
        const std::filesystem::path l(link);
        // Only our own link: another run may have taken the name meanwhile.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(l, ec)) &&
            std::filesystem::read_symlink(l, ec) == std::filesystem::path(port))
            std::filesystem::remove(l, ec);
        // Forgetting the name makes later calls do nothing, as when the destructor follows an
        // explicit close().
        link.clear();
    }

    int master = -1;
    // Held open for the terminal's whole life: when the last descriptor of the far end closes,
    // Linux hangs this end up, and a host closes and reopens a port (the updater does after its
    // boot command, as a real USB device re-enumerates).
    int far_hold = -1;
    std::string port;
    std::string link;  // made by us, removed by us
};

std::unique_ptr<Pseudo_Terminal> Pseudo_Terminal::create(const std::string& link_path, std::string& why_not) {
    auto s = std::make_unique<State>();
    s->master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (s->master < 0) {
        why_not = "Cannot open a pseudo-terminal: " + reason();
        return nullptr;
    }
    // Both must succeed before the far end can be opened by its name below.
    if (::grantpt(s->master) != 0 || ::unlockpt(s->master) != 0) {
        why_not = "Cannot unlock the pseudo-terminal: " + reason();
        return nullptr;
    }
    char name[128] = {};
    if (::ptsname_r(s->master, name, sizeof name) != 0) {
        why_not = "Cannot name the pseudo-terminal: " + reason();
        return nullptr;
    }
    s->port = name;
    ::fcntl(s->master, F_SETFD, FD_CLOEXEC);
    // Non-blocking is what lets read() return 0 when nothing is queued and write() fail on a full
    // buffer instead of waiting. The flags already set are read first and kept.
    if (::fcntl(s->master, F_SETFL, ::fcntl(s->master, F_GETFL) | O_NONBLOCK) != 0) {
        why_not = "Cannot set the pseudo-terminal non-blocking: " + reason();
        return nullptr;
    }
    s->far_hold = ::open(s->port.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s->far_hold < 0) {
        why_not = "Cannot open " + s->port + ": " + reason();
        return nullptr;
    }
    if (!make_raw(s->far_hold)) {
        why_not = "Cannot set " + s->port + " raw: " + reason();
        return nullptr;
    }
    if (!link_path.empty()) {
        const std::filesystem::path link(link_path);
        std::error_code ec;
        // symlink_status looks at the link itself, so one whose terminal is gone still counts. An
        // ordinary file of that name is not removed, and create_symlink then fails.
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec)))
            std::filesystem::remove(link, ec);  // left by an earlier run
        std::filesystem::create_symlink(s->port, link, ec);
        if (ec) {
            why_not = "Cannot make the link " + link_path + " to " + s->port + ": " + ec.message();
            return nullptr;
        }
        // Recorded only once the link exists, so remove_link() never acts on a name this object
        // did not create.
        s->link = link_path;
    }
    // The constructor is private, which rules out make_unique here.
    return std::unique_ptr<Pseudo_Terminal>(new Pseudo_Terminal(std::move(s)));
}

Pseudo_Terminal::Pseudo_Terminal(std::unique_ptr<State> state) : state_(std::move(state)) {}

// The State destructor closes descriptors only; close() is needed to remove the link as well.
Pseudo_Terminal::~Pseudo_Terminal() { close(); }

const std::string& Pseudo_Terminal::port_path() const { return state_->port; }
int Pseudo_Terminal::descriptor() const { return state_->master; }

Port_Result Pseudo_Terminal::open(const std::string&) {
    if (is_open()) return Port_Result::ok();
    return Port_Result::fail(Port_Status::caller_error, "The pseudo-terminal " + state_->port + " was closed");
}

// The State object itself stays, so port_path() and the message in open() still work afterwards.
void Pseudo_Terminal::close() {
    close_fd(state_->master);
    close_fd(state_->far_hold);
    state_->remove_link();
}

bool Pseudo_Terminal::is_open() const { return state_->master >= 0; }

Port_Result Pseudo_Terminal::write(std::span<const std::uint8_t> bytes) {
    if (state_->master < 0) return Port_Result::fail(Port_Status::caller_error, "The pseudo-terminal is closed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The system may take only part: of 100 bytes it accepts 60, done becomes 60, and the next
        // turn offers the remaining 40. After a failure the bytes already taken stay sent, and the
        // result does not say how many.
        const ssize_t n = ::write(state_->master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nobody reads and the terminal's buffer is full: a real line's bytes are lost too.
            return Port_Result::fail(Port_Status::os_error, "Cannot write to " + state_->port + ": " + reason());
        }
    }
    return Port_Result::ok();
}

std::size_t Pseudo_Terminal::read(std::span<std::uint8_t> buffer) {
    if (state_->master < 0 || buffer.empty()) return 0;
    for (;;) {
        const ssize_t n = ::read(state_->master, buffer.data(), buffer.size());
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR) continue;
        // Nothing queued and a read error both end here, so 0 does not tell them apart.
        return 0;
    }
}

std::size_t Pseudo_Terminal::queued() {
    int count = 0;
    if (state_->master < 0 || ::ioctl(state_->master, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

void Pseudo_Terminal::purge() {
    if (state_->master >= 0) ::tcflush(state_->master, TCIOFLUSH);
}

Port_Result Pseudo_Terminal::raise_dtr() {
    return Port_Result::fail(Port_Status::not_supported, state_->port + " is a pseudo-terminal: it has no DTR line");
}

bool Pseudo_Terminal::wait_for_input(std::chrono::milliseconds timeout) {
    if (state_->master < 0) return false;
    pollfd p{state_->master, POLLIN, 0};
    const int r = ::poll(&p, 1, static_cast<int>(timeout.count()));
    // Checks POLLIN itself, since poll also returns a positive count for a hang-up or error alone.
    return r > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace fw::platform
