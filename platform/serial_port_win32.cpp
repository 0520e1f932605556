// The serial port on Windows: a COM device opened exclusively, used with overlapped reads and writes.
//
// Waiting for input is an overlapped read of one byte under a total time-out only: the driver
// completes it the moment a byte arrives, so an answer is seen as it comes (an event, where a
// WaitCommEvent under Wine is a loop that looks every millisecond). The byte it takes is kept here,
// ahead of the driver's queue, until the caller reads it; a wait that runs out leaves the read
// pending for the next wait, so nothing is cancelled between the polls of an answer.
#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "serial_port.h"
#include "win32_text.h"

#include <windows.h>  // last: it must not change how the C++ headers above are read
#include <timeapi.h>

namespace fw::platform {
namespace {

constexpr DWORD input_queue = 4096;               // driver's receive queue
constexpr DWORD output_queue = 2048;              // driver's transmit queue
constexpr WORD flow_limit = input_queue / 4;      // XON/XOFF limits, unused while flow control is off
constexpr auto write_limit = std::chrono::milliseconds(1000);  // longest wait for a write to leave
constexpr auto queue_poll_step = std::chrono::milliseconds(1);   // used where the waiting read is refused
constexpr DWORD cancel_limit_ms = 500;  // longest wait for a cancelled operation to be over
// A waiting read with no byte ends by itself after this long and is started again by the next wait;
// the limit only keeps a read from being pending for ever.
constexpr DWORD waiting_read_limit_ms = 1000;

DWORD remaining_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

// The block of one overlapped operation, on the heap: a driver whose device was pulled out may never
// complete an operation, even a cancelled one, and then writes into the block whenever it likes. Such
// a block is left to it (a few bytes lost once) instead of being freed, or waited for, for ever.
struct Pending {
    OVERLAPPED ov{};
    std::array<std::uint8_t, 1> data{};  // a waiting read's byte
};

// A manual-reset event for one kind of overlapped operation, created once per port object.
class Event {
public:
    Event() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (handle_ != nullptr) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }
    // A new event in place of this one. The system holds an operation's event by reference, so one
    // left to a driver keeps its event, and may still set it, while later operations use the new.
    void renew() {
        if (handle_ != nullptr) CloseHandle(handle_);
        handle_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }

private:
    HANDLE handle_;
};

class Win32_Serial_Port final : public Serial_Transport {
public:
    ~Win32_Serial_Port() override { close(); }

    Port_Result open(const std::string& device_name) override { return open_with(device_name, Serial_Settings{}); }

    Port_Result open_with(const std::string& device_name, const Serial_Settings& line) override {
        std::lock_guard lock(mutex_);
        close_locked();
        if (device_name.empty()) return Port_Result::fail(Port_Status::caller_error, "No serial port named");
        if (line.baud == 0 || (line.stop_bits != 1 && line.stop_bits != 2))
            return Port_Result::fail(Port_Status::caller_error, "Unsupported line settings for " + device_name + ": " + describe(line));

        // No sharing: while this program holds the port, another open gets "access denied".
        HANDLE h = CreateFileW(win32::wide(device_name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) return os_failure("Cannot open " + device_name, GetLastError());

        // The queue sizes are a request the driver may round or ignore; a refusal is no reason to fail.
        SetupComm(h, input_queue, output_queue);

        // Start from the driver's block so the XON/XOFF characters stay valid (equal ones are refused),
        // then set binary mode alone: no parity check, no handshake, no character replacement.
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(h, &dcb)) return fail_and_close(h, "Cannot read the settings of " + device_name);
        dcb.BaudRate = line.baud;  // CBR_ values are the rates themselves
        dcb.ByteSize = 8;
        dcb.Parity = line.parity == Parity::odd ? ODDPARITY : line.parity == Parity::even ? EVENPARITY : NOPARITY;
        dcb.StopBits = line.stop_bits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_DISABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
        dcb.fAbortOnError = FALSE;
        dcb.XonLim = flow_limit;
        dcb.XoffLim = flow_limit;
        if (!SetCommState(h, &dcb)) return fail_and_close(h, "Cannot set " + device_name + " to " + describe(line));

        // A read ends when it has all it asked for, or with what it has after the total constant: a
        // read of what is queued (never more than the driver counts) returns at once, the waiting
        // read of one byte at the first byte that arrives.
        // (ReadIntervalTimeout = MAXDWORD with a total would say "any bytes", but Wine takes the
        // interval literally and holds the read.) Writes are bounded by our own wait.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadTotalTimeoutConstant = waiting_read_limit_ms;
        if (!SetCommTimeouts(h, &timeouts)) return fail_and_close(h, "Cannot set the time-outs of " + device_name);

        handle_ = h;
        device_ = device_name;
        // The link's pauses are timed waits; at the system's default timer step (15.6 ms) each would
        // end up to a step late. A millisecond step while the port is open keeps them on time.
        fine_timer_ = timeBeginPeriod(1) == TIMERR_NOERROR;
        // The device may wait for DTR; a driver without the line (Wine on a pseudo-terminal) still
        // carries the data, and raise_dtr() tells a caller who cares.
        (void)raise_dtr_locked();
        return Port_Result::ok();
    }

