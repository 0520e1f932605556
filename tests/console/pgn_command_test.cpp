// framewright pgn, run as the installed program is run: a PGN's definitions, a search by name, the
// JSON form held against the shipped catalogue, bad arguments, and a missing catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../catalogue/catalogue_records.h"
#include "../support/temp_folder.h"
#include "../support/tool_run.h"

namespace {

using fw::test::run_framewright;
using fw::test::shipped_catalogue;
using Json = nlohmann::ordered_json;

// These tests start the real tool for each case and judge it by exit code, standard output and
// standard error. The expected text is spelled out where the layout matters, while the JSON test
// looks the same PGN up in the shipped catalogue and compares value by value. A search that finds
// nothing ends with 1 and arguments that cannot be used end with 2, so a script can tell the two
// apart. The last test copies the executable away from its data to reach the path where the
// catalogue cannot be read.
TEST(PgnCommand, PrintsEveryFieldWithItsBytesAndBits) {
    const fw::test::Tool_Run r = run_framewright({"pgn", "127488"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // rfind with position 0 can match only at the very start, so this demands that the output
    // begins with the heading.
    EXPECT_EQ(r.out.rfind("127488 Engine Parameters, Rapid Update\n  single frame, 8 bytes, priority 2, every 100 ms\n", 0),
              0u)
        << r.out;
    // The leading newline ties the match to the start of a row. Bytes count from 1 and bits from
    // 0, so a 16-bit field at bit 8 covers bits 8-23 and bytes 2-3.
    EXPECT_NE(r.out.find("\n  2-3     8-23      Speed                             0.25        rpm     no\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n  6       40-47     Tilt/Trim                         1           %       yes\n"),
              std::string::npos)
        << r.out;
    // The data page folded in, in hexadecimal as the frame tables take it.
    EXPECT_EQ(run_framewright({"pgn", "0x1F200"}).out, r.out);
}

TEST(PgnCommand, WordsListThePgnsWhoseNamesHoldThem) {
    const fw::test::Tool_Run r = run_framewright({"pgn", "wind", "data"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("130306  Wind Data (single frame)\n"), std::string::npos) << r.out;
    // Windlass contains the letters of "wind", so such a name would turn up here if one of the two
    // words were enough for a match.
    EXPECT_EQ(r.out.find("Windlass"), std::string::npos) << r.out;
}

// Every definition of a PGN, the generic one first, each exactly in the agreed shape, and every
// value as the catalogue holds it.
TEST(PgnCommand, JsonHoldsEveryDefinitionInTheAgreedShape) {
    for (std::uint32_t pgn : {127488u, 130306u, 129029u, 130816u}) {
        SCOPED_TRACE(pgn);
        const fw::test::Tool_Run r = run_framewright({"pgn", std::to_string(pgn), "--json"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // ordered_json keeps the keys in the order they were written. The plain json type sorts
        // them, and the key order checked below would be lost.
        const Json array = Json::parse(r.out);
        const auto definitions = shipped_catalogue().Lookup(pgn);
        // An ASSERT, because the loop indexes the array by the catalogue's count and reading past
        // the end of a const JSON array is undefined.
        ASSERT_EQ(array.size(), definitions.size());
        for (std::size_t d = 0; d < definitions.size(); ++d) {
            const Json& j = array[d];
            const auto& def = definitions[d];
            std::vector<std::string> keys;
            for (const auto& [key, value] : j.items()) keys.push_back(key);
            EXPECT_EQ(keys, (std::vector<std::string>{"pgn", "name", "type", "length", "priority", "fields"}));
            EXPECT_EQ(j["pgn"], pgn);
            EXPECT_EQ(j["name"], def.name);
            EXPECT_EQ(j["type"], std::string(fw::catalogue::Type_Word(def.type)));
            // A length the catalogue does not know must be null in JSON, not the marker value used
            // inside the program.
            if (def.length == fw::catalogue::Unknown) EXPECT_TRUE(j["length"].is_null());
            else EXPECT_EQ(j["length"], def.length);
            ASSERT_EQ(j["fields"].size(), def.fields.size());
            for (std::size_t i = 0; i < def.fields.size(); ++i) {
                const Json& f = j["fields"][i];
                const auto& field = def.fields[i];
                keys.clear();
                for (const auto& [key, value] : f.items()) keys.push_back(key);
                EXPECT_EQ(keys, (std::vector<std::string>{"name", "first_byte", "last_byte", "bit_offset", "bit_length",
                                                          "resolution", "unit", "signed"}));
                EXPECT_EQ(f["name"], field.name);
                if (field.has_position()) {
                    // Turns a bit offset from 0 into bytes from 1. Offset 8 with length 16 gives 8
                    // / 8 + 1 = 2 and (8 + 16 - 1) / 8 + 1 = 3; without the - 1, a field ending on
                    // a byte boundary would claim the next byte too.
                    EXPECT_EQ(f["first_byte"], field.bit_offset / 8 + 1);
                    EXPECT_EQ(f["last_byte"], (field.bit_offset + field.bit_length - 1) / 8 + 1);
                    EXPECT_EQ(f["bit_offset"], field.bit_offset);
                    EXPECT_EQ(f["bit_length"], field.bit_length);
                } else {
                    EXPECT_TRUE(f["first_byte"].is_null());
                }
                // Whether a resolution exists is decided by its text, but the number compared is
                // the parsed scale, with the small tolerance of a floating-point comparison.
                if (field.resolution.empty()) EXPECT_TRUE(f["resolution"].is_null());
                else EXPECT_DOUBLE_EQ(f["resolution"].get<double>(), field.scale);
                if (field.unit.empty()) EXPECT_TRUE(f["unit"].is_null());
                else EXPECT_EQ(f["unit"], field.unit);
                EXPECT_EQ(f["signed"], field.is_signed);
            }
        }
    }
}

TEST(PgnCommand, NothingFoundExits1BadArgumentsExit2) {
    const fw::test::Tool_Run unknown = run_framewright({"pgn", "127487"});
    EXPECT_EQ(unknown.exit_code, 1);
    EXPECT_EQ(unknown.err, "framewright pgn: 127487: not in the catalogue\n");
    EXPECT_EQ(run_framewright({"pgn", "no", "such", "message"}).exit_code, 1);
    // With --json a search without a match still prints a valid, empty array, so a program reading
    // the output needs no special case.
    EXPECT_EQ(run_framewright({"pgn", "no such message", "--json"}).out, "[]\n");
    // 0x20000 and 131072 are the same number, one above the largest 17-bit PGN 131071, so the
    // limit is tried in both notations.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"pgn"}, {"pgn", "0x20000"}, {"pgn", "131072"}, {"pgn", "127488", "--yaml"}}) {
        const fw::test::Tool_Run r = run_framewright(bad);
        EXPECT_EQ(r.exit_code, 2) << bad.back() << r.out;
        EXPECT_EQ(r.out, "");
    }
}

// A copy of the tool without its CATALOGUE folder: every PGN is "not in the catalogue", with the
// reason, and nothing crashes.
TEST(PgnCommand, MissingCatalogueSaysWhyAndFindsNothing) {
    const fw::test::Temp_Folder folder;
    const std::filesystem::path tool = fw::test::framewright_path();
    // The copy keeps the file name, and with it the extension that Windows needs to run it.
    const std::filesystem::path copy = folder.path() / tool.filename();
    std::filesystem::copy_file(tool, copy);
    const fw::test::Tool_Run r =
        run_framewright({"pgn", "127488"}, fw::test::Streams::apart, std::chrono::seconds(60), copy.string());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    // Only the fixed start of the message is compared. The reason after it is held just to naming
    // pgns.txt, the file that could not be read.
    EXPECT_EQ(r.err.rfind("framewright pgn: 127488: not in the catalogue (the catalogue could not be read: ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("pgns.txt"), std::string::npos) << r.err;
}

}  // namespace
