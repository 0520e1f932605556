// framewright check-pargen: the checks the communication settings dialog runs on OK, on a
// ParGen.xml file, for configurations edited by hand or by other tools.
#include <iostream>
#include <memory>
#include <string>

#include "ULanguage.h"
#include "commands.h"
#include "file_io.h"
#include "pargen.h"

namespace fw::console {

namespace {

// "FILE: OK" and 0 when every check passes; "FILE: <message of the first failing check>" and 1
// otherwise; a file that cannot be read or parsed gives its reason and 1.
int check_pargen(const std::string& path) {
    // The dialog takes a missing ParGen.xml as the defaults; a file named here that is not there is
    // a mistyped path, and "OK" would pass it.
    if (Result kind = check_regular_file(path); !kind) {
        std::cerr << "framewright check-pargen: " << kind.message() << "\n";
        return Exit_Failed;
    }
    const Expected<ParGen> values = Read_ParGen(path);
    if (!values) {
        std::cerr << "framewright check-pargen: " << values.message() << "\n";
        return Exit_Failed;
    }
    const std::optional<int> failed = Controllo_Dati(values.value());
    if (!failed) {
        std::cout << path << ": OK\n";
        return Exit_Ok;
    }
    Language_Table texts;
    texts.Load_Default_Language();
    std::cout << path << ": " << texts.Text(*failed) << "\n";
    return Exit_Failed;
}

}  // namespace

void add_pargen_command(CLI::App& app, Action& action) {
    auto path = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("check-pargen", "Run the communication settings checks on a ParGen.xml file");
    cmd->add_option("FILE", *path, "the ParGen.xml of a configuration")->required();
    cmd->callback([&action, path] { action = [path] { return check_pargen(*path); }; });
}

}  // namespace fw::console
