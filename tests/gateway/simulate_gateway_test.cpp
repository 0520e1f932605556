// framewright simulate-gateway as a process on a pseudo-terminal, with libmodbus as the Modbus
// master: reads, writes, exceptions, the frames writes print, and Ctrl-C.
#include <gtest/gtest.h>

#include <modbus.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "../support/child_process.h"
#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

using namespace std::chrono_literals;

// Runs the gateway as a child process on a small configuration and checks what a Modbus master
// sees on the line and what the child prints. SetUp only writes files; each test calls start()
// with its own options, which launches the child, waits until it is ready and connects ctx_, and
// later requests go through that context. Registers 16 and 17 are filled from received frames, 18
// and 19 go into a transmitted one. The last test does without the fixture and runs the tool to
// its end on arguments it must refuse.
class Simulate_Gateway : public ::testing::Test {
protected:
    void SetUp() override {
        // Slave address 7 at 19200 bit/s, even parity.
        folder_.write("Boat/ParGen.xml", "<ParGen><Baud_Ser>4</Baud_Ser><Par_Ser>2</Par_Ser><IDDev_Ser>7</IDDev_Ser></ParGen>");
        // PGN 61952 is 0xF200; with data page 1 it becomes 0x1F200, and device 17 is 0x11, which
        // matches identifier 09F20011 in the log below.
        folder_.write("Boat/RCobDef.xml",
                      "<COBID><row DataPage=\"1\" PGN=\"61952\" ID_DEV=\"17\" MultiFrame=\"N\" FastPacket=\"N\" "
                      "StartByte=\"\" NByte=\"\" Delete=\"N\"/></COBID>");
        // PosComp holds the high byte's position in its upper 16 bits and the low byte's in the
        // lower, counted from 1. 196610 is 0x00030002, so register 16 takes bytes 3 and 2 of the
        // frame, 0x17 and 0x70, and reads 6000; register 17 takes byte 1 alone and reads 5.
        folder_.write("Boat/RInfoCob.xml", "<RInfoCob><row Index=\"16\" NrPdo=\"1\" PosComp=\"196610\"/>"
                                           "<row Index=\"17\" NrPdo=\"1\" PosComp=\"1\"/></RInfoCob>");
        // Priority 6, PGN 0xFF08 and source 0x23 make the identifier 18FF0823 that the printed
        // frames carry.
        folder_.write("Boat/TCobDef.xml", "<COBID><row Priority=\"6\" DP=\"0\" PGN=\"65288\" ID_DEV=\"35\" "
                                          "Trans_Prot=\"N\" Fast_Prot=\"N\"/></COBID>");
        // 131075 is 0x00020003: register 18 puts its high byte in byte 2 and its low byte in byte
        // 3. Register 19 has only a low byte, in byte 8.
        folder_.write("Boat/TInfoCob.xml", "<TInfoCob><Version Index=\"2\"/><Rows>"
                                           "<row Index=\"18\" NrPdo=\"1\" PosComp=\"131075\" Write_J1939=\"1\"/>"
                                           "<row Index=\"19\" NrPdo=\"1\" PosComp=\"8\" Write_J1939=\"0\"/></Rows></TInfoCob>");
        log_ = folder_.write("boat.log", "(1718000000.000000) can0 09F20011#057017D00705FFFF\n");
    }
    // ctx_ stays null when a test ends before start() has created it. modbus_free does not close
    // the connection, so the close comes first.
    void TearDown() override {
        if (ctx_) {
            modbus_close(ctx_);
            modbus_free(ctx_);
        }
    }

