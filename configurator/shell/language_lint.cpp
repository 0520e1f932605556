/*
 * Checks a language file with the same decoder, line splitter and line parser that load it, so its
 * findings match what loading does. One finding concerns the encoding of the whole file; the
 * others come from a pass over the lines that reports rejected lines, doubtful ones and entries
 * set twice. The result is ordered by line.
 */
#include "language_lint.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "ULanguage.h"

namespace fw {

namespace {

bool has_byte_order_mark(std::span<const std::uint8_t> bytes) {
    const auto starts = [&](std::initializer_list<std::uint8_t> mark) {
        return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
    };
    return starts({0xEF, 0xBB, 0xBF}) || starts({0xFF, 0xFE}) || starts({0xFE, 0xFF});
}

// A file without a byte-order mark is read as code page 1252. When its bytes are valid UTF-8 with
// letters beyond ASCII, it was almost surely saved as UTF-8 without the mark and its accented
// letters would show as two odd characters each. Returns the first such line, or 0.
int utf8_without_mark_line(std::span<const std::uint8_t> bytes) {
    if (has_byte_order_mark(bytes)) return 0;
    const auto high = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= 0x80; });
    if (high == bytes.end()) return 0;
    const std::string as_is(bytes.begin(), bytes.end());
    // Valid_UTF8 changes only malformed sequences, so an unchanged copy proves the bytes are valid
    // UTF-8.
    if (Valid_UTF8(bytes) != as_is) return 0;
    const auto before = static_cast<std::size_t>(high - bytes.begin());
    // The number of lines up to and including the first high byte is that byte's line number. For
    // "a", LF, "bé" the byte has offset 3, and the first 4 bytes make 2 lines.
    return static_cast<int>(Split_Lines(std::string_view(as_is).substr(0, before + 1)).size());
}

}  // namespace

std::vector<Lint_Finding> Lint_Language_File(std::span<const std::uint8_t> bytes) {
    std::vector<Lint_Finding> findings;
    const std::string text = Decode_Language_File(bytes);
    const std::vector<std::string_view> lines = Split_Lines(text);

    // The line was counted in the raw bytes but also fits the decoded text, because code page 1252
    // keeps CR and LF as they are.
    if (const int line = utf8_without_mark_line(bytes); line != 0) {
        findings.push_back({line,
                            "the file has no byte-order mark, so it is read as Windows code page 1252, but it "
                            "looks like UTF-8: save it as UTF-8 with a byte-order mark",
                            std::string(lines[static_cast<std::size_t>(line - 1)])});
    }

    std::map<int, int> first_line_of_index;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        const Parsed_Line p = Parse_Language_Line(lines[i]);
        const std::string line(lines[i]);
        if (p.outcome == Line_Outcome::empty_line) continue;
        // A rejected line sets no entry, so it must not reach the search for duplicates below.
        if (p.outcome != Line_Outcome::applied) {
            std::string message = Describe(p.outcome);
            if (p.digit_as_separator) message += " (the digit just before \"=\" is taken as the separator)";
            findings.push_back({number, std::move(message), line});
            continue;
        }
        if (p.digit_as_separator) {
            findings.push_back({number,
                                "the digit just before \"=\" is taken as the separator, so this line sets entry " +
                                    std::to_string(p.index) + "; put a blank between the index and \"=\"",
                                line});
        }
        if (p.dropped_after_pilcrow) {
            findings.push_back({number, "the text ends at its second pilcrow; what follows it is dropped", line});
        }
        const auto [seen, first] = first_line_of_index.emplace(p.index, number);
        if (!first) {
            findings.push_back({number,
                                "entry " + std::to_string(p.index) + " was already set on line " +
                                    std::to_string(seen->second) + "; the last line wins",
                                line});
            seen->second = number;
        }
    }
    // The encoding finding was added first but may belong to a later line. A stable sort keeps
    // findings of the same line in the order they were made.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Lint_Finding& a, const Lint_Finding& b) { return a.line < b.line; });
    return findings;
}

}  // namespace fw
