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

int run_import_bank(const std::string& bank_file, const std::string& project_dir) {
    const auto bytes = read_file(bank_file);
    if (!bytes) return report_import(Expected<fw::bank::Imported_Configuration>::fail(bytes.message()), project_dir);
    auto imported = fw::bank::Import_Bank(bytes.value());
    if (!imported) {
        return report_import(Expected<fw::bank::Imported_Configuration>::fail(bank_file + ": " + imported.message()),
                             project_dir);
    }
    return report_import(std::move(imported), project_dir);
}

}  // namespace

int report_import(Expected<fw::bank::Imported_Configuration> imported, const std::string& project_dir) {
    if (!imported) {
        std::cerr << "error: " << imported.message() << " (nothing written)\n";
        return Exit_Failed;
    }
    if (Result written = fw::bank::Write_Configuration(imported.value(), project_dir); !written) {
        std::cerr << "error: " << written.message() << "\n";
        return Exit_Failed;
    }
    for (const std::string& warning : imported->warnings) std::cerr << "warning: " << warning << "\n";
    const auto& c = imported.value();
    std::cout << project_dir << ": " << c.receive_frames.size() << " receive frames, " << c.transmit_frames.size()
              << " transmit frames, " << c.receive_map.size() << " receive registers, " << c.transmit_map.size()
              << " transmit registers\n";
    return Exit_Ok;
}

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
