// framewright pgn NUMBER|WORDS [--json]: what the NMEA 2000 catalogue knows of a PGN (every
// definition, the generic one first, with its fields and the bytes they take), or which PGNs have
// names holding the words. --json prints an array of definitions for scripts.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "commands.h"
#include "program_catalogue.h"
#include "text_to_int.h"

namespace fw::console {

namespace {

// Prefixed to the error lines on the error stream, which keeps them apart from the JSON or text on
// standard output.
constexpr const char* Command = "framewright pgn";
// The largest number 17 bits can hold, 131071; pgn refuses anything above it before it asks the
// catalogue.
constexpr std::int32_t Max_Pgn = 0x1FFFF;

// Filled while the command line is parsed. The words stay apart here; pgn joins them.
struct Pgn_Options {
    std::vector<std::string> query;
    bool json = false;
};

std::string json_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, a byte such as 0xC3 is negative and would count as below 0x20;
            // the cast keeps it out of this branch.
            if (static_cast<unsigned char>(c) < 0x20) {
                constexpr const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xF];
                out += hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}
// Unknown is a marker inside int, so it must become null here or a script would take it for a real
// length or offset.
std::string json_number(int n) { return n == catalogue::Unknown ? "null" : std::to_string(n); }

// {"pgn": 127488, "name": "...", "type": "single", "length": 8, "priority": 2, "fields": [...]}
std::string json_definition(const catalogue::Definition& d) {
    std::string out = "{\"pgn\": " + std::to_string(d.pgn) + ", \"name\": " + json_string(d.name) + ", \"type\": \"" +
                      std::string(catalogue::Type_Word(d.type)) + "\", \"length\": " + json_number(d.length) +
                      ", \"priority\": " + json_number(d.priority) + ", \"fields\": [";
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const catalogue::Field& f = d.fields[i];
        // The comma goes before each field but the first, so an empty list still gives a valid [].
        if (i > 0) out += ", ";
        // The resolution is text in the catalogue but goes out without quotes, as a JSON number;
        // name and unit are quoted and escaped.
        out += "{\"name\": " + json_string(f.name) + ", \"first_byte\": " + json_number(f.first_byte()) +
               ", \"last_byte\": " + json_number(f.last_byte()) + ", \"bit_offset\": " + json_number(f.bit_offset) +
               ", \"bit_length\": " + json_number(f.bit_length) +
               ", \"resolution\": " + (f.resolution.empty() ? "null" : f.resolution) +
               ", \"unit\": " + (f.unit.empty() ? "null" : json_string(f.unit)) +
               ", \"signed\": " + (f.is_signed ? "true" : "false") + "}";
    }
    return out + "]}";
}

// Fills up with blanks but does not cut: a text longer than the width stays whole and pushes the
// rest of its line to the right.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}
// A range of one shows as a single number: 3 and 3 give "3", 3 and 4 give "3-4".
std::string span(int first, int last) {
    if (first == catalogue::Unknown) return "?";
    return first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last);
}

// The definition with one line per field: the bytes and bits it takes, its scale, unit and sign.
void print_definition(const catalogue::Definition& d) {
    std::cout << d.pgn << " " << d.name << "\n  " << catalogue::Type_Name(d.type) << ", "
              << (d.length != catalogue::Unknown ? std::to_string(d.length) + " bytes" : "variable length");
    if (d.priority != catalogue::Unknown) std::cout << ", priority " << d.priority;
    // A known interval wins; "sent when needed" shows just for a definition without one.
    if (d.interval != catalogue::Unknown) std::cout << ", every " << d.interval << " ms";
    else if (d.irregular) std::cout << ", sent when needed";
    std::cout << "\n  " << padded("Bytes", 8) << padded("Bits", 10) << padded("Field", 34) << padded("Scale", 12)
              << padded("Unit", 8) << "Signed\n";
    // Counted by index because repeats asks for the field's position, not the field.
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        const catalogue::Field& f = d.fields[i];
        // The last bit is inclusive: offset 8 with length 16 ends at 8 + 16 - 1 = 23 and prints as
        // "8-23".
        const int last_bit = f.bit_length > 0 && f.bit_offset != catalogue::Unknown ? f.bit_offset + f.bit_length - 1
                                                                                    : catalogue::Unknown;
        std::string name = f.name;
        if (!f.match.empty()) name += " = " + f.match;
        if (d.repeats(static_cast<int>(i))) name += " (repeats)";
        std::cout << "  " << padded(span(f.first_byte(), f.last_byte()), 8)
                  << padded(f.bit_offset == catalogue::Unknown ? "?" : span(f.bit_offset, last_bit), 10)
                  << padded(name, 34) << padded(f.resolution, 12) << padded(f.unit, 8) << (f.is_signed ? "yes" : "no")
                  << "\n";
    }
}

