/*
 * Turns a language file into the table of texts the windows show. Select_Language fills the table
 * with the built-in texts, then chooses a file, whose bytes are decoded to UTF-8, split into lines
 * and parsed one by one. Only a line with the outcome applied replaces an entry, so a text that is
 * missing or on a rejected line keeps the value it had. Parsing never stops at a bad line; the
 * outcome says what was wrong with it and Describe puts that into words.
 */
#include "ULanguage.h"

#include <array>
#include <charconv>

#include "file_io.h"

namespace fw {

namespace {

constexpr std::string_view pilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view comment_mark = "/#/";

// Blanks and control characters, as trimmed at both ends of lines, indexes and texts.
bool is_trimmed(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Returns a view into the caller's text, not a copy. Bytes from 0x80 up are not trimmed, so a
// multi-byte character at either end stays whole.
std::string_view trim(std::string_view s) {
    while (!s.empty() && is_trimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_trimmed(s.back())) s.remove_suffix(1);
    return s;
}

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Does not check its input: callers replace surrogates and values above 0x10FFFF first. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Code page 1252 bytes 0x80..0x9F; the five unassigned ones map to the C1 controls, as Windows does.
constexpr std::array<std::uint16_t, 32> cp1252_high = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string decode_cp1252(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        // From 0xA0 up the code page agrees with Unicode, so the byte is already the code point;
        // only 0x80 to 0x9F need the table, as 0x80 giving U+20AC.
        append_utf8(out, b >= 0x80 && b < 0xA0 ? cp1252_high[b - 0x80] : b);
    }
    return out;
}

std::string decode_utf16(std::span<const std::uint8_t> bytes, bool big_endian) {
    constexpr std::uint32_t replacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return big_endian ? (std::uint32_t{bytes[i]} << 8) | bytes[i + 1] : (std::uint32_t{bytes[i + 1]} << 8) | bytes[i];
    };
    std::size_t i = 0;
    // A unit needs two bytes, so an odd byte at the end is left out.
    while (i + 1 < bytes.size()) {
        std::uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u < 0xDC00) {
            if (i + 1 < bytes.size()) {
                const std::uint32_t low = unit(i);
                if (low >= 0xDC00 && low < 0xE000) {
                    i += 2;
                    // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + (0x3D <<
                    // 10) + 0x200 = U+1F600.
                    append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            // A high half without its low half. The unit after it was not consumed, so the next
            // pass reads it as a character of its own.
            u = replacement;
        } else if (u >= 0xDC00 && u < 0xE000) {
            u = replacement;
        }
        append_utf8(out, u);
    }
    return out;
}

// A file marked as UTF-8 may still hold broken sequences (an editor that mixed encodings); they
// become U+FFFD so that every text in the table is valid UTF-8 for the windows and for JSON.
}  // namespace

std::string Valid_UTF8(std::span<const std::uint8_t> bytes) {
    constexpr std::uint32_t replacement = 0xFFFD;
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Sequence length, the lead byte's payload and the smallest code point of that length
        // (anything smaller is an overlong form); 0 for a byte that cannot lead.
        const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
        // Keeps the lead byte's payload bits: for length 3 the mask is 0x7F >> 3 = 0x0F, so E2
        // contributes 2.
        std::uint32_t cp = lead & (0x7Fu >> length);
        const std::uint32_t min = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        std::size_t taken = 1;
        // Stops at the first byte that does not continue the sequence, so that byte is read
        // afresh: E2 82 41 gives one U+FFFD and then "A".
        while (length != 0 && taken < length && i + taken < bytes.size() && (bytes[i + taken] & 0xC0) == 0x80) {
            cp = (cp << 6) | (bytes[i + taken] & 0x3Fu);
            ++taken;
        }
        // Besides cut sequences this refuses overlong forms (E0 80 80), surrogates (ED A0 80) and
        // values past the last code point (F4 90 80 80).
        const bool whole = length != 0 && taken == length && cp >= min && cp <= 0x10FFFF &&
                           !(cp >= 0xD800 && cp < 0xE000);
        append_utf8(out, whole ? cp : replacement);
        i += taken;
    }
    return out;
}

