#pragma once
// The NMEA 2000 catalogue: canboat's definitions of the PGNs, their names, how they travel (single
// frame, fast packet, transport protocol), their length, priority and interval, and the fields of
// their data bytes. Read from the file dist/catalogue/pgns.txt ships as (scripts/convert_catalogue.py
// writes it); looked up by PGN number with the data page folded in (bit 16, as check_PGN shows it)
// and searched by name.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace fw::catalogue {

// How the messages of a PGN travel. `mixed` PGNs go as single frames or as fast packets.
enum class Pgn_Type { single, fast, iso, mixed };

inline constexpr int Unknown = -1;  // a number the catalogue leaves out
inline constexpr int Bits_Per_Byte = 8;

struct Field {
    std::string name;
    int bit_offset = Unknown;  // from the first bit of the message; unknown after a field of variable length
    int bit_length = Unknown;  // unknown for a field of variable length
    std::string resolution;    // the scale as written ("0.25", "100"); "" when the field has none
    double scale = 1.0;        // the same as a number: value = raw x scale
    std::string unit;          // "" when none
    bool is_signed = false;
    std::string type;          // canboat's field type: NUMBER, LOOKUP, RESERVED, SPARE, ...
    std::string match;         // the value that tells this definition apart (a manufacturer code); "" when none

    bool has_position() const { return bit_offset != Unknown && bit_length > 0; }
    // The 1-based data bytes of the message the field touches; Unknown without a position.
    int first_byte() const { return has_position() ? bit_offset / Bits_Per_Byte + 1 : Unknown; }
    int last_byte() const { return has_position() ? (bit_offset + bit_length - 1) / Bits_Per_Byte + 1 : Unknown; }
    // Starts at a byte's first bit and fills whole bytes.
    bool byte_aligned() const {
        return has_position() && bit_offset % Bits_Per_Byte == 0 && bit_length % Bits_Per_Byte == 0;
    }
};

// Fields that repeat as a set (the satellites of a GNSS message): the catalogue lists the first set.
struct Repeating_Set {
    int first_field;  // position in the field list, from 0
    int size;         // fields per set
};

struct Definition {
    std::uint32_t pgn = 0;  // with the data page in bit 16
    std::string name;
    Pgn_Type type = Pgn_Type::single;
    int length = Unknown;    // bytes; Unknown when the length varies
    int priority = Unknown;  // the default priority
    int interval = Unknown;  // milliseconds between transmissions
    bool irregular = false;  // sent when needed rather than at an interval
    std::vector<Field> fields;  // in message order, reserved and spare fields included
    std::vector<Repeating_Set> repeating;

    // True when the field at this position belongs to a repeating set.
    bool repeats(int field) const;
};

// Where the catalogue came from, for the About box and `framewright pgn`.
struct Source {
    std::string package;       // "@canboat/pgns"
    std::string version;       // of the package
    std::string licence;
    std::string data_version;  // canboat's own version of the data
};

class Catalogue {
public:
    // An empty catalogue: every look-up answers "not in the catalogue".
    Catalogue() = default;
    // The catalogue file's text; a line it cannot take fails, naming the line.
    static Expected<Catalogue> Parse(std::string_view text);
    // The file at the path; a missing or unreadable file fails with its path and reason.
    static Expected<Catalogue> Read(const std::string& path);

    bool empty() const { return definitions_.empty(); }
    const Source& source() const { return source_; }
    std::span<const Definition> definitions() const { return definitions_; }

    // Every definition of the PGN, the generic one first (proprietary PGNs have one per maker);
    // none when the catalogue does not know it.
    std::span<const Definition> Lookup(std::uint32_t pgn) const;
    // The first (generic) definition, or nullptr.
    const Definition* First(std::uint32_t pgn) const;

    // The definitions whose name holds every word of `words` at the start of one of its words,
    // ignoring case ("wind" finds "Wind Data" and "Windlass Control Status"); those whose words
    // match whole come first, then by PGN.
    std::vector<const Definition*> Search_Name(std::string_view words) const;
    // What a user types into a picker: digits find the PGNs whose decimal number starts with them
    // (the exact one first), anything else searches the names.
    std::vector<const Definition*> Search(std::string_view query) const;

private:
    std::vector<Definition> definitions_;  // by PGN, each PGN's generic definition first
    Source source_;
};

// "single", "fast", "iso", "mixed".
std::string_view Type_Word(Pgn_Type type);
// In English words, for the console: "single frame", "fast packet", "transport protocol",
// "single frame or fast packet".
std::string_view Type_Name(Pgn_Type type);

}  // namespace fw::catalogue
