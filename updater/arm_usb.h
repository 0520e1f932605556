#pragma once
// Unit arm_usb: the product's name for the boot loader link (the device's ARM processor over USB); `stato` is Italian for state, `reset_scheda` for "reset the board".
// The boot loader link: a worker thread that owns the serial port and carries out one operation at
// a time. The caller stores an operation's parameters through a start method, which sets `stato`
// last; the worker runs rounds of that state until it sets `stato` back to 0.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "device_memory.h"
#include "result.h"
#include "serial_port.h"

namespace fw::updater {

using std::chrono::milliseconds;

// States of the worker.
constexpr std::int32_t State_Idle = 0;
constexpr std::int32_t State_Read = 5;       // read blocks into a file
constexpr std::int32_t State_Write = 6;      // write blocks from a file
constexpr std::int32_t State_Reset = 7;      // restart the device into its application
constexpr std::int32_t State_Identity = 10;  // read the identity word
constexpr std::int32_t State_Crc_Fw = 26;    // write the firmware checksum record

// Commands of the boot loader.
constexpr std::uint8_t Cmd_Write_Block = 0x02;
constexpr std::uint8_t Cmd_Read_Block = 0x03;
constexpr std::uint8_t Cmd_Write_Crc_Fw = 0x0B;
constexpr std::uint8_t Cmd_Reset = 0x41;

constexpr std::uint32_t Block_Size = 128;            // every transfer moves blocks of this size
// Where the link reads and writes. Section 0 ends at Firmware_End when no length is given; section 1
// is always read with a length.
using device::Bank_Start;
using device::Checksum_Record_Address;
using device::Checksum_Record_Size;
using device::Firmware_End;
using device::Firmware_Start;
using device::Identity_Address;

constexpr std::size_t Frame_Buffer_Size = 273;       // the longest frame: a block write
constexpr std::size_t Ok_Answer_Max = 256;           // most bytes an "O.K." answer read takes
constexpr std::size_t Data_Answer_Min = 258;         // 256 data digits and two checksum digits
constexpr std::size_t Data_Answer_Max = 321;         // the receive buffer of a data answer
// One byte on the line: 10 bits at 115200 bit/s.
constexpr std::chrono::nanoseconds Line_Byte_Time{86806};
// The last bytes of a data answer (about 3 ms on the line) are awaited on the port, not slept through.
constexpr long Answer_Tail = 32;
// Frames in a row the port refuses before the link takes it for gone (a USB device unplugged): the
// operation then ends instead of resending for ever.
constexpr int Write_Failures_Port_Lost = 3;

// The 12 bytes that switch the device's application into its boot loader.
inline constexpr std::string_view Boot_Command = "GO_TO_BOOTO\r";

// The link's waits. Defaults are the device's; tests shorten the boot wait.
struct Link_Timing {
    milliseconds poll{10};            // one poll step, and the quiet pause that ends an answer
    int ok_empty_polls = 1100;        // wait_OK gives up after this many polls with nothing queued
    int answer_polls = 50;            // read_answer gives up after this many polls
    milliseconds boot_pump_step{50};  // Go_To_Boot: pauses after closing the port...
    int boot_pump_count = 10;         // ...during which the caller may handle its window messages
    int boot_quiet_count = 41;        // ...then these further pauses before the reopen
    milliseconds slow_answer{1000};   // a block unanswered this long is reported as being retried
};

// Builds the 15-byte frame of a command without data.
std::string command_frame(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                          std::uint16_t length);
// Builds the 2n + 17-byte frame of a command carrying `data`.
std::string data_frame(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                       std::span<const std::uint8_t> data);

// Decodes a data answer into `out` (129 bytes); returns the number of whole bytes, or -1 when the
// answer is invalid (checksum, too many digits, too short).
int decode_data_answer(std::span<const std::uint8_t> answer, std::span<std::uint8_t, 129> out);

// The 12-byte firmware checksum record, least significant byte first.
std::array<std::uint8_t, Checksum_Record_Size> crc_fw_record(std::uint32_t start, std::uint32_t stop, std::uint32_t sum);

using Transport_Factory = std::function<std::unique_ptr<fw::platform::Serial_Transport>()>;

class Tarm_SER {
public:
    // Starts the worker at once: it opens `Com_Port` through a transport made by `make_port`.
    Tarm_SER(std::string Com_Port, Transport_Factory make_port, Link_Timing timing = {});
    // Stops the worker after the frame in flight and closes the port.
    ~Tarm_SER();
    Tarm_SER(const Tarm_SER&) = delete;
    Tarm_SER& operator=(const Tarm_SER&) = delete;

    // Start methods: 1 started, -1 busy, -2 the file cannot be opened or created.
    int read_mem_prg(std::uint8_t section, std::int32_t Dim);
    int write_mem_prg(std::uint8_t section, std::int32_t& Dim);
    int write_CRC_FW();
    int read_protection();
    int reset_scheda();

