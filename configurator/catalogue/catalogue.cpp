/*
 * Turns the tab-separated catalogue text into definitions sorted by PGN, and answers look-ups and
 * searches over them. Read loads the bytes and hands them to Parse, whose Parser goes line by
 * line: a V line fills the source, a P line opens a definition, and F and R lines add to the
 * latest one, so the order of lines matters. The first fault ends the parsing and no catalogue
 * comes out. Lookup relies on the sort that Parse does last. Look-ups and searches answer with
 * views or pointers into the catalogue's own storage, so they hold only while it lives unchanged.
 */
#include "catalogue.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "file_io.h"

namespace fw::catalogue {

namespace {

constexpr char Separator = '\t';
constexpr std::string_view Left_Out = "-";  // a value the catalogue leaves out
constexpr std::string_view Irregular = "irregular";

// Columns of each kind of line, the kind letter included.
constexpr std::size_t Source_Columns = 5;
constexpr std::size_t Definition_Columns = 7;
constexpr std::size_t Repeating_Columns = 4;
constexpr std::size_t Field_Columns = 9;

// Empty columns are kept, so there is one column more than there are tabs and c[0] exists for any
// line. The columns are views of the line's text and copy nothing.
std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> columns;
    for (;;) {
        const std::size_t tab = line.find(Separator);
        columns.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return columns;
        line.remove_prefix(tab + 1);
    }
}

// Parses one line at a time; the first fault is kept with its line number.
class Parser {
public:
    // The first fault, "" when every line was taken.
    std::string run(std::string_view text, std::vector<Definition>& definitions, Source& source) {
        definitions_ = &definitions;
        source_ = &source;
        while (!text.empty() && fault_.empty()) {
            // Counted before blank and # lines are skipped, so a fault names the line as a text
            // editor numbers it.
            ++line_number_;
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // The last line may lack its newline: it is then all that is left, and emptying the
            // text ends the loop.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.empty() || line.front() == '#') continue;
            take(split(line));
        }
        if (fault_.empty() && definitions.empty()) fault_ = "it holds no PGN definition";
        return fault_;
    }

private:
    // has() and after_definition() record their own fault when they refuse, so a known letter on a
    // badly shaped line reaches the last branch with a fault already set. The general message
    // there is left for unknown letters.
    void take(const std::vector<std::string_view>& c) {
        const std::string_view kind = c[0];
        if (kind == "V" && has(c, Source_Columns)) {
            *source_ = {std::string(c[1]), std::string(c[2]), std::string(c[3]), std::string(c[4])};
        } else if (kind == "P" && has(c, Definition_Columns)) {
            definition(c);
        } else if (kind == "R" && has(c, Repeating_Columns) && after_definition()) {
            // The file counts fields from 1 and the field list from 0: a column of 5 is stored as
            // 4, and a column of 0 becomes -1, which the next line refuses.
            Repeating_Set set{number(c[1]) - 1, number(c[2])};
            if (set.first_field < 0 || set.size < 1) fail("a repeating field set needs a first field and a size");
            definitions_->back().repeating.push_back(set);
        } else if (kind == "F" && has(c, Field_Columns) && after_definition()) {
            field(c);
        } else if (fault_.empty()) {
            fail("not a line of the catalogue");
        }
    }

    void definition(const std::vector<std::string_view>& c) {
        Definition d;
        d.pgn = static_cast<std::uint32_t>(number(c[1]));
        if (c[2] == "S") d.type = Pgn_Type::single;
        else if (c[2] == "F") d.type = Pgn_Type::fast;
        else if (c[2] == "I") d.type = Pgn_Type::iso;
        else if (c[2] == "M") d.type = Pgn_Type::mixed;
        else fail("unknown type \"" + std::string(c[2]) + "\"");
        d.length = optional_number(c[3]);
        d.priority = optional_number(c[4]);
        d.irregular = c[5] == Irregular;
        // The word for irregular stands in the interval's own column, so the interval stays
        // Unknown instead of being parsed.
        if (!d.irregular) d.interval = optional_number(c[5]);
        d.name = c[6];
        definitions_->push_back(std::move(d));
    }

