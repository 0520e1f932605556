#pragma once
// The far end of a pseudo-terminal, for testing the serial port without hardware. Pseudo-terminals
// exist only on POSIX systems; elsewhere open() says why there is none and tests skip.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw::test {

struct Line_Settings {
    unsigned baud = 0;
    unsigned data_bits = 0;
    bool parity = false;
    bool two_stop_bits = false;
    bool hardware_flow = false;
    bool software_flow = false;  // XON/XOFF in either direction
    bool local_and_read = false; // CLOCAL and CREAD both set
    bool raw = false;            // no line editing, no echo, no signals, no CR/LF translation
};

class Pty_Pair {
public:
    // nullptr with `why_not` filled where there are no pseudo-terminals.
    static std::unique_ptr<Pty_Pair> open(std::string& why_not);
    virtual ~Pty_Pair() = default;

    // What the serial port opens.
    virtual const std::string& port() const = 0;
    // Sends from the far end.
    virtual void send(std::span<const std::uint8_t> bytes) = 0;
    // Takes what arrives at the far end until `count` bytes are there or `timeout` has passed.
    virtual std::vector<std::uint8_t> receive(std::size_t count, std::chrono::milliseconds timeout) = 0;
    // The line settings the port left on the terminal.
    virtual std::optional<Line_Settings> settings() const = 0;
};

// True when this Windows program runs under Wine, whose serial devices differ from Windows' own.
bool running_under_wine();

}  // namespace fw::test
