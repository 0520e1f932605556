// fw_modbus_master: libmodbus as the Modbus master of a gateway that is not a Linux process (the
// Windows build under Wine). It makes a pseudo-terminal, links it at LINK for the gateway to open as
// its serial port, and runs the steps given, each one request:
//   read:START:V1,V2,...     read holding registers and expect these values
//   write:REG:VALUE          write one register
//   writes:START:V1,V2,...   write several registers
//   refused:START:N:CODE     a read of N registers answered with exception CODE
// The first request is repeated until the gateway answers (it may take a while to start). Exit 0
// when every step went as expected.
#include <modbus.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pseudo_terminal.h"

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

std::vector<std::uint16_t> numbers(const std::string& text) {
    std::vector<std::uint16_t> out;
    for (const std::string& n : split(text, ',')) out.push_back(static_cast<std::uint16_t>(std::stoul(n, nullptr, 0)));
    return out;
}

bool step(modbus_t* ctx, const std::string& text) {
    const auto p = split(text, ':');
    if (p.size() < 3) {
        std::cerr << "bad step " << text << "\n";
        return false;
    }
    const int start = static_cast<int>(std::stoul(p[1], nullptr, 0));
    if (p[0] == "read") {
        const auto want = numbers(p[2]);
        std::vector<std::uint16_t> got(want.size());
        if (modbus_read_registers(ctx, start, static_cast<int>(got.size()), got.data()) != static_cast<int>(got.size())) {
            std::cerr << text << ": " << modbus_strerror(errno) << "\n";
            return false;
        }
        if (got != want) {
            std::cerr << text << ": read";
            for (auto v : got) std::cerr << " " << v;
            std::cerr << "\n";
            return false;
        }
        return true;
    }
    if (p[0] == "write") {
        if (modbus_write_register(ctx, start, numbers(p[2])[0]) == 1) return true;
        std::cerr << text << ": " << modbus_strerror(errno) << "\n";
        return false;
    }
    if (p[0] == "writes") {
        const auto values = numbers(p[2]);
        if (modbus_write_registers(ctx, start, static_cast<int>(values.size()), values.data()) == static_cast<int>(values.size())) return true;
        std::cerr << text << ": " << modbus_strerror(errno) << "\n";
        return false;
    }
    if (p[0] == "refused" && p.size() == 4) {
        std::vector<std::uint16_t> got(std::stoul(p[2]));
        errno = 0;
        const int r = modbus_read_registers(ctx, start, static_cast<int>(got.size()), got.data());
        const int want = static_cast<int>(MODBUS_ENOBASE + std::stoul(p[3]));
        if (r == -1 && errno == want) return true;
        std::cerr << text << ": " << (r == -1 ? modbus_strerror(errno) : "answered") << "\n";
        return false;
    }
    std::cerr << "bad step " << text << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::cerr << "usage: fw_modbus_master LINK BAUD N|E|O SLAVE STEP...\n";
        return 2;
    }
    std::string why_not;
    auto pty = fw::platform::Pseudo_Terminal::create(argv[1], why_not);
    if (!pty) {
        std::cerr << why_not << "\n";
        return 1;
    }
    std::cout << pty->port_path() << std::endl;
    const int baud = std::atoi(argv[2]);
    const char parity = argv[3][0];
    modbus_t* ctx = modbus_new_rtu(argv[1], baud, parity, 8, parity == 'N' ? 2 : 1);
    modbus_set_socket(ctx, pty->descriptor());  // our own end, not a device to open
    modbus_set_slave(ctx, std::atoi(argv[4]));
    modbus_set_response_timeout(ctx, 1, 0);

    // Until the gateway has opened its port and answers.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::uint16_t probe = 0;
    while (modbus_read_registers(ctx, static_cast<int>(std::stoul(split(argv[5], ':').at(1), nullptr, 0)), 1, &probe) != 1 &&
           std::chrono::steady_clock::now() < until) {
        modbus_flush(ctx);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // Answers to earlier tries may still be on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    modbus_flush(ctx);
    bool ok = true;
    for (int i = 5; i < argc; ++i) {
        const bool passed = step(ctx, argv[i]);
        std::cout << argv[i] << ": " << (passed ? "ok" : "FAILED") << std::endl;
        ok = ok && passed;
    }
    modbus_free(ctx);  // the descriptor stays the pseudo-terminal's
    return ok ? 0 : 1;
}
