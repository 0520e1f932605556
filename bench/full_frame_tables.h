#pragma once
// Both frame tables filled to their 250 rows, as the benchmarks write them: plain single frames
// with every attribute, the PGNs counting up from 126976 with the data page set.
#include <string>
#include <vector>

#include "document.h"

namespace fw::bench {

inline constexpr int Full_Table_Frames = 250;

struct Full_Frame_Tables {
    std::vector<doc::Fields> receive;
    std::vector<doc::Fields> transmit;
};

inline Full_Frame_Tables Make_Full_Frame_Tables() {
    Full_Frame_Tables t;
    for (int i = 0; i < Full_Table_Frames; ++i) {
        const std::string pgn = std::to_string(126976 + i);
        const std::string sa = std::to_string(i % 254);
        t.receive.push_back({{"DataPage", "1"}, {"PGN", pgn}, {"ID_DEV", sa}, {"MultiFrame", "N"}, {"FastPacket", "N"},
                             {"StartByte", "1"}, {"NByte", "8"}, {"Delete", "N"}, {"OnRequest", "N"},
                             {"OnReq_Time", "1000"}, {"Mnemonic", "Frame " + pgn}});
        t.transmit.push_back({{"Priority", "6"}, {"DP", "1"}, {"PGN", pgn}, {"ID_DEV", "35"}, {"Trans_Prot", "N"},
                              {"Fast_Prot", "N"}, {"Max_Bytes", "8"}, {"Add_Num_Byte", "0"}, {"OnRequest", "N"},
                              {"OnDataChange", "Y"}, {"OnTimer", "Y"}, {"OnTimer_Time", "1000"},
                              {"Mnemonic", "Frame " + pgn}});
    }
    return t;
}

}  // namespace fw::bench