// Joins the words, then decides whether they are a number: a number goes to Lookup, anything else
// to Search_Name. Out of range ends with Exit_Usage, nothing found with Exit_Failed.
int pgn(const Pgn_Options& o) {
    std::string query;
    for (const std::string& word : o.query) query += (query.empty() ? "" : " ") + word;
    const std::int32_t number = Text_To_Int_Def(query, -1);
    // -1 is also what the conversion gives for text that is no number. Comparing the text itself
    // lets a typed -1 reach the range error below instead of a search by name.
    const bool is_number = number != -1 || query == "-1";
    if (is_number && (number < 0 || number > Max_Pgn)) {
        std::cerr << Command << ": " << query << ": not a PGN (0 to 0x1FFFF)\n";
        return Exit_Usage;
    }
    const catalogue::Catalogue& c = Program_Catalogue();
    // Holds addresses, not copies, so the definitions must stay alive until the printing below is
    // done.
    std::vector<const catalogue::Definition*> found;
    if (is_number) {
        for (const catalogue::Definition& d : c.Lookup(static_cast<std::uint32_t>(number))) found.push_back(&d);
    } else {
        found = c.Search_Name(query);
    }
    if (found.empty()) {
        std::cerr << Command << ": " << query << ": not in the catalogue";
        // Without this, a catalogue that failed to load would look like a PGN that does not exist.
        if (c.empty()) std::cerr << " (the catalogue could not be read: " << Program_Catalogue_Fault() << ")";
        std::cerr << "\n";
        // A script that reads standard output still gets valid JSON, here an empty array, along
        // with the failing exit code.
        if (o.json) std::cout << "[]\n";
        return Exit_Failed;
    }
    if (o.json) {
        std::cout << "[\n";
        // A comma follows each definition but the last, as JSON allows no trailing one.
        for (std::size_t i = 0; i < found.size(); ++i) std::cout << json_definition(*found[i]) << (i + 1 < found.size() ? ",\n" : "\n");
        std::cout << "]\n";
    } else if (is_number) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (i > 0) std::cout << "\n";
            print_definition(*found[i]);
        }
    } else {
        for (const catalogue::Definition* d : found) std::cout << d->pgn << "  " << d->name << " (" << catalogue::Type_Name(d->type) << ")\n";
    }
    return Exit_Ok;
}

}  // namespace

void add_pgn_command(CLI::App& app, Action& action) {
    // Shared because parsing, and then the action, use the options after this function has
    // returned; both lambdas hold a copy of the pointer.
    auto o = std::make_shared<Pgn_Options>();
    CLI::App* cmd = app.add_subcommand("pgn", "Show what the NMEA 2000 catalogue knows of a PGN, or find PGNs by name");
    cmd->add_option("NUMBER|WORDS", o->query, "a PGN (decimal, or hexadecimal after 0x or $), or words of its name")
        ->required();
    cmd->add_flag("--json", o->json, "print an array of definitions as JSON");
    // The callback runs during parsing and just stores the work; main runs it afterwards. The
    // action is held by reference, so it must outlive the parse.
    cmd->callback([&action, o] { action = [o] { return pgn(*o); }; });
}

}  // namespace fw::console
