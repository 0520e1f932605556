#pragma once
// Unit ULanguage: the product's name for the language table.
// The language table: 1300 texts read by index, English defaults overwritten from a language file
// "<LANGUAGE>/<name>.lng". Every caption and message of the configurator comes from here.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fw {

inline constexpr int Lang_Count = 1300;
inline constexpr const char* Language_File_Extension = ".lng";
inline constexpr const char* Default_Language_Name = "English";

struct Default_Text {
    int index;
    const char* text;
};
// The entries that hold a text by default, in index order.
const std::vector<Default_Text>& Default_Texts();

// How one line of a language file was taken; everything but `applied` leaves the table alone.
enum class Line_Outcome {
    applied,
    empty_line,
    comment_line,        // the whole line is a "/#/" comment
    no_str,              // does not begin with "STR"
    no_equals,           // no "=" after "STR"
    no_separator,        // nothing left for the index once the character before "=" is taken
    index_not_a_number,
    index_out_of_range,  // below 0 or not below Lang_Count
    empty_text,
    comment_only,        // the text is only a "/#/" comment
};

struct Parsed_Line {
    Line_Outcome outcome = Line_Outcome::empty_line;
    int index = -1;
    std::string text;
    // The character before "=" was a digit: "STR12=x" sets entry 1, which is rarely meant.
    bool digit_as_separator = false;
    // Characters stood after the closing pilcrow and were dropped: "¶a¶b" gives "a".
    bool dropped_after_pilcrow = false;
};

// One line of a language file (UTF-8), by the file grammar.
Parsed_Line Parse_Language_Line(std::string_view line);
// The bytes of a language file as valid UTF-8: UTF-8 or UTF-16 LE/BE after a byte-order mark, else
// Windows code page 1252. Malformed sequences become U+FFFD.
std::string Decode_Language_File(std::span<const std::uint8_t> bytes);
// The bytes as UTF-8, each malformed sequence replaced by U+FFFD.
std::string Valid_UTF8(std::span<const std::uint8_t> bytes);
// Lines ended by CR LF, LF or CR.
std::vector<std::string_view> Split_Lines(std::string_view text);
const char* Describe(Line_Outcome outcome);

class Language_Table {
public:
    // Empties the table and fills it with the default English texts (one blank where none).
    void Load_Default_Language();
    // Overwrites the entries the file sets; the others keep their text. Fails only when the file
    // cannot be read, with the system's reason.
    Result Load_Language_File(const std::string& path);
    void Apply_Language_Text(std::string_view utf8_text);

    // The entry's text; an index outside the table gives the empty text.
    const std::string& Text(int index) const;
    const std::string& operator[](int index) const { return Text(index); }
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::vector<std::string>& Entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

// A language name names a file only when it is a plain name: no path separator (nor the drive
// colon of Windows), not "." or "..", so it cannot reach outside the LANGUAGE folder.
bool Is_Plain_Language_Name(std::string_view name);

// Builds the table for Language_Name from Dir_Language. Without that file the name becomes
// "English" and English.lng is used where it exists, else the defaults stay. The result carries
// the system's reason when a file exists but cannot be read.
Result Select_Language(Language_Table& table, std::string& Language_Name, const std::string& Dir_Language);

}  // namespace fw
