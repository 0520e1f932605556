// The import of a bank image into documents, fed images whose parameters, first frame records and
// first register entries come from the input (the checksum made right, so the import goes past it).
// Whatever it accepts must build again: to the same image when it gave no warning.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "USaveBincc.h"
#include "bank_import.h"
#include "bank_layout.h"
#include "fuzz_files.h"

namespace {

using namespace fw::bank;

// Where the input's bytes go, in order: the parameters, then the first records of each table.
struct Part {
    std::size_t offset, length;
};
constexpr Part Parts[] = {
    {General_Param_Offset, General_Param_Bytes},
    {Rx_Frames_Offset, 32 * Frame_Record_Size},
    {Tx_Frames_Offset, 32 * Frame_Record_Size},
    {Rx_Registers_Offset, 64 * Register_Entry_Size},
    {Tx_Registers_Offset, 64 * Register_Entry_Size},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto builder = std::make_unique<Bank_Builder>();
    std::vector<std::uint8_t> image(Bank_Image_Size, 0);
    std::size_t taken = 0;
    for (const Part& p : Parts) {
        const std::size_t n = std::min(p.length, size - taken);
        std::copy_n(data + taken, n, image.begin() + static_cast<std::ptrdiff_t>(p.offset));
        taken += n;
    }
    const std::span<std::uint8_t> all(image);
    const auto block = all.subspan(General_Param_Offset).first<General_Param_Block_Size>();
    put_u32(block, Checksum_Offset, block_checksum(block));

    const auto imported = Import_Bank(image);
    if (!imported) {
        if (imported.message().empty()) __builtin_trap();
        return 0;
    }
    const std::filesystem::path dir = fw::fuzz::folder() / "imported";
    std::filesystem::remove_all(dir);
    if (!Write_Configuration(imported.value(), dir.string())) __builtin_trap();
    if (!builder->Build_Bank(fw::Configuration_Files::in(dir.string()))) __builtin_trap();
    const auto again = builder->image();
    if (imported->warnings.empty() && !std::equal(again.begin(), again.end(), image.begin(), image.end())) {
        __builtin_trap();
    }
    return 0;
}
