/*
 * Moves registers along with their frames when frame table rows change place. The first pass goes
 * over the new rows, copies each surviving frame into its new slot and marks its old row as kept.
 * The second goes over the old rows and needs those marks complete to tell which registers are
 * lost.
 */
#include "register_moves.h"

#include <cstddef>

namespace fw {

Register_Moves Follow_Frames(const Register_Map& map, const std::vector<int>& origins) {
    const auto& old_frames = map.Lista_NMEA2000_Frame;
    const int old_count = static_cast<int>(old_frames.size());
    const int new_count = static_cast<int>(origins.size());
    const auto valid = [old_count](int origin) { return origin >= 1 && origin <= old_count; };

    Register_Moves moves;
    moves.renumbered.direction = map.direction;
    moves.renumbered.Lista_NMEA2000_Frame.resize(origins.size());
    std::vector<bool> kept(old_frames.size(), false);
    for (int p = 0; p < new_count; ++p) {
        const int origin = origins[static_cast<std::size_t>(p)];
        // A new row keeps its empty default frame, so the rows after it hold their positions.
        if (!valid(origin)) continue;
        const TNMEA2000_Frame& from = old_frames[static_cast<std::size_t>(origin - 1)];
        TNMEA2000_Frame& to = moves.renumbered.Lista_NMEA2000_Frame[static_cast<std::size_t>(p)];
        to.Priority = from.Priority;
        to.PGN = from.PGN;
        to.Source_Address = from.Source_Address;
        to.Num_Byte = from.Num_Byte;
        to.Lista_Mod_Reg = from.Lista_Mod_Reg;
        kept[static_cast<std::size_t>(origin - 1)] = true;
    }
    for (int k = 1; k <= old_count; ++k) {
        const TNMEA2000_Frame& frame = old_frames[static_cast<std::size_t>(k - 1)];
        // Left alone, the registers of frame k would belong to whatever the new row k holds.
        const bool same_frame = k <= new_count && origins[static_cast<std::size_t>(k - 1)] == k;
        // Removed frames count here too. With three old frames and origins {2, 0, 1}, the
        // registers of all three are counted, but only those of frame 3 are listed as removed.
        if (!same_frame) moves.pointing_elsewhere += static_cast<int>(frame.Lista_Mod_Reg.size());
        if (kept[static_cast<std::size_t>(k - 1)]) continue;
        for (const TMod_Reg& reg : frame.Lista_Mod_Reg) moves.removed.push_back({k, frame.PGN, reg.Ind_Mod});
    }
    return moves;
}

}  // namespace fw
