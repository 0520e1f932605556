#pragma once
// What the catalogue knows against what a configuration says: warnings, never failures, since a
// proprietary device may send a PGN its own way. Each warning names the row and the PGN with its
// catalogue name; the caller puts the document's name before it.
#include <string>
#include <vector>

#include "catalogue.h"
#include "frame_rows.h"
#include "register_maps.h"

namespace fw {

// Frame table rows 1 to `table_rows`: a PGN the catalogue knows as fast packet or transport
// protocol on a row marked as neither (the gateway then keeps only its first 8 bytes), and a
// single-frame PGN on a row marked as either. Flags are read as the bank builder reads them.
std::vector<std::string> Frame_Table_Warnings(const std::vector<RCobDef_Row>& rows, int table_rows,
                                              const catalogue::Catalogue& c);
std::vector<std::string> Frame_Table_Warnings(const std::vector<TCobDef_Row>& rows, int table_rows,
                                              const catalogue::Catalogue& c);

// Registers that take a byte of the message beyond the length the catalogue gives its PGN.
std::vector<std::string> Register_Map_Warnings(const Register_Map& map, const catalogue::Catalogue& c);

}  // namespace fw
