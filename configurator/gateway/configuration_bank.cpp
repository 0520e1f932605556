/*
 * Produces a decoded bank image from either a configuration folder or an image file. A folder is
 * built in memory and its bytes then go through the same decode_bank as a file's, so both routes
 * end in the same checks and the same type. Every failure comes back as a message in the Expected.
 */
#include "configuration_bank.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "file_io.h"

namespace fw::gateway {

Expected<bank::Bank_Image> build_bank(const Configuration_Files& documents, const bank::Unsaved_Texts& unsaved) {
    auto builder = std::make_unique<bank::Bank_Builder>();  // its buffers are large: not on the stack
    if (Result built = builder->Build_Bank(documents, unsaved); !built) {
        return Expected<bank::Bank_Image>::fail(built.message());
    }
    auto image = bank::decode_bank(builder->image());
    if (!image) return Expected<bank::Bank_Image>::fail(image.message());
    return std::move(image.value());
}

Expected<bank::Bank_Image> load_bank(const std::string& folder_or_file) {
    if (folder_exists(folder_or_file)) return build_bank(Configuration_Files::in(folder_or_file));
    std::error_code ec;
    // The error_code overload does not throw; a path that cannot be examined also counts as
    // missing.
    if (!std::filesystem::exists(utf8_path(folder_or_file), ec)) {
        return Expected<bank::Bank_Image>::fail(folder_or_file + ": no such configuration folder or bank image file");
    }
    auto bytes = read_file(folder_or_file);
    if (!bytes) return Expected<bank::Bank_Image>::fail(bytes.message());
    auto image = bank::decode_bank(bytes.value());
    if (!image) return Expected<bank::Bank_Image>::fail(folder_or_file + ": not a bank image: " + image.message());
    return std::move(image.value());
}

}  // namespace fw::gateway
