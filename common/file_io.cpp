#include "file_io.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fw {

namespace fs = std::filesystem;

fs::path utf8_path(std::string_view utf8) {
    std::u8string text(utf8.size(), u8'\0');
    std::memcpy(text.data(), utf8.data(), utf8.size());
    return fs::path(text);
}

std::string path_utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string join_path(std::string_view folder, std::string_view name) {
    // Windows takes '/' too, but the paths end up in messages, which should read as the system
    // writes paths.
    return path_utf8((utf8_path(folder) / utf8_path(name)).make_preferred());
}

bool file_exists(std::string_view path) {
    std::error_code ec;
    return fs::is_regular_file(utf8_path(path), ec);
}

bool folder_exists(std::string_view path) {
    std::error_code ec;
    return fs::is_directory(utf8_path(path), ec);
}

Expected<std::vector<std::uint8_t>> read_file(std::string_view path) {
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in) {
        return Expected<std::vector<std::uint8_t>>::fail(std::string(path) + ": cannot open for reading: " +
                                                         std::strerror(errno));
    }
    // One read of the whole file: byte-wise stream iteration costs more than parsing the result.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || size < 0 || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return Expected<std::vector<std::uint8_t>>::fail(std::string(path) + ": read failed");
    }
    return bytes;
}

namespace {

fs::path temporary_beside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path tmp = target;
    tmp += utf8_path(".tmp" + std::to_string(stamp) + "-" + std::to_string(counter++));
    return tmp;
}

}  // namespace

Result write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes) {
    const fs::path target = utf8_path(path);
    const fs::path tmp = temporary_beside(target);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            return Result::fail(std::string(path) + ": cannot write: " + std::strerror(errno));
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffer; a full disk may only show here.
        out.close();
        if (out.fail()) {
            const std::string reason = std::strerror(errno);
            std::error_code ignored;
            fs::remove(tmp, ignored);
            return Result::fail(std::string(path) + ": write failed: " + reason);
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Result::fail(std::string(path) + ": cannot replace the file: " + ec.message());
    }
    return Result::ok();
}

Result write_file_atomic(std::string_view path, std::string_view text) {
    return write_file_atomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                 text.size()));
}

}  // namespace fw
