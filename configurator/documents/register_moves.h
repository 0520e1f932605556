#pragma once
// Registers that follow their frames. A register map row names its frame by position in the frame
// table (NrPdo), so when frame table rows are deleted, inserted or moved, a register stays at its
// position and belongs to whatever frame now stands there. On request the frame table dialog keeps
// them with their frames instead: it renumbers NrPdo in the same save, and removes the registers of
// frames that are no longer in the table.
#include <string>
#include <vector>

#include "register_maps.h"

namespace fw {

struct Register_Moves {
    // A register whose frame is no longer in the table.
    struct Removed {
        int frame;            // the frame's position in the table as it was, from 1
        std::string PGN;      // that frame's PGN as the editors list it
        std::string Ind_Mod;  // the register's index as stored

        bool operator==(const Removed&) const = default;
    };
    // Registers whose NrPdo would name another frame (or none) once the new table is saved.
    int pointing_elsewhere = 0;
    std::vector<Removed> removed;
    // The map with every kept register at its frame's new position (what Yes saves).
    Register_Map renumbered;
};

// `map` is the register map as loaded against the frame table still on disk; `origins` gives, for
// each row of the table about to be saved, the row of the table on disk it came from (from 1), or 0
// for a new row. Within a frame the registers keep their order.
Register_Moves Follow_Frames(const Register_Map& map, const std::vector<int>& origins);

}  // namespace fw
