#pragma once
// A new pseudo-terminal: its far end is a serial device that other programs open as they would a
// USB adapter ("/dev/pts/3", optionally reached through a symbolic link), while this program plays
// the device on its own end. Only POSIX systems have them: elsewhere create() says so.
#include <memory>
#include <string>

#include "serial_port.h"

namespace fw::platform {

class Pseudo_Terminal final : public Serial_Transport {
public:
    // A raw line (no echo, no CR/LF translation, no signals on either side) whose far end stays held
    // open, so that a host may close and reopen it as a device restarting; with `link_path`, also a
    // symbolic link there to the far end (one left by an earlier run is replaced). nullptr with
    // `why_not` filled when it cannot be made.
    static std::unique_ptr<Pseudo_Terminal> create(const std::string& link_path, std::string& why_not);
    ~Pseudo_Terminal() override;
    Pseudo_Terminal(const Pseudo_Terminal&) = delete;
    Pseudo_Terminal& operator=(const Pseudo_Terminal&) = delete;

    // What a host opens.
    const std::string& port_path() const;
    // This end's descriptor, for a caller that waits on it beside others (POSIX); -1 once closed.
    int descriptor() const;

    // This end: made open by create(); open() only says so.
    Port_Result open(const std::string& device_name) override;
    // Hangs the line up, as pulling the cable does, and removes the link (only if it still points here).
    void close() override;
    bool is_open() const override;
    Port_Result write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;
    std::size_t queued() override;
    void purge() override;
    Port_Result raise_dtr() override;  // not_supported: a pseudo-terminal has no modem lines
    bool wait_for_input(std::chrono::milliseconds timeout) override;

private:
    struct State;
    explicit Pseudo_Terminal(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace fw::platform
