// The candump log reader fed any bytes: it never crashes or holds a line past its limit, and every
// frame it reads, written again as a log line, reads back as the same frame.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "candump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    fw::gateway::Candump_Reader reader(in);
    while (auto f = reader.next()) {
        if (f->frame.length > fw::gateway::Can_Data_Max || f->frame.id > fw::gateway::Can_Id_Mask) __builtin_trap();
        const std::string line = fw::gateway::candump_line(f->frame, f->time.value_or(fw::gateway::Log_Time{}));
        const auto again = fw::gateway::read_candump_line(line);
        if (again.kind != fw::gateway::Line_Reading::Kind::frame || !(again.frame.frame == f->frame)) __builtin_trap();
    }
    if (reader.errors().size() > fw::gateway::Candump_Reader::Max_Kept_Messages) __builtin_trap();
    return 0;
}
