// A bank image back into documents: building the imported documents gives the same image byte for
// byte (the bank suite's configurations, edge cases of the builder's arithmetic, random tables),
// the canonical forms of what an image cannot hold, and each refusal, which leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "USaveBincc.h"
#include "bank_fixture.h"
#include "bank_import.h"

namespace {

using namespace bank_test;

// Shared steps for the import tests: documents are written into dir(), build() turns a folder into
// an image, and the import goes into target(), which lies inside dir() and so is removed with it.
// A test must not create target() itself unless it wants the refusal.
class BankImport : public ProjectFolder {
protected:
    // Builds the documents of `folder` and gives the image.
    static std::vector<std::uint8_t> build(const std::string& folder) {
        fw::bank::Bank_Builder builder;
        const fw::Result built = builder.Build_Bank(fw::Configuration_Files::in(folder));
        // ASSERT macros return without a value and cannot be used in a function that returns one.
        // A failed build is therefore recorded and the function goes on; expect_round_trip checks
        // the size before it uses the bytes.
        EXPECT_TRUE(built) << built.message();
        const auto image = builder.image();
        // The bytes are copied into a vector of the caller's own, so they outlast the local
        // builder.
        return {image.begin(), image.end()};
    }
    std::string target() const { return path("imported"); }

    // Build, import into a new folder, build that again: the two images must be equal.
    void expect_round_trip() {
        const std::vector<std::uint8_t> first = build(dir());
        ASSERT_EQ(first.size(), image_size);
        // Import refuses a folder that exists, and the random test comes through here once a
        // round, so the previous result has to go first.
        fs::remove_all(target());
        const auto imported = fw::bank::Import_Bank_Into(first, target());
        ASSERT_TRUE(imported) << imported.message();
        const std::vector<std::uint8_t> again = build(target());
        ASSERT_EQ(again.size(), image_size);
        // Comparing byte by byte lets the failure name the first offset that differs, which the
        // offsets in bank_fixture.h turn into a record and field. The assertion leaves only this
        // function, not the test that called it.
        for (std::size_t i = 0; i < image_size; ++i) {
            ASSERT_EQ(first[i], again[i]) << "first difference at image offset " << i;
        }
    }

    std::string text_of(const std::string& name) const {
        // Read as binary, so the expected texts are compared with the exact bytes of the file.
        const auto bytes = read_bytes(fs::path(target()) / name);
        return {bytes.begin(), bytes.end()};
    }
};

// --- Round trips over the bank suite's configurations and the builder's edge cases ---

struct TripCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other cases.
    const char* name;
    Documents documents;
};

