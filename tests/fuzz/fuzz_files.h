#pragma once
// For targets that feed readers through files: the input holds the files one after the other, split
// at a line "--"; a part that is empty leaves its file missing.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fw::fuzz {

// One folder per fuzzing process, in memory where the system offers it.
inline const std::filesystem::path& folder() {
    static const std::filesystem::path f = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path p = base / ("fw-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return f;
}

// Writes the parts of `input` into the folder under `names`, in order.
inline void write_parts(std::string_view input, std::initializer_list<const char*> names) {
    constexpr std::string_view Separator = "\n--\n";
    for (const char* name : names) {
        const std::size_t end = input.find(Separator);
        const std::string_view part = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + Separator.size());
        const std::filesystem::path file = folder() / name;
        if (part.empty()) {
            std::filesystem::remove(file);
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(part.data(), static_cast<std::streamsize>(part.size()));
        }
    }
}

}  // namespace fw::fuzz
