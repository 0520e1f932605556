// The register map editors with the catalogue: the fields named beside each byte, the shift of a
// multi-packet frame that keeps its bytes from StartByte, and Map Field's byte order and refusals.
// Byte positions are taken from the shipped catalogue, not copied here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../catalogue/catalogue_records.h"
#include "../support/temp_folder.h"
#include "ULanguage.h"
#include "register_editor.h"

namespace {

using fw::Edit;
using fw::Field_Plan;
using fw::Map_Direction;
using fw::Register_Map_Editor;
using fw::TMod_Reg;
using fw::Word_Order;
using fw::catalogue::Field;
using fw::test::shipped_catalogue;

// A receive row: single frame unless `start` is given, then fast packet keeping `bytes` bytes from it.
std::string rx_frame(const std::string& pgn, const std::string& start = "", const std::string& bytes = "") {
    const bool fast = !start.empty();
    return "<row DataPage=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"1\" MultiFrame=\"N\" FastPacket=\"" +
           (fast ? "Y" : "N") + "\" StartByte=\"" + start + "\" NByte=\"" + bytes + "\" Delete=\"N\" Mnemonic=\"\"/>";
}
std::string tx_frame(const std::string& pgn, const std::string& bytes) {
    return "<row Priority=\"2\" DP=\"0\" PGN=\"" + pgn + "\" ID_DEV=\"1\" Trans_Prot=\"N\" Fast_Prot=\"Y\" Max_Bytes=\"" +
           bytes + "\" Add_Num_Byte=\"1\" Mnemonic=\"\"/>";
}

const Field& field_named(std::uint32_t pgn, const std::string& name) {
    const auto* d = shipped_catalogue().First(pgn);
    EXPECT_NE(d, nullptr) << pgn;
    const auto f = std::find_if(d->fields.begin(), d->fields.end(), [&](const Field& x) { return x.name == name; });
    EXPECT_NE(f, d->fields.end()) << name;
    return *f;
}
int field_position(std::uint32_t pgn, const std::string& name) {
    const auto* d = shipped_catalogue().First(pgn);
    return static_cast<int>(&field_named(pgn, name) - d->fields.data());
}

class CatalogueEditor : public ::testing::Test {
protected:
    void SetUp() override { texts_.Load_Default_Language(); }

    // An editor of the receive map over these frame rows, with the shipped catalogue.
    Register_Map_Editor receive(const std::string& rows, const std::string& map = "") {
        folder_.write("RCobDef.xml", "<COBID>" + rows + "</COBID>");
        if (!map.empty()) folder_.write("RInfoCob.xml", "<RInfoCob>" + map + "</RInfoCob>");
        Register_Map_Editor e(Map_Direction::receive);
        e.Load(folder_ / "RCobDef.xml", folder_ / "RInfoCob.xml");
        e.Use_Catalogue(&shipped_catalogue());
        return e;
    }
    std::vector<std::string> byte_texts(const Register_Map_Editor& e, int frame) const {
        std::vector<std::string> texts;
        for (const auto& item : e.Byte_Items(frame, text())) texts.push_back(item.text);
        return texts;
    }
    fw::Text_Of text() const {
        return [this](int index) { return texts_.Text(index); };
    }

