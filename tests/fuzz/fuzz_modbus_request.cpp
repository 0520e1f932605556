// The Modbus RTU side fed any bytes: the framer cuts them into frames, the slave answers each over
// a small configuration. Nothing crashes; every answer is a well-formed frame with a right CRC, for
// this slave's address, and an exception only with codes 01 to 03.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "gateway_engine.h"
#include "modbus_rtu.h"
#include "modbus_slave.h"
#include "rtu_framer.h"

namespace {

fw::bank::Bank_Image small_image() {
    fw::bank::Bank_Image image{};
    image.general.rx_frame_count = 1;
    image.general.tx_frame_count = 1;
    image.rx_frames[0] = {0x01F20011, 0, 0, 8, 0, 0};
    image.tx_frames[0].can_id = 0x18FF0823;
    image.tx_frames[0].byte_count = 8;
    image.general.rx_register_count = 3;
    image.rx_registers[0] = {16, 0, 3, 2};
    image.rx_registers[1] = {17, 0, 0, 1};
    image.rx_registers[2] = {0xFFFF, 0, 8, 9};
    image.general.tx_register_count = 2;
    image.tx_registers[0] = {18, 0x8000, 1, 2};
    image.tx_registers[1] = {0, 0, 0, 8};
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fw::bank::Bank_Image image = small_image();
    fw::gateway::Gateway_Engine engine(image);
    fw::gateway::Modbus_Slave slave(engine, 7);
    fw::gateway::Rtu_Framer framer(9600);
    // The first byte of each piece says how long the line was silent before it.
    auto now = fw::gateway::Rtu_Framer::Clock::time_point{};
    std::span<const std::uint8_t> rest(data, size);
    while (!rest.empty()) {
        now += std::chrono::microseconds(rest[0] * 50);
        const std::size_t piece = std::min<std::size_t>(rest.size() - 1, 1u + rest[0] % 16);
        framer.add(rest.subspan(1, piece), now);
        rest = rest.subspan(1 + piece);
        while (auto frame = framer.take(now)) {
            const auto outcome = slave.handle(*frame);
            if (!outcome.answer) continue;
            const auto& a = *outcome.answer;
            if (a.size() < 5 || a.size() > fw::gateway::Max_Rtu_Frame || !fw::gateway::crc_ok(a) || a[0] != 7) __builtin_trap();
            if ((a[1] & fw::gateway::Exception_Bit) && (a.size() != 5 || a[2] < 1 || a[2] > 3)) __builtin_trap();
        }
    }
    return 0;
}
