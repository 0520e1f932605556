/*
 * Reads candump text line by line into frames, accepting both the log file form and the spaced
 * screen form. Each line first tries a strict fast path; if that declines, the line is split into
 * words and handed to the reader of its form, which also words the refusal. Candump_Reader feeds
 * lines from a stream through this, returns only the frames, and gathers errors and passed-over
 * notes under their line numbers. Those lists are therefore complete only once next() has returned
 * nothing.
 */
#include "candump.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <span>
#include <sstream>

namespace fw::gateway {

namespace {

constexpr std::size_t Extended_Id_Digits = 8;
constexpr std::size_t Standard_Id_Digits = 3;
constexpr std::size_t Microsecond_Digits = 6;

// Digit values by character, -1 for any other: one look-up per digit on the hot path of a replay.
constexpr std::array<std::int8_t, 256> Hex_Digits = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return t;
}();

// The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
int hex_digit(char c) { return Hex_Digits[static_cast<unsigned char>(c)]; }

// Counting '\r' as a blank lets lines that end in CR LF be read like any others.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line, split at runs of blanks, in one pass that also finds characters that are
// not text, without allocating: candump's longest form has 13 words.
struct Words {
    static constexpr std::size_t Max = 16;
    std::array<std::string_view, Max> word;  // the first `count` are set
    std::size_t count = 0;
    bool too_many = false;
    bool not_text = false;

    std::span<const std::string_view> all() const { return std::span(word).first(count); }
};

// The words are views into `s`, which must outlive them. No stored word is ever empty, so callers
// may take front() of a word without testing it first.
Words words(std::string_view s) {
    Words out;
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        while (p < end && is_blank(*p)) ++p;
        const char* start = p;
        for (; p < end && !is_blank(*p); ++p) {
            const auto u = static_cast<unsigned char>(*p);
            // Anything outside printable ASCII sets the flag, bytes of UTF-8 letters included;
            // splitting goes on regardless.
            if (u < 0x20 || u >= 0x7F) out.not_text = true;
        }
        if (p > start) {
            // Reached only when a 17th word has been found, so exactly 16 words still pass.
            if (out.count == Words::Max) {
                out.too_many = true;
                return out;
            }
            out.word[out.count++] = std::string_view(start, static_cast<std::size_t>(p - start));
        }
    }
    return out;
}

std::optional<std::uint32_t> parse_hex(std::string_view s) {
    // Eight digits are the most that fit in 32 bits; more would shift the first ones out
    // unnoticed.
    if (s.empty() || s.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : s) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    return v;
}

