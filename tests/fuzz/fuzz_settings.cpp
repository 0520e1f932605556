// Framewright.xml fed any bytes: whatever it holds, the names that become paths are UTF-8 and a
// file written from the values read gives the same values again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "file_io.h"
#include "settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fw::Settings s = fw::Parse_Settings(std::span<const std::uint8_t>(data, size));
    if (!fw::is_utf8(s.Conf_Name) || !fw::is_utf8(s.Language_Name)) __builtin_trap();
    const std::string text = fw::Settings_Text(s);
    const fw::Settings again =
        fw::Parse_Settings(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Texts with characters XML cannot carry (control characters) may change; the flags never do.
    if (again.Enable_Internet != s.Enable_Internet || again.Enable_Update != s.Enable_Update ||
        again.Enable_Jump_Field_Tables != s.Enable_Jump_Field_Tables ||
        again.Enable_Double_Click_Auto_Size != s.Enable_Double_Click_Auto_Size) {
        __builtin_trap();
    }
    return 0;
}
