#pragma once
// A fresh folder under the system's temporary folder, unique to this run, removed at the end of scope:
// ctest runs cases side by side, and other checkouts may run the same tests at the same time.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fw::sim::test {

class Temp_Dir {
public:
    explicit Temp_Dir(const std::string& name)
        : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path_);
    }
    ~Temp_Dir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace fw::sim::test