    // Starts the gateway and connects libmodbus to it as the master.
    void start(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"simulate-gateway", folder_ / "Boat", "--link", link()};
        args.insert(args.end(), extra.begin(), extra.end());
        child_ = std::make_unique<fw::test::Child>(fw::test::framewright_path(), args, std::vector<std::string>{}, output());
        ASSERT_TRUE(child_->started());
        // Catching SIGINT is the sign that the child is ready. Connecting sooner could find no
        // link yet, and an early Ctrl-C would end the process by signal instead of by a normal
        // exit.
        ASSERT_TRUE(child_->wait_catches(SIGINT, 20s)) << fw::test::read_bytes(output());
        // These settings must agree with ParGen.xml, as must the slave address set next.
        ctx_ = modbus_new_rtu(link().c_str(), 19200, 'E', 8, 1);
        ASSERT_NE(ctx_, nullptr);
        ASSERT_EQ(modbus_set_slave(ctx_, 7), 0);
        modbus_set_response_timeout(ctx_, 2, 0);
        ASSERT_EQ(modbus_connect(ctx_), 0) << modbus_strerror(errno);
    }
    std::string link() const { return folder_ / "gateway"; }
    std::string output() const { return folder_ / "out.txt"; }

    // Declared before child_, so it is destroyed after it: the folder holding the child's link and
    // output outlasts the child object.
    fw::test::Temp_Folder folder_;
    std::string log_;
    std::unique_ptr<fw::test::Child> child_;
    modbus_t* ctx_ = nullptr;
};

