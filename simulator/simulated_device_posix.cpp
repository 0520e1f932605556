// The simulated device on a Linux (POSIX) pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include "file_io.h"
#include "paced_line.h"
#include "pseudo_terminal.h"
#include "simulated_device.h"

namespace fw::sim {

namespace {

std::string os_reason() { return std::system_category().message(errno); }

// Setting the descriptor to -1 makes a second call harmless; otherwise it could close a number the
// system has since given to something else.
void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

// What the device's thread and the public methods share. The thread holds a plain pointer to it,
// so it must stay at one address and outlive the thread; stop() joins before it is destroyed. The
// mutex covers the engine alone, and the paced line needs none because it is local to run().
struct Simulated_Device::State {
    explicit State(const Options& o) : options(o), engine(o.identity, o.faults) {}
    ~State() {
        close_fd(wake_read);
        close_fd(wake_write);
    }

    fw::Result open_port();
    void run();
    void send(const std::vector<std::uint8_t>& bytes);

    Options options;
    std::unique_ptr<fw::platform::Pseudo_Terminal> pty;
    int master = -1;     // the device's end of the pseudo-terminal
    int wake_read = -1;  // stop() writes a byte to wake the thread
    int wake_write = -1;
    std::thread thread;

    mutable std::mutex mutex;  // guards the engine: the thread feeds it, callers read it
    Device_Engine engine;
};

fw::Result Simulated_Device::State::open_port() {
    std::string why_not;
    pty = fw::platform::Pseudo_Terminal::create(options.link_path, why_not);
    if (!pty) return fw::Result::fail(why_not);
    master = pty->descriptor();

    int fds[2];
    // Non-blocking, so that the write in stop() cannot hang, and close-on-exec, so that a program
    // started by this process does not inherit the pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return fw::Result::fail("Cannot create a pipe: " + os_reason());
    wake_read = fds[0];
    wake_write = fds[1];
    return fw::Result::ok();
}

// A write may take just part of the bytes, so `done` moves on by what was taken and the rest is
// offered again.
void Simulated_Device::State::send(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Nobody reads and the terminal's buffer is full: a real device's bytes are lost too.
            return;
        }
    }
}

// The thread's loop: let the line and the engine catch up with the clock, send what is due, then
// sleep until the line's next moment, a byte from the host or the wake-up from stop().
void Simulated_Device::State::run() {
    using Clock = Paced_Line::Clock;
    Paced_Line line(options.baud);
    std::vector<std::uint8_t> buffer(4096);
    const Paced_Line::Device device = [this](std::uint8_t b) { return engine.receive(b); };
    for (;;) {
        std::vector<std::uint8_t> due;
        {
            // Held for the engine's work but not for send(), so callers reading the memory or the
            // frames do not wait for terminal output.
            std::lock_guard lock(mutex);
            due = line.step(Clock::now(), device);
        }
        send(due);

        timespec wait{};
        // A null time-out makes ppoll wait without limit, which is right for an idle line: just
        // the host or stop() can bring new work.
        timespec* wait_for = nullptr;
        if (const auto wake = line.next_wake()) {
            // The moment may have passed since next_wake() was asked for, and ppoll refuses a
            // negative time, so the wait is held at zero or more.
            const auto left = std::max(std::chrono::nanoseconds{0},
                                       std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - Clock::now()));
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
            wait_for = &wait;
        }
        pollfd fds[2] = {{master, POLLIN, 0}, {wake_read, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, wait_for, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the host's bytes, so a stop wins over pending input; answers still
        // queued in the line are dropped.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) != 0) {
            for (;;) {
                const ssize_t n = ::read(master, buffer.data(), buffer.size());
                if (n <= 0) break;
                line.host_wrote(std::span(buffer.data(), static_cast<std::size_t>(n)), Clock::now());
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR)) != 0) {
            // Not expected while the far end is held open; do not spin if it happens anyway.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

fw::Expected<std::unique_ptr<Simulated_Device>> Simulated_Device::start(const Options& options) {
    auto state = std::make_unique<State>(options);
    if (fw::Result opened = state->open_port(); !opened) {
        return fw::Expected<std::unique_ptr<Simulated_Device>>::fail(opened.message());
    }
    // Moving the unique_ptr below changes the owner but not the State's address, so the thread's
    // pointer stays good.
    State* s = state.get();
    s->thread = std::thread([s] { s->run(); });
    // The constructor is private, which std::make_unique could not reach, hence the plain new.
    return std::unique_ptr<Simulated_Device>(new Simulated_Device(std::move(state)));
}

Simulated_Device::Simulated_Device(std::unique_ptr<State> state) : state_(std::move(state)) {}

Simulated_Device::~Simulated_Device() { stop(); }

// The order matters: the thread uses `master` until it is joined, so the port is closed after
// that. A second call finds the thread no longer joinable and skips the wake-up.
void Simulated_Device::stop() {
    if (state_->thread.joinable()) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(state_->wake_write, &byte, 1);
        state_->thread.join();
    }
    // Closing our end hangs the port up, as pulling the cable does, and takes the link away.
    if (state_->pty) state_->pty->close();
    state_->master = -1;
}

const std::string& Simulated_Device::port_path() const { return state_->pty->port_path(); }

std::vector<std::uint8_t> Simulated_Device::memory(std::uint32_t address, std::size_t length) const {
    std::lock_guard lock(state_->mutex);
    return state_->engine.memory(address, length);
}

std::vector<std::string> Simulated_Device::frames() const {
    std::lock_guard lock(state_->mutex);
    // The engine hands out a reference, but the return type makes a copy while the lock is held,
    // so the caller's list cannot change as the thread adds frames.
    return state_->engine.frames();
}

bool Simulated_Device::boot_mode() const {
    std::lock_guard lock(state_->mutex);
    return state_->engine.boot_mode();
}

int Simulated_Device::resets() const {
    std::lock_guard lock(state_->mutex);
    return state_->engine.resets();
}

std::optional<std::array<std::uint8_t, device::Checksum_Record_Size>> Simulated_Device::checksum_record() const {
    std::lock_guard lock(state_->mutex);
    return state_->engine.checksum_record();
}

fw::Result Simulated_Device::dump(const std::string& dir) const {
    // Held while the files are written, so that they show the memory at one moment; the device
    // takes in no bytes meanwhile.
    std::lock_guard lock(state_->mutex);
    return write_dump(state_->engine, dir);
}

}  // namespace fw::sim
