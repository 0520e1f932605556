// The boot loader's data answer decoder fed any characters: it never reads or writes past its
// buffers, and what it accepts re-encodes to an answer it accepts again with the same bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "arm_usb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 129> out{};
    const int count = fw::updater::decode_data_answer(std::span<const std::uint8_t>(data, size), out);
    if (count < -1 || count > 129) __builtin_trap();
    if (count > 0) {
        // The answer a clean device would send for those bytes: hex digits, then the XOR.
        const std::string frame = fw::updater::data_frame(0, 0, 0, std::span<const std::uint8_t>(out.data(), static_cast<std::size_t>(count)));
        const std::string answer = frame.substr(14, frame.size() - 15);
        std::array<std::uint8_t, 129> again{};
        const int count_again = fw::updater::decode_data_answer(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size()), again);
        if (count_again != count || again != out) __builtin_trap();
    }
    return 0;
}
