// Language files: the decoding (marks, UTF-16, code page 1252) and the table built from the lines,
// fed any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ULanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    fw::Language_Table table;
    table.Load_Default_Language();
    table.Apply_Language_Text(fw::Decode_Language_File(bytes));
    return 0;
}