TEST_F(Simulate_Gateway, MasterReadsTheLogsValuesAndWritesFrames) {
    start({"--candump", log_, "--fast"});
    // Starting from zero lets the loop below poll until the log's value arrives, up to 100 reads
    // 20 ms apart.
    std::uint16_t regs[4] = {};
    // The log is replayed at once; give it a moment against a busy machine.
    for (int i = 0; i < 100 && regs[0] != 6000; ++i) {
        ASSERT_EQ(modbus_read_registers(ctx_, 16, 2, regs), 2) << modbus_strerror(errno);
        if (regs[0] != 6000) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(regs[0], 6000);
    EXPECT_EQ(regs[1], 5);
    // Input registers show the same values as holding registers, and one read may span the receive
    // and transmit registers.
    ASSERT_EQ(modbus_read_input_registers(ctx_, 16, 4, regs), 4) << modbus_strerror(errno);
    EXPECT_EQ(regs[2], 0) << "a transmit register reads 0 before any write";

    ASSERT_EQ(modbus_write_register(ctx_, 18, 0x0102), 1) << modbus_strerror(errno);
    const std::uint16_t values[2] = {0x0304, 0x00AA};
    // Both values must appear in one frame: 03 04 in bytes 2 and 3, AA in byte 8, and FF in the
    // bytes no register fills.
    ASSERT_EQ(modbus_write_registers(ctx_, 18, 2, values), 2) << modbus_strerror(errno);
    ASSERT_EQ(modbus_read_registers(ctx_, 18, 2, regs), 2);
    EXPECT_EQ(regs[0], 0x0304);
    EXPECT_EQ(regs[1], 0x00AA);

    child_->signal(SIGINT);
    const auto end = child_->wait(20s);
    ASSERT_TRUE(end.ended);
    EXPECT_FALSE(end.by_signal);
    EXPECT_EQ(end.code, 0);
    // Read only after the child has ended, when its output is complete.
    const std::string out = fw::test::read_bytes(output());
    EXPECT_NE(out.find("Modbus RTU slave 7 on " + link()), std::string::npos) << out;
    EXPECT_NE(out.find("19200 8E1"), std::string::npos) << out;
    EXPECT_NE(out.find(" can0 18FF0823#FF0102FFFFFFFFFF\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" can0 18FF0823#FF0304FFFFFFFFAA\n"), std::string::npos) << out;
    // symlink_status looks at the link itself; following it would also report a dangling link as
    // absent and hide a leftover.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link()))) << "the link goes with the gateway";
}

TEST_F(Simulate_Gateway, ExceptionsReachTheMaster) {
    start();
    std::uint16_t regs[126] = {};
    struct Case {
        const char* what;
        std::function<int()> request;
        int error;
    };
    const std::vector<Case> cases = {
        {"read touching register 20, in neither map", [&] { return modbus_read_registers(ctx_, 19, 2, regs); },
         EMBXILADD},
        {"write a receive register", [&] { return modbus_write_register(ctx_, 16, 1); }, EMBXILADD},
        {"read coils", [&] {
             std::uint8_t bits[8];
             return modbus_read_bits(ctx_, 16, 1, bits);
         },
         EMBXILFUN},
    };
    for (const Case& c : cases) {
        // Cleared so that an error left by the previous case cannot pass for this one.
        errno = 0;
        EXPECT_EQ(c.request(), -1) << c.what;
        EXPECT_EQ(errno, c.error) << c.what << ": " << modbus_strerror(errno);
    }
    // libmodbus refuses to send more than 125 registers itself: a raw request carries the quantity.
    const std::uint8_t read_126[] = {7, 3, 0, 16, 0, 126};
    // modbus_send_raw_request appends the CRC itself, so the array stops at the quantity.
    ASSERT_GT(modbus_send_raw_request(ctx_, read_126, sizeof read_126), 0);
    std::uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];
    // The raw answer is 5 bytes: address, function, exception code and two of CRC. The function
    // comes back as 3 with its top bit set, 0x83.
    ASSERT_EQ(modbus_receive_confirmation(ctx_, answer), 5) << modbus_strerror(errno);
    EXPECT_EQ(answer[1], 0x83);
    EXPECT_EQ(answer[2], MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
}

TEST_F(Simulate_Gateway, AnotherAddressAndABadCrcGetNoAnswer) {
    start();
    // Each expected silence is waited out in full, so the timeout is cut to 300 ms until the last
    // read.
    modbus_set_response_timeout(ctx_, 0, 300000);
    std::uint16_t reg = 0;
    ASSERT_EQ(modbus_set_slave(ctx_, 8), 0);
    errno = 0;
    EXPECT_EQ(modbus_read_registers(ctx_, 16, 1, &reg), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    // A broadcast write is carried out without an answer.
    const std::uint8_t broadcast[] = {MODBUS_BROADCAST_ADDRESS, 6, 0, 19, 0x42, 0x42};
    ASSERT_GT(modbus_send_raw_request(ctx_, broadcast, sizeof broadcast), 0);
    std::uint8_t answer[MODBUS_RTU_MAX_ADU_LENGTH];
    errno = 0;
    EXPECT_EQ(modbus_receive_confirmation(ctx_, answer), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    // A request whose CRC is wrong is not answered either.
    const std::uint8_t bad_crc[] = {7, 3, 0, 16, 0, 1, 0x00, 0x00};
    ASSERT_EQ(modbus_set_slave(ctx_, 7), 0);
    modbus_flush(ctx_);
    // Written straight to the descriptor, because libmodbus would add a correct CRC to a raw
    // request.
    ASSERT_EQ(write(modbus_get_socket(ctx_), bad_crc, sizeof bad_crc), static_cast<ssize_t>(sizeof bad_crc));
    errno = 0;
    EXPECT_EQ(modbus_receive_confirmation(ctx_, answer), -1);
    EXPECT_EQ(errno, ETIMEDOUT);

    modbus_set_response_timeout(ctx_, 2, 0);
    // Register 19 holding 0x4242 shows that the broadcast was carried out, and the answer itself
    // that the gateway was still running through the silences.
    ASSERT_EQ(modbus_read_registers(ctx_, 19, 1, &reg), 1) << modbus_strerror(errno);
    EXPECT_EQ(reg, 0x4242);
}

TEST(Simulate_Gateway_Arguments, RefusedBeforeAnythingStarts) {
    fw::test::Temp_Folder folder;
    folder.write("ParGen.xml", "<ParGen><IDDev_Ser>1</IDDev_Ser></ParGen>");
    const std::string bank = folder.write("short.bin", "x");
    struct Case {
        std::vector<std::string> arguments;
        int exit_code;
        std::string message;
    };
    // Exit code 2 goes with options that are missing or do not fit together, 1 with a folder,
    // image, port or log that cannot be used.
    const std::vector<Case> cases = {
        {{"simulate-gateway", folder.str()}, 2, "--link or --port"},
        {{"simulate-gateway", folder.str(), "--link", folder / "a", "--port", "/dev/null"}, 2, "excludes"},
        {{"simulate-gateway", folder.str(), "--link", folder / "a", "--loop"}, 2, "need --candump"},
        {{"simulate-gateway", bank, "--link", folder / "a"}, 1, "not a bank image"},
        {{"simulate-gateway", folder / "empty", "--link", folder / "a"}, 1, "no such"},
        {{"simulate-gateway", folder.str(), "--port", folder / "no-such-port"}, 1, "Cannot open"},
        {{"simulate-gateway", folder.str(), "--link", folder / "a", "--candump", folder / "none.log"}, 1, "cannot open the log"},
    };
    for (const Case& c : cases) {
        const auto r = fw::test::run_framewright(c.arguments);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