std::optional<std::uint8_t> parse_byte(std::string_view s) {
    if (s.size() != 2) return std::nullopt;
    const int high = hex_digit(s[0]);
    const int low = hex_digit(s[1]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::uint8_t>(high << 4 | low);
}

// "(1718000000.123456)": candump always writes six digits after the point.
std::optional<Log_Time> parse_time(std::string_view s) {
    // The minimum length also keeps size() - 2 from wrapping round on a lone "(".
    if (s.size() < 3 || s.front() != '(' || s.back() != ')') return std::nullopt;
    s = s.substr(1, s.size() - 2);
    const std::size_t point = s.find('.');
    // With exactly six digits the fraction is already in microseconds and needs no scaling:
    // ".000250" reads as 250.
    if (point == std::string_view::npos || point == 0 || s.size() - point - 1 != Microsecond_Digits) return std::nullopt;
    Log_Time t;
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = s.substr(point + 1);
    auto [end1, ec1] = std::from_chars(whole.data(), whole.data() + whole.size(), t.seconds);
    // from_chars stops quietly at the first character it cannot use, so the end pointer must be
    // checked as well, or "12a" would read as 12. It also accepts a minus sign for the signed
    // seconds, hence the test for values below zero.
    if (ec1 != std::errc{} || end1 != whole.data() + whole.size() || t.seconds < 0) return std::nullopt;
    auto [end2, ec2] = std::from_chars(fraction.data(), fraction.data() + fraction.size(), t.microseconds);
    if (ec2 != std::errc{} || end2 != fraction.data() + fraction.size()) return std::nullopt;
    return t;
}

Line_Reading error(std::string message) {
    Line_Reading r;
    r.kind = Line_Reading::Kind::error;
    r.message = std::move(message);
    return r;
}

Line_Reading passed_over(std::string message) {
    Line_Reading r;
    r.kind = Line_Reading::Kind::passed_over;
    r.message = std::move(message);
    return r;
}

// The identifier as written: 8 digits extended, 3 digits standard (passed over).
std::optional<Line_Reading> read_identifier(std::string_view text, Line_Reading& out) {
    // Three characters that are not hexadecimal fall through to the length error below instead of
    // being passed over. On success the function stores the identifier in `out` and returns
    // nullopt; a value returned is the refusal the caller hands on.
    if (text.size() == Standard_Id_Digits && parse_hex(text)) {
        return passed_over("standard 11-bit identifier " + std::string(text) + " passed over (NMEA 2000 uses extended ones)");
    }
    // Length is tested before parse_hex, which would also take shorter identifiers.
    if (text.size() != Extended_Id_Digits) return error("identifier \"" + std::string(text) + "\" is not 8 hexadecimal digits");
    const auto id = parse_hex(text);
    if (!id) return error("identifier \"" + std::string(text) + "\" is not hexadecimal");
    // Eight digits can hold 32 bits: 1FFFFFFF is the highest identifier accepted and 20000000 is
    // refused.
    if (*id > Can_Id_Mask) return error("identifier " + std::string(text) + " is more than 29 bits");
    out.frame.frame.id = *id;
    return std::nullopt;
}

// "09F20011#007017D0"
Line_Reading read_log_form(std::optional<Log_Time> time, std::string_view frame_text) {
    Line_Reading r;
    r.frame.time = time;
    const std::size_t hash = frame_text.find('#');
    if (hash == std::string_view::npos) return error("no '#' between identifier and data");
    if (auto refused = read_identifier(frame_text.substr(0, hash), r)) return *refused;
    std::string_view data = frame_text.substr(hash + 1);
    // A CAN FD line has "##" after the identifier, so the second '#' is the first character of the
    // data. This and the remote request test must precede the digit checks, which would report
    // such lines as errors.
    if (!data.empty() && data.front() == '#') return passed_over("CAN FD frame passed over");
    if (!data.empty() && (data.front() == 'R' || data.front() == 'r')) return passed_over("remote request passed over");
    // An even count guarantees that each substr(i, 2) in the loop holds two characters.
    if (data.size() % 2 != 0) return error("data \"" + std::string(data) + "\" has an odd number of digits");
    // Keeps i / 2 inside the eight-byte array: 16 digits fill data[0] to data[7].
    if (data.size() > 2 * Can_Data_Max) return error("data has more than 8 bytes");
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const auto b = parse_byte(data.substr(i, 2));
        if (!b) return error("data \"" + std::string(data) + "\" is not hexadecimal");
        // Two digits make one byte, so for "007017D0" the digits at 4 and 5 give data[2] = 0x17,
        // and the length comes out as 4.
        r.frame.frame.data[i / 2] = *b;
    }
    r.frame.frame.length = static_cast<std::uint8_t>(data.size() / 2);
    r.kind = Line_Reading::Kind::frame;
    return r;
}

// identifier word, "[n]", then n bytes
Line_Reading read_screen_form(std::optional<Log_Time> time, std::string_view id_text,
                              std::span<const std::string_view> rest) {
    Line_Reading r;
    r.frame.time = time;
    if (auto refused = read_identifier(id_text, r)) return *refused;
    // Past this point rest.size() - 1 is the number of words after the length and cannot wrap.
    if (rest.empty()) return error("no length \"[n]\" after the identifier");
    const std::string_view length_text = rest[0];
    if (length_text.size() != 3 || length_text[0] != '[' || length_text[2] != ']' || length_text[1] < '0' ||
        length_text[1] > '8') {
        return error("length \"" + std::string(length_text) + "\" is not [0] to [8]");
    }
    const std::size_t length = static_cast<std::size_t>(length_text[1] - '0');
    // Has to come before the byte count, where the word "remote" would be taken for a data byte or
    // for too few of them.
    if (rest.size() >= 2 && rest[1] == "remote") return passed_over("remote request passed over");
    if (rest.size() - 1 < length) return error("fewer data bytes than its length [" + std::to_string(length) + "]");
    if (rest.size() - 1 > length) {
        // candump -a prints the bytes as text after them: "'..p.....'"
        if (!(rest.size() - 1 == length + 1 && rest.back().front() == '\'')) {
            return error("more data bytes than its length [" + std::to_string(length) + "]");
        }
    }
    for (std::size_t i = 0; i < length; ++i) {
        const auto b = parse_byte(rest[1 + i]);
        if (!b) return error("data byte \"" + std::string(rest[1 + i]) + "\" is not two hexadecimal digits");
        r.frame.frame.data[i] = *b;
    }
    r.frame.frame.length = static_cast<std::uint8_t>(length);
    r.kind = Line_Reading::Kind::frame;
    return r;
}