    fw::test::Temp_Folder folder_;
    fw::Language_Table texts_;
};

// The engine: speed over bytes 2 and 3, tilt/trim alone in byte 6; the wind reference in
// the low bits of byte 6, beside reserved bits.
TEST_F(CatalogueEditor, ByteListsNameTheFieldsEachByteHolds) {
    const Register_Map_Editor e = receive(rx_frame("127488") + rx_frame("130306") + rx_frame("127487"));
    const auto engine = byte_texts(e, 0);
    ASSERT_EQ(engine.size(), 9u);
    EXPECT_EQ(engine[0], "None");
    EXPECT_EQ(engine[2], "Byte 2: Speed (bits 0-7 of 16)");
    EXPECT_EQ(engine[3], "Byte 3: Speed (bits 8-15 of 16)");
    EXPECT_EQ(engine[6], "Byte 6: Tilt/Trim");
    EXPECT_EQ(byte_texts(e, 1)[6], "Byte 6: Reference (bits 0-2), Reserved (bits 0-4 of 21)");
    // A PGN the catalogue does not know keeps the plain byte list.
    EXPECT_EQ(byte_texts(e, 2)[3], "Byte 3");

    Register_Map_Editor plain = receive(rx_frame("127488"));
    plain.Use_Catalogue(nullptr);
    EXPECT_EQ(byte_texts(plain, 0)[3], "Byte 3");
}

// A fast-packet frame keeping bytes 12 to 15 of Engine Parameters, Dynamic: its byte 1 is byte 12
// of the message. A transmitted frame always starts at the message's first byte.
TEST_F(CatalogueEditor, MultiPacketFrameBytesCountFromStartByte) {
    const Field& hours = field_named(127489, "Total Engine hours");
    const int start = hours.first_byte();
    const Register_Map_Editor e =
        receive(rx_frame("127489", std::to_string(start), "4") + rx_frame("127489", "1", "26"));
    const auto shifted = byte_texts(e, 0);
    ASSERT_EQ(shifted.size(), 5u);
    EXPECT_EQ(shifted[1], "Byte 1: Total Engine hours (bits 0-7 of 32)");
    EXPECT_EQ(shifted[4], "Byte 4: Total Engine hours (bits 24-31 of 32)");
    EXPECT_EQ(byte_texts(e, 1)[static_cast<std::size_t>(start)],
              "Byte " + std::to_string(start) + ": Total Engine hours (bits 0-7 of 32)");

    folder_.write("TCobDef.xml", "<COBID>" + tx_frame("127489", "26") + "</COBID>");
    Register_Map_Editor tx(Map_Direction::transmit);
    tx.Load(folder_ / "TCobDef.xml", folder_ / "TInfoCob.xml");
    tx.Use_Catalogue(&shipped_catalogue());
    EXPECT_EQ(byte_texts(tx, 0)[static_cast<std::size_t>(start)],
              "Byte " + std::to_string(start) + ": Total Engine hours (bits 0-7 of 32)");
}

struct Mapping_Case {
    const char* name;
    std::uint32_t pgn;
    const char* field;
    int start;  // StartByte of a fast-packet frame; 0 for a single frame
    Word_Order order;
    // Register halves as offsets from the field's first byte in the frame (-1 for none), by index.
    std::vector<std::pair<int, int>> halves;
};

// NMEA 2000 sends the least significant byte first; a register holds its more significant byte high.
TEST_F(CatalogueEditor, MapFieldPutsTheMoreSignificantByteHigh) {
    const Mapping_Case cases[] = {
        {"8-bit field: low half only", 127488, "Tilt/Trim", 0, Word_Order::high_word_first, {{-1, 0}}},
        {"16-bit field: high byte is the second", 127488, "Speed", 0, Word_Order::high_word_first, {{1, 0}}},
        {"32-bit, more significant word first", 127489, "Total Engine hours", 1, Word_Order::high_word_first,
         {{3, 2}, {1, 0}}},
        {"32-bit, less significant word first", 127489, "Total Engine hours", 1, Word_Order::low_word_first,
         {{1, 0}, {3, 2}}},
        {"32-bit of a frame kept from byte 10", 127489, "Total Engine hours", 10, Word_Order::high_word_first,
         {{3, 2}, {1, 0}}},
        {"bit field: the byte that holds it", 130306, "Reference", 0, Word_Order::high_word_first, {{-1, 0}}},
    };
    for (const Mapping_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fast = c.start > 0;
        Register_Map_Editor e = receive(fast ? rx_frame(std::to_string(c.pgn), std::to_string(c.start), "17")
                                             : rx_frame(std::to_string(c.pgn)));
        const Field& f = field_named(c.pgn, c.field);
        // The field's first byte as the editor counts the frame's bytes.
        const int first = f.first_byte() - (fast ? c.start : 1) + 1;
        const Field_Plan plan = e.Plan_Map_Field(0, field_position(c.pgn, c.field), "0x20", c.order);
        ASSERT_FALSE(plan.refused()) << plan.Refusal_Text(text());
        ASSERT_EQ(e.Map_Field(0, plan).edit, Edit::done);
        const auto& regs = e.Lista_NMEA2000_Frame()[0].Lista_Mod_Reg;
        ASSERT_EQ(regs.size(), c.halves.size());
        for (std::size_t i = 0; i < regs.size(); ++i) {
            const auto [high, low] = c.halves[i];
            EXPECT_EQ(regs[i].HiPart, high < 0 ? 0 : first + high) << i;
            EXPECT_EQ(regs[i].LoPart, first + low) << i;
        }
        // The first index as typed, the next counting on.
        EXPECT_EQ(regs[0].Ind_Mod, "0x20");
        if (regs.size() > 1) {
            EXPECT_EQ(regs[1].Ind_Mod, "33");
        }
        EXPECT_EQ(e.Registers_Used(), static_cast<int>(c.halves.size()));
    }
}

// On disk: engine speed in bytes 2 and 3 is PosComp 3 * 65536 + 2.
TEST_F(CatalogueEditor, MappedRegistersAreSavedWithTheirByteOrder) {
    Register_Map_Editor e = receive(rx_frame("127488"));
    const Field& speed = field_named(127488, "Speed");
    ASSERT_EQ(e.Map_Field(0, e.Plan_Map_Field(0, field_position(127488, "Speed"), "40", Word_Order::high_word_first)).edit,
              Edit::done);
    ASSERT_TRUE(e.Save(folder_ / "RInfoCob.xml"));
    const std::string pos = std::to_string(speed.last_byte() * 65536 + speed.first_byte());
    EXPECT_NE(fw::test::read_bytes(folder_ / "RInfoCob.xml").find("<row Index=\"40\" NrPdo=\"1\" PosComp=\"" + pos + "\""),
              std::string::npos);
}

TEST_F(CatalogueEditor, MapFieldRefusesWhatNoRegisterCanCarry) {
    const Field& hours = field_named(127489, "Total Engine hours");
    const std::string keeps_from = std::to_string(hours.first_byte() + 2);
    Register_Map_Editor e = receive(rx_frame("127489", keeps_from, "10") + rx_frame("127489", "1", "26") +
                                        rx_frame("129029", "1", "43") + rx_frame("127487") + rx_frame("127488"),
                                    "<row Index=\"7\" NrPdo=\"5\" PosComp=\"1\"/>");
    const int hours_at = field_position(127489, "Total Engine hours");
    const auto refusal = [&](int frame, int field, const std::string& index) {
        const Field_Plan plan = e.Plan_Map_Field(frame, field, index, Word_Order::high_word_first);
        EXPECT_EQ(e.Map_Field(frame, plan).edit, plan.refused() ? Edit::refused : Edit::done);
        return plan.Refusal_Text(text());
    };
    // Partly outside: the frame keeps the message from two bytes into the field.
    EXPECT_EQ(refusal(0, hours_at, "1"),
              "Error!! The field lies outside the bytes the frame keeps: it is in bytes " +
                  std::to_string(hours.first_byte()) + " to " + std::to_string(hours.last_byte()) +
                  " of the message, the frame keeps bytes " + keeps_from + " to " +
                  std::to_string(hours.first_byte() + 11));
    // Wholly outside: the instance in byte 1 comes before the kept bytes.
    EXPECT_NE(refusal(0, 0, "1").find("it is in bytes 1 to 1 of the message"), std::string::npos);
    const Field& latitude = field_named(129029, "Latitude");
    EXPECT_EQ(refusal(2, field_position(129029, "Latitude"), "1"),
              "Error!! The field is wider than 32 bits, more than two registers hold: " +
                  std::to_string(latitude.bit_length) + " bits");
    EXPECT_EQ(refusal(3, 0, "1"), "Error!! The PGN of the selected frame is not in the catalogue");
    // The editor's own index checks: in use (the second register's index too), out of range.
    EXPECT_EQ(refusal(1, hours_at, "7"), "Error!! Index of Modbus Register is already used");
    EXPECT_EQ(refusal(1, hours_at, "6"), "Error!! Index of Modbus Register is already used");
    EXPECT_EQ(refusal(1, hours_at, "65535"), "Error!! Index of Modbus Register must be between 0 and 65535");
    EXPECT_EQ(refusal(1, hours_at, "abc"), "Error!! Index of Modbus Register must be between 0 and 65535");
    EXPECT_EQ(e.Registers_Used(), 1);
    EXPECT_EQ(refusal(1, hours_at, "8"), "");
    EXPECT_EQ(e.Registers_Used(), 3);
}

TEST_F(CatalogueEditor, MapFieldRefusesPastTheDevicesCapacity) {
    std::string map;
    for (int i = 0; i < fw::Register_Capacity - 1; ++i) map += "<row Index=\"" + std::to_string(i) + "\" NrPdo=\"1\" PosComp=\"1\"/>";
    Register_Map_Editor e = receive(rx_frame("127489", "1", "26"), map);
    const int hours = field_position(127489, "Total Engine hours");
    const Field_Plan two = e.Plan_Map_Field(0, hours, "5000", Word_Order::high_word_first);
    EXPECT_EQ(two.Refusal_Text(text()).rfind("Error!! No more Modbus Registers", 0), 0u) << two.Refusal_Text(text());
    const Field_Plan one = e.Plan_Map_Field(0, field_position(127489, "Engine Load"), "5000", Word_Order::high_word_first);
    EXPECT_FALSE(one.refused());
}

// A field that does not fill its bytes: the user is told which bits of the register are its own.
TEST_F(CatalogueEditor, BitFieldsSayWhichBitsOfTheRegisterAreTheFields) {
    Register_Map_Editor e = receive(rx_frame("130306") + rx_frame("127488"));
    const Field& reference = field_named(130306, "Reference");
    const Field_Plan bits = e.Plan_Map_Field(0, field_position(130306, "Reference"), "1", Word_Order::high_word_first);
    EXPECT_EQ(bits.Bits_Question("Reference", text()),
              "The field Reference is bits 0-" + std::to_string(reference.bit_length - 1) +
                  " of the register; its other bits belong to other fields. Create it?");
    const Field_Plan whole = e.Plan_Map_Field(1, field_position(127488, "Speed"), "1", Word_Order::high_word_first);
    EXPECT_EQ(whole.Bits_Question("Speed", text()), "");
}

}  // namespace