    void close() override {
        std::lock_guard lock(mutex_);
        close_locked();
    }

    bool is_open() const override {
        std::lock_guard lock(mutex_);
        return handle_ != INVALID_HANDLE_VALUE;
    }

    Port_Result write(std::span<const std::uint8_t> bytes) override {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE) return not_open();
        const auto deadline = std::chrono::steady_clock::now() + write_limit;
        std::size_t sent = 0;
        if (abandoned_) return gone();
        while (sent < bytes.size()) {
            auto pending = std::make_unique<Pending>();
            OVERLAPPED& ov = pending->ov;
            ov.hEvent = write_event_.get();
            ResetEvent(ov.hEvent);
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - sent, 1U << 30));
            DWORD written = 0;
            if (!WriteFile(handle_, bytes.data() + sent, chunk, &written, &ov)) {
                const DWORD error = GetLastError();
                if (error != ERROR_IO_PENDING) return os_failure("Cannot write to " + device_, error);
                if (WaitForSingleObject(ov.hEvent, remaining_ms(deadline)) != WAIT_OBJECT_0) {
                    if (!cancel(pending, written)) return gone();
                    sent += written;
                    return Port_Result::fail(Port_Status::os_error,
                                             "Writing to " + device_ + " timed out after " +
                                                 std::to_string(write_limit.count()) + " ms (" + std::to_string(sent) +
                                                 " of " + std::to_string(bytes.size()) + " bytes sent)");
                }
                if (!GetOverlappedResult(handle_, &ov, &written, FALSE))
                    return os_failure("Cannot write to " + device_, GetLastError());
            }
            sent += written;
            if (written == 0 && remaining_ms(deadline) == 0)
                return Port_Result::fail(Port_Status::os_error, "Writing to " + device_ + " timed out");
        }
        return Port_Result::ok();
    }

    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE || buffer.empty()) return 0;
        take_waiting_read();
        std::size_t got = std::min(ahead_.size(), buffer.size());
        std::copy_n(ahead_.begin(), got, buffer.begin());
        ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(got));
        // While a waiting read is pending the driver's queue is empty (the read would have taken the
        // first byte), and a second read must not pass it: its bytes come first.
        if (got < buffer.size() && !waiting_) got += read_queued(buffer.subspan(got));
        return got;
    }

    std::size_t queued() override {
        std::lock_guard lock(mutex_);
        return queued_locked();
    }

    void purge() override {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE) return;
        // The abort ends a pending waiting read too; what it took is dropped with the rest.
        PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
        end_waiting_read();
        ahead_.clear();
    }

    Port_Result raise_dtr() override {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE) return not_open();
        return raise_dtr_locked();
    }

    bool wait_for_input(std::chrono::milliseconds timeout) override {
        std::lock_guard lock(mutex_);
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        if (queued_locked() > 0) return true;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        if (abandoned_) {
            // The device is gone: nothing will come. Sleep out the time so a caller waiting in a
            // loop does not spin.
            std::this_thread::sleep_for(timeout);
            return false;
        }
        for (;;) {
            if (!waiting_) {
                if (!start_waiting_read()) break;  // refused
                if (!waiting_) {
                    if (!ahead_.empty()) return true;
                    break;  // ended at once with nothing: this driver does not wait
                }
            }
            if (WaitForSingleObject(waiting_->ov.hEvent, remaining_ms(deadline)) != WAIT_OBJECT_0) return false;
            const bool failed = !take_waiting_read();
            if (!ahead_.empty()) return true;
            // Ended empty by its own limit: start another while time is left. An error: the driver
            // refuses reads, so no use starting another at once.
            if (failed || remaining_ms(deadline) == 0) break;
        }
        // No waiting read: look at the queue in short steps instead.
        while (queued_locked() == 0 && remaining_ms(deadline) > 0) std::this_thread::sleep_for(queue_poll_step);
        return queued_locked() > 0;
    }

