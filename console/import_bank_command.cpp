// import-bank: a bank image back into a new configuration folder, for a device whose configuration
// folder is lost.
#include <iostream>
#include <memory>
#include <string>

#include "bank_import.h"
#include "commands.h"
#include "file_io.h"
#include "import_report.h"

namespace fw::console {

namespace {

using Imported = Expected<fw::bank::Imported_Configuration>;

int run_import_bank(const std::string& bank_file, const std::string& project_dir) {
    const auto bytes = read_file(bank_file);
    if (!bytes) return report_import(Imported::fail(bytes.message()), project_dir, std::cout, std::cerr);
    auto imported = fw::bank::Import_Bank(bytes.value());
    if (!imported) imported = Imported::fail(bank_file + ": " + imported.message());
    return report_import(std::move(imported), project_dir, std::cout, std::cerr);
}

}  // namespace

void add_import_bank_command(CLI::App& app, Action& action) {
    auto* cmd = app.add_subcommand("import-bank",
                                   "Write the configuration a bank image holds into a new configuration folder");
    auto bank_file = std::make_shared<std::string>();
    auto project = std::make_shared<std::string>();
    cmd->add_option("BANK_FILE", *bank_file, "bank image (83968 bytes)")->required();
    cmd->add_option("PROJECT_DIR", *project, "configuration folder to create; it must not exist")->required();
    cmd->callback([&action, bank_file, project] {
        action = [bank_file, project] { return run_import_bank(*bank_file, *project); };
    });
}

}  // namespace fw::console