// The log file form exactly as candump writes it, "(1718000000.123456) can0 09F20011#0070...": the
// form of nearly every line of a long replay, read in one pass. Anything else (or anything odd in
// it) goes the general way, which also says what is wrong.
bool read_plain_log_line(std::string_view line, Line_Reading& r) {
    // False means "not decided here", never that the line is wrong. `r` may already hold some data
    // bytes by then, so the caller must discard it.
    const std::size_t close = line.find(") ");
    if (line.empty() || line[0] != '(' || close == std::string_view::npos) return false;
    const auto time = parse_time(line.substr(0, close + 1));
    if (!time) return false;
    std::size_t at = close + 2;
    const std::size_t iface_end = line.find(' ', at);
    if (iface_end == std::string_view::npos || iface_end == at) return false;
    for (std::size_t i = at; i < iface_end; ++i) {
        const auto u = static_cast<unsigned char>(line[i]);
        // Tabs and other control characters in the interface name send the line to the general
        // way, which knows how to treat them.
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    at = iface_end + 1;
    // The size test comes first so that the look at the '#' position stays inside the line.
    if (line.size() < at + Extended_Id_Digits + 1 || line[at + Extended_Id_Digits] != '#') return false;
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < Extended_Id_Digits; ++i) {
        const int d = hex_digit(line[at + i]);
        if (d < 0) return false;
        id = id << 4 | static_cast<std::uint32_t>(d);
    }
    if (id > Can_Id_Mask) return false;
    at += Extended_Id_Digits + 1;
    std::size_t end = line.size();
    // Drops the direction flag with its blank, so "09F20011# R" is left with no digits and gives a
    // frame of length 0.
    if (end >= at + 2 && line[end - 2] == ' ' && (line[end - 1] == 'R' || line[end - 1] == 'T')) end -= 2;
    const std::size_t digits = end - at;
    // A '\r' at the end makes the count odd and lands here; the general way then drops it as a
    // blank. Remote and CAN FD lines also leave this path, here or at the first character that is
    // not a digit.
    if (digits % 2 != 0 || digits > 2 * Can_Data_Max) return false;
    for (std::size_t i = 0; i < digits; i += 2) {
        const int high = hex_digit(line[at + i]);
        const int low = hex_digit(line[at + i + 1]);
        if (high < 0 || low < 0) return false;
        r.frame.frame.data[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
    r.frame.frame.id = id;
    r.frame.frame.length = static_cast<std::uint8_t>(digits / 2);
    r.frame.time = time;
    r.kind = Line_Reading::Kind::frame;
    return true;
}

}  // namespace

Line_Reading read_candump_line(std::string_view line) {
    // Checked before any parsing, and the test that turns down the overlong piece read_line hands
    // over.
    if (line.size() > Max_Candump_Line) return error("longer than " + std::to_string(Max_Candump_Line) + " characters");
    if (Line_Reading plain; read_plain_log_line(line, plain)) return plain;
    const Words split = words(line);
    // Tested ahead of the word count, so binary content is reported as such and not as a malformed
    // line.
    if (split.not_text) return error("holds characters that are not text");
    if (split.count == 0) return {};
    if (split.too_many) return error("not a candump line");
    std::span<const std::string_view> w = split.all();
    std::optional<Log_Time> time;
    // The time is optional: without a leading '(' the frame is read with no time set. One that is
    // present but malformed refuses the whole line.
    if (w[0].front() == '(') {
        time = parse_time(w[0]);
        if (!time) return error("time \"" + std::string(w[0]) + "\" is not (seconds.microseconds)");
        w = w.subspan(1);
        if (w.empty()) return error("a time and nothing after it");
    }
    if (w[0].front() == '<') {  // <0x09f20011> [8] ...
        const std::string_view id = w[0];
        // The length test comes first because "<0x>" needs four characters. The inner part is then
        // cut out by skipping three and dropping the last: "<0x09f20011>" has 12 characters, and
        // substr(3, 8) gives "09f20011".
        if (id.size() < 4 || id.back() != '>' || id.substr(1, 2) != "0x") return error("identifier \"" + std::string(id) + "\" is not <0x...>");
        return read_screen_form(time, id.substr(3, id.size() - 4), w.subspan(1));
    }
    // The log form may end in a direction flag (R received, T sent), as asc2log writes it.
    const bool direction = w.size() == 3 && (w[2] == "R" || w[2] == "T");
    // Here w[0] is the interface name, which is not kept. Requiring '#' in w[1] leaves other lines
    // of two or three words to the tests below.
    if ((w.size() == 2 || direction) && w[1].find('#') != std::string_view::npos) return read_log_form(time, w[1]);
    if (w.size() >= 3 && w[2].front() == '[') return read_screen_form(time, w[1], w.subspan(2));
    return error("not a candump line");
}

// The view handed back points into read_buffer_ and holds only until the next call.
bool Candump_Reader::read_line(std::string_view& line) {
    // A fixed buffer: a line without an end (a binary file) is never held whole.
    std::array<char, Max_Candump_Line + 2>& buffer = read_buffer_;
    in_.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    std::size_t got = static_cast<std::size_t>(in_.gcount());
    // Only an end of input with nothing taken stops the reading. An empty line still counts its
    // line end, and a last line without one sets eof with characters in hand, so both are
    // delivered.
    if (got == 0 && in_.eof()) return false;
    // getline sets the fail state when the buffer fills up. It has to be cleared before ignore can
    // skip to the line's end, so that the rest is not read as further lines.
    if (in_.fail() && !in_.eof()) {  // filled without reaching the line's end
        in_.clear();
        in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        // One character over the limit is enough for read_candump_line to refuse the line as too
        // long.
        line = std::string_view(buffer.data(), Max_Candump_Line + 1);
        return true;
    }
    if (!in_.eof() && got > 0) --got;  // the line end it took
    line = std::string_view(buffer.data(), got);
    return true;
}

// The count goes on rising after the list is full, so it may exceed the number of messages kept.
void Candump_Reader::keep(std::vector<std::string>& list, std::size_t& count, const std::string& message) {
    ++count;
    if (list.size() < Max_Kept_Messages) list.push_back("line " + std::to_string(line_) + ": " + message);
}

std::optional<Log_Frame> Candump_Reader::next() {
    std::string_view line;
    while (read_line(line)) {
        // Counted for blank, refused and overlong lines too, so the numbers in messages match the
        // lines of the input.
        ++line_;
        Line_Reading r = read_candump_line(line);
        switch (r.kind) {
            // Returning here leaves the stream just after this line, where the next call goes on.
            // The other cases only leave the switch, and the loop reads on.
            case Line_Reading::Kind::frame: return r.frame;
            case Line_Reading::Kind::empty: break;
            case Line_Reading::Kind::passed_over: keep(notes_, note_count_, r.message); break;
            case Line_Reading::Kind::error:
                // Must run before keep() raises the count, or the first error's line would never
                // be recorded.
                if (error_count_ == 0) first_error_line_ = line_;
                keep(errors_, error_count_, r.message);
                break;
        }
    }
    return std::nullopt;
}

Candump_Text read_candump_text(std::string_view text) {
    std::istringstream in{std::string(text)};
    Candump_Reader reader(in);
    Candump_Text out;
    while (auto f = reader.next()) out.frames.push_back(*f);
    // Taken after the loop, since the reader adds to these while frames are being drawn.
    out.errors = reader.errors();
    out.notes = reader.notes();
    out.error_count = reader.error_count();
    out.first_error_line = reader.first_error_line();
    return out;
}

}  // namespace fw::gateway
