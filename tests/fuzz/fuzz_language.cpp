// Language files: the decoding (marks, UTF-16, code page 1252) and the table built from the lines,
// fed any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ULanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // One table for the whole run: a fresh copy of 1300 texts per input costs more than the reading
    // itself, and what earlier inputs left in it is only text that a later line may replace.
    static fw::Language_Table table = [] {
        fw::Language_Table t;
        t.Load_Default_Language();
        return t;
    }();
    table.Apply_Language_Text(fw::Decode_Language_File(bytes));
    return 0;
}
