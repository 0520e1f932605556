// Controllo_dati of both frame tables on the grid's cell texts, and the message a failure shows.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame_checks.h"

namespace {

using fw::RCobDef_Row;
using fw::TCobDef_Row;
using fw::Table_Error;

// A valid single frame; cases change what they test.
RCobDef_Row rx(auto change) {
    // The values follow the field order PGN, ID_DEV, MultiFrame, FastPacket, StartByte, NByte,
    // Delete, OnRequest, OnReq_Time, Mnemonic. With neither box set the row is a single frame, so
    // its two byte cells may stay empty.
    RCobDef_Row row{"127250", "16", "N", "N", "", "", "N", "N", "1000", ""};
    change(row);
    return row;
}
TCobDef_Row tx(auto change) {
    // Priority comes first here, and Max_Bytes and Add_Num_Byte stay empty because neither
    // protocol box is set. The change runs on this local copy, so cases never affect one another.
    TCobDef_Row row{"6", "127250", "35", "N", "N", "", "", "N", "N", "N", "1000", ""};
    change(row);
    return row;
}
// Leaves the row valid. The cases use it for filler rows, so that a failure must come from the row
// that was changed.
const auto as_is = [](auto&) {};

struct Case {
    const char* name;
    // Row i of this vector lands in grid row i + 1, which is the row number the expected error
    // carries.
    std::vector<RCobDef_Row> receive;   // used when `transmit` is empty
    std::vector<TCobDef_Row> transmit;
    // nullopt means the table must pass. Otherwise prefix index, row and text index must all
    // match.
    std::optional<Table_Error> expected;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as raw bytes instead of its name.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The row counts from 1, as in the grid, where row 0 is the heading. The prefix index is taken
// from the receive texts; tx_fails takes it from the transmit texts.
std::optional<Table_Error> rx_fails(int row, int text) { return Table_Error{fw::rx_text::Error_In_Row, row, text}; }
std::optional<Table_Error> tx_fails(int row, int text) { return Table_Error{fw::tx_text::Error_In_Row, row, text}; }

class Controllo_dati : public ::testing::TestWithParam<Case> {};

TEST_P(Controllo_dati, GivesTheFirstFailureOrNone) {
    const Case& c = GetParam();
    // An empty transmit vector selects the receive table, so the case with both vectors empty
    // tests an empty receive table. An empty transmit table cannot be expressed as a Case.
    if (c.transmit.empty()) {
        EXPECT_EQ(fw::Controllo_dati<fw::Receive_Table>(fw::Table_Grid<fw::Receive_Table>(c.receive)), c.expected);
    } else {
        EXPECT_EQ(fw::Controllo_dati<fw::Transmit_Table>(fw::Table_Grid<fw::Transmit_Table>(c.transmit)), c.expected);
    }
}

// Gives one transport row of 1785 bytes in row 1, then the wanted number of single frames at 8
// bytes each. With 26 singles the total is 1785 + 208 = 1993; the 27th makes it 2001, over the
// limit of 2000, and it stands in row 28.
std::vector<RCobDef_Row> transport_then_singles(int singles) {
    std::vector<RCobDef_Row> rows{rx([](auto& r) { r.MultiFrame = "Y", r.StartByte = "1", r.NByte = "1785"; })};
    rows.insert(rows.end(), static_cast<std::size_t>(singles), rx(as_is));
    return rows;
}

std::vector<Case> receive_cases() {
    using namespace fw::rx_text;
    // Limits are tested on both sides. Start 2 with 1785 bytes would end at byte 1786, one past
    // the transport limit. Start 1785 with count 2147483647 would overflow a 32-bit sum, so the
    // range check must not be fooled by a wrapped, negative end. Start 224 with count 0 shows that
    // the start byte is judged before the range. 250 singles give exactly 2000 bytes, which still
    // passes.
    return {
        {"EmptyTablePasses", {}, {}, std::nullopt},
        {"PgnHighestPasses", {rx([](auto& r) { r.PGN = "0x1FFFF"; })}, {}, std::nullopt},
        {"PgnAboveFails", {rx(as_is), rx([](auto& r) { r.PGN = "0x20000"; })}, {}, rx_fails(2, PGN)},
        {"PgnNotANumberFails", {rx([](auto& r) { r.PGN = "PGN"; })}, {}, rx_fails(1, PGN)},
        {"PgnInThreeNotations",
         {rx([](auto& r) { r.PGN = "130816"; }), rx([](auto& r) { r.PGN = "0x1FF00"; }),
          rx([](auto& r) { r.PGN = "$1FF00"; })},
         {},
         std::nullopt},
        {"SourceAddressAboveFails", {rx([](auto& r) { r.ID_DEV = "256"; })}, {}, rx_fails(1, Source_Address)},
        {"SourceAddressEmptyFails", {rx([](auto& r) { r.ID_DEV = ""; })}, {}, rx_fails(1, Source_Address)},
        {"SingleFrameIgnoresStartByte", {rx([](auto& r) { r.StartByte = "abc", r.NByte = "-4"; })}, {}, std::nullopt},
        {"TransportWholeMessagePasses", transport_then_singles(0), {}, std::nullopt},
        {"TransportOneBytePastFails",
         {rx([](auto& r) { r.MultiFrame = "Y", r.StartByte = "2", r.NByte = "1785"; })},
         {},
         rx_fails(1, Transport_Byte_Range)},
        {"TransportStartZeroFails",
         {rx([](auto& r) { r.MultiFrame = "Y", r.StartByte = "0", r.NByte = "1"; })},
         {},
         rx_fails(1, Transport_Start_Byte)},
        {"TransportNegativeCountFails",
         {rx([](auto& r) { r.MultiFrame = "Y", r.StartByte = "1", r.NByte = "-1"; })},
         {},
         rx_fails(1, Transport_Byte_Range)},
        {"TransportHugeCountFails",
         {rx([](auto& r) { r.MultiFrame = "Y", r.StartByte = "1785", r.NByte = "2147483647"; })},
         {},
         rx_fails(1, Transport_Byte_Range)},
        {"FastPacketWholeMessagePasses",
         {rx([](auto& r) { r.FastPacket = "Y", r.StartByte = "1", r.NByte = "223"; })},
         {},
         std::nullopt},
        {"FastPacketOneBytePastFails",
         {rx([](auto& r) { r.FastPacket = "Y", r.StartByte = "1", r.NByte = "224"; })},
         {},
         rx_fails(1, Fast_Packet_Byte_Range)},
        {"FastPacketStartPastFails",
         {rx([](auto& r) { r.FastPacket = "Y", r.StartByte = "224", r.NByte = "0"; })},
         {},
         rx_fails(1, Fast_Packet_Start_Byte)},
        {"BothBoxesTakeTheTransportLimits",
         {rx([](auto& r) { r.MultiFrame = r.FastPacket = "Y", r.StartByte = "1", r.NByte = "1785"; })},
         {},
         std::nullopt},
        {"LowerCaseYIsNotChecked", {rx([](auto& r) { r.MultiFrame = "y", r.StartByte = "x"; })}, {}, std::nullopt},
        {"TwoHundredFiftySinglesCount2000", std::vector<RCobDef_Row>(250, rx(as_is)), {}, std::nullopt},
        {"Transport1785And27SinglesFailAt28", transport_then_singles(27), {}, rx_fails(28, Total_Bytes)},
        {"OnRequestTimeAboveFails", {rx([](auto& r) { r.OnRequest = "Y", r.OnReq_Time = "10000001"; })}, {},
         rx_fails(1, Time)},
        {"OnRequestTimeEmptyFails", {rx([](auto& r) { r.OnRequest = "Y", r.OnReq_Time = ""; })}, {}, rx_fails(1, Time)},
        {"OnRequestTimeWordFails", {rx([](auto& r) { r.OnRequest = "Y", r.OnReq_Time = "ten"; })}, {},
         rx_fails(1, Time)},
        {"OnRequestTimeBoundsPass",
         {rx([](auto& r) { r.OnRequest = "Y", r.OnReq_Time = "0"; }),
          rx([](auto& r) { r.OnRequest = "Y", r.OnReq_Time = "10000000"; })},
         {},
         std::nullopt},
        {"NoOnRequestAnyTimePasses", {rx([](auto& r) { r.OnReq_Time = "never"; })}, {}, std::nullopt},
        {"PgnBeforeSourceAddress", {rx([](auto& r) { r.PGN = "-1", r.ID_DEV = "-1"; })}, {}, rx_fails(1, PGN)},
    };
}

std::vector<Case> transmit_cases() {
    using namespace fw::tx_text;
    // Builds a row with the transport box set, since byte addresses have to be unique only among
    // multi-byte rows. The pointers are captured by value and the change is applied before tx
    // returns.
    const auto multi = [](const char* max, const char* address) {
        return tx([=](auto& r) { r.Trans_Prot = "Y", r.Max_Bytes = max, r.Add_Num_Byte = address; });
    };
    // Addresses are compared as numbers: "0x10" and "16" collide. In the last case both rows use
    // address 1 and the bytes add up to 1785 + 223 = 2008, so expecting Total_Bytes fixes the
    // order of the two checks. A blank PGN is an error here rather than the table's end, because
    // Priority marks the end.
    return {
        {"PriorityWithoutPgnFails", {}, {tx([](auto& r) { r.PGN = ""; })}, tx_fails(1, PGN)},
        {"PriorityHighestPasses", {}, {tx([](auto& r) { r.Priority = "7"; })}, std::nullopt},
        {"PriorityAboveFails", {}, {tx([](auto& r) { r.Priority = "8"; })}, tx_fails(1, Priority)},
        {"SourceAddressAboveFails", {}, {tx([](auto& r) { r.ID_DEV = "0x100"; })}, tx_fails(1, Source_Address)},
        {"TransportMaxBytePasses", {}, {multi("1785", "1")}, std::nullopt},
        {"TransportMaxByteAboveFails", {}, {multi("1786", "1")}, tx_fails(1, Transport_Max_Byte)},
        {"TransportMaxByteEmptyFails", {}, {multi("", "1")}, tx_fails(1, Transport_Max_Byte)},
        {"FastPacketMaxBytePasses", {}, {tx([](auto& r) { r.Fast_Prot = "Y", r.Max_Bytes = "223", r.Add_Num_Byte = "0"; })},
         std::nullopt},
        {"FastPacketMaxByteAboveFails", {}, {tx([](auto& r) { r.Fast_Prot = "Y", r.Max_Bytes = "224"; })},
         tx_fails(1, Fast_Packet_Max_Byte)},
        {"BothBoxesTakeTheTransportLimit", {},
         {tx([](auto& r) { r.Trans_Prot = r.Fast_Prot = "Y", r.Max_Bytes = "1785", r.Add_Num_Byte = "9"; })},
         std::nullopt},
        {"SameByteAddressTwiceFailsTheSecond", {}, {multi("10", "100"), tx(as_is), multi("10", "100")},
         tx_fails(3, Byte_Address_Used)},
        {"SameByteAddressComparedByValue", {}, {multi("10", "0x10"), multi("10", "16")}, tx_fails(2, Byte_Address_Used)},
        {"SingleFrameMayRepeatAByteAddress", {},
         {multi("10", "100"), tx([](auto& r) { r.Add_Num_Byte = "100"; }), tx([](auto& r) { r.Add_Num_Byte = "100"; })},
         std::nullopt},
        {"ByteAddressAboveFails", {}, {multi("10", "65536")}, tx_fails(1, Byte_Address_Range)},
        {"ByteAddressHighestPasses", {}, {multi("10", "65535")}, std::nullopt},
        {"OnTimerLowerCaseIsChecked", {}, {tx([](auto& r) { r.OnTimer = "y", r.OnTimer_Time = "100000001"; })},
         tx_fails(1, Time)},
        {"OnTimerHighestPasses", {}, {tx([](auto& r) { r.OnTimer = "Y", r.OnTimer_Time = "100000000"; })},
         std::nullopt},
        {"NoOnTimerAnyTimePasses", {}, {tx([](auto& r) { r.OnTimer_Time = ""; })}, std::nullopt},
        {"TwoHundredFiftySinglesCount2000", {}, std::vector<TCobDef_Row>(250, tx(as_is)), std::nullopt},
        {"TotalOver2000FailsBeforeTheAddress", {}, {multi("1785", "1"), multi("223", "1")}, tx_fails(2, Total_Bytes)},
    };
}

// GoogleTest needs names that are unique within one instantiation and made of letters and digits.
// Receive and Transmit may share a name, as with SourceAddressAboveFails, because the prefix tells
// them apart.
INSTANTIATE_TEST_SUITE_P(Receive, Controllo_dati, ::testing::ValuesIn(receive_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });
INSTANTIATE_TEST_SUITE_P(Transmit, Controllo_dati, ::testing::ValuesIn(transmit_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Rows from the first blank PGN on are not checked, however wrong they are.
TEST(ControlloDatiEnd, RowsBelowABlankPgnAreNotChecked) {
    // Row 3 holds a PGN of one space, which counts as blank, so the bad address 999 in row 4 is
    // out of reach.
    fw::Grid grid = fw::Table_Grid<fw::Receive_Table>(
        {rx(as_is), rx(as_is), rx([](auto& r) { r.PGN = " "; }), rx([](auto& r) { r.ID_DEV = "999"; })});
    EXPECT_EQ(fw::Controllo_dati<fw::Receive_Table>(grid), std::nullopt);
    // Filling the blank cell joins row 4 to the table. Row 3 is otherwise valid, so the first
    // failure is now the address in row 4.
    grid[3][fw::rx_col::PGN] = "1";
    EXPECT_EQ(fw::Controllo_dati<fw::Receive_Table>(grid), rx_fails(4, fw::rx_text::Source_Address));
}

TEST(ControlloDatiEnd, ARowWithAPgnButNoPriorityEndsTheTransmitTable) {
    // The transmit table ends at a blank Priority, so the unreadable PGN in the same row is never
    // looked at.
    const fw::Grid grid = fw::Table_Grid<fw::Transmit_Table>({tx([](auto& r) { r.Priority = "", r.PGN = "bad"; })});
    EXPECT_EQ(fw::Controllo_dati<fw::Transmit_Table>(grid), std::nullopt);
}

TEST(ControlloDatiMessage, JoinsPrefixRowNumberAndTextWithoutSeparators) {
    // Stands in for the text lookup. Any index other than the two expected ones gives "?", which
    // would show up in the composed message.
    const auto text = [](int index) -> std::string {
        return index == 617 ? "Error in row " : index == 619 ? "!! Source Address must be between 0 and 255" : "?";
    };
    EXPECT_EQ(fw::Compose(Table_Error{617, 3, 619}, text), "Error in row 3!! Source Address must be between 0 and 255");
}

TEST(CountedBytes, CountsAsTheChecksCountWhileTyping) {
    // Row 1 is a single frame and counts 8, row 2 counts its 20, and row 3 counts 0 because its
    // cell is not a number yet: 28 in all. The empty start bytes do not matter to the count.
    fw::Grid grid = fw::Table_Grid<fw::Receive_Table>(
        {rx(as_is), rx([](auto& r) { r.FastPacket = "Y", r.NByte = "20"; }),
         rx([](auto& r) { r.MultiFrame = "Y", r.NByte = "not yet"; })});
    EXPECT_EQ(fw::Counted_Bytes<fw::Receive_Table>(grid), 28);
    // A blank PGN in row 1 ends the table there, so the rows below stop counting even though they
    // are still filled.
    grid[1][fw::rx_col::PGN] = "";
    EXPECT_EQ(fw::Counted_Bytes<fw::Receive_Table>(grid), 0);
    const fw::Grid transmit = fw::Table_Grid<fw::Transmit_Table>(
        {tx(as_is), tx([](auto& r) { r.Trans_Prot = "Y", r.Max_Bytes = "100"; })});
    // 8 for the single frame plus 100 from Max_Bytes of the transport row.
    EXPECT_EQ(fw::Counted_Bytes<fw::Transmit_Table>(transmit), 108);
}

}  // namespace
