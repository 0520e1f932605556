// The real serial port of this OS, driven through a pseudo-terminal (POSIX) or a COM port wired to
// an echo (Windows under Wine).
#include "serial_port.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <thread>

#include "loopback.h"
#include "pty_pair.h"

namespace fw::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::vector<std::uint8_t> every_byte_value() {
    std::vector<std::uint8_t> bytes(256);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
    return bytes;
}

// Reads until `count` bytes came or `timeout` passed, the way the link collects an answer.
std::vector<std::uint8_t> read_for(Serial_Transport& port, std::size_t count, std::chrono::milliseconds timeout) {
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!port.wait_for_input(20ms)) continue;
        std::uint8_t chunk[512];
        const std::size_t n = port.read(std::span(chunk, std::min(sizeof chunk, count - bytes.size())));
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

// Waits until the port has `count` bytes queued.
bool wait_queued(Serial_Transport& port, std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (port.queued() >= count) return true;
        port.wait_for_input(10ms);
        std::this_thread::sleep_for(2ms);
    }
    return port.queued() >= count;
}

// ---- Behaviour every OS must show, over a line that echoes -----------------------------------

class Serial_Loopback : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        line_ = fw::test::Loopback::open(why_not);
        if (!line_) GTEST_SKIP() << why_not;
        port_ = make_serial_port();
        const auto opened = port_->open(line_->port());
        ASSERT_TRUE(opened) << opened.message;
        // The far end outlives each test: what an earlier test left unread is not this test's.
        port_->purge();
    }

    std::unique_ptr<fw::test::Loopback> line_;
    std::unique_ptr<Serial_Transport> port_;
};

TEST_F(Serial_Loopback, EveryByteValueMakesTheRoundTripUnchanged) {
    // XON/XOFF, CR, LF, Ctrl-C and NUL would be eaten or translated by a port left cooked.
    const auto bytes = every_byte_value();
    ASSERT_TRUE(port_->write(bytes));
    EXPECT_EQ(read_for(*port_, bytes.size(), 3s), bytes);
}

TEST_F(Serial_Loopback, ReadTakesWhatIsQueuedAndNeverWaits) {
    std::uint8_t buffer[16];
    EXPECT_EQ(port_->read(buffer), 0u);
    EXPECT_EQ(port_->queued(), 0u);
    EXPECT_FALSE(port_->wait_for_input(30ms));

    const std::vector<std::uint8_t> frame = {'0', '0', '0', '7', '8', '0', '0', '0', 0x0D};
    ASSERT_TRUE(port_->write(frame));
    ASSERT_TRUE(wait_queued(*port_, frame.size(), 3s));
    EXPECT_EQ(port_->queued(), frame.size());
    // A buffer smaller than what is queued takes its size and leaves the rest.
    EXPECT_EQ(port_->read(std::span(buffer, 4)), 4u);
    EXPECT_EQ(port_->queued(), frame.size() - 4);
    EXPECT_EQ(port_->read(buffer), frame.size() - 4);
    EXPECT_EQ(port_->read(buffer), 0u);
}

TEST_F(Serial_Loopback, PurgeDropsWhatIsQueued) {
    const std::vector<std::uint8_t> stale(40, 'x');
    ASSERT_TRUE(port_->write(stale));
    ASSERT_TRUE(wait_queued(*port_, stale.size(), 3s));
    port_->purge();
    EXPECT_EQ(port_->queued(), 0u);
    std::uint8_t buffer[64];
    EXPECT_EQ(port_->read(buffer), 0u);
    // The port still works after a purge: the next answer is not mixed with the old one.
    const std::vector<std::uint8_t> fresh = {'O', '.', 'K', '.', 0x0D};
    ASSERT_TRUE(port_->write(fresh));
    EXPECT_EQ(read_for(*port_, fresh.size(), 3s), fresh);
}

