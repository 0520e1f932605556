#pragma once
// The host's end of the simulated device, opened as the updater opens a port: raw termios,
// exclusive. Kept apart from the product's serial port so these tests check the simulator alone.
#include <chrono>
#include <cstddef>
#include <string>

namespace fw::sim::test {

class Host_Port {
public:
    explicit Host_Port(const std::string& path);  // check is_open()
    ~Host_Port();
    Host_Port(const Host_Port&) = delete;
    Host_Port& operator=(const Host_Port&) = delete;

    bool is_open() const { return fd_ >= 0; }
    void close();
    bool write(const std::string& bytes);
    // Reads until `count` bytes have come or `limit` has passed; returns what came.
    std::string read(std::size_t count, std::chrono::milliseconds limit);
    // Reads until nothing more comes for `quiet`.
    std::string read_until_quiet(std::chrono::milliseconds quiet);
    // True once the other end has gone (the device stopped).
    bool hung_up();

private:
    int fd_ = -1;
};

}  // namespace fw::sim::test
