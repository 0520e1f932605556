#pragma once
// The gateway as a Modbus slave over its engine: reads come from the receive map (a transmit-map
// register reads its last written value), writes go to the transmit map.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gateway_engine.h"

namespace fw::gateway {

struct Slave_Outcome {
    std::optional<std::vector<std::uint8_t>> answer;  // none: bad CRC, cut short, another slave's, broadcast
    std::vector<std::size_t> changed_frames;          // transmit records whose bytes the request changed
};

class Modbus_Slave {
public:
    Modbus_Slave(Gateway_Engine& engine, std::uint8_t address) : engine_(engine), address_(address) {}

    // One whole frame as it came off the line, address to CRC.
    Slave_Outcome handle(std::span<const std::uint8_t> frame);

    std::uint8_t address() const { return address_; }

private:
    Gateway_Engine& engine_;
    std::uint8_t address_;
};

}  // namespace fw::gateway