    void field(const std::vector<std::string_view>& c) {
        Field f;
        f.bit_offset = optional_number(c[1]);
        f.bit_length = optional_number(c[2]);
        if (c[3] != Left_Out) {
            f.resolution = c[3];
            // The number must reach the column's end, so "0.25x" is refused although it starts
            // well. A left-out column keeps the scale 1.0.
            const auto [end, error] = std::from_chars(c[3].data(), c[3].data() + c[3].size(), f.scale);
            if (error != std::errc{} || end != c[3].data() + c[3].size()) fail("\"" + f.resolution + "\" is not a number");
        }
        f.is_signed = c[4] == "1";
        if (c[5] != Left_Out) f.unit = c[5];
        f.type = c[6];
        if (c[7] != Left_Out) f.match = c[7];
        f.name = c[8];
        definitions_->back().fields.push_back(std::move(f));
    }

    bool has(const std::vector<std::string_view>& c, std::size_t columns) {
        if (c.size() == columns) return true;
        fail("a \"" + std::string(c[0]) + "\" line holds " + std::to_string(columns) + " columns, this one " +
             std::to_string(c.size()));
        return false;
    }
    bool after_definition() {
        if (!definitions_->empty()) return true;
        fail("a field before the first PGN");
        return false;
    }
    // Takes whole numbers from 0 up that fill the whole column: "", "12a", "-3" and a number too
    // large for an int all fail. A value is returned even then, and the caller goes on with it
    // until run() sees the fault.
    int number(std::string_view text) {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc{} || end != text.data() + text.size() || value < 0) {
            fail("\"" + std::string(text) + "\" is not a number");
        }
        return value;
    }
    // The mark is tested first because number() would refuse it. As number() also refuses a
    // written "-1", Unknown in a parsed catalogue means that the column was left out.
    int optional_number(std::string_view text) { return text == Left_Out ? Unknown : number(text); }
    void fail(const std::string& why) {
        // Parsing of the line goes on after a fault, so one line can fail twice and the first
        // reason is kept. With "x" as the first field of an R line, the report is that "x" is not
        // a number, not the set's complaint that follows.
        if (fault_.empty()) fault_ = "line " + std::to_string(line_number_) + ": " + why;
    }