    // Switches the device's application into the boot loader; runs on the caller's thread while the
    // worker is idle. `between_waits` runs in the first pauses (a window handles its messages
    // there). Fails, saying why, when the boot command cannot be written.
    fw::Result Go_To_Boot(const std::function<void()>& between_waits = {});

    // Stops the worker after the frame in flight (also abandons an answer being awaited), closes
    // the port. Waits for the worker to end.
    void stop();

    // Blocks until the worker has opened (or failed to open) the port.
    void wait_started();
    // Waits until `stato` is 0; false when the time ran out or the link was stopped first.
    bool wait_idle(milliseconds timeout);

    // Empty while the port works; once frames in a row could not be written (the device is gone),
    // says so with the system's reason, and the operation that met it has ended.
    std::string port_lost() const;

    std::int32_t res_connessione() const { return res_connessione_.load(std::memory_order_acquire); }
    // ErrorLastCommand, get_stato and next_address are read by the tests alone: they watch the
    // worker's state through them, where the sequence only waits for it to go idle.
    std::uint8_t ErrorLastCommand() const { return fErrorLastCommand.load(std::memory_order_acquire); }
    std::int32_t get_stato() const { return stato.load(std::memory_order_acquire); }
    std::int32_t get_Protection() const { return Protection.load(std::memory_order_acquire); }
    // Progress of the transfer in percent; may exceed 100 after the last block.
    int progress() const;
    std::uint32_t next_address() const { return indice_memoria.load(std::memory_order_acquire); }

    // A block is being retried (or its answer is overdue): the address, and the time since the
    // last accepted block.
    struct Retry_Note {
        bool retrying = false;
        std::uint32_t address = 0;
        milliseconds since_last_accepted{0};
    };
    Retry_Note retry_note() const;

    // File of the next read or write; set before the start method.
    std::string filename;

private:
    void Execute();
    void init_SER();
    void round();
    void round_read();
    void round_write();
    void round_identity();
    void round_crc_fw();
    void round_reset();

    bool send_command(std::int32_t memory_type, std::uint32_t address, std::uint8_t command, std::uint16_t length);
    bool send_data(std::int32_t memory_type, std::uint32_t address, std::uint8_t command, std::uint16_t length);
    bool write_frame(std::size_t length);
    bool unsent_frame(milliseconds answer_wait);
    void end_on_lost_port(std::int32_t s);
    milliseconds ok_wait() const { return timing_.poll * timing_.ok_empty_polls; }
    milliseconds answer_wait() const { return timing_.poll * timing_.answer_polls; }
    bool wait_OK();
    bool read_answer();

    void set_stato(std::int32_t s);
    void end_state(std::int32_t s);
    void accepted_block();
    void failed_block(std::uint32_t address);
    bool pause(milliseconds d);  // false when stopped
    static std::int64_t now_ms();

    std::string Com_Port;
    Transport_Factory make_port_;
    Link_Timing timing_;
    std::unique_ptr<fw::platform::Serial_Transport> Comm1;
    std::mutex port_mutex_;  // the worker and Go_To_Boot both use the port
    std::string open_error_;  // why the first open failed; guarded by port_mutex_

    std::array<std::uint8_t, Frame_Buffer_Size> Buff_Ser{};
    std::array<std::uint8_t, 129> buf_rd{};
    std::uint8_t buf_count = 0;
    std::fstream FileHandle;

    std::atomic<std::int32_t> res_connessione_{0};
    std::atomic<std::int32_t> stato{State_Idle};
    std::atomic<std::int32_t> Protection{0};
    std::atomic<std::uint32_t> indice_memoria{0};
    std::atomic<std::uint32_t> indice_memoria_start{0};
    std::atomic<std::uint32_t> indice_memoria_end{0};
    std::atomic<std::int32_t> tipo_memoria{0};
    std::atomic<std::uint8_t> fErrorLastCommand{0};
    std::atomic<std::int32_t> Prev_Write_Error{0};
    std::atomic<std::uint32_t> CRC_FW_Start{0};
    std::atomic<std::uint32_t> CRC_FW_Stop{0};
    std::atomic<std::uint32_t> CRC_FW_CRC{0};
    std::atomic<bool> CRC_FW_Enable{false};

    std::atomic<bool> retrying_{false};
    std::atomic<std::uint32_t> retry_address_{0};
    std::atomic<std::int64_t> last_accepted_ms_{0};

    int write_failures_ = 0;         // frames in a row the port refused; the worker's alone
    std::string last_write_error_;   // the worker's alone
    mutable std::mutex lost_mutex_;
    std::string port_lost_;

    std::atomic<bool> stop_{false};
    std::mutex join_mutex_;  // stop() may be called from two threads at once
    std::atomic<bool> started_{false};
    std::mutex wake_mutex_;
    std::condition_variable wake_;
    std::thread worker_;
};

}  // namespace fw::updater
