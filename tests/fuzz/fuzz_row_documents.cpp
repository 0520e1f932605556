// The four row documents through their editors' readers: a frame table and the register map that
// refers to it, written as files (see fuzz_files.h); the first byte picks receive or transmit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frame_tables.h"
#include "fuzz_files.h"
#include "register_maps.h"

namespace {

template <class Table>
void read_table(const std::string& path) {
    const auto read = fw::Read_Frame_Table<Table>(path);
    if (!read.status && read.status.message().empty()) __builtin_trap();  // a fault always says what failed
    (void)fw::Frame_Table_Text<Table>(read.rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool transmit = (data[0] & 1) != 0;
    fw::fuzz::write_parts(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1), {"table.xml", "map.xml"});
    const std::string table = (fw::fuzz::folder() / "table.xml").string();
    const std::string map_path = (fw::fuzz::folder() / "map.xml").string();
    if (transmit) {
        read_table<fw::Transmit_Table>(table);
    } else {
        read_table<fw::Receive_Table>(table);
    }
    const fw::Register_Map map =
        fw::Load_Register_Map(transmit ? fw::Map_Direction::transmit : fw::Map_Direction::receive, table, map_path);
    if (!map.status && map.status.message().empty()) __builtin_trap();
    for (const fw::Skipped_Register& s : map.skipped) {
        if (s.message.empty() || s.row < 1) __builtin_trap();  // every skipped row is named, with its reason
    }
    (void)fw::Register_Map_Text(map);
    return 0;
}
