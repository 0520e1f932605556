#pragma once
// The device on a pseudo-terminal: a real serial endpoint that the updater, the tests and a person
// at a terminal open like a USB virtual COM port. It plays the device (Device_Engine) at the pace of a
// real line (Paced_Line) on its own thread until stopped or destroyed. POSIX only.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device_engine.h"
#include "result.h"

namespace fw::sim {

inline constexpr std::uint32_t default_identity = 0x00038104;  // this product's device

struct Options {
    std::uint32_t identity = default_identity;  // identity word at 0x078000, most significant byte first
    unsigned baud = 115200;                     // 0 = unpaced
    Faults faults;
    std::string link_path;                      // optional symlink to the port
};

class Simulated_Device {  // runs on its own thread until destroyed or stop()
public:
    static fw::Expected<std::unique_ptr<Simulated_Device>> start(const Options& options);
    ~Simulated_Device();
    Simulated_Device(const Simulated_Device&) = delete;
    Simulated_Device& operator=(const Simulated_Device&) = delete;

    // The slave side, such as /dev/pts/3: what a host opens as its port.
    const std::string& port_path() const;

    std::vector<std::uint8_t> memory(std::uint32_t address, std::size_t length) const;  // unwritten bytes 0xFF
    std::vector<std::string> frames() const;  // each boot loader frame received, as its text without the CR, in order
    bool boot_mode() const;
    int resets() const;
    std::optional<std::array<std::uint8_t, device::Checksum_Record_Size>> checksum_record() const;
    fw::Result dump(const std::string& dir) const;  // firmware region, bank region, checksum record as files

    // Ends the device's thread, closes the port and removes the symlink. The memory and the frames
    // stay readable. Safe to call more than once.
    void stop();

private:
    struct State;  // the thread's side; defined in the source file

    explicit Simulated_Device(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace fw::sim
