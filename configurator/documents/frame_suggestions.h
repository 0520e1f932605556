#pragma once
// What the catalogue suggests for a frame table row once its PGN is entered: how the PGN travels
// (fast packet or transport protocol with its length), the priority of a transmitted frame, and
// the PGN's name as Mnemonic. Only for a row whose other cells are all still empty, so nothing the
// user typed is ever overwritten.
#include "catalogue.h"
#include "frame_rows.h"

namespace fw {

// Fills the row (grid columns, the PGN cell already entered); false when the row held anything
// else and was left alone.
bool Suggest_Receive_Row(Grid_Row& row, const catalogue::Definition& d);
bool Suggest_Transmit_Row(Grid_Row& row, const catalogue::Definition& d);

}  // namespace fw
