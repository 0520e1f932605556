#pragma once
// The NMEA 2000 catalogue beside the console tool (CATALOGUE/pgns.txt in the application folder),
// read on first use by the commands that name PGNs.
#include <string>

#include "catalogue.h"

namespace fw::console {

// An empty catalogue when the file cannot be read; `Program_Catalogue_Fault` then says why.
const catalogue::Catalogue& Program_Catalogue();
const std::string& Program_Catalogue_Fault();

}  // namespace fw::console