std::vector<TripCase> trip_cases() {
    std::vector<TripCase> cases;
    // No document is written at all, and the folder must still build. The next case differs from
    // it: its optional holds an empty list, so ParGen.xml exists but has no parameters.
    cases.push_back({"NoDocuments", {}});
    cases.push_back({"EmptyParGen", {.pargen = Fields{}}});
    cases.push_back({"Realistic", realistic_documents()});
    // 32-bit values past the signed range, hexadecimal texts, multiplications that overflow, a parity
    // beyond 16 bits, a list position outside its list.
    cases.push_back({"WrappingParameters",
                     {.pargen = Fields{{"BaudRateCAN", "12"}, {"TimeOut_Data", "3000000"}, {"TO_ModReg", "0xFFFFFFFF"},
                                       {"Peer_to_Peer", "1"}, {"NMEA2000_DEVICE_ID", "$80000000"},
                                       {"Filter_FECA", "1"}, {"TimeOut_FECA", "-7"}, {"Baud_Ser", "x2"},
                                       {"Par_Ser", "65538"}, {"IDDev_Ser", "-2147483648"}}}});
    // Identifiers are sums: a source address above 255, a PGN above 0x1FFFF and a priority above 7
    // carry into their neighbours; a data page on a PGN that has it already; an empty StartByte.
    cases.push_back(
        {"CarryingIdentifiers",
         {.rcobdef = std::vector<Fields>{rx_frame_row("0x3FFFF", "300", {{"DataPage", "1"}}),
                                         rx_frame_row("-5", "-1", {{"DataPage", "1"}}),
                                         rx_frame_row("$EF00", "7", {{"MultiFrame", "y"}, {"StartByte", ""},
                                                                     {"NByte", "0x14"}}),
                                         rx_frame_row("61714", "16", {{"FastPacket", " Y"}, {"OnReq_Time", "-1"}})},
          .tcobdef = std::vector<Fields>{tx_frame_row("9", "0x3FFFF", "300"), tx_frame_row("63", "0", "255"),
                                         tx_frame_row("-1", "130000", "1", {{"DP", "1"}}),
                                         tx_frame_row("2", "1", "1",
                                                      {{"Fast_Prot", "Y"}, {"Max_Bytes", "abc"},
                                                       {"OnTimer", "y"}, {"OnTimer_Time", "x"},
                                                       {"Add_Num_Byte", "70000"}})}}});
    // Map rows naming no frame, an index that is no number or over 16 bits, a byte beyond its frame,
    // the high half past 32767, rows out of frame order, a version 1 transmit map.
    cases.push_back({"MapEdges",
                     {.rcobdef = std::vector<Fields>{rx_frame_row("127250", "1"), rx_frame_row("127251", "1")},
                      .tcobdef = std::vector<Fields>{tx_frame_row("3", "127508", "1"), tx_frame_row("3", "127508", "2")},
                      .rinfocob = std::vector<Fields>{map_row("abc", "1", "-65535"), map_row("0x12345", "2", "9"),
                                                      map_row("1", "0", "1"), map_row("2", "3", "1"),
                                                      map_row("3", "1", "65536"), map_row("-1", "2", "0")},
                      .tinfocob_text = "<TInfoCob><row Index=\"5\" NrPdo=\"2\" PosComp=\"33\" Write_J1939=\"1\"/>"
                                       "<row Index=\"6\" NrPdo=\"1\" PosComp=\"255\"/></TInfoCob>"}});
    // Record 255 and entry 4095 in use.
    Documents full;
    // write_documents skips an optional without a value, so each table is first made present and
    // empty, then filled.
    full.rcobdef.emplace();
    full.tcobdef.emplace();
    full.rinfocob.emplace();
    full.tinfocob.emplace();
    // 256 rows use records 0 to 255, the whole frame table. The receive PGNs run from 0xFF00 to
    // 0xFFFF, so each receive record has its own identifier and a swapped pair would show.
    for (int i = 0; i < 256; ++i) {
        full.rcobdef->push_back(rx_frame_row(std::to_string(0xFF00 + i), "7"));
        full.tcobdef->push_back(tx_frame_row("7", "130000", "9"));
    }
    for (int i = 0; i < 4096; ++i) {
        // The frame number falls from 256 to 1 and starts over, 16 times in 4096 rows: row 0 names
        // frame 256, row 255 frame 1, row 256 frame 256 again. The entries are thus not in frame
        // order and refer to each record.
        full.rinfocob->push_back(map_row(std::to_string(i), std::to_string(256 - i % 256), "1"));
        // 65536 is 1 * 65536 + 0: byte 1 for the high half and none for the low. Write_J1939
        // alternates between 0 and 1, so a flag that slips by one entry changes the image.
        full.tinfocob->push_back(tx_map_row(std::to_string(i), "256", "65536", std::to_string(i % 2)));
    }
    cases.push_back({"FullestTables", full});
    return cases;
}

class BankRoundTrip : public BankImport, public ::testing::WithParamInterface<TripCase> {};

TEST_P(BankRoundTrip, BuildingTheImportedDocumentsGivesTheSameImage) {
    write_documents(GetParam().documents);
    expect_round_trip();
}