TEST_F(Serial_Loopback, WaitForInputReturnsOnceTheAnswerArrives) {
    // The echo comes back a little later; the wait must end with it, well before its limit.
    const std::uint8_t byte = 0x55;
    ASSERT_TRUE(port_->write(std::span(&byte, 1)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port_->wait_for_input(20s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(port_->queued(), 1u);
}

TEST_F(Serial_Loopback, PortIsHeldExclusivelyUntilClosed) {
    if (fw::test::running_under_wine())
        GTEST_SKIP() << "Wine does not refuse a second open of a serial device; Windows' serial driver does";
    auto second = make_serial_port();
    const auto refused = second->open(line_->port());
    EXPECT_EQ(refused.status, Port_Status::os_error);
    EXPECT_THAT(refused.message, HasSubstr(line_->port()));
    EXPECT_FALSE(second->is_open());

    port_->close();
    const auto reopened = second->open(line_->port());
    EXPECT_TRUE(reopened) << reopened.message;
}

TEST_F(Serial_Loopback, ClosedPortReopensAtOnceAndStillCarriesData) {
    // The link closes and reopens the port right after the boot command.
    port_->close();
    EXPECT_FALSE(port_->is_open());
    const auto again = port_->open(line_->port());
    ASSERT_TRUE(again) << again.message;
    EXPECT_TRUE(port_->is_open());
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    ASSERT_TRUE(port_->write(bytes));
    EXPECT_EQ(read_for(*port_, bytes.size(), 3s), bytes);
}

TEST_F(Serial_Loopback, RaisingDtrSucceedsOrSaysTheLineIsMissing) {
    // A real port raises it; a pseudo-terminal has no modem lines, which the link ignores.
    const auto dtr = port_->raise_dtr();
    EXPECT_TRUE(dtr.status == Port_Status::ok || dtr.status == Port_Status::not_supported) << dtr.message;
}

// ---- Errors ---------------------------------------------------------------------------------

TEST(Serial_Port_Errors, UnopenedPortRefusesAndTellsTheCaller) {
    auto port = make_serial_port();
    const std::vector<std::uint8_t> bytes = {1};
    const auto written = port->write(bytes);
    EXPECT_EQ(written.status, Port_Status::caller_error);
    EXPECT_FALSE(written.message.empty());
    EXPECT_EQ(port->raise_dtr().status, Port_Status::caller_error);
    std::uint8_t buffer[4];
    EXPECT_EQ(port->read(buffer), 0u);
    EXPECT_EQ(port->queued(), 0u);
    EXPECT_FALSE(port->wait_for_input(10ms));
    port->purge();
    port->close();
    EXPECT_FALSE(port->is_open());
}

TEST(Serial_Port_Errors, OpeningFailsWithTheDeviceNameAndTheReason) {
    struct Case {
        std::string device;
        Port_Status status;
        std::vector<std::string> message_parts;
    };
    // The Windows message comes from the system in the user's language, so only the name is sure.
    const Case cases[] = {
        {"", Port_Status::caller_error, {}},
        {"/dev/framewright-no-such-port", Port_Status::os_error, {"/dev/framewright-no-such-port"}},
        {R"(\\.\COM250)", Port_Status::os_error, {R"(\\.\COM250)"}},
    };
    for (const auto& c : cases) {
        auto port = make_serial_port();
        const auto opened = port->open(c.device);
        EXPECT_EQ(opened.status, c.status) << c.device;
        EXPECT_FALSE(opened.message.empty()) << c.device;
        for (const auto& part : c.message_parts) EXPECT_THAT(opened.message, HasSubstr(part)) << c.device;
        EXPECT_FALSE(port->is_open()) << c.device;
    }
}

// ---- What only the far end of a pseudo-terminal can show -------------------------------------

class Serial_Pty : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        pty_ = fw::test::Pty_Pair::open(why_not);
        if (!pty_) GTEST_SKIP() << why_not;
        port_ = make_serial_port();
        const auto opened = port_->open(pty_->port());
        ASSERT_TRUE(opened) << opened.message;
    }

    std::unique_ptr<fw::test::Pty_Pair> pty_;
    std::unique_ptr<Serial_Transport> port_;
};

TEST_F(Serial_Pty, OpenSetsRaw115200EightNoneOneWithoutFlowControl) {
    const auto settings = pty_->settings();
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->baud, 115200u);
    EXPECT_EQ(settings->data_bits, 8u);
    EXPECT_FALSE(settings->parity);
    EXPECT_FALSE(settings->two_stop_bits);
    EXPECT_FALSE(settings->hardware_flow);
    EXPECT_FALSE(settings->software_flow);
    EXPECT_TRUE(settings->local_and_read);
    EXPECT_TRUE(settings->raw);
}