namespace {

enum class Index_Reading { ok, not_a_number, out_of_range };

Index_Reading read_index(std::string_view s, int& value) {
    // from_chars takes a minus sign but no plus, so a leading plus is removed here.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return Index_Reading::not_a_number;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Checked before the error code, so that "12x" and a long digit run with letters behind it
    // both count as not a number.
    if (end != s.data() + s.size()) return Index_Reading::not_a_number;
    // All digits but too long for an int: still a number, just far outside the table.
    if (ec == std::errc::result_out_of_range) return Index_Reading::out_of_range;
    if (ec != std::errc{}) return Index_Reading::not_a_number;
    // value has been written even when it lies outside the table, so the caller may use it only
    // after ok.
    return value < 0 || value >= Lang_Count ? Index_Reading::out_of_range : Index_Reading::ok;
}

}  // namespace

// The byte order mark alone decides the encoding, and it is cut off before decoding. Without one
// the bytes are taken as code page 1252, so UTF-8 saved without its mark shows é (C3 A9) as two
// characters.
std::string Decode_Language_File(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        return Valid_UTF8(bytes.subspan(3));
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return decode_utf16(bytes.subspan(2), false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return decode_utf16(bytes.subspan(2), true);
    return decode_cp1252(bytes);
}

// The lines are views into text, which must outlive them. CR, LF and CR LF each end one line, and
// a break at the very end adds no empty line after it.
std::vector<std::string_view> Split_Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Checks run from left to right and the first failure sets the outcome. "STR12:=Open /#/ menu" has
// "=" at 6 and the separator at 5, so the index is 12 and the text "Open". The index and text are
// meaningful only when the outcome is applied.
Parsed_Line Parse_Language_Line(std::string_view raw) {
    Parsed_Line p;
    const std::string_view line = trim(raw);
    if (line.empty()) return p;
    if (line.substr(0, comment_mark.size()) == comment_mark) {
        p.outcome = Line_Outcome::comment_line;
        return p;
    }
    if (line.substr(0, 3) != "STR") {
        p.outcome = Line_Outcome::no_str;
        return p;
    }
    // The first "=" divides the line, so the text itself may contain more of them.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        p.outcome = Line_Outcome::no_equals;
        return p;
    }
    if (eq <= 3) {
        p.outcome = Line_Outcome::no_separator;
        return p;
    }
    // Exactly one character before "=" is the separator, whatever it is; it may be multi-byte.
    std::size_t separator = eq - 1;
    while (separator > 3 && is_utf8_continuation(line[separator])) --separator;
    // In "STR12=Open" the 2 is taken as the separator and the index read is 1; the flag lets a
    // caller point that out.
    p.digit_as_separator = line[separator] >= '0' && line[separator] <= '9';
    const std::string_view index_field = trim(line.substr(3, separator - 3));
    if (index_field.empty()) {
        p.outcome = Line_Outcome::no_separator;
        return p;
    }
    switch (read_index(index_field, p.index)) {
        case Index_Reading::ok: break;
        case Index_Reading::not_a_number: p.outcome = Line_Outcome::index_not_a_number; return p;
        case Index_Reading::out_of_range: p.outcome = Line_Outcome::index_out_of_range; return p;
    }
    std::string_view text = trim(line.substr(eq + 1));
    if (text.empty()) {
        p.outcome = Line_Outcome::empty_text;
        return p;
    }
    // The comment is cut before the pilcrows are looked at, so a comment mark between two pilcrows
    // still ends the text.
    if (const std::size_t c = text.find(comment_mark); c != std::string_view::npos) {
        text = trim(text.substr(0, c));
        if (text.empty()) {
            p.outcome = Line_Outcome::comment_only;
            return p;
        }
    }
    // Pilcrows keep blanks at a text's ends: "¶  word  ¶" is taken as "  word  ".
    if (text.substr(0, pilcrow.size()) == pilcrow) text.remove_prefix(pilcrow.size());
    // This also cuts at a pilcrow in a text that did not begin with one. "¶¶" leaves an empty text
    // that is still applied, which is how a file can blank an entry.
    if (const std::size_t q = text.find(pilcrow); q != std::string_view::npos) {
        p.dropped_after_pilcrow = q + pilcrow.size() < text.size();
        text = text.substr(0, q);
    }
    p.text = std::string(text);
    p.outcome = Line_Outcome::applied;
    return p;
}

