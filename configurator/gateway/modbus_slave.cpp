/*
 * Answers one Modbus request frame from the gateway engine. Decoding and the slave address come
 * first, then the whole register range is tested before anything is read or written, so a refused
 * request changes nothing. A write compares the transmit records' bytes before and after it to
 * find the ones that changed. A broadcast write is carried out like any other but gets no answer.
 */
#include "modbus_slave.h"

#include <algorithm>

#include "modbus_rtu.h"

namespace fw::gateway {

namespace {
// Every register of the range passes, and the range stays within the 65536 registers.
template <class Test>
bool all_of_range(std::uint16_t start, std::uint16_t quantity, Test test) {
    // Added in 32 bits so that the range cannot wrap round to register 0: start 65535 with
    // quantity 2 gives 65537 and is refused.
    if (static_cast<std::uint32_t>(start) + quantity > 65536u) return false;
    for (std::uint32_t i = 0; i < quantity; ++i) {
        if (!test(static_cast<std::uint16_t>(start + i))) return false;
    }
    return true;
}
}  // namespace

Slave_Outcome Modbus_Slave::handle(std::span<const std::uint8_t> frame) {
    Slave_Outcome out;
    const std::optional<Request> request = decode_request(frame);
    if (!request) return out;
    const Request& r = *request;
    const bool broadcast = r.address == Broadcast_Address;
    if (!broadcast && r.address != address_) return out;

    // Answers and exceptions alike go through here, which keeps the broadcast rule in one place.
    auto answer = [&](std::vector<std::uint8_t> bytes) {
        if (!broadcast) out.answer = std::move(bytes);
    };
    if (r.exception) {
        answer(exception_answer(r.address, r.function, *r.exception));
        return out;
    }
    switch (r.function) {
        case Fc_Read_Holding:
        case Fc_Read_Input: {
            if (broadcast) return out;  // a read has no one to answer it
            if (!all_of_range(r.start, r.quantity, [&](std::uint16_t i) { return engine_.readable(i); })) {
                answer(exception_answer(r.address, r.function, Ex_Illegal_Address));
                return out;
            }
            std::vector<std::uint16_t> values(r.quantity);
            for (std::uint16_t i = 0; i < r.quantity; ++i) values[i] = engine_.read_register(static_cast<std::uint16_t>(r.start + i));
            answer(read_answer(r.address, r.function, values));
            return out;
        }
        case Fc_Write_Single:
        case Fc_Write_Multiple: {
            if (!all_of_range(r.start, r.quantity, [&](std::uint16_t i) { return engine_.writable(i); })) {
                answer(exception_answer(r.address, r.function, Ex_Illegal_Address));
                return out;
            }
            std::vector<std::size_t> touched;
            // Every record is copied before the first write, since the records a register reaches
            // are known only from what write_register returns.
            std::vector<std::vector<std::uint8_t>> before(engine_.tx_frame_count());
            for (std::size_t n = 0; n < before.size(); ++n) before[n] = engine_.transmit_bytes(n);
            for (std::uint16_t i = 0; i < r.quantity; ++i) {
                for (std::size_t n : engine_.write_register(static_cast<std::uint16_t>(r.start + i), r.values[i])) touched.push_back(n);
            }
            std::sort(touched.begin(), touched.end());
            touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
            for (std::size_t n : touched) {
                // Writing a value that was already there touches the record but leaves its bytes
                // equal, so it is not reported.
                if (engine_.transmit_bytes(n) != before[n]) out.changed_frames.push_back(n);
            }
            // values[0] exists for function 6, because decode_request stores exactly one value for
            // it.
            answer(r.function == Fc_Write_Single ? write_single_answer(r.address, r.start, r.values[0])
                                                 : write_multiple_answer(r.address, r.start, r.quantity));
            return out;
        }
        default: return out;  // decode_request set an exception for every other function
    }
}

}  // namespace fw::gateway
