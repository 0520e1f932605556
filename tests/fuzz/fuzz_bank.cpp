// The bank builder fed five documents through files, as it reads them: the input holds them one
// after the other, split at a line "--"; a part that is empty leaves its document missing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "USaveBincc.h"
#include "bank_layout.h"

namespace {

constexpr std::string_view Separator = "\n--\n";
const char* const Documents[] = {"ParGen.xml", "RCobDef.xml", "TCobDef.xml", "RInfoCob.xml", "TInfoCob.xml"};

// One folder per fuzzing process, in memory where the system offers it.
const std::filesystem::path& folder() {
    static const std::filesystem::path f = [] {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::filesystem::path p = base / ("fw-fuzz-bank-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p;
    }();
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto builder = std::make_unique<fw::bank::BankBuilder>();
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    for (const char* name : Documents) {
        const std::size_t end = rest.find(Separator);
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + Separator.size());
        const std::filesystem::path file = folder() / name;
        if (part.empty()) {
            std::filesystem::remove(file);
        } else {
            std::ofstream(file, std::ios::binary | std::ios::trunc).write(part.data(), static_cast<std::streamsize>(part.size()));
        }
    }
    const fw::Result built = builder->Build_Bank(fw::bank::BankDocuments::in_project(folder().string()));
    const auto image = builder->image();
    if (built && image.size() != fw::bank::Bank_Image_Size) __builtin_trap();
    if (!built && (!image.empty() || built.message().empty())) __builtin_trap();
    return 0;
}
