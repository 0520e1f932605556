/*
 * Reads the bank out of a device and makes a new configuration folder from it. Read_Bank leaves
 * the image in a file beside the folder; its bytes are loaded, the file is removed, and the import
 * works from memory. A failure on the way ends with Exit_Failed.
 */
#include <filesystem>

#include "bank_import.h"
#include "exit_codes.h"
#include "console_sink.h"
#include "file_io.h"
#include "import_report.h"
#include "update_console.h"

namespace fw::console {

namespace {

// The image read lands beside the new folder's place and goes once it is imported.
std::string image_read_path(const std::string& project_dir) { return project_dir + ".image-read.bin"; }

// The file may not exist when the read failed early, so errors are dropped.
void remove_file(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(fw::utf8_path(path), ignored);
}

}  // namespace

int run_read_device(const std::string& port, const std::string& project_dir, const std::string& bank_out,
                    const fw::updater::Sequence_Settings& settings, std::ostream& out, std::ostream& err,
                    std::stop_token stop) {
    if (fw::path_exists(project_dir)) {
        err << "error: " << project_dir << ": already exists; the device was not reached\n";
        return Exit_Failed;
    }
    const std::string image_file = image_read_path(project_dir);
    Console_Sink sink(out, err);
    const auto outcome = fw::updater::Read_Bank(port, image_file, settings, sink, std::move(stop));
    // Ends the progress line before other text is printed.
    sink.end_progress_line();
    if (outcome.stopped) out << "stopped: the port is closed, nothing was written\n";
    if (!outcome.read_ok()) {
        remove_file(image_file);
        return Exit_Failed;
    }
    const auto bytes = fw::read_file(image_file);
    // Removed before the result is checked, so it goes after a failed load too.
    remove_file(image_file);
    if (!bytes) {
        err << "error: " << bytes.message() << "\n";
        return Exit_Failed;
    }
    // Kept before the import, so the image survives an import that fails.
    if (!bank_out.empty()) {
        if (Result kept = fw::write_file_atomic(bank_out, bytes.value()); !kept) {
            err << "error: " << kept.message() << "\n";
            return Exit_Failed;
        }
        out << "bank image kept as " << bank_out << "\n";
    }
    return report_import(fw::bank::Import_Bank(bytes.value()), project_dir, out, err);
}

}  // namespace fw::console
