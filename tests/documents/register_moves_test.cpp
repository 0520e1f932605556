// Registers following their frames: which registers would point at another frame after frame table
// rows moved, which belong to frames no longer in the table, and the map renumbered for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register_moves.h"

namespace {

using fw::Register_Map;
using fw::Register_Moves;
using fw::TMod_Reg;

// Frames named by PGN, each with registers named by index.
Register_Map map_of(const std::vector<std::pair<std::string, std::vector<std::string>>>& frames,
                    fw::Map_Direction direction = fw::Map_Direction::receive) {
    Register_Map m;
    m.direction = direction;
    for (const auto& [pgn, indexes] : frames) {
        fw::TNMEA2000_Frame f;
        f.PGN = pgn;
        for (const std::string& i : indexes) f.Lista_Mod_Reg.push_back({i, 1, 2, 0});
        m.Lista_NMEA2000_Frame.push_back(f);
    }
    return m;
}

// The index texts of each frame of a map, in table order.
std::vector<std::vector<std::string>> indexes_of(const Register_Map& m) {
    std::vector<std::vector<std::string>> out;
    for (const auto& f : m.Lista_NMEA2000_Frame) {
        out.emplace_back();
        for (const TMod_Reg& r : f.Lista_Mod_Reg) out.back().push_back(r.Ind_Mod);
    }
    return out;
}

const Register_Map three = map_of({{"100", {"1", "2"}}, {"200", {}}, {"300", {"3"}}});

TEST(RegisterMoves, UnmovedRowsMoveNoRegister) {
    const Register_Moves m = fw::Follow_Frames(three, {1, 2, 3});
    EXPECT_EQ(m.pointing_elsewhere, 0);
    EXPECT_TRUE(m.removed.empty());
    EXPECT_EQ(indexes_of(m.renumbered), indexes_of(three));

    // New rows added below the table move nothing either.
    EXPECT_EQ(fw::Follow_Frames(three, {1, 2, 3, 0, 0}).pointing_elsewhere, 0);
}

TEST(RegisterMoves, InsertedRowShiftsTheRegistersBelowIt) {
    // A new row inserted at row 2: frames 2 and 3 move to rows 3 and 4.
    const Register_Moves m = fw::Follow_Frames(three, {1, 0, 2, 3});
    EXPECT_EQ(m.pointing_elsewhere, 1);  // register 3 of frame 3 (frame 2 has none)
    EXPECT_TRUE(m.removed.empty());
    EXPECT_EQ(indexes_of(m.renumbered), (std::vector<std::vector<std::string>>{{"1", "2"}, {}, {}, {"3"}}));
}

TEST(RegisterMoves, DeletedRowRemovesItsRegistersAndShiftsTheRest) {
    // Row 1 deleted: frames 2 and 3 move up.
    const Register_Moves m = fw::Follow_Frames(three, {2, 3});
    EXPECT_EQ(m.pointing_elsewhere, 3);  // 1 and 2 would name frame 200, 3 a row no longer there
    EXPECT_EQ(m.removed, (std::vector<Register_Moves::Removed>{{1, "100", "1"}, {1, "100", "2"}}));
    EXPECT_EQ(indexes_of(m.renumbered), (std::vector<std::vector<std::string>>{{}, {"3"}}));
    EXPECT_EQ(m.renumbered.Lista_NMEA2000_Frame[1].Lista_Mod_Reg[0], (TMod_Reg{"3", 1, 2, 0}));
}

TEST(RegisterMoves, SwappedRowsSwapTheirRegisters) {
    const Register_Moves m = fw::Follow_Frames(three, {3, 2, 1});
    EXPECT_EQ(m.pointing_elsewhere, 3);
    EXPECT_TRUE(m.removed.empty());
    EXPECT_EQ(indexes_of(m.renumbered), (std::vector<std::vector<std::string>>{{"3"}, {}, {"1", "2"}}));
}

TEST(RegisterMoves, FramesDroppedFromTheEndOfTheTableAreRemoved) {
    // The new table ends after row 2 (say, the rest was below an empty PGN).
    const Register_Moves m = fw::Follow_Frames(three, {1, 2});
    EXPECT_EQ(m.pointing_elsewhere, 1);
    EXPECT_EQ(m.removed, (std::vector<Register_Moves::Removed>{{3, "300", "3"}}));
}

TEST(RegisterMoves, TransmitRegistersKeepTheirWriteFlag) {
    Register_Map m = map_of({{"100", {"5"}}, {"200", {"6"}}}, fw::Map_Direction::transmit);
    m.Lista_NMEA2000_Frame[1].Lista_Mod_Reg[0].Write = 1;
    const Register_Moves moves = fw::Follow_Frames(m, {2, 1});
    EXPECT_EQ(moves.renumbered.direction, fw::Map_Direction::transmit);
    EXPECT_EQ(moves.renumbered.Lista_NMEA2000_Frame[0].Lista_Mod_Reg[0], (TMod_Reg{"6", 1, 2, 1}));
}

}  // namespace
