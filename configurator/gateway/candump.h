#pragma once
// Logs of can-utils' candump, in the three forms it writes:
//   log file  "(1718000000.123456) can0 09F20011#007017D00705FFFF"
//   screen    "can0  09F20011   [8]  00 70 17 D0 07 05 FF FF"  (a "(time)" may stand before it)
//   old       "<0x09f20011> [8] 00 70 17 D0 07 05 FF FF"
// Hexadecimal in either case. NMEA 2000 uses extended identifiers only: a frame with a standard
// 11-bit identifier, a remote request or a CAN FD frame is passed over with a note. Any other line
// is an error naming its line number; the lines after it still count.
#include <array>
#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "can_frame.h"

namespace fw::gateway {

// Longer lines are not candump's and are refused unread, so a binary file cannot fill memory.
inline constexpr std::size_t Max_Candump_Line = 512;

struct Log_Frame {
    Can_Frame frame;
    std::optional<Log_Time> time;  // only where the line has one
};

struct Line_Reading {
    enum class Kind { frame, empty, passed_over, error };
    Kind kind = Kind::empty;
    Log_Frame frame;      // kind frame
    std::string message;  // passed_over: why; error: what is wrong
};

Line_Reading read_candump_line(std::string_view line);

// Reads a log line by line. Errors and notes are kept (the first Max_Kept_Messages of each, and
// their counts), each starting with "line N: ".
class Candump_Reader {
public:
    static constexpr std::size_t Max_Kept_Messages = 20;

    explicit Candump_Reader(std::istream& in) : in_(in) {}

    // The next frame, or nullopt at the end of the log.
    std::optional<Log_Frame> next();

    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<std::string>& notes() const { return notes_; }
    std::size_t error_count() const { return error_count_; }
    std::size_t first_error_line() const { return first_error_line_; }  // 0 when none
    std::size_t note_count() const { return note_count_; }
    std::size_t line_number() const { return line_; }

private:
    // The next line, in the reader's own buffer until the next call.
    bool read_line(std::string_view& line);
    void keep(std::vector<std::string>& list, std::size_t& count, const std::string& message);

    std::istream& in_;
    std::array<char, Max_Candump_Line + 2> read_buffer_{};
    std::size_t line_ = 0;
    std::vector<std::string> errors_;
    std::vector<std::string> notes_;
    std::size_t error_count_ = 0;
    std::size_t note_count_ = 0;
    std::size_t first_error_line_ = 0;
};

// Reads a whole text (pasted lines): its frames, errors and notes.
struct Candump_Text {
    std::vector<Log_Frame> frames;
    std::vector<std::string> errors;
    std::vector<std::string> notes;
    std::size_t error_count = 0;
    std::size_t first_error_line = 0;  // 0 when none
};
Candump_Text read_candump_text(std::string_view text);

}  // namespace fw::gateway
