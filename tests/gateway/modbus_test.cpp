// Modbus RTU: the CRC, the request decoder, the slave's answers and the framing of a line.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "image_maker.h"
#include "modbus_rtu.h"
#include "modbus_slave.h"
#include "rtu_framer.h"

namespace fw::gateway {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Modbus_Crc, KnownFrames) {
    // Read 10 holding registers from 0 of slave 1, as every Modbus tool writes it.
    EXPECT_EQ(with_crc({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}), (Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    EXPECT_EQ(with_crc({0x11, 0x06, 0x00, 0x01, 0x00, 0x03}), (Bytes{0x11, 0x06, 0x00, 0x01, 0x00, 0x03, 0x9A, 0x9B}));
    EXPECT_TRUE(crc_ok(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xC5, 0xCD}));
    // The same CRC with its bytes swapped must fail: the low byte goes first on the line, so C5 CD
    // stands for 0xCDC5.
    EXPECT_FALSE(crc_ok(Bytes{0x01, 0x03, 0x00, 0x00, 0x00, 0x0A, 0xCD, 0xC5}));
}

struct Decode_Case {
    const char* what;
    Bytes body;  // without CRC
    // False means the decoder returns nothing, so the slave stays silent. True with an exception
    // means the request was understood well enough to be refused with that code.
    bool answered;
    std::optional<std::uint8_t> exception;
};

class Decode : public ::testing::TestWithParam<Decode_Case> {};

TEST_P(Decode, RefusesWhatIsWrong) {
    const Decode_Case& c = GetParam();
    // The CRC is added here and is right in each case, so a refusal comes from the body and not
    // from the checksum.
    const auto r = decode_request(with_crc(c.body));
    ASSERT_EQ(r.has_value(), c.answered) << c.what;
    if (r) {
        EXPECT_EQ(r->exception, c.exception) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Decode,
    ::testing::Values(
        Decode_Case{"read 125", {1, 3, 0, 0, 0, 125}, true, std::nullopt},
        Decode_Case{"read 126", {1, 3, 0, 0, 0, 126}, true, Ex_Illegal_Value},
        Decode_Case{"read 0", {1, 4, 0, 0, 0, 0}, true, Ex_Illegal_Value},
        Decode_Case{"read with a byte too many", {1, 3, 0, 0, 0, 1, 0}, true, Ex_Illegal_Value},
        Decode_Case{"write single cut short", {1, 6, 0, 0, 0}, true, Ex_Illegal_Value},
        Decode_Case{"write byte count not twice the quantity", {1, 16, 0, 0, 0, 2, 3, 0, 1, 0}, true, Ex_Illegal_Value},
        Decode_Case{"write fewer values than the byte count", {1, 16, 0, 0, 0, 2, 4, 0, 1}, true, Ex_Illegal_Value},
        Decode_Case{"write header cut short", {1, 16, 0, 0, 0}, true, Ex_Illegal_Value},
        Decode_Case{"read coils", {1, 1, 0, 0, 0, 1}, true, Ex_Illegal_Function},
        Decode_Case{"device identification", {1, 0x2B, 0x0E, 1, 0}, true, Ex_Illegal_Function},
        Decode_Case{"address and function only", {1}, false, std::nullopt}),
    [](const ::testing::TestParamInfo<Decode_Case>& param) {
        // GoogleTest takes only letters, digits and underscores in these names, so "read 125"
        // becomes "read_125". The cast is needed because isalnum is undefined for a negative char.
        std::string name = param.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Builds a well-formed request with function 16, in which register number i of the block gets the
// value i. The byte count is a single byte, so it is right up to 127 registers, enough for both
// sides of the limit.
Bytes write_multiple(std::uint8_t address, std::uint16_t start, std::uint16_t quantity) {
    Bytes b{address, 16, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(quantity >> 8), static_cast<std::uint8_t>(quantity),
            static_cast<std::uint8_t>(2 * quantity)};
    for (std::uint16_t i = 0; i < quantity; ++i) {
        b.push_back(0);
        b.push_back(static_cast<std::uint8_t>(i));
    }
    return with_crc(b);
}

TEST(Decode_Limits, WriteQuantityLimits) {
    const auto ok = decode_request(write_multiple(1, 0, 123));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->exception, std::nullopt);
    EXPECT_EQ(ok->values.size(), 123u);
    // 124 registers still fit the byte count (248): the quantity itself is refused.
    const auto too_many = decode_request(write_multiple(1, 0, 124));
    // With 7 bytes of header, 248 of values and 2 of CRC this frame is 257 bytes long. It must
    // still be decoded, so that the master gets an exception and not silence.
    ASSERT_TRUE(too_many);
    EXPECT_EQ(too_many->exception, Ex_Illegal_Value);
}

TEST(Decode_Limits, BadCrcAndScrapsGetNoAnswer) {
    Bytes frame = with_crc({1, 3, 0, 0, 0, 1});
    // Flips one bit of the start address and leaves the CRC as it was. After a bad CRC even the
    // slave address may be wrong, so there must be no answer, not an exception.
    frame[3] ^= 0x01;
    EXPECT_FALSE(decode_request(frame));
    EXPECT_FALSE(decode_request(Bytes{}));
    EXPECT_FALSE(decode_request(Bytes{1, 3, 0}));
    EXPECT_FALSE(decode_request(Bytes(300, 0)));
}

// --- The slave over an engine ---------------------------------------------------------------------

class Slave : public ::testing::Test {
protected:
    // Registers 16 to 19 follow one another across both maps: 16 and 17 come from a received
    // frame, 18 and 19 feed transmit frame 0. The frame received here makes 16 read 0x1770 and 17
    // read 0x0007 before a test begins. The slave answers to address 5.
    Slave() {
        const auto rx = maker.rx_frame(127488, 0x11);
        maker.rx_register(16, rx, 3, 2);
        maker.rx_register(17, rx, 0, 1);
        const auto tx = maker.tx_frame(65288, 35, 6);
        maker.tx_register(18, tx, 1, 2);
        maker.tx_register(19, tx, 0, 3);
        engine = std::make_unique<Gateway_Engine>(maker.image);
        Can_Frame f;
        f.id = 0x09F20011;
        f.length = 8;
        f.data = {0x07, 0x70, 0x17, 0, 0, 0, 0, 0};
        engine->receive(f);
        slave = std::make_unique<Modbus_Slave>(*engine, 5);
    }
    test::Image_Maker maker;
    std::unique_ptr<Gateway_Engine> engine;
    // Declared after the engine it was given, so it is destroyed before it.
    std::unique_ptr<Modbus_Slave> slave;
};

TEST_F(Slave, ReadsBothMapsInOneRange) {
    // Four registers make 8 data bytes. Registers 18 and 19 read 0 because nothing has been
    // written, although the bytes of their frame stand at 0xFF. Function 4 below reads the same
    // registers as function 3.
    const auto out = slave->handle(with_crc({5, 3, 0, 16, 0, 4}));
    ASSERT_TRUE(out.answer);
    EXPECT_EQ(*out.answer, with_crc({5, 3, 8, 0x17, 0x70, 0x00, 0x07, 0, 0, 0, 0}));
    const auto input = slave->handle(with_crc({5, 4, 0, 17, 0, 1}));
    ASSERT_TRUE(input.answer);
    EXPECT_EQ(*input.answer, with_crc({5, 4, 2, 0x00, 0x07}));
}

TEST_F(Slave, ExceptionsFollowTheRequest) {
    // An exception answer repeats the function with its top bit set, so 3 becomes 0x83, followed
    // by the code: 1 for the function, 2 for an address, 3 for a value.
    struct Case {
        Bytes request;
        Bytes answer;
    };
    const std::vector<Case> cases = {
        {{5, 3, 0, 15, 0, 2}, {5, 0x83, 2}},   // register 15 is in neither map: the whole read fails
        {{5, 3, 0, 19, 0, 2}, {5, 0x83, 2}},   // runs past the last one
        {{5, 3, 0xFF, 0xFF, 0, 2}, {5, 0x83, 2}},  // past register 65535
        {{5, 6, 0, 16, 0, 1}, {5, 0x86, 2}},   // a receive register cannot be written
        {{5, 3, 0, 16, 0, 200}, {5, 0x83, 3}}, // quantity is checked before the addresses
        {{5, 5, 0, 16, 0xFF, 0}, {5, 0x85, 1}},
    };
    for (const Case& c : cases) {
        const auto out = slave->handle(with_crc(c.request));
        ASSERT_TRUE(out.answer);
        EXPECT_EQ(*out.answer, with_crc(c.answer)) << "function " << int(c.request[1]);
        // A refused request must not report a changed frame, or the caller could take it for a
        // carried-out write.
        EXPECT_TRUE(out.changed_frames.empty());
    }
}

TEST_F(Slave, WritesChangeTheTransmitFrame) {
    const auto single = slave->handle(with_crc({5, 6, 0, 18, 0x12, 0x34}));
    ASSERT_TRUE(single.answer);
    EXPECT_EQ(*single.answer, with_crc({5, 6, 0, 18, 0x12, 0x34}));
    EXPECT_EQ(single.changed_frames, std::vector<std::size_t>{0});
    EXPECT_EQ(engine->transmit_bytes(0), (Bytes{0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    // The answer is still due, but the list of changed frames is empty because no byte of the
    // frame differs.
    const auto again = slave->handle(with_crc({5, 6, 0, 18, 0x12, 0x34}));
    EXPECT_TRUE(again.changed_frames.empty()) << "the same value changes nothing";

    // Register 19 has only a low source, byte 3, so 0x0077 puts 0x77 there and its high half
    // reaches no frame byte. The answer repeats the start and the quantity, not the values.
    const auto multiple = slave->handle(with_crc({5, 16, 0, 18, 0, 2, 4, 0xAB, 0xCD, 0x00, 0x77}));
    ASSERT_TRUE(multiple.answer);
    EXPECT_EQ(*multiple.answer, with_crc({5, 16, 0, 18, 0, 2}));
    EXPECT_EQ(engine->transmit_bytes(0), (Bytes{0xAB, 0xCD, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(engine->read_register(19), 0x0077);
}

TEST_F(Slave, OtherAddressesAndBroadcasts) {
    EXPECT_FALSE(slave->handle(with_crc({6, 3, 0, 16, 0, 1})).answer) << "another slave's request";
    // Address 0 speaks to all slaves. An answer from each would collide on the line, so the write
    // takes effect in silence, and a read has nothing to do.
    const auto broadcast = slave->handle(with_crc({0, 6, 0, 18, 0xBE, 0xEF}));
    EXPECT_FALSE(broadcast.answer);
    EXPECT_EQ(broadcast.changed_frames, std::vector<std::size_t>{0}) << "a broadcast write is carried out";
    EXPECT_EQ(engine->read_register(18), 0xBEEF);
    EXPECT_FALSE(slave->handle(with_crc({0, 3, 0, 16, 0, 1})).answer);
    EXPECT_FALSE(slave->handle(with_crc({0, 1, 0, 16, 0, 1})).answer) << "no exception to a broadcast either";
}

// --- Framing -----------------------------------------------------------------------------------------

using Clock = Rtu_Framer::Clock;
using std::chrono::microseconds;

// 3.5 characters of 11 bits are 38.5 bit times: at 9600 baud 4010.4 microseconds, rounded up to
// 4011 so that the gap is never too short. At 38400 the sum would be about 1003, but above 19200
// baud the fixed 1750 applies.
TEST(Rtu_Framer, GapIsThreeAndAHalfCharactersOfElevenBits) {
    EXPECT_EQ(frame_gap(9600), microseconds(4011));
    EXPECT_EQ(frame_gap(1200), microseconds(32084));
    EXPECT_EQ(frame_gap(19200), microseconds(2006));
    EXPECT_EQ(frame_gap(38400), microseconds(1750));
    EXPECT_EQ(frame_gap(115200), microseconds(1750));
}

TEST(Rtu_Framer, AWholeRequestEndsAtItsLastByte) {
    Rtu_Framer framer(9600);
    // Times are made up and passed in, so the tests need no waiting and can check a limit to the
    // microsecond.
    const auto t0 = Clock::time_point{} + std::chrono::seconds(1);
    const Bytes request = with_crc({1, 3, 0, 0, 0, 10});
    framer.add(std::span(request).first(5), t0);
    EXPECT_FALSE(framer.take(t0 + microseconds(100)));
    framer.add(std::span(request).subspan(5), t0 + microseconds(200));
    // Taken at the very time of the last byte: a request whose length can be told and whose CRC
    // fits need not wait for the gap. With nothing left in the framer there is no deadline either.
    const auto frame = framer.take(t0 + microseconds(200));
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame, request);
    EXPECT_FALSE(framer.deadline());

    // Two requests in one read come out one by one.
    const Bytes write = with_crc({1, 16, 0, 1, 0, 1, 2, 0xAA, 0xBB});
    Bytes both = request;
    both.insert(both.end(), write.begin(), write.end());
    framer.add(both, t0 + microseconds(10000));
    EXPECT_EQ(framer.take(t0 + microseconds(10000)), request);
    EXPECT_EQ(framer.take(t0 + microseconds(10000)), write);
}

TEST(Rtu_Framer, OtherRunsEndAfterTheSilence) {
    Rtu_Framer framer(9600);
    const auto t0 = Clock::time_point{} + std::chrono::seconds(1);
    // The framer does not find the end of this function's request from its bytes, so even with a
    // right CRC it is held until the line has been silent for the whole gap.
    const Bytes unknown = with_crc({1, 0x2B, 0x0E, 1, 0});
    framer.add(unknown, t0);
    EXPECT_FALSE(framer.take(t0 + microseconds(4010)));
    ASSERT_TRUE(framer.deadline());
    EXPECT_EQ(*framer.deadline(), t0 + microseconds(4011));
    EXPECT_EQ(framer.take(t0 + microseconds(4011)), unknown);

    // A request cut short and a fresh one after the gap: the scrap is its own (unanswerable) frame.
    const Bytes request = with_crc({1, 3, 0, 0, 0, 1});
    framer.add(std::span(request).first(3), t0 + microseconds(10000));
    // No take comes between the two adds, so the framer has to see from the times, 10000
    // microseconds apart against a gap of 4011, that a new run begins. Otherwise the scrap would
    // spoil the request behind it.
    framer.add(request, t0 + microseconds(20000));
    EXPECT_EQ(framer.take(t0 + microseconds(20000)), (Bytes{1, 3, 0}));
    EXPECT_EQ(framer.take(t0 + microseconds(20000)), request);
}

TEST(Rtu_Framer, ABadCrcHoldsTheRunUntilTheSilence) {
    Rtu_Framer framer(19200);
    const auto t0 = Clock::time_point{} + std::chrono::seconds(1);
    Bytes bad = with_crc({1, 3, 0, 0, 0, 1});
    // Byte 7 is the second CRC byte, so the length still looks right and only the checksum fails.
    bad[7] ^= 0xFF;
    framer.add(bad, t0);
    const Bytes good = with_crc({1, 3, 0, 0, 0, 1});
    framer.add(good, t0 + microseconds(500));  // no gap: the same run
    EXPECT_FALSE(framer.take(t0 + microseconds(600)));
    // The silence is counted from the last bytes added, at 500 microseconds, not from the start of
    // the run. Both requests come out as one frame of 8 + 8 bytes, because without a gap nothing
    // marks where the second begins.
    const auto run = framer.take(t0 + microseconds(500) + frame_gap(19200));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->size(), 16u);
}

TEST(Rtu_Framer, OverlongRunsAreDropped) {
    Rtu_Framer framer(115200);
    const auto t0 = Clock::time_point{} + std::chrono::seconds(1);
    // An RTU frame has at most 256 bytes, so this run can never become one. It must leave neither
    // a frame nor a deadline, even though the 5000 microseconds are well past the gap of 1750.
    framer.add(Bytes(1000, 0x55), t0);
    EXPECT_FALSE(framer.take(t0 + microseconds(5000)));
    EXPECT_FALSE(framer.deadline());
}

}  // namespace
}  // namespace fw::gateway
