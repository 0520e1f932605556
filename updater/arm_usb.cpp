#include "arm_usb.h"

#include <algorithm>
#include <cstring>

#include "file_io.h"

namespace fw::updater {
namespace {

constexpr char Hex_Digits[] = "0123456789ABCDEF";
constexpr std::string_view Ok_Answer = "O.K.";

void put_hex(std::string& out, std::uint32_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        out.push_back(Hex_Digits[(value >> (4 * i)) & 0xFu]);
    }
}

// Upper case only: the device sends upper-case digits, anything else between them is noise.
int data_digit(std::uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The checksum digits may come in either case.
int any_digit(std::uint8_t c) {
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return data_digit(c);
}

bool begins_ok(const std::vector<std::uint8_t>& got) {
    return got.size() >= Ok_Answer.size() && std::equal(Ok_Answer.begin(), Ok_Answer.end(), got.begin());
}

}  // namespace

std::string command_frame(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                          std::uint16_t length) {
    std::string frame;
    frame.reserve(15);
    put_hex(frame, static_cast<std::uint32_t>(memory_type), 2);
    put_hex(frame, address, 6);
    put_hex(frame, command, 2);
    put_hex(frame, length, 4);
    frame.push_back('\r');
    return frame;
}

std::string data_frame(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                       std::span<const std::uint8_t> data) {
    std::string frame;
    frame.reserve(2 * data.size() + 17);
    put_hex(frame, static_cast<std::uint32_t>(memory_type), 2);
    put_hex(frame, address, 6);
    put_hex(frame, command, 2);
    put_hex(frame, static_cast<std::uint32_t>(data.size()), 4);
    std::uint8_t x = 0;
    for (std::uint8_t b : data) {
        put_hex(frame, b, 2);
        x ^= b;
    }
    put_hex(frame, x, 2);
    frame.push_back('\r');
    return frame;
}

int decode_data_answer(std::span<const std::uint8_t> answer, std::span<std::uint8_t, 129> out) {
    if (answer.size() < 2) return -1;
    const std::size_t n = answer.size();
    std::size_t count = 0;
    std::uint8_t x = 0;
    int high = -1;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        const int d = data_digit(answer[i]);
        if (d < 0) continue;
        if (high < 0) {
            if (count >= out.size()) return -1;
            high = d;
            continue;
        }
        out[count] = static_cast<std::uint8_t>((high << 4) | d);
        x ^= out[count];
        ++count;
        high = -1;
    }
    const int c1 = any_digit(answer[n - 2]);
    const int c0 = any_digit(answer[n - 1]);
    if (c1 < 0 || c0 < 0) return -1;
    if (static_cast<std::uint8_t>((c1 << 4) | c0) != x) return -1;
    return static_cast<int>(count);
}

std::array<std::uint8_t, Checksum_Record_Size> crc_fw_record(std::uint32_t start, std::uint32_t stop, std::uint32_t sum) {
    std::array<std::uint8_t, Checksum_Record_Size> r{};
    const std::uint32_t fields[3] = {start, stop, sum};
    for (std::size_t f = 0; f < 3; ++f) {
        for (std::size_t b = 0; b < 4; ++b) {
            r[4 * f + b] = static_cast<std::uint8_t>(fields[f] >> (8 * b));
        }
    }
    return r;
}

Tarm_SER::Tarm_SER(std::string port, Transport_Factory make_port, Link_Timing timing)
    : Com_Port(std::move(port)), make_port_(std::move(make_port)), timing_(timing) {
    worker_ = std::thread([this] { Execute(); });
}

Tarm_SER::~Tarm_SER() { stop(); }

void Tarm_SER::stop() {
    {
        std::lock_guard lock(wake_mutex_);
        stop_.store(true, std::memory_order_release);
    }
    wake_.notify_all();
    // A second caller waits here until the first has joined: both return with the worker ended.
    std::lock_guard lock(join_mutex_);
    if (worker_.joinable()) worker_.join();
}

std::string Tarm_SER::port_lost() const {
    std::lock_guard lock(lost_mutex_);
    return port_lost_;
}

void Tarm_SER::wait_started() {
    std::unique_lock lock(wake_mutex_);
    wake_.wait(lock, [this] { return started_.load(std::memory_order_acquire); });
}