// The generator names each test after its case instead of its index, so a failure reads as
// Realistic or MapEdges.
INSTANTIATE_TEST_SUITE_P(Configurations, BankRoundTrip, ::testing::ValuesIn(trip_cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// Random frame tables and maps within the editors' limits (2000 data bytes a direction), with the
// texts in any notation the builder reads.
TEST_F(BankImport, RandomConfigurationsComeBackByteForByte) {
    // The fixed seed makes a failing round come back on the next run with the same standard
    // library.
    std::mt19937 gen(24);
    // Both limits can be drawn, so pick(0, 1) is a coin toss.
    auto pick = [&gen](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    // Covers the whole signed 32-bit range, negative values included, for parameters that are
    // carried as full 32-bit numbers.
    auto any32 = [&gen] { return std::to_string(static_cast<std::int32_t>(gen())); };
    // Writes the same number in one of three forms: 255 becomes "255", "0xFF" or "$ff". The
    // longest hexadecimal text is two characters, eight digits and the terminator, 11 in all,
    // which fits the buffer.
    auto notation = [&](int v) -> std::string {
        char text[16];
        switch (pick(0, 2)) {
        case 0: return std::to_string(v);
        case 1: std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(v)); return text;
        default: std::snprintf(text, sizeof text, "$%x", static_cast<unsigned>(v)); return text;
        }
    };
    auto yn = [&] { return pick(0, 1) ? "Y" : "N"; };
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Clears the documents of the round before, so no old table can take part in this build.
        for (const char* name : {"ParGen.xml", "RCobDef.xml", "TCobDef.xml", "RInfoCob.xml", "TInfoCob.xml"}) {
            fs::remove(path(name));
        }
        Documents d;
        d.pargen = Fields{{"BaudRateCAN", std::to_string(pick(0, 8))}, {"TimeOut_Data", any32()},
                          {"TO_ModReg", any32()}, {"Peer_to_Peer", pick(0, 1) ? "1" : "0"},
                          {"NMEA2000_DEVICE_ID", any32()}, {"Filter_FECA", pick(0, 1) ? "1" : "0"},
                          {"TimeOut_FECA", any32()}, {"Baud_Ser", std::to_string(pick(0, 7))},
                          {"Par_Ser", std::to_string(pick(0, 65535))}, {"IDDev_Ser", any32()}};
        const int rx_frames = pick(0, 40), tx_frames = pick(0, 40);
        // The bytes each frame keeps, in row order. map_rows needs them to choose positions that
        // lie inside a frame or just past its end.
        std::vector<int> rx_bytes, tx_bytes;
        d.rcobdef.emplace();
        for (int i = 0; i < rx_frames; ++i) {
            // About one frame in three is a multi-frame of 0 to 40 bytes; the others are single
            // frames, which keep 8. With at most 40 frames a direction holds no more than 40 * 40
            // = 1600 data bytes, under the limit of 2000.
            const bool multi = pick(0, 2) == 0;
            const int n = multi ? pick(0, 40) : 8;
            rx_bytes.push_back(n);
            d.rcobdef->push_back(rx_frame_row(
                notation(pick(0, 0x3FFFF)), notation(pick(0, 255)),
                {{"DataPage", pick(0, 1) ? "1" : "0"}, {"MultiFrame", multi ? "Y" : "N"},
                 {"FastPacket", multi ? yn() : "N"}, {"StartByte", notation(pick(0, 1785))},
                 {"NByte", std::to_string(n)}, {"Delete", yn()}, {"OnRequest", yn()}, {"OnReq_Time", any32()}}));
        }
        d.tcobdef.emplace();
        for (int i = 0; i < tx_frames; ++i) {
            const bool multi = pick(0, 2) == 0;
            const int n = multi ? pick(0, 40) : 8;
            tx_bytes.push_back(n);
            d.tcobdef->push_back(tx_frame_row(
                std::to_string(pick(0, 7)), notation(pick(0, 0x1FFFF)), std::to_string(pick(0, 255)),
                {{"DP", pick(0, 1) ? "1" : "0"}, {"Trans_Prot", multi ? "Y" : "N"}, {"Fast_Prot", multi ? yn() : "N"},
                 {"Max_Bytes", std::to_string(n)}, {"Add_Num_Byte", std::to_string(pick(0, 65535))},
                 {"OnRequest", yn()}, {"OnDataChange", yn()}, {"OnTimer", yn()}, {"OnTimer_Time", any32()}}));
        }
        auto map_rows = [&](const std::vector<int>& bytes, bool transmit) {
            std::vector<Fields> rows;
            // Without frames no row can name a real one, so a few rows are enough to show that
            // such rows are handled.
            const int count = bytes.empty() ? pick(0, 3) : pick(0, 300);
            for (int i = 0; i < count; ++i) {
                const int frame = pick(0, static_cast<int>(bytes.size()) + 1);  // 0 and past the end name none
                // A row that names no frame has no size to go by; 8 merely gives its positions a
                // range.
                const int size = frame >= 1 && frame <= static_cast<int>(bytes.size()) ? bytes[static_cast<std::size_t>(frame - 1)] : 8;
                // Each half runs from 0, meaning no byte, to one past the frame's end. For a frame
                // of 8 bytes that is 0 to 9, so positions beyond the frame are tried too.
                const int pos = pick(0, size + 1) * 65536 + pick(0, size + 1);
                Fields row = map_row(std::to_string(pick(0, 65535)), std::to_string(frame), std::to_string(pos));
                // Only the transmit map has this attribute.
                if (transmit) row.emplace_back("Write_J1939", pick(0, 1) ? "1" : "0");
                rows.push_back(row);
            }
            return rows;
        };
        d.rinfocob = map_rows(rx_bytes, false);
        d.tinfocob = map_rows(tx_bytes, true);
        write_documents(d);
        expect_round_trip();
        // A fatal failure inside expect_round_trip returns from that function alone. Without this
        // check the remaining rounds would run on and bury the first report.
        if (HasFatalFailure()) return;
    }
}

// --- What comes back, worked out by hand ---

TEST_F(BankImport, DocumentsComeBackInTheirCanonicalForm) {
    // The values are picked so that the text that comes back differs from the text written:
    // 0xFFFFFFFF returns as -1, $EF as 239, and Par_Ser 65538 as 2, since 16 bits are kept.
    // Baud_Ser 9 returns as 7. Serial is not carried by the image and returns as 0 although 1 was
    // written.
    write_pargen({{"BaudRateCAN", "6"}, {"TimeOut_Data", "-1"}, {"TO_ModReg", "0xFFFFFFFF"}, {"Peer_to_Peer", "1"},
                  {"NMEA2000_DEVICE_ID", "$EF"}, {"Filter_FECA", "0"}, {"TimeOut_FECA", "500"}, {"Serial", "1"},
                  {"Baud_Ser", "9"}, {"Par_Ser", "65538"}, {"IDDev_Ser", "17"}});
    // 0xF112 is 61714, and the data page adds 65536, so the PGN returns as 127250. StartByte 3 and
    // NByte 12 belong to a single frame and return empty, as does the mnemonic. In the second row,
    // a multi-frame, the empty StartByte returns as 0.
    write_rcobdef({rx_frame_row("0xF112", "0x10", {{"DataPage", "1"}, {"StartByte", "3"}, {"NByte", "12"},
                                                   {"Delete", "y"}, {"OnReq_Time", "$10"}, {"Mnemonic", "Heading"}}),
                   rx_frame_row("65280", "7", {{"MultiFrame", "Y"}, {"StartByte", ""}, {"NByte", "20"}})});
    // 300 carries one into the PGN, and 0x3FFFF + 1 carries into the priority: 9 + 1 = 10.
    write_tcobdef({tx_frame_row("9", "0x3FFFF", "300", {{"OnTimer_Time", "250"}}),
                   tx_frame_row("2", "1", "2", {{"Trans_Prot", "Y"}, {"Max_Bytes", "30"}, {"OnTimer", "Y"},
                                                {"OnTimer_Time", "500"}, {"Add_Num_Byte", "4"}})});
    // An index that is no number becomes 100. As 32 bits, -65535 is 0xFFFF0001: high byte position
    // 65535, low position 1. 21 has no high position and asks for byte 21 of a frame that keeps
    // 20.
    write_rinfocob({map_row("abc", "1", "-65535"), map_row("7", "2", "21")});
    // Without a Version element the positions are packed in 4 bits each: 33 is 2 * 16 + 1. The
    // import writes the current form, where the same pair is 2 * 65536 + 1 = 131073.
    write_text("TInfoCob.xml", R"(<TInfoCob><row Index="5" NrPdo="1" PosComp="33" Write_J1939="1"/></TInfoCob>)");

    const auto warnings = fw::bank::Import_Bank_Into(build(dir()), target());
    ASSERT_TRUE(warnings) << warnings.message();
    // Whole files are compared, so the order of elements and attributes and the closing comment
    // are fixed here as well; a change to the writer has to be matched in these texts.
    EXPECT_EQ(text_of("ParGen.xml"),
              "<GeneralParameter><BaudRateCAN>6</BaudRateCAN><CANType>1</CANType><TimeOut_Data>-1</TimeOut_Data>"
              "<TO_ModReg>-1</TO_ModReg><Peer_to_Peer>1</Peer_to_Peer><NMEA2000_DEVICE_ID>239</NMEA2000_DEVICE_ID>"
              "<Filter_FECA>0</Filter_FECA><TimeOut_FECA>500</TimeOut_FECA><Serial>0</Serial><Baud_Ser>7</Baud_Ser>"
              "<Par_Ser>2</Par_Ser><IDDev_Ser>17</IDDev_Ser></GeneralParameter><!--SW_VERSION = 1.000-->");
    EXPECT_EQ(text_of("RCobDef.xml"),
              "<COBID><row DataPage=\"1\" PGN=\"127250\" ID_DEV=\"16\" MultiFrame=\"N\" FastPacket=\"N\" "
              "StartByte=\"\" NByte=\"\" Delete=\"Y\" OnRequest=\"N\" OnReq_Time=\"16\" Mnemonic=\"\"/>"
              "<row DataPage=\"0\" PGN=\"65280\" ID_DEV=\"7\" MultiFrame=\"Y\" FastPacket=\"N\" StartByte=\"0\" "
              "NByte=\"20\" Delete=\"N\" OnRequest=\"N\" OnReq_Time=\"0\" Mnemonic=\"\"/></COBID>"
              "<!--SW_VERSION = 1.000-->");
    // Source address 300 leaves 44 after the carry of 256. The first row's OnTimer_Time 250
    // returns empty because its timer is off, while the second row, with OnTimer Y, keeps its 500.
    EXPECT_EQ(text_of("TCobDef.xml"),
              "<COBID><row Priority=\"10\" DP=\"0\" PGN=\"0\" ID_DEV=\"44\" Trans_Prot=\"N\" Fast_Prot=\"N\" "
              "Max_Bytes=\"\" Add_Num_Byte=\"0\" OnRequest=\"N\" OnDataChange=\"N\" OnTimer=\"N\" OnTimer_Time=\"\" "
              "Mnemonic=\"\"/>"
              "<row Priority=\"2\" DP=\"0\" PGN=\"1\" ID_DEV=\"2\" Trans_Prot=\"Y\" Fast_Prot=\"N\" Max_Bytes=\"30\" "
              "Add_Num_Byte=\"4\" OnRequest=\"N\" OnDataChange=\"N\" OnTimer=\"Y\" OnTimer_Time=\"500\" "
              "Mnemonic=\"\"/></COBID><!--SW_VERSION = 1.000-->");
    EXPECT_EQ(text_of("RInfoCob.xml"),
              "<RInfoCob><row Index=\"100\" NrPdo=\"1\" PosComp=\"-65535\"/><row Index=\"7\" NrPdo=\"2\" "
              "PosComp=\"21\"/></RInfoCob><!--SW_VERSION = 1.000-->");
    EXPECT_EQ(text_of("TInfoCob.xml"),
              "<TInfoCob><Version Index=\"2\"/><Rows><row Index=\"5\" NrPdo=\"1\" PosComp=\"131073\" "
              "Write_J1939=\"1\"/></Rows></TInfoCob><!--SW_VERSION = 1.000-->");
    EXPECT_TRUE(fs::is_directory(fs::path(target()) / "bin"));
    // Bytes 65535 and 21 of frames that keep 8 and 20: the builder made them, so they come back, with
    // a warning each.
    ASSERT_EQ(warnings.value().size(), 2u);
    EXPECT_NE(warnings.value()[0].find("receive register entry 0: its high byte is byte 65535 of frame 1, which keeps 8"),
              std::string::npos)
        << warnings.value()[0];
    EXPECT_NE(warnings.value()[1].find("receive register entry 1: its low byte is byte 21 of frame 2, which keeps 20"),
              std::string::npos)
        << warnings.value()[1];
}

// Bytes no document sets come back as warnings: the rebuilt image has zero or the constant there.
TEST_F(BankImport, WhatTheDocumentsCannotCarryIsNamed) {
    write_documents(realistic_documents());
    std::vector<std::uint8_t> image = build(dir());
    // These three edits lie outside the parameter block, whose bytes are the ones the checksum
    // covers, so the image is still accepted and the differences show up as warnings.
    image[rx_frame(0) + 5] = 0x11;       // reserved byte of a record
    image[tx_frame(1) + 16] = 0x20;      // timer period without On Timer
    // The configuration has five receive map rows, but one names frame 9, which does not exist, so
    // entries 0 to 3 are in use and entry 100 is well beyond them.
    image[rx_entry(100)] = 1;            // an entry beyond those in use
    const auto warnings = fw::bank::Import_Bank_Into(image, target());
    ASSERT_TRUE(warnings) << warnings.message();
    // The warnings are joined so that the checks do not depend on their order; the count at the
    // end catches one too many.
    std::string all;
    for (const auto& w : warnings.value()) all += w + "\n";
    EXPECT_NE(all.find("transmit frame record 1 has timer period 32 without On Timer"), std::string::npos) << all;
    EXPECT_NE(all.find("receive register entries beyond the 4 in use are not all zero (the first at 100)"),
              std::string::npos)
        << all;
    // Counts just the reserved byte. The timer period and the stray entry have warnings of their
    // own and are not counted again.
    EXPECT_NE(all.find("1 bytes that the layout keeps zero are not zero"), std::string::npos) << all;
    EXPECT_EQ(warnings.value().size(), 3u) << all;
}

// --- Refusals: each says why, and no folder is left ---

void put32(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t v) {
    // Low byte first, as the image stores its numbers: 300000 is 0x000493E0 and is written as E0
    // 93 04 00.
    for (int i = 0; i < 4; ++i) image.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::vector<std::uint8_t>& image, std::size_t at, std::uint16_t v) {
    // Low byte first as well: 0x8000 is written as 00 80.
    image.at(at) = static_cast<std::uint8_t>(v);
    image.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}
// A change inside the parameter block with its checksum made right again.
void put_param(std::vector<std::uint8_t>& image, std::size_t offset, std::uint32_t v) {
    // The value has to be in place before the bytes are summed. The checksum is the plain sum of
    // the first 2044 bytes of the block and sits in the four bytes after them, so storing it does
    // not change the sum. Without the new sum the image would be refused for its checksum, and the
    // case would not reach the rule it is about.
    put32(image, param(offset), v);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 2044; ++i) sum += image[param(i)];
    put32(image, param(2044), sum);
}

