// The part of the serial port every OS shares.
#include "serial_port.h"

namespace fw::platform {

std::string describe(const Serial_Settings& settings) {
    const char parity = settings.parity == Parity::odd ? 'O' : settings.parity == Parity::even ? 'E' : 'N';
    return std::to_string(settings.baud) + " 8" + parity + std::to_string(settings.stop_bits);
}

}  // namespace fw::platform