bool Tarm_SER::wait_idle(milliseconds timeout) {
    std::unique_lock lock(wake_mutex_);
    wake_.wait_for(lock, timeout, [this] {
        return stop_.load(std::memory_order_acquire) || stato.load(std::memory_order_acquire) == State_Idle;
    });
    return stato.load(std::memory_order_acquire) == State_Idle;
}

std::int64_t Tarm_SER::now_ms() {
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Tarm_SER::pause(milliseconds d) {
    std::unique_lock lock(wake_mutex_);
    wake_.wait_for(lock, d, [this] { return stop_.load(std::memory_order_acquire); });
    return !stop_.load(std::memory_order_acquire);
}

void Tarm_SER::set_stato(std::int32_t s) {
    {
        std::lock_guard lock(wake_mutex_);
        stato.store(s, std::memory_order_release);
    }
    wake_.notify_all();
}

int Tarm_SER::progress() const {
    const std::uint32_t start = indice_memoria_start.load(std::memory_order_acquire);
    const std::uint32_t end = indice_memoria_end.load(std::memory_order_acquire);
    const std::uint32_t at = indice_memoria.load(std::memory_order_acquire);
    if (end == start || at < start) return 0;
    return static_cast<int>((static_cast<std::int64_t>(at - start) * 100) / (static_cast<std::int64_t>(end) - start));
}

Tarm_SER::Retry_Note Tarm_SER::retry_note() const {
    Retry_Note note;
    note.retrying = retrying_.load(std::memory_order_acquire);
    note.address = retry_address_.load(std::memory_order_acquire);
    note.since_last_accepted = milliseconds(now_ms() - last_accepted_ms_.load(std::memory_order_acquire));
    const std::int32_t s = stato.load(std::memory_order_acquire);
    // The device may stay silent for the whole answer time-out before a resend: say so meanwhile.
    if (!note.retrying && (s == State_Read || s == State_Write) && note.since_last_accepted >= timing_.slow_answer) {
        note.retrying = true;
        note.address = indice_memoria.load(std::memory_order_acquire);
    }
    return note;
}

void Tarm_SER::accepted_block() {
    last_accepted_ms_.store(now_ms(), std::memory_order_release);
    retrying_.store(false, std::memory_order_release);
}

void Tarm_SER::failed_block(std::uint32_t address) {
    fErrorLastCommand.store(1, std::memory_order_release);
    retry_address_.store(address, std::memory_order_release);
    retrying_.store(true, std::memory_order_release);
}

// ---- start methods (caller's thread): parameters first, `stato` last ----

int Tarm_SER::read_mem_prg(std::uint8_t section, std::int32_t Dim) {
    if (stato.load(std::memory_order_acquire) != State_Idle) return -1;
    if (FileHandle.is_open()) FileHandle.close();
    FileHandle.clear();
    FileHandle.open(fw::utf8_path(filename), std::ios::out | std::ios::binary | std::ios::trunc);
    if (!FileHandle.is_open()) return -2;
    const std::uint32_t start = section == 0 ? Firmware_Start : Bank_Start;
    // Without a length, section 0 runs to its last address; section 1 is always read with a length.
    const std::uint32_t end = Dim != 0 ? start + static_cast<std::uint32_t>(Dim) : (section == 0 ? Firmware_End : start);
    fErrorLastCommand.store(0, std::memory_order_release);
    tipo_memoria.store(0, std::memory_order_release);
    indice_memoria_start.store(start, std::memory_order_release);
    indice_memoria.store(start, std::memory_order_release);
    indice_memoria_end.store(end, std::memory_order_release);
    retrying_.store(false, std::memory_order_release);
    last_accepted_ms_.store(now_ms(), std::memory_order_release);
    set_stato(State_Read);
    return 1;
}

int Tarm_SER::write_mem_prg(std::uint8_t section, std::int32_t& Dim) {
    if (stato.load(std::memory_order_acquire) != State_Idle) return -1;
    if (FileHandle.is_open()) FileHandle.close();
    FileHandle.clear();
    FileHandle.open(fw::utf8_path(filename), std::ios::in | std::ios::binary);
    if (!FileHandle.is_open()) return -2;
    FileHandle.seekg(0, std::ios::end);
    Dim = static_cast<std::int32_t>(FileHandle.tellg());
    FileHandle.seekg(0, std::ios::beg);
    const std::uint32_t start = section == 0 ? Firmware_Start : Bank_Start;
    const std::uint32_t end = start + static_cast<std::uint32_t>(Dim);
    fErrorLastCommand.store(0, std::memory_order_release);
    Prev_Write_Error.store(0, std::memory_order_release);
    tipo_memoria.store(0, std::memory_order_release);
    indice_memoria_start.store(start, std::memory_order_release);
    indice_memoria.store(start, std::memory_order_release);
    indice_memoria_end.store(end, std::memory_order_release);
    if (section == 0) {
        CRC_FW_Start.store(start, std::memory_order_release);
        CRC_FW_Stop.store(end, std::memory_order_release);
        CRC_FW_CRC.store(0, std::memory_order_release);
        CRC_FW_Enable.store(true, std::memory_order_release);
    } else {
        CRC_FW_Enable.store(false, std::memory_order_release);
    }
    retrying_.store(false, std::memory_order_release);
    last_accepted_ms_.store(now_ms(), std::memory_order_release);
    set_stato(State_Write);
    return 1;
}

int Tarm_SER::write_CRC_FW() {
    fErrorLastCommand.store(0, std::memory_order_release);
    tipo_memoria.store(0, std::memory_order_release);
    set_stato(State_Crc_Fw);
    return 1;
}

int Tarm_SER::read_protection() {
    if (stato.load(std::memory_order_acquire) != State_Idle) return -1;
    fErrorLastCommand.store(0, std::memory_order_release);
    tipo_memoria.store(0, std::memory_order_release);
    indice_memoria_start.store(Identity_Address, std::memory_order_release);
    indice_memoria.store(Identity_Address, std::memory_order_release);
    // The identity read is under way from here on, so a caller never sees a stale word.
    Protection.store(-1, std::memory_order_release);
    set_stato(State_Identity);
    return 1;
}

int Tarm_SER::reset_scheda() {
    fErrorLastCommand.store(0, std::memory_order_release);
    set_stato(State_Reset);
    return 0;
}

// ---- the worker ----

void Tarm_SER::init_SER() {
    std::lock_guard lock(port_mutex_);
    Comm1 = make_port_ ? make_port_() : nullptr;
    using fw::platform::Port_Result;
    const Port_Result opened =
        Comm1 ? Comm1->open(Com_Port) : Port_Result::fail(fw::platform::Port_Status::caller_error, "no serial port");
    if (opened) {
        res_connessione_.store(1, std::memory_order_release);
        // A pseudo-terminal has no DTR line; that is no reason to give up the port.
        (void)Comm1->raise_dtr();
    } else {
        // Kept for the boot command's error: the user learns why (no rights, taken by another program).
        open_error_ = opened.message;
        res_connessione_.store(0, std::memory_order_release);
    }
}

void Tarm_SER::Execute() {
    init_SER();
    {
        std::lock_guard lock(wake_mutex_);
        started_.store(true, std::memory_order_release);
    }
    wake_.notify_all();

    while (!stop_.load(std::memory_order_acquire)) {
        if (stato.load(std::memory_order_acquire) == State_Idle) {
            std::unique_lock lock(wake_mutex_);
            wake_.wait(lock, [this] {
                return stop_.load(std::memory_order_acquire) || stato.load(std::memory_order_acquire) != State_Idle;
            });
            continue;
        }
        round();
        std::this_thread::yield();
    }

    std::lock_guard lock(port_mutex_);
    if (FileHandle.is_open()) FileHandle.close();
    if (Comm1) Comm1->close();
    res_connessione_.store(0, std::memory_order_release);
}

void Tarm_SER::round() {
    std::lock_guard lock(port_mutex_);
    switch (stato.load(std::memory_order_acquire)) {
    case State_Read: round_read(); break;
    case State_Write: round_write(); break;
    case State_Reset: round_reset(); break;
    case State_Identity: round_identity(); break;
    case State_Crc_Fw: round_crc_fw(); break;
    default: set_stato(State_Idle); break;  // an unknown state would otherwise spin for ever
    }
}

// Ends the operation unless the caller has already put another state in its place.
void Tarm_SER::end_state(std::int32_t s) {
    {
        std::lock_guard lock(wake_mutex_);
        stato.compare_exchange_strong(s, State_Idle, std::memory_order_acq_rel);
    }
    wake_.notify_all();
}

void Tarm_SER::round_read() {
    const std::uint32_t address = indice_memoria.load(std::memory_order_acquire);
    const bool sent = send_command(tipo_memoria.load(std::memory_order_acquire), address, Cmd_Read_Block,
                                   static_cast<std::uint16_t>(Block_Size));
    const bool ok = sent && read_answer();
    if (!ok) {
        if (stop_.load(std::memory_order_acquire)) return;
        failed_block(address);
        if (!sent) {
            if (unsent_frame(answer_wait())) end_on_lost_port(State_Read);
            return;
        }
        pause(timing_.poll);
        return;
    }
    FileHandle.write(reinterpret_cast<const char*>(buf_rd.data()), buf_count);
    accepted_block();
    indice_memoria.store(address + Block_Size, std::memory_order_release);
    if (address + Block_Size > indice_memoria_end.load(std::memory_order_acquire)) {
        FileHandle.close();
        end_state(State_Read);
    }
}

void Tarm_SER::round_write() {
    const std::uint32_t address = indice_memoria.load(std::memory_order_acquire);
    if (Prev_Write_Error.load(std::memory_order_acquire) == 0) {
        std::fill_n(buf_rd.begin(), Block_Size, std::uint8_t{0});
        FileHandle.read(reinterpret_cast<char*>(buf_rd.data()), Block_Size);
        const auto got = static_cast<std::size_t>(std::max<std::streamsize>(FileHandle.gcount(), 0));
        if (CRC_FW_Enable.load(std::memory_order_acquire)) {
            std::uint32_t sum = CRC_FW_CRC.load(std::memory_order_acquire);
            for (std::size_t i = 0; i < got; ++i) sum += buf_rd[i];
            CRC_FW_CRC.store(sum, std::memory_order_release);
        }
    }
    Prev_Write_Error.store(0, std::memory_order_release);
    const bool sent = send_data(tipo_memoria.load(std::memory_order_acquire), address, Cmd_Write_Block,
                                static_cast<std::uint16_t>(Block_Size));
    const bool ok = sent && wait_OK();
    if (ok) {
        indice_memoria.store(address + Block_Size, std::memory_order_release);
        accepted_block();
    } else {
        Prev_Write_Error.store(1, std::memory_order_release);
        if (stop_.load(std::memory_order_acquire)) return;
        failed_block(address);
        if (!sent && unsent_frame(ok_wait())) {
            end_on_lost_port(State_Write);
            return;
        }
    }
    if (indice_memoria.load(std::memory_order_acquire) > indice_memoria_end.load(std::memory_order_acquire)) {
        FileHandle.close();
        end_state(State_Write);
    }
}

void Tarm_SER::round_reset() {
    send_command(0, 0, Cmd_Reset, 0);
    end_state(State_Reset);
}

void Tarm_SER::round_identity() {
    Protection.store(-1, std::memory_order_release);
    const bool sent = send_command(0, Identity_Address, Cmd_Read_Block, static_cast<std::uint16_t>(Block_Size));
    const bool ok = sent && read_answer();
    if (!ok) fErrorLastCommand.store(1, std::memory_order_release);
    // One attempt either way; an unsent frame takes as long as an unanswered one.
    if (!sent) unsent_frame(answer_wait());
    // After a time-out the cleared buffer gives 0.
    const std::uint32_t word = (std::uint32_t{buf_rd[0]} << 24) | (std::uint32_t{buf_rd[1]} << 16) |
                               (std::uint32_t{buf_rd[2]} << 8) | std::uint32_t{buf_rd[3]};
    Protection.store(static_cast<std::int32_t>(word), std::memory_order_release);
    end_state(State_Identity);
}

void Tarm_SER::round_crc_fw() {
    const auto record = crc_fw_record(CRC_FW_Start.load(std::memory_order_acquire),
                                      CRC_FW_Stop.load(std::memory_order_acquire),
                                      CRC_FW_CRC.load(std::memory_order_acquire));
    std::copy(record.begin(), record.end(), buf_rd.begin());
    const bool sent = send_data(tipo_memoria.load(std::memory_order_acquire), Checksum_Record_Address, Cmd_Write_Crc_Fw,
                                static_cast<std::uint16_t>(Checksum_Record_Size));
    const bool ok = sent && wait_OK();
    if (ok) {
        end_state(State_Crc_Fw);
        return;
    }
    if (stop_.load(std::memory_order_acquire)) return;
    fErrorLastCommand.store(1, std::memory_order_release);
    if (!sent && unsent_frame(ok_wait())) end_on_lost_port(State_Crc_Fw);
}

// ---- frames and answers ----

bool Tarm_SER::write_frame(std::size_t length) {
    if (!Comm1 || !Comm1->is_open()) {
        last_write_error_ = "the port is not open";
        return false;
    }
    const auto written = Comm1->write(std::span<const std::uint8_t>(Buff_Ser.data(), length));
    if (!written) {
        last_write_error_ = written.message;
        return false;
    }
    write_failures_ = 0;
    return true;
}

// A port that refuses a frame does so at once, and keeps refusing once its device is gone: without
// a wait the round would resend at full speed. The link waits as long as the frame's answer could
// take, then tries again; after a few refusals in a row the port counts as lost.
bool Tarm_SER::unsent_frame(milliseconds wait) {
    ++write_failures_;
    if (write_failures_ >= Write_Failures_Port_Lost) {
        std::lock_guard lock(lost_mutex_);
        port_lost_ = "The port " + Com_Port + " was lost (" + std::to_string(write_failures_) +
                     " frames in a row could not be written): " + last_write_error_;
        return true;
    }
    pause(wait);
    return false;
}

void Tarm_SER::end_on_lost_port(std::int32_t s) {
    if (FileHandle.is_open()) FileHandle.close();
    retrying_.store(false, std::memory_order_release);
    end_state(s);
}

bool Tarm_SER::send_command(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                            std::uint16_t length) {
    if (Comm1) Comm1->purge();
    const std::string frame = command_frame(memory_type, address, command, length);
    std::memcpy(Buff_Ser.data(), frame.data(), frame.size());
    return write_frame(frame.size());
}

bool Tarm_SER::send_data(std::int32_t memory_type, std::uint32_t address, std::uint8_t command,
                         std::uint16_t length) {
    const std::string frame = data_frame(memory_type, address, command, std::span(buf_rd.data(), length));
    std::memcpy(Buff_Ser.data(), frame.data(), frame.size());
    if (Comm1) Comm1->purge();
    return write_frame(frame.size());
}

// The quiet pause that ends an answer is measured from its last byte: a port's wait may end early
// with nothing new (Windows' does), and that is no pause at all.
bool Tarm_SER::wait_OK() {
    using Clock = std::chrono::steady_clock;
    std::vector<std::uint8_t> got;
    got.reserve(Ok_Answer_Max);
    std::array<std::uint8_t, Ok_Answer_Max> chunk{};
    const auto give_up = Clock::now() + ok_wait();  // no byte at all this long
    auto last_byte = Clock::now();
    while (!stop_.load(std::memory_order_acquire)) {
        const std::size_t queued = Comm1->queued();
        if (queued > 0 && got.size() < Ok_Answer_Max) {
            const std::size_t n = Comm1->read(std::span(chunk.data(), std::min(queued, Ok_Answer_Max - got.size())));
            got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            last_byte = Clock::now();
            // A complete line needs no further quiet pause. It is complete at its LF: taken earlier, the
            // rest of it would arrive after the next frame's purge and spoil that frame's answer.
            if (std::find(got.begin(), got.end(), std::uint8_t{'\n'}) != got.end()) return begins_ok(got);
            if (got.size() >= Ok_Answer_Max) return begins_ok(got);
            continue;
        }
        const auto now = Clock::now();
        if (!got.empty()) {
            if (now - last_byte >= timing_.poll) return begins_ok(got);  // quiet for a whole pause
            Comm1->wait_for_input(std::chrono::ceil<milliseconds>(last_byte + timing_.poll - now));
            continue;
        }
        if (now >= give_up) return false;
        Comm1->wait_for_input(std::min(timing_.poll, std::chrono::ceil<milliseconds>(give_up - now)));
    }
    return false;
}

bool Tarm_SER::read_answer() {
    using Clock = std::chrono::steady_clock;
    std::fill_n(buf_rd.begin(), Block_Size, std::uint8_t{0});
    buf_count = 0;
    std::vector<std::uint8_t> got;
    got.reserve(Data_Answer_Max);
    std::array<std::uint8_t, Data_Answer_Max> chunk{};
    // The bound is the time of the polls, not their count: a paced answer arrives in many small parts.
    const auto deadline = Clock::now() + answer_wait();
    auto last_byte = Clock::now();
    bool first_decode_failed = false;
    bool valid = false;
    while (!stop_.load(std::memory_order_acquire)) {
        const std::size_t queued = Comm1->queued();
        if (queued > 0 && got.size() < Data_Answer_Max) {
            const std::size_t n = Comm1->read(std::span(chunk.data(), std::min(queued, Data_Answer_Max - got.size())));
            got.insert(got.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
            last_byte = Clock::now();
        }
        const auto now = Clock::now();
        if (got.size() >= Data_Answer_Min) {
            // A clean answer (a whole block, its checksum right) is taken at once. Any other may have
            // stray bytes before it and its last digits still on the line, and two digits of data
            // would then pass for its checksum: it is decoded once more when the line has been quiet
            // for a pause (or the buffer is full, or the time is up), and that decode decides.
            const bool settled = now - last_byte >= timing_.poll || got.size() >= Data_Answer_Max || now >= deadline;
            if (!first_decode_failed || settled) {
                const int count = decode_data_answer(got, std::span<std::uint8_t, 129>(buf_rd));
                if (count == static_cast<int>(Block_Size) || (count >= 0 && (first_decode_failed || settled))) {
                    valid = true;
                    buf_count = static_cast<std::uint8_t>(count);
                    break;
                }
                if (first_decode_failed || settled) break;
                first_decode_failed = true;
            }
            Comm1->wait_for_input(std::chrono::ceil<milliseconds>(last_byte + timing_.poll - now));
            continue;
        }
        if (now >= deadline) break;
        const auto missing = static_cast<long>(Data_Answer_Min - got.size());
        if (!got.empty() && missing > Answer_Tail) {
            // The answer is on its way: sleep while most of it is still on the line, instead of waking
            // for every few bytes the port delivers. Its last bytes are awaited on the port, which
            // wakes as they come: a timed sleep ends a timer step late (a millisecond and more on
            // Windows), and that would be paid on every block.
            const auto rest = Line_Byte_Time * (missing - Answer_Tail);
            const auto nap = std::min(std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - now), rest);
            std::unique_lock lock(wake_mutex_);
            wake_.wait_for(lock, nap, [this] { return stop_.load(std::memory_order_acquire); });
            continue;
        }
        Comm1->wait_for_input(std::min(timing_.poll, std::chrono::ceil<milliseconds>(deadline - now)));
    }
    while (Comm1->queued() > 0) {
        if (Comm1->read(std::span(chunk.data(), chunk.size())) == 0) break;
    }
    return valid;
}

fw::Result Tarm_SER::Go_To_Boot(const std::function<void()>& between_waits) {
    {
        std::lock_guard lock(port_mutex_);
        if (!Comm1 || !Comm1->is_open()) {
            return fw::Result::fail("cannot send the boot command: port " + Com_Port + " is not open" +
                                    (open_error_.empty() ? std::string() : " (" + open_error_ + ")"));
        }
        Comm1->purge();
        const auto r = Comm1->write(std::span(reinterpret_cast<const std::uint8_t*>(Boot_Command.data()), Boot_Command.size()));
        if (!r) return fw::Result::fail("cannot send the boot command on " + Com_Port + ": " + r.message);
        Comm1->close();
        res_connessione_.store(0, std::memory_order_release);
    }
    // The device drops off the bus while it restarts into its boot loader.
    for (int i = 0; i < timing_.boot_pump_count; ++i) {
        if (!pause(timing_.boot_pump_step)) return fw::Result::ok();
        if (between_waits) between_waits();
    }
    for (int i = 0; i < timing_.boot_quiet_count; ++i) {
        if (!pause(timing_.boot_pump_step)) return fw::Result::ok();
    }
    std::lock_guard lock(port_mutex_);
    if (Comm1->open(Com_Port)) {
        res_connessione_.store(1, std::memory_order_release);
        (void)Comm1->raise_dtr();
    } else {
        res_connessione_.store(0, std::memory_order_release);
    }
    return fw::Result::ok();
}

}  // namespace fw::updater
