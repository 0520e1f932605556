// The translators' check of a language file (framewright language --lint), fed any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "language_lint.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const fw::Lint_Finding& f : fw::Lint_Language_File(std::span<const std::uint8_t>(data, size))) {
        if (f.line < 1 || f.message.empty()) __builtin_trap();  // every finding names its line and says why
    }
    return 0;
}
