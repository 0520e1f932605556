// Line pacing on a made-up clock: bytes reach the device and the host no earlier than a real 8N1
// line would carry them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "paced_line.h"

namespace {

using fw::sim::Paced_Line;
using std::chrono::nanoseconds;

const Paced_Line::Time t0{std::chrono::seconds{100}};

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A device that records what reached it, and answers `answer` to every CR.
struct Recording_Device {
    std::string seen;
    std::vector<std::uint8_t> answer;
    Paced_Line::Device fn() {
        return [this](std::uint8_t b) {
            seen += static_cast<char>(b);
            return b == '\r' ? answer : std::vector<std::uint8_t>{};
        };
    }
};

class PacedLineAt115200 : public ::testing::Test {
protected:
    Paced_Line line{115200};
    const nanoseconds bt = line.byte_time();
    Recording_Device dev;
};

TEST(PacedLine, ByteCostsTenBitTimes) {
    EXPECT_EQ(Paced_Line(115200).byte_time(), nanoseconds{86805});  // 10 / 115200 s
    EXPECT_EQ(Paced_Line(9600).byte_time(), nanoseconds{1041666});
    EXPECT_EQ(Paced_Line(0).byte_time(), nanoseconds{0});
}

TEST_F(PacedLineAt115200, FrameIsTakenOnlyOnceItsLastByteHasArrived) {
    dev.answer = bytes("O.K.\r\n");
    line.host_wrote(bytes("00078000030080\r"), t0);  // 15 bytes, all at once as a pty delivers them

    ASSERT_TRUE(line.next_wake().has_value());
    EXPECT_EQ(*line.next_wake(), t0 + 15 * bt) << "wakes for the frame end, not for every byte";
    EXPECT_TRUE(line.step(t0 + 14 * bt, dev.fn()).empty());
    EXPECT_EQ(dev.seen, "00078000030080") << "the CR is still on the line";
    EXPECT_TRUE(line.step(t0 + 15 * bt, dev.fn()).empty()) << "the answer has not left yet";
    EXPECT_EQ(dev.seen, "00078000030080\r");
}

TEST_F(PacedLineAt115200, AnswerLeavesAtLineRateFromTheFrameEndEvenWhenStepsAreLate) {
    dev.answer = std::vector<std::uint8_t>(258, 'F');
    line.host_wrote(bytes("00078000030080\r"), t0);
    const Paced_Line::Time frame_end = t0 + 15 * bt;

    // Woken 3 byte times late: the answer is still timed from the frame end.
    EXPECT_EQ(line.step(frame_end + 3 * bt, dev.fn()).size(), 3u);
    EXPECT_EQ(line.step(frame_end + 258 * bt - nanoseconds{1}, dev.fn()).size(), 254u);
    EXPECT_EQ(line.step(frame_end + 258 * bt, dev.fn()).size(), 1u);
    EXPECT_FALSE(line.next_wake().has_value()) << "idle";
}

TEST_F(PacedLineAt115200, FollowingNextWakeNeverDeliversEarlyAndEndsAnswersOnTime) {
    dev.answer = std::vector<std::uint8_t>(258, 'A');
    line.host_wrote(bytes("00008000030080\r00008080030080\r"), t0);

    // Byte k of the answers (0-based) reaches the host at t0 + 15 bt + (k + 1) bt for the first,
    // and the second answer queues behind it.
    std::vector<Paced_Line::Time> delivered;
    Paced_Line::Time now = t0;
    for (int guard = 0; guard < 1000; ++guard) {
        for (std::size_t i = 0, n = line.step(now, dev.fn()).size(); i < n; ++i) delivered.push_back(now);
        const auto wake = line.next_wake();
        if (!wake) break;
        ASSERT_GE(*wake, now);
        now = *wake;
    }
    ASSERT_EQ(delivered.size(), 516u);
    for (std::size_t k = 0; k < delivered.size(); ++k) {
        const Paced_Line::Time due = t0 + 15 * bt + static_cast<long>(k + 1) * bt;
        ASSERT_GE(delivered[k], due) << "byte " << k << " early";
        ASSERT_LE(delivered[k] - due, 16 * bt) << "byte " << k << " held back too long";
    }
    EXPECT_EQ(delivered[257], t0 + 15 * bt + 258 * bt) << "an answer's last byte leaves on time";
    EXPECT_EQ(delivered[515], t0 + 15 * bt + 516 * bt);
}

TEST_F(PacedLineAt115200, LaterWritesQueueBehindBytesStillOnTheLine) {
    line.host_wrote(bytes("0123456789"), t0);
    line.host_wrote(bytes("ABCD\r"), t0 + bt);
    EXPECT_EQ(*line.next_wake(), t0 + 15 * bt);
    // After a pause the line is free again: a new byte costs one byte time from when it was written.
    line.step(t0 + 15 * bt, dev.fn());
    line.host_wrote(bytes("\r"), t0 + 100 * bt);
    EXPECT_EQ(*line.next_wake(), t0 + 101 * bt);
}

TEST(PacedLine, UnpacedHandsOverAndAnswersAtOnce) {
    Paced_Line line(0);
    Recording_Device dev;
    dev.answer = bytes("O.K.\r\n");
    line.host_wrote(bytes("GO\r"), t0);
    EXPECT_EQ(line.step(t0, dev.fn()), bytes("O.K.\r\n"));
    EXPECT_EQ(dev.seen, "GO\r");
}

}  // namespace