// The gateway's Modbus lines: the configured rate, 2 stop bits where there is no parity. (Linux
// pseudo-terminals clear the parity flag whatever is asked, so parity cannot be seen here.)
TEST_F(Serial_Pty, OpenWithSetsTheLineAsked) {
    struct Case {
        Serial_Settings line;
        bool two_stop_bits;
    };
    const Case cases[] = {
        {{9600, Parity::none, 2}, true},
        {{19200, Parity::even, 1}, false},
        {{1200, Parity::odd, 1}, false},
        {{115200, Parity::none, 1}, false},
    };
    for (const Case& c : cases) {
        port_->close();
        const auto opened = port_->open_with(pty_->port(), c.line);
        ASSERT_TRUE(opened) << opened.message;
        const auto settings = pty_->settings();
        ASSERT_TRUE(settings.has_value());
        EXPECT_EQ(settings->baud, c.line.baud);
        EXPECT_EQ(settings->data_bits, 8u);
        EXPECT_EQ(settings->two_stop_bits, c.two_stop_bits) << describe(c.line);
        EXPECT_TRUE(settings->raw);
    }
    port_->close();
    const auto refused = port_->open_with(pty_->port(), {14400, Parity::none, 2});
    EXPECT_EQ(refused.status, Port_Status::caller_error);
    EXPECT_THAT(refused.message, HasSubstr("14400 8N2"));
}

TEST_F(Serial_Pty, WrittenBytesReachTheOtherSideExactly) {
    auto bytes = every_byte_value();
    bytes.insert(bytes.end(), {'\r', '\n', '\r'});
    ASSERT_TRUE(port_->write(bytes));
    EXPECT_EQ(pty_->receive(bytes.size() + 1, 500ms), bytes);  // and nothing more
}

TEST_F(Serial_Pty, LongWriteWaitsForRoomWhileTheOtherSideReads) {
    std::vector<std::uint8_t> bytes(200000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> received;
    std::thread reader([&] { received = pty_->receive(bytes.size(), 10s); });
    const auto written = port_->write(bytes);
    reader.join();
    EXPECT_TRUE(written) << written.message;
    EXPECT_EQ(received, bytes);
}

TEST_F(Serial_Pty, WriteThatCannotLeaveFailsAfterItsLimitAndSaysHowFarItGot) {
    // Nobody reads the far end: the terminal's buffer fills and the write must give up, not hang.
    const std::vector<std::uint8_t> bytes(1 << 20, 'A');
    const auto written = port_->write(bytes);
    EXPECT_EQ(written.status, Port_Status::os_error);
    EXPECT_THAT(written.message, HasSubstr(pty_->port()));
    EXPECT_THAT(written.message, HasSubstr("timed out"));
    EXPECT_THAT(written.message, HasSubstr("of 1048576 bytes"));
}

TEST_F(Serial_Pty, DtrOnAPseudoTerminalIsNotSupportedNotAFailure) {
    const auto dtr = port_->raise_dtr();
    EXPECT_EQ(dtr.status, Port_Status::not_supported);
    EXPECT_THAT(dtr.message, HasSubstr(pty_->port()));
}

// The answer comes after the Windows port's waiting read has run out its own one-second limit once,
// so the read that follows it takes the first byte, ahead of the rest.
TEST_F(Serial_Pty, WaitForInputWakesWhenTheFarEndSends) {
    std::thread sender([&] {
        std::this_thread::sleep_for(1500ms);
        const std::uint8_t answer[] = {'O', '.', 'K', '.', '\r'};
        pty_->send(answer);
    });
    const auto start = std::chrono::steady_clock::now();
    const bool woke = port_->wait_for_input(20s);
    const auto waited = std::chrono::steady_clock::now() - start;
    sender.join();
    EXPECT_TRUE(woke);
    EXPECT_LT(waited, 10s);
    EXPECT_GE(port_->queued(), 1u);
    std::string got;
    while (got.size() < 5 && port_->wait_for_input(2s)) {
        std::uint8_t buffer[8];
        const std::size_t n = port_->read(buffer);
        got.append(buffer, buffer + n);
    }
    EXPECT_EQ(got, "O.K.\r");
}

TEST_F(Serial_Pty, WaitForInputAfterTheFarEndHungUpEndsAtItsLimitWithoutInput) {
    pty_.reset();  // the far end goes away, as a USB device does when it restarts
    EXPECT_FALSE(port_->wait_for_input(50ms));
    std::uint8_t buffer[8];
    EXPECT_EQ(port_->read(buffer), 0u);
}

TEST_F(Serial_Pty, OpeningAgainSwitchesToTheNewDevice) {
    std::string why_not;
    auto other = fw::test::Pty_Pair::open(why_not);
    ASSERT_TRUE(other) << why_not;
    ASSERT_TRUE(port_->open(other->port()));
    // The first terminal is free again, and bytes go to the second.
    auto first_again = make_serial_port();
    EXPECT_TRUE(first_again->open(pty_->port()));
    const std::vector<std::uint8_t> bytes = {'h', 'i'};
    ASSERT_TRUE(port_->write(bytes));
    EXPECT_EQ(other->receive(bytes.size(), 1s), bytes);
    EXPECT_TRUE(pty_->receive(1, 50ms).empty());
}

}  // namespace
}  // namespace fw::platform
