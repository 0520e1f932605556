// The bank builder fed five documents through files, as it reads them (see fuzz_files.h).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "USaveBincc.h"
#include "bank_layout.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static auto builder = std::make_unique<fw::bank::Bank_Builder>();
    // Parts are matched to names by position, so the input's second part becomes RCobDef.xml.
    fw::fuzz::write_parts(std::string_view(reinterpret_cast<const char*>(data), size),
                          {"ParGen.xml", "RCobDef.xml", "TCobDef.xml", "RInfoCob.xml", "TInfoCob.xml"});
    const fw::Result built = builder->Build_Bank(fw::Configuration_Files::in(fw::fuzz::folder().string()));
    const auto image = builder->image();
    if (built && image.size() != fw::bank::Bank_Image_Size) __builtin_trap();
    // The builder outlives each input, so a failed build must also have dropped the image of an
    // earlier success, besides giving a message.
    if (!built && (!image.empty() || built.message().empty())) __builtin_trap();
    return 0;
}
