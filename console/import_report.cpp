#include "import_report.h"

#include "exit_codes.h"

namespace fw::console {

int report_import(Expected<fw::bank::Imported_Configuration> imported, const std::string& project_dir,
                  std::ostream& out, std::ostream& err) {
    if (!imported) {
        err << "error: " << imported.message() << " (nothing written)\n";
        return Exit_Failed;
    }
    if (Result written = fw::bank::Write_Configuration(imported.value(), project_dir); !written) {
        err << "error: " << written.message() << "\n";
        return Exit_Failed;
    }
    for (const std::string& warning : imported->warnings) err << "warning: " << warning << "\n";
    const auto& c = imported.value();
    out << project_dir << ": " << c.receive_frames.size() << " receive frames, " << c.transmit_frames.size()
              << " transmit frames, " << c.receive_map.size() << " receive registers, " << c.transmit_map.size()
              << " transmit registers\n";
    return Exit_Ok;
}

}  // namespace fw::console
