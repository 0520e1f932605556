#pragma once
// The serial transport the boot loader link talks to. One implementation per OS
// (serial_port_posix.cpp, serial_port_win32.cpp), chosen by the build; tests may supply their own.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fw::platform {

// A small closed set, each telling the caller what to do.
enum class Port_Status {
    ok,
    caller_error,   // the caller's mistake: port not open, empty name
    os_error,       // the system refused; the message carries its reason
    not_supported,  // the device cannot do this (DTR on a pseudo-terminal): not an error for the link
};

struct Port_Result {
    Port_Status status = Port_Status::ok;
    std::string message;

    explicit operator bool() const { return status == Port_Status::ok; }
    static Port_Result ok() { return {}; }
    static Port_Result fail(Port_Status s, std::string m) { return {s, std::move(m)}; }
};

// A line's character framing. The updater's boot loader line is the default; a Modbus line takes
// the gateway's baud rate and parity (with 2 stop bits where there is no parity, as RTU asks).
enum class Parity { none, odd, even };
struct Serial_Settings {
    unsigned baud = 115200;  // one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200
    Parity parity = Parity::none;
    unsigned stop_bits = 1;  // 1 or 2
    bool operator==(const Serial_Settings&) const = default;
};
// "9600 8E1": rate, data bits, parity letter, stop bits.
std::string describe(const Serial_Settings& settings);

class Serial_Transport {
public:
    virtual ~Serial_Transport() = default;

    // Opens the device exclusively ("\\.\COM3" on Windows, "/dev/ttyUSB0" on Linux) at 115200 bit/s,
    // 8 data bits, no parity, 1 stop bit, raw, no flow control.
    virtual Port_Result open(const std::string& device_name) = 0;
    // The same with these settings, 8 data bits. A transport that knows only its default line
    // refuses any other as not supported.
    virtual Port_Result open_with(const std::string& device_name, const Serial_Settings& settings) {
        if (settings == Serial_Settings{}) return open(device_name);
        return Port_Result::fail(Port_Status::not_supported, device_name + ": this line has fixed settings");
    }
    virtual void close() = 0;
    virtual bool is_open() const = 0;

    // Writes all bytes; waits at most about a second for them to leave.
    virtual Port_Result write(std::span<const std::uint8_t> bytes) = 0;
    // Takes what is queued, up to the buffer's size; never waits.
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
    // Number of received bytes queued.
    virtual std::size_t queued() = 0;
    // Drops pending output and input in both directions.
    virtual void purge() = 0;
    virtual Port_Result raise_dtr() = 0;
    // Waits until received bytes are queued or the time is up; true when bytes are queued.
    // Lets a caller react to an answer at once instead of sleeping in fixed steps.
    virtual bool wait_for_input(std::chrono::milliseconds timeout) = 0;
};

// The real serial port of this OS.
std::unique_ptr<Serial_Transport> make_serial_port();

}  // namespace fw::platform