    std::vector<Definition>* definitions_ = nullptr;
    Source* source_ = nullptr;
    int line_number_ = 0;
    std::string fault_;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Plain ASCII ranges, whatever the locale: a byte of any other character ends the word.
bool is_word_char(char c) { return (c >= '0' && c <= '9') || (lower(c) >= 'a' && lower(c) <= 'z'); }

// The words of a text in lower case: runs of letters and digits.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (is_word_char(c)) {
            word += lower(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word
            // starts.
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

enum class Match { none, prefix, whole };

// Every wanted word needs a partner in the name, in any order, and the weakest partner decides.
// Against "Wind Data", "data wind" is whole, "win data" is prefix and "wind speed" is none.
Match match_words(const std::vector<std::string>& wanted, const std::vector<std::string>& name) {
    Match result = Match::whole;
    for (const std::string& w : wanted) {
        Match best = Match::none;
        for (const std::string& n : name) {
            // A whole match is never lowered by a later word that merely starts the same.
            if (n == w) best = Match::whole;
            else if (best == Match::none && n.starts_with(w)) best = Match::prefix;
        }
        if (best == Match::none) return Match::none;
        if (best == Match::prefix) result = Match::prefix;
    }
    return result;
}

bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

bool Definition::repeats(int field) const {
    // A set with first_field 4 and size 3 covers positions 4, 5 and 6, but not 7.
    return std::any_of(repeating.begin(), repeating.end(),
                       [field](const Repeating_Set& s) { return field >= s.first_field && field < s.first_field + s.size; });
}

Expected<Catalogue> Catalogue::Parse(std::string_view text) {
    Catalogue c;
    if (std::string fault = Parser().run(text, c.definitions_, c.source_); !fault.empty()) {
        return Expected<Catalogue>::fail(std::move(fault));
    }
    // By PGN, keeping the file's order within a PGN: its generic definition stands first there.
    std::stable_sort(c.definitions_.begin(), c.definitions_.end(),
                     [](const Definition& a, const Definition& b) { return a.pgn < b.pgn; });
    return c;
}

Expected<Catalogue> Catalogue::Read(const std::string& path) {
    const auto bytes = read_file(path);
    if (!bytes) return Expected<Catalogue>::fail(bytes.message());
    const std::vector<std::uint8_t>& b = bytes.value();
    // The view reads the file's bytes in place. The parser copies what it keeps into strings, so
    // the catalogue does not need the bytes afterwards.
    auto parsed = Parse(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    if (!parsed) return Expected<Catalogue>::fail(path + ": " + parsed.message());
    return parsed;
}

std::span<const Definition> Catalogue::Lookup(std::uint32_t pgn) const {
    // Binary search, which needs the order by PGN. For an unknown PGN it stops at the next higher
    // one or at the end, the walk below takes no step, and the span is empty.
    const auto first = std::lower_bound(definitions_.begin(), definitions_.end(), pgn,
                                        [](const Definition& d, std::uint32_t p) { return d.pgn < p; });
    auto last = first;
    while (last != definitions_.end() && last->pgn == pgn) ++last;
    return {first, last};
}

const Definition* Catalogue::First(std::uint32_t pgn) const {
    const auto found = Lookup(pgn);
    return found.empty() ? nullptr : &found.front();
}

std::vector<const Definition*> Catalogue::Search_Name(std::string_view words) const {
    const std::vector<std::string> wanted = words_of(words);
    std::vector<const Definition*> whole;
    std::vector<const Definition*> prefix;
    if (wanted.empty()) return whole;
    for (const Definition& d : definitions_) {
        const Match m = match_words(wanted, words_of(d.name));
        if (m == Match::whole) whole.push_back(&d);
        else if (m == Match::prefix) prefix.push_back(&d);
    }
    // Both lists were filled in catalogue order, so each stays sorted by PGN after they are
    // joined.
    whole.insert(whole.end(), prefix.begin(), prefix.end());
    return whole;
}

std::vector<const Definition*> Catalogue::Search(std::string_view query) const {
    query = trimmed(query);
    // An empty query does not count as digits. It goes to the name search, which finds no words in
    // it and returns nothing.
    if (!all_digits(query)) return Search_Name(query);
    std::vector<const Definition*> exact;
    std::vector<const Definition*> starting;
    for (const Definition& d : definitions_) {
        // Compared as text: "1275" finds 127505 as a start, while "0127505" finds nothing because
        // the number is written without leading zeros.
        const std::string number = std::to_string(d.pgn);
        if (number == query) exact.push_back(&d);
        else if (number.starts_with(query)) starting.push_back(&d);
    }
    exact.insert(exact.end(), starting.begin(), starting.end());
    return exact;
}

std::string_view Type_Word(Pgn_Type type) {
    switch (type) {
        case Pgn_Type::single: return "single";
        case Pgn_Type::fast: return "fast";
        case Pgn_Type::iso: return "iso";
        case Pgn_Type::mixed: return "mixed";
    }
    // The switch names every value of the enum, so this is reached only by a value outside it.
    return "single";
}

std::string_view Type_Name(Pgn_Type type) {
    switch (type) {
        case Pgn_Type::single: return "single frame";
        case Pgn_Type::fast: return "fast packet";
        case Pgn_Type::iso: return "transport protocol";
        case Pgn_Type::mixed: return "single frame or fast packet";
    }
    return "single frame";
}

}  // namespace fw::catalogue
