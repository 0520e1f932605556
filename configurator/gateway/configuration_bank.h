#pragma once
// The bank image a preview or a simulated gateway runs on: built in memory from a configuration
// folder (never written there), or read from a bank image file.
#include <string>

#include "USaveBincc.h"
#include "bank_layout.h"
#include "result.h"

namespace fw::gateway {

// A configuration folder is built as the update would build it; any other path is read as an
// image. The message names the folder or file and what is wrong.
Expected<bank::Bank_Image> load_bank(const std::string& folder_or_file);

// The documents of a folder, with some of them taken from texts in memory instead.
Expected<bank::Bank_Image> build_bank(const Configuration_Files& documents, const bank::Unsaved_Texts& unsaved = {});

}  // namespace fw::gateway