// One way to spoil a valid image. The change is a plain function pointer, so the lambdas in the
// table cannot capture anything, and the last field is a part of the message, not the whole of it.
struct RefusalCase {
    const char* name;
    void (*change)(std::vector<std::uint8_t>&);
    const char* says;
};

// The realistic configuration has 4 frames and 4 entries each way; receive frames keep 8, 16, 32
// and 8 bytes at data offsets 0, 8, 24 and 56.
const RefusalCase refusal_cases[] = {
    {"ShortImage", [](auto& i) { i.pop_back(); }, "a bank image is 83968 bytes long, this one 83967"},
    {"Erased", [](auto& i) { std::fill(i.begin(), i.end(), 0xFF); }, "the device holds no configuration"},
    {"WrongChecksum", [](auto& i) { i[param(24)] ^= 1; }, "checksum is 1402, but its bytes sum to 1401"},
    {"TooManyFrames", [](auto& i) { put_param(i, 312, 257); }, "counts 257 receive frame records, its table holds 256"},
    {"TooManyEntries", [](auto& i) { put_param(i, 264, 4097); },
     "counts 4097 transmit register entries, its table holds 4096"},
    {"EntryBeyondFrames", [](auto& i) { put16(i, rx_entry(2) + 2, 4); },
     "receive register entry 2 names frame 5, but the image has 4 receive frames"},
    {"ReceiveEntryWithSendOnWrite", [](auto& i) { put16(i, rx_entry(0) + 2, 0x8000); }, "names frame 32769"},
    {"ByteBeforeItsFrame", [](auto& i) { put16(i, rx_entry(1) + 4, 8); },
     "receive register entry 1: its high byte source 8 lies before the data of frame 2 (data offset 8)"},
    {"CanRateNoListGives", [](auto& i) { put_param(i, 0, 300000); }, "the CAN bit rate 300000 bit/s is none of"},
    {"SerialRateNoListGives", [](auto& i) { put_param(i, 12, 1234); }, "Modbus serial baud rate 1234 bit/s"},
    {"DataTimeOutNoDocumentGives", [](auto& i) { put_param(i, 276, 1001); }, "the data time-out 1001 ms"},
    {"DataOffsetsNotRunningSums", [](auto& i) { put16(i, rx_frame(2) + 10, 25); },
     "receive frame record 2 (row 3) has data offset 25, but the byte counts before it sum to 24"},
    {"SingleFrameOfOtherLength", [](auto& i) { put16(i, tx_frame(0) + 8, 9); },
     "transmit frame record 0 (row 1) is a single frame of 9 bytes"},
};

