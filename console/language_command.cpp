// framewright language: the language table as the configurator builds it, and a check of a
// language file for translators.
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ULanguage.h"
#include "commands.h"
#include "file_io.h"
#include "language_lint.h"

namespace fw::console {

namespace {

constexpr const char* usage = "usage: framewright language LANG_DIR NAME | framewright language --lint FILE";

struct Language_Options {
    std::string lint_file;
    std::string lang_dir;
    std::string name;
};

// Prints {"language": <name Select_Language ends with>, "texts": [1300 texts]}. A language file
// that exists but cannot be read leaves the English texts, as in the configurator, and exits 1.
int print_table(const Language_Options& o) {
    if (!folder_exists(o.lang_dir)) {
        std::cerr << "framewright language: " << o.lang_dir << ": not a folder\n";
        return Exit_Usage;
    }
    Language_Table table;
    std::string language_name = o.name;
    const Result r = Select_Language(table, language_name, o.lang_dir);
    const nlohmann::json out = {{"language", language_name}, {"texts", table.Entries()}};
    std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    if (!r) {
        std::cerr << "framewright language: " << r.message() << "\n";
        return Exit_Failed;
    }
    return Exit_Ok;
}

// One line per finding, "FILE:LINE: reason: the line"; exits 1 when there is any.
int lint(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) {
        std::cerr << "framewright language: " << bytes.message() << "\n";
        return Exit_Usage;
    }
    const std::vector<Lint_Finding> findings = Lint_Language_File(bytes.value());
    for (const Lint_Finding& f : findings) {
        std::cout << path << ':' << f.line << ": " << f.message << ": " << f.text << "\n";
    }
    return findings.empty() ? Exit_Ok : Exit_Failed;
}

}  // namespace

void add_language_commands(CLI::App& app, Action& action) {
    CLI::App* cmd = app.add_subcommand("language", "Print the language table built from LANG_DIR for NAME as JSON, "
                                                   "or list the lines of a language file that are ignored");
    auto o = std::make_shared<Language_Options>();
    cmd->add_option("--lint", o->lint_file, "Language file to check");
    cmd->add_option("LANG_DIR", o->lang_dir, "Folder of the language files");
    cmd->add_option("NAME", o->name, "Language name (the file name without .lng)");
    cmd->callback([&action, o, cmd] {
        const bool linting = cmd->count("--lint") > 0;
        const bool table = cmd->count("LANG_DIR") > 0 && cmd->count("NAME") > 0;
        action = [o, linting, table, positionals = cmd->count("LANG_DIR") > 0] {
            if (linting && !positionals) return lint(o->lint_file);
            if (!linting && table) return print_table(*o);
            std::cerr << usage << "\n";
            return Exit_Usage;
        };
    });
}

}  // namespace fw::console