private:
    // Starts the read that waits for the next byte. False when the driver refuses it. A read that
    // ends at once leaves its byte in `ahead_` and nothing pending.
    bool start_waiting_read() {
        auto pending = std::make_unique<Pending>();
        OVERLAPPED& ov = pending->ov;
        ov.hEvent = wait_event_.get();
        ResetEvent(ov.hEvent);
        DWORD got = 0;
        if (ReadFile(handle_, pending->data.data(), static_cast<DWORD>(pending->data.size()), &got, &ov)) {
            ahead_.insert(ahead_.end(), pending->data.begin(), pending->data.begin() + got);
            return true;
        }
        if (GetLastError() != ERROR_IO_PENDING) return false;
        waiting_ = std::move(pending);
        return true;
    }

    // Takes the bytes of a waiting read that has ended. False when it ended in an error.
    bool take_waiting_read() {
        if (!waiting_ || WaitForSingleObject(waiting_->ov.hEvent, 0) != WAIT_OBJECT_0) return true;
        DWORD got = 0;
        const bool ok = GetOverlappedResult(handle_, &waiting_->ov, &got, FALSE) != FALSE;
        ahead_.insert(ahead_.end(), waiting_->data.begin(), waiting_->data.begin() + got);
        waiting_.reset();
        return ok;
    }

    // Ends a waiting read (cancelled where still pending) and drops what it took.
    void end_waiting_read() {
        if (!waiting_) return;
        DWORD ignored = 0;
        if (cancel(waiting_, ignored)) waiting_.reset();
    }

    // Reads what the driver has queued, never waiting.
    std::size_t read_queued(std::span<std::uint8_t> buffer) {
        const std::size_t available = driver_queued();
        if (available == 0 || abandoned_) return 0;
        // The driver reads into this buffer until the operation is over: a read that does not end
        // is cancelled, and one the driver never gives back leaves the port unusable.
        auto pending = std::make_unique<Pending>();
        OVERLAPPED& ov = pending->ov;
        ov.hEvent = read_event_.get();
        ResetEvent(ov.hEvent);
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(available, buffer.size()));
        if (!ReadFile(handle_, buffer.data(), want, &got, &ov)) {
            if (GetLastError() != ERROR_IO_PENDING) return 0;
            if (WaitForSingleObject(ov.hEvent, cancel_limit_ms) != WAIT_OBJECT_0) {
                if (!cancel(pending, got)) return 0;
                return got;
            }
            if (!GetOverlappedResult(handle_, &ov, &got, FALSE)) return 0;
        }
        return got;
    }

    // Ends a pending operation and waits, for a while, until the driver is done with its block.
    // False when the driver never lets go: the block is left to it and the port counts as gone.
    bool cancel(std::unique_ptr<Pending>& pending, DWORD& transferred) {
        OVERLAPPED& ov = pending->ov;
        if (WaitForSingleObject(ov.hEvent, 0) != WAIT_OBJECT_0) {
            CancelIoEx(handle_, &ov);
            if (WaitForSingleObject(ov.hEvent, cancel_limit_ms) != WAIT_OBJECT_0) {
                // Completed some time later, the operation would set its event: taken for the end of
                // a later operation, that one's block would be freed while the driver still owns it.
                for (Event* event : {&write_event_, &read_event_, &wait_event_}) {
                    if (event->get() == ov.hEvent) event->renew();
                }
                (void)pending.release();
                abandoned_ = true;
                return false;
            }
        }
        GetOverlappedResult(handle_, &ov, &transferred, FALSE);
        return true;
    }

    Port_Result gone() const {
        return Port_Result::fail(Port_Status::os_error, device_ + " no longer answers: the device was removed");
    }

    void close_locked() {
        if (handle_ == INVALID_HANDLE_VALUE) return;
        end_waiting_read();
        ahead_.clear();
        CancelIo(handle_);
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        device_.clear();
        abandoned_ = false;
        if (fine_timer_) timeEndPeriod(1);
        fine_timer_ = false;
    }

    // Bytes the caller can read: those a waiting read took, then the driver's queue (empty while a
    // waiting read is pending). A waiting read that has ended is taken first, so the count is what
    // read() gives.
    std::size_t queued_locked() {
        if (handle_ == INVALID_HANDLE_VALUE) return 0;
        take_waiting_read();
        return ahead_.size() + (waiting_ ? 0 : driver_queued());
    }

    std::size_t driver_queued() {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(handle_, &errors, &status)) return 0;
        return status.cbInQue;
    }

    Port_Result raise_dtr_locked() {
        if (EscapeCommFunction(handle_, SETDTR)) return Port_Result::ok();
        const DWORD error = GetLastError();
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION)
            return Port_Result::fail(Port_Status::not_supported, device_ + " has no DTR line: " + win32::error_text(error));
        return os_failure("Cannot raise DTR on " + device_, error);
    }

    Port_Result not_open() const { return Port_Result::fail(Port_Status::caller_error, "The serial port is not open"); }

    static Port_Result os_failure(const std::string& what, DWORD error) {
        return Port_Result::fail(Port_Status::os_error, what + ": " + win32::error_text(error));
    }

    static Port_Result fail_and_close(HANDLE h, const std::string& what) {
        const DWORD error = GetLastError();
        CloseHandle(h);
        return os_failure(what, error);
    }

    mutable std::mutex mutex_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::string device_;
    bool abandoned_ = false;  // an operation the driver never completed: the device was removed
    bool fine_timer_ = false;  // the system's timer step was set to 1 ms for this port
    std::unique_ptr<Pending> waiting_;  // the read waiting for the next byte, while pending
    std::vector<std::uint8_t> ahead_;   // bytes a waiting read took that the caller has not read
    Event write_event_;
    Event read_event_;
    Event wait_event_;
};

}  // namespace

std::unique_ptr<Serial_Transport> make_serial_port() { return std::make_unique<Win32_Serial_Port>(); }

}  // namespace fw::platform
