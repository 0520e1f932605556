#pragma once
// The end that import-bank and read-device share: the imported configuration written into its new
// folder, the warnings and the counts printed, or why nothing was written.
#include <ostream>
#include <string>

#include "bank_import.h"
#include "result.h"

namespace fw::console {

// Writes the configuration into the new folder `project_dir`, the counts to `out`, the warnings and
// any failure to `err`; returns the exit code.
int report_import(Expected<fw::bank::Imported_Configuration> imported, const std::string& project_dir,
                  std::ostream& out, std::ostream& err);

}  // namespace fw::console
