#pragma once
// What a translator needs to know about a language file: every line the table does not take, and
// lines that are taken but surely not as meant.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fw {

struct Lint_Finding {
    int line = 0;         // from 1
    std::string message;  // why the line is ignored, or what looks wrong
    std::string text;     // the line as read, trimmed of its line end
};

// Blank lines are not findings: they carry no text that could be lost.
std::vector<Lint_Finding> Lint_Language_File(std::span<const std::uint8_t> bytes);

}  // namespace fw