class RefusedImport : public BankImport, public ::testing::WithParamInterface<RefusalCase> {};

// Each case starts from the same accepted image and applies one change, so the message can be tied
// to that change.
TEST_P(RefusedImport, SaysWhyAndWritesNothing) {
    write_documents(realistic_documents());
    std::vector<std::uint8_t> image = build(dir());
    // The expected numbers follow from the layout. Frame numbers are stored from 0 and reported
    // from 1, so a stored 4 is frame 5 and 0x8000 is frame 32769. Byte sources count from 1, so
    // source 8 is the last byte of the first frame and lies before the second, whose sources start
    // at 9. The third receive frame must start at 8 + 16 = 24, which makes 25 a mismatch.
    GetParam().change(image);
    // Counting the entries of the parent folder before and after also reveals a temporary folder
    // left beside the target, which the check on the target alone would miss.
    const auto before = std::distance(fs::directory_iterator(dir()), fs::directory_iterator());
    const auto imported = fw::bank::Import_Bank_Into(image, target());
    ASSERT_FALSE(imported);
    EXPECT_NE(imported.message().find(GetParam().says), std::string::npos) << imported.message();
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), before);
}

INSTANTIATE_TEST_SUITE_P(Images, RefusedImport, ::testing::ValuesIn(refusal_cases),
                         [](const auto& test) { return std::string(test.param.name); });

