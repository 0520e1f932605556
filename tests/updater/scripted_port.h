#pragma once
// An in-memory serial transport for the link's tests: it records every write byte for byte and
// queues whatever the test's answer function returns for it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arm_usb.h"
#include "serial_port.h"

namespace fw::updater::testing {

struct Port_Script {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> writes;  // each write, as sent
    std::string input;                // bytes queued for reading
    std::function<std::string(const std::string&)> answer;  // the reply to one write (empty: none)
    bool fail_open = false;
    bool port_open = false;
    int opens = 0;
    int closes = 0;

    // Line faults. An answer arrives in pieces: cut at these offsets (those past its end are left
    // out), or byte by byte, with `gap` between pieces.
    std::vector<std::size_t> cuts;
    bool byte_by_byte = false;
    std::chrono::microseconds gap{0};
    // Queued at every open, before any frame: what the device's application or its boot loader
    // prints on its own.
    std::string on_open;
    // The wait for input may end at once with nothing queued, as Windows' may.
    bool early_wakeups = false;
    // After this many writes every write fails as the system fails it for a vanished device
    // (-1: never). Failed writes are counted.
    int writes_before_failure = -1;
    int failed_writes = 0;

    std::vector<std::string> written() {
        std::lock_guard lock(m);
        return writes;
    }
    void feed(const std::string& bytes) {
        {
            std::lock_guard lock(m);
            input += bytes;
        }
        cv.notify_all();
    }
};

class Scripted_Port final : public fw::platform::Serial_Transport {
public:
    explicit Scripted_Port(std::shared_ptr<Port_Script> script) : s_(std::move(script)) {}
    ~Scripted_Port() override {
        if (line_.joinable()) line_.join();
    }

    fw::platform::Port_Result open(const std::string& name) override {
        std::lock_guard lock(s_->m);
        ++s_->opens;
        if (s_->fail_open) return fw::platform::Port_Result::fail(fw::platform::Port_Status::os_error, "cannot open " + name);
        s_->port_open = true;
        s_->input += s_->on_open;
        return fw::platform::Port_Result::ok();
    }
    void close() override {
        std::lock_guard lock(s_->m);
        if (s_->port_open) ++s_->closes;
        s_->port_open = false;
    }
    bool is_open() const override {
        std::lock_guard lock(s_->m);
        return s_->port_open;
    }
    fw::platform::Port_Result write(std::span<const std::uint8_t> bytes) override {
        std::string text(bytes.begin(), bytes.end());
        std::function<std::string(const std::string&)> answer;
        std::vector<std::size_t> cuts;
        {
            std::lock_guard lock(s_->m);
            if (!s_->port_open) return fw::platform::Port_Result::fail(fw::platform::Port_Status::caller_error, "port not open");
            if (s_->writes_before_failure >= 0 && static_cast<int>(s_->writes.size()) >= s_->writes_before_failure) {
                ++s_->failed_writes;
                return fw::platform::Port_Result::fail(fw::platform::Port_Status::os_error,
                                                       "Cannot write to /dev/fake: Input/output error");
            }
            s_->writes.push_back(text);
            answer = s_->answer;
            cuts = s_->cuts;
        }
        if (!answer) return fw::platform::Port_Result::ok();
        const std::string reply = answer(text);
        if (s_->byte_by_byte) {
            cuts.clear();
            for (std::size_t i = 1; i < reply.size(); ++i) cuts.push_back(i);
        }
        std::vector<std::string> pieces;
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            if (cut <= from || cut >= reply.size()) continue;
            pieces.push_back(reply.substr(from, cut - from));
            from = cut;
        }
        pieces.push_back(reply.substr(from));
        // One line: what is left of the previous answer arrives before this one begins.
        if (line_.joinable()) line_.join();
        s_->feed(pieces.front());
        if (pieces.size() > 1) {
            // The rest follows on the line while the link waits: a thread plays the line.
            line_ = std::thread([script = s_, rest = std::vector<std::string>(pieces.begin() + 1, pieces.end())] {
                for (const std::string& piece : rest) {
                    std::this_thread::sleep_for(script->gap);
                    script->feed(piece);
                }
            });
        }
        return fw::platform::Port_Result::ok();
    }
    std::size_t read(std::span<std::uint8_t> buffer) override {
        std::lock_guard lock(s_->m);
        const std::size_t n = std::min(buffer.size(), s_->input.size());
        std::copy_n(s_->input.begin(), n, buffer.begin());
        s_->input.erase(0, n);
        return n;
    }
    std::size_t queued() override {
        std::lock_guard lock(s_->m);
        return s_->input.size();
    }
    void purge() override {
        std::lock_guard lock(s_->m);
        s_->input.clear();
    }
    fw::platform::Port_Result raise_dtr() override {
        return fw::platform::Port_Result::fail(fw::platform::Port_Status::not_supported, "no DTR line");
    }
    bool wait_for_input(std::chrono::milliseconds timeout) override {
        std::unique_lock lock(s_->m);
        if (s_->early_wakeups && s_->input.empty()) {
            // Gives the line a moment, as a real early return still costs one, then ends empty.
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            return false;
        }
        return s_->cv.wait_for(lock, timeout, [this] { return !s_->input.empty(); });
    }

private:
    std::shared_ptr<Port_Script> s_;
    std::thread line_;
};

inline Transport_Factory factory(const std::shared_ptr<Port_Script>& script) {
    return [script] { return std::make_unique<Scripted_Port>(script); };
}

// A minimal boot loader behind a scripted port: keeps program memory, answers writes with "O.K."
// CR LF and reads with the data answer. Enough to drive the sequence; the fault hooks say which
// frames (counted from 1) to leave unanswered or to answer with a changed byte.
struct Memory_Device {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x80000, 0xFF);
    std::vector<std::string> frames;
    int drop_answer_at = 0;
    int drops = 1;  // how many answers in a row to leave out from drop_answer_at on
    int corrupt_read_at = 0;
    int resets = 0;

    explicit Memory_Device(std::uint32_t identity) {
        for (int i = 0; i < 4; ++i) memory[Identity_Address + static_cast<std::uint32_t>(i)] = static_cast<std::uint8_t>(identity >> (24 - 8 * i));
    }

    static unsigned hex(const std::string& t, std::size_t at, std::size_t digits) {
        return static_cast<unsigned>(std::stoul(t.substr(at, digits), nullptr, 16));
    }

    std::string operator()(const std::string& frame) {
        frames.push_back(frame);
        const int number = static_cast<int>(frames.size());
        if (frame.size() < 15 || frame == std::string(Boot_Command)) return {};
        const unsigned address = hex(frame, 2, 6);
        const unsigned command = hex(frame, 8, 2);
        const unsigned length = hex(frame, 10, 4);
        if (drop_answer_at > 0 && number >= drop_answer_at && number < drop_answer_at + drops) return {};
        if (command == Cmd_Reset) {
            ++resets;
            return {};
        }
        if (command == Cmd_Read_Block) {
            std::vector<std::uint8_t> block(memory.begin() + address, memory.begin() + address + length);
            if (number == corrupt_read_at) block[5] ^= 0x01;
            return data_frame(0, 0, 0, block).substr(14, 2 * length + 2);
        }
        for (unsigned i = 0; i < length; ++i) memory[address + i] = static_cast<std::uint8_t>(hex(frame, 14 + 2 * i, 2));
        return "O.K.\r\n";
    }
};

}  // namespace fw::updater::testing
