#include "file_io.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <system_error>

#include "durable_file.h"

namespace fw {

namespace fs = std::filesystem;

bool is_utf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // The lead byte gives the length and the range the first continuation byte may take.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;   // overlong below U+0800
            if (c == 0xED) high = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;   // overlong below U+10000
            if (c == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high) return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) return false;
        }
        p += length;
    }
    return true;
}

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

bool path_exists(std::string_view path) {
    std::error_code ec;
    return fs::exists(utf8_path(path), ec);
}

Result check_regular_file(std::string_view path) {
    std::error_code ec;
    const fs::file_status status = fs::status(utf8_path(path), ec);
    if (ec || !fs::exists(status)) {
        const std::string reason = ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
        return Result::fail(std::string(path) + ": cannot open for reading: " + reason);
    }
    if (fs::is_directory(status)) return Result::fail(std::string(path) + ": is a folder, not a file");
    if (!fs::is_regular_file(status)) return Result::fail(std::string(path) + ": is not a regular file");
    return Result::ok();
}

Expected<std::vector<std::uint8_t>> read_file(std::string_view path) {
    using Bytes = Expected<std::vector<std::uint8_t>>;
    // A folder opens like a file on some systems and then gives a size that no allocation meets.
    if (Result kind = check_regular_file(path); !kind) return Bytes::fail(kind.message());
    std::ifstream in(utf8_path(path), std::ios::binary);
    if (!in) return Bytes::fail(std::string(path) + ": cannot open for reading: " + std::strerror(errno));
    // One read of the whole file: byte-wise stream iteration costs more than parsing the result.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0) return Bytes::fail(std::string(path) + ": cannot tell the size of the file");
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {  // bad_alloc or length_error: nothing is held yet
        return Bytes::fail(std::string(path) + ": the file is too large to read (" + std::to_string(size) + " bytes)");
    }
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
        return Bytes::fail(std::string(path) + ": read failed");
    }
    return bytes;
}

namespace {

constexpr std::string_view Temporary_Mark = ".tmp";

// <target>.tmp<stamp>-<counter>: unique, so two writes of one file never share a temporary file.
fs::path temporary_beside(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path tmp = target;
    tmp += utf8_path(std::string(Temporary_Mark) + std::to_string(stamp) + "-" + std::to_string(counter++));
    return tmp;
}

// A name temporary_beside gives for this target.
bool is_temporary_of(std::string_view name, std::string_view target_name) {
    if (name.size() <= target_name.size() + Temporary_Mark.size() || !name.starts_with(target_name)) return false;
    name.remove_prefix(target_name.size());
    if (!name.starts_with(Temporary_Mark)) return false;
    name.remove_prefix(Temporary_Mark.size());
    const std::size_t dash = name.find('-');
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

// Temporary files of this target that a write killed before its rename left behind.
void remove_leftovers(const fs::path& target) {
    const std::string target_name = path_utf8(target.filename());
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (!is_temporary_of(path_utf8(it->path().filename()), target_name)) continue;
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

// The platform refuses to replace a read-only file on Windows; a rename on POSIX would not look at
// the file's own permission, so the same refusal is made here for every platform.
bool is_read_only(const fs::path& target) {
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    return !ec && fs::is_regular_file(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

}  // namespace

Result write_file_atomic(std::string_view path, std::span<const std::uint8_t> bytes) {
    const fs::path target = utf8_path(path);
    if (is_read_only(target)) return Result::fail(std::string(path) + ": cannot replace the file: it is read-only");
    remove_leftovers(target);
    const fs::path tmp = temporary_beside(target);
    if (platform::Disk_Result written = platform::write_flushed(tmp, bytes); !written) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Result::fail(std::string(path) + ": write failed: " + written.reason);
    }
    if (platform::Disk_Result replaced = platform::replace_flushed(tmp, target); !replaced) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return Result::fail(std::string(path) + ": cannot replace the file: " + replaced.reason);
    }
    return Result::ok();
}

Expected<File_Snapshot> File_Snapshot::take(std::string_view path) {
    File_Snapshot s;
    s.path_ = path;
    s.existed_ = path_exists(path);
    if (!s.existed_) return s;
    Expected<std::vector<std::uint8_t>> bytes = read_file(path);
    if (!bytes) return Expected<File_Snapshot>::fail(bytes.message());
    s.bytes_ = std::move(bytes.value());
    return s;
}

Result File_Snapshot::restore() const {
    if (existed_) return write_file_atomic(path_, bytes_);
    std::error_code ec;
    fs::remove(utf8_path(path_), ec);
    if (ec) return Result::fail(path_ + ": cannot remove the file: " + ec.message());
    return Result::ok();
}

Result write_file_atomic(std::string_view path, std::string_view text) {
    return write_file_atomic(path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                                 text.size()));
}

}  // namespace fw