// An existing folder is never written into, not even an empty one (a plain rename would replace it).
TEST_F(BankImport, NeverWritesIntoAnExistingFolder) {
    write_documents(realistic_documents());
    const std::vector<std::uint8_t> image = build(dir());
    // The image is valid, so the existing folder is the one reason left for a refusal.
    fs::create_directory(target());
    auto imported = fw::bank::Import_Bank_Into(image, target());
    ASSERT_FALSE(imported);
    EXPECT_NE(imported.message().find("already exists"), std::string::npos) << imported.message();
    EXPECT_TRUE(fs::is_empty(target()));

    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the import runs.
    std::ofstream(fs::path(target()) / "ParGen.xml") << "mine";
    imported = fw::bank::Import_Bank_Into(image, target());
    ASSERT_FALSE(imported);
    const auto kept = read_bytes(fs::path(target()) / "ParGen.xml");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "mine");
    // The old file has kept its content, and no other document has been added next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(target()), fs::directory_iterator()), 1);
}

TEST_F(BankImport, AFolderThatCannotBeMadeLeavesNothing) {
    write_documents(realistic_documents());
    // Two parent folders are missing, and the import does not create them.
    const std::string nowhere = path("missing/parent/imported");
    const auto imported = fw::bank::Import_Bank_Into(build(dir()), nowhere);
    ASSERT_FALSE(imported);
    EXPECT_NE(imported.message().find(nowhere), std::string::npos) << imported.message();
    // Looking at the topmost missing folder shows that no part of the path was made on the way to
    // the failure.
    EXPECT_FALSE(fs::exists(path("missing")));
}

TEST_F(BankImport, AFileNamesItselfInItsRefusal) {
    write_text("bank.bin", std::string(100, '\0'));
    const auto imported = fw::bank::Import_Bank_File(path("bank.bin"), target());
    ASSERT_FALSE(imported);
    // The whole message is compared: the file's path, a colon and a space, then the reason with
    // the length that was found.
    EXPECT_EQ(imported.message(), path("bank.bin") + ": a bank image is 83968 bytes long, this one 100");
    EXPECT_FALSE(fs::exists(target()));
}

}  // namespace