// The range in the out-of-range message is written out by hand and must be kept in step with
// Lang_Count.
const char* Describe(Line_Outcome outcome) {
    switch (outcome) {
        case Line_Outcome::applied: return "applied";
        case Line_Outcome::empty_line: return "empty line";
        case Line_Outcome::comment_line: return "comment only";
        case Line_Outcome::no_str: return "does not begin with \"STR\" (capitals)";
        case Line_Outcome::no_equals: return "no \"=\" after the index";
        case Line_Outcome::no_separator: return "no separator character between the index and \"=\"";
        case Line_Outcome::index_not_a_number: return "the index is not a decimal number";
        case Line_Outcome::index_out_of_range: return "the index is outside 0 to 1299";
        case Line_Outcome::empty_text: return "the text after \"=\" is empty";
        case Line_Outcome::comment_only: return "comment only: nothing before \"/#/\"";
    }
    return "unknown";
}

void Language_Table::Load_Default_Language() {
    // Every index gets an entry, a single blank where no default text exists, so applied indexes
    // can be used without a further check.
    entries_.assign(Lang_Count, " ");
    for (const Default_Text& d : Default_Texts()) entries_[static_cast<std::size_t>(d.index)] = d.text;
}

// Works on top of the present entries; when an index occurs twice, the later line wins.
void Language_Table::Apply_Language_Text(std::string_view utf8_text) {
    if (entries_.size() != static_cast<std::size_t>(Lang_Count)) Load_Default_Language();
    for (std::string_view line : Split_Lines(utf8_text)) {
        Parsed_Line p = Parse_Language_Line(line);
        if (p.outcome == Line_Outcome::applied) entries_[static_cast<std::size_t>(p.index)] = std::move(p.text);
    }
}

Result Language_Table::Load_Language_File(const std::string& path) {
    auto bytes = read_file(path);
    // Returns before the table is touched, so a failed read leaves the earlier texts in place.
    if (!bytes) return Result::fail(bytes.message());
    Apply_Language_Text(Decode_Language_File(bytes.value()));
    return Result::ok();
}

// An index outside the table gives a shared empty string, so the returned reference is valid in
// that case too.
const std::string& Language_Table::Text(int index) const {
    static const std::string none;
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return none;
    return entries_[static_cast<std::size_t>(index)];
}

bool Is_Plain_Language_Name(std::string_view name) {
    // The name becomes part of a path, so separators, a drive colon and the dot names are refused.
    // The explicit length 4 makes the NUL one of the characters searched for; without it the view
    // would end before it.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// Language_Name is both input and output: it is changed to the default name when its own file
// cannot be used. If the file exists but reading it fails, the name stays, the error is returned
// and the built-in texts remain.
Result Select_Language(Language_Table& table, std::string& Language_Name, const std::string& Dir_Language) {
    table.Load_Default_Language();
    const auto file_of = [&](const std::string& name) { return join_path(Dir_Language, name + Language_File_Extension); };
    if (Is_Plain_Language_Name(Language_Name) && file_exists(file_of(Language_Name))) {
        return table.Load_Language_File(file_of(Language_Name));
    }
    Language_Name = Default_Language_Name;
    if (file_exists(file_of(Language_Name))) return table.Load_Language_File(file_of(Language_Name));
    // Having no default file either is not an error, as the built-in texts are already loaded.
    return Result::ok();
}

}  // namespace fw
