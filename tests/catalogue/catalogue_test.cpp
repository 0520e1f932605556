// The catalogue reader: look-up, search, several definitions of one PGN, repeating field sets, and
// the file's faults; the well-known PGNs held against the catalogue file itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../support/temp_folder.h"
#include "catalogue.h"
#include "catalogue_records.h"
#include "catalogue_store.h"

namespace {

using fw::catalogue::Catalogue;
using fw::catalogue::Definition;
using fw::catalogue::Field;
using fw::catalogue::Pgn_Type;
using fw::test::shipped_catalogue;

int optional(const std::string& column) { return column == "-" ? fw::catalogue::Unknown : std::stoi(column); }

Pgn_Type type_of(const std::string& letter) {
    if (letter == "F") return Pgn_Type::fast;
    if (letter == "I") return Pgn_Type::iso;
    if (letter == "M") return Pgn_Type::mixed;
    return Pgn_Type::single;
}

// The PGNs an installer meets first: engine, heading, depth, position, course, wind, GNSS.
class Well_Known : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(Well_Known, EveryDefinitionAndFieldIsReadAsTheFileHoldsIt) {
    const auto raw = fw::test::raw_definitions(GetParam());
    const auto found = shipped_catalogue().Lookup(GetParam());
    ASSERT_FALSE(raw.empty());
    ASSERT_EQ(found.size(), raw.size());
    for (std::size_t d = 0; d < raw.size(); ++d) {
        const auto& c = raw[d].columns;
        const Definition& def = found[d];
        EXPECT_EQ(def.pgn, GetParam());
        EXPECT_EQ(def.type, type_of(c[2]));
        EXPECT_EQ(def.length, optional(c[3]));
        EXPECT_EQ(def.priority, optional(c[4]));
        EXPECT_EQ(def.name, c[6]);
        ASSERT_EQ(def.fields.size(), raw[d].fields.size()) << def.name;
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            const auto& r = raw[d].fields[i];
            const Field& f = def.fields[i];
            SCOPED_TRACE(def.name + " / " + r[8]);
            EXPECT_EQ(f.name, r[8]);
            const int offset = optional(r[1]);
            const int length = optional(r[2]);
            EXPECT_EQ(f.bit_offset, offset);
            EXPECT_EQ(f.bit_length, length);
            EXPECT_EQ(f.resolution, r[3] == "-" ? "" : r[3]);
            EXPECT_DOUBLE_EQ(f.scale, r[3] == "-" ? 1.0 : std::stod(r[3]));
            EXPECT_EQ(f.unit, r[5] == "-" ? "" : r[5]);
            EXPECT_EQ(f.is_signed, r[4] == "1");
            // Bytes counted from 1, as the register map editors count them.
            EXPECT_EQ(f.first_byte(), offset / 8 + 1);
            EXPECT_EQ(f.last_byte(), (offset + length - 1) / 8 + 1);
            EXPECT_EQ(f.byte_aligned(), offset % 8 == 0 && length % 8 == 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Well_Known,
                         ::testing::Values(127488u, 127250u, 128267u, 129025u, 129026u, 130306u, 127489u, 129029u));

// What the installer needs to know by heart, found in the catalogue: engine speed is a
// 16-bit field spanning two bytes of a single frame, the GNSS position a fast-packet message.
TEST(Catalogue, EngineSpeedSpansTwoBytesOfASingleFrame) {
    const Definition* engine = shipped_catalogue().First(127488);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->type, Pgn_Type::single);
    const auto speed = std::find_if(engine->fields.begin(), engine->fields.end(),
                                    [](const Field& f) { return f.name == "Speed"; });
    ASSERT_NE(speed, engine->fields.end());
    EXPECT_EQ(speed->last_byte() - speed->first_byte(), 1);
    EXPECT_TRUE(speed->byte_aligned());
    EXPECT_EQ(speed->unit, "rpm");
    ASSERT_NE(shipped_catalogue().First(129029), nullptr);
    EXPECT_EQ(shipped_catalogue().First(129029)->type, Pgn_Type::fast);
}

TEST(Catalogue, HoldsEveryDefinitionOfThePackage) {
    const Catalogue& c = shipped_catalogue();
    std::size_t fields = 0;
    std::size_t unaligned = 0;
    std::vector<std::uint32_t> pgns;
    for (const Definition& d : c.definitions()) {
        fields += d.fields.size();
        unaligned += static_cast<std::size_t>(std::count_if(d.fields.begin(), d.fields.end(), [](const Field& f) {
            return (f.bit_length > 0 && f.bit_length % 8 != 0) ||
                   (f.bit_offset != fw::catalogue::Unknown && f.bit_offset % 8 != 0);
        }));
        if (pgns.empty() || pgns.back() != d.pgn) pgns.push_back(d.pgn);
    }
    // The counts canboat's data of the pinned version holds; a converter that lost a line shows here.
    EXPECT_EQ(c.definitions().size(), 403u);
    EXPECT_EQ(pgns.size(), 280u);
    EXPECT_EQ(fields, 3226u);
    EXPECT_EQ(unaligned, 1217u);
    EXPECT_EQ(c.source().package, "@canboat/pgns");
    EXPECT_EQ(c.source().version, "6.0.2");
    EXPECT_TRUE(std::is_sorted(c.definitions().begin(), c.definitions().end(),
                               [](const Definition& a, const Definition& b) { return a.pgn < b.pgn; }));
}

// Proprietary PGNs carry one definition per maker, told apart by a matching manufacturer code; the
// generic definition, which matches nothing, stands first.
TEST(Catalogue, SeveralDefinitionsOfOnePgnComeGenericFirst) {
    for (std::uint32_t pgn : {61184u, 65280u, 130816u}) {
        SCOPED_TRACE(pgn);
        const auto found = shipped_catalogue().Lookup(pgn);
        ASSERT_EQ(found.size(), fw::test::raw_definitions(pgn).size());
        ASSERT_GE(found.size(), 2u);
        const auto matches = [](const Definition& d) {
            return std::any_of(d.fields.begin(), d.fields.end(), [](const Field& f) { return !f.match.empty(); });
        };
        EXPECT_FALSE(matches(found[0])) << found[0].name;
        for (std::size_t i = 1; i < found.size(); ++i) EXPECT_TRUE(matches(found[i])) << found[i].name;
        EXPECT_EQ(shipped_catalogue().First(pgn), &found[0]);
    }
}

TEST(Catalogue, UnknownPgnsAreNotInTheCatalogue) {
    for (std::uint32_t pgn : {0u, 127487u, 0x1FFFFu, 0x20000u}) {
        EXPECT_TRUE(shipped_catalogue().Lookup(pgn).empty()) << pgn;
        EXPECT_EQ(shipped_catalogue().First(pgn), nullptr) << pgn;
    }
    const Catalogue empty;
    EXPECT_TRUE(empty.Lookup(127488).empty());
    EXPECT_TRUE(empty.Search("wind").empty());
}

// The satellites of GNSS Sats in View repeat as a set: the catalogue lists the first set, with its
// positions, and says which fields repeat.
TEST(Catalogue, RepeatingFieldSetsAreListedAsTheFirstSet) {
    const Definition* sats = shipped_catalogue().First(129540);
    ASSERT_NE(sats, nullptr);
    ASSERT_EQ(sats->repeating.size(), 1u);
    const auto& set = sats->repeating[0];
    const auto raw_sats = fw::test::raw_definitions(129540);
    const auto& raw = raw_sats.front().fields;
    EXPECT_EQ(sats->fields.size(), raw.size());
    ASSERT_LE(static_cast<std::size_t>(set.first_field + set.size), sats->fields.size());
    for (int i = 0; i < static_cast<int>(sats->fields.size()); ++i) {
        const bool in_set = i >= set.first_field && i < set.first_field + set.size;
        EXPECT_EQ(sats->repeats(i), in_set) << sats->fields[static_cast<std::size_t>(i)].name;
        if (in_set) {
            EXPECT_TRUE(sats->fields[static_cast<std::size_t>(i)].has_position());
        }
    }
    EXPECT_EQ(sats->fields[static_cast<std::size_t>(set.first_field)].name, "PRN");
}

std::vector<std::uint32_t> pgns_of(const std::vector<const Definition*>& found) {
    std::vector<std::uint32_t> pgns;
    for (const Definition* d : found) pgns.push_back(d->pgn);
    return pgns;
}

TEST(Catalogue, SearchFindsNamesByTheStartOfTheirWordsIgnoringCase) {
    const Catalogue& c = shipped_catalogue();
    for (const char* query : {"wind", "WIND data", " Wind  Dat ", "data wind"}) {
        const auto found = pgns_of(c.Search(query));
        EXPECT_NE(std::find(found.begin(), found.end(), 130306u), found.end()) << query;
    }
    // Whole words before words that only start so: "wind" lists Wind Data before Windlass messages.
    const auto wind = c.Search("wind");
    const auto wind_data = std::find_if(wind.begin(), wind.end(), [](const Definition* d) { return d->pgn == 130306; });
    const auto windlass = std::find_if(wind.begin(), wind.end(), [](const Definition* d) {
        return d->name.find("Windlass") != std::string::npos;
    });
    ASSERT_NE(windlass, wind.end());
    EXPECT_LT(wind_data, windlass);
    for (auto d = windlass; d != wind.end(); ++d) EXPECT_EQ((*d)->name.find("Wind "), std::string::npos) << (*d)->name;
    // Every word must be there.
    for (const Definition* d : c.Search("engine rapid")) EXPECT_NE(d->name.find("Rapid"), std::string::npos);
    EXPECT_TRUE(c.Search("no such message").empty());
    EXPECT_TRUE(c.Search("").empty());
    EXPECT_TRUE(c.Search("  ,  ").empty());
}

TEST(Catalogue, DigitsFindPgnsByTheStartOfTheirNumberTheExactOneFirst) {
    const auto found = shipped_catalogue().Search("12748");
    ASSERT_GE(found.size(), 2u);
    for (const Definition* d : found) EXPECT_TRUE(std::to_string(d->pgn).starts_with("12748")) << d->pgn;
    const auto exact = shipped_catalogue().Search("127489");
    ASSERT_FALSE(exact.empty());
    EXPECT_EQ(exact.front()->pgn, 127489u);
    EXPECT_TRUE(shipped_catalogue().Search("99999999").empty());
}

// A file the reader cannot take is refused with the line and the reason, never half read.
TEST(Catalogue, FaultyFilesAreRefusedNamingTheLine) {
    const std::string head = "V\t@canboat/pgns\t6.0.2\tApache\t6.0.1\nP\t127488\tS\t8\t2\t100\tEngine\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "it holds no PGN definition"},
        {"# only a comment\n", "it holds no PGN definition"},
        {"F\t0\t8\t1\t0\t-\tNUMBER\t-\tInstance\n", "line 1: a field before the first PGN"},
        {head + "P\t127489\tX\t8\t2\t100\tEngine\n", "line 3: unknown type \"X\""},
        {head + "P\tabc\tS\t8\t2\t100\tEngine\n", "line 3: \"abc\" is not a number"},
        {head + "F\t0\t8\t1\t0\t-\tNUMBER\tInstance\n", "line 3: a \"F\" line holds 9 columns, this one 8"},
        {head + "F\t0\t8\tone\t0\t-\tNUMBER\t-\tInstance\n", "line 3: \"one\" is not a number"},
        {head + "F\t-8\t8\t1\t0\t-\tNUMBER\t-\tInstance\n", "line 3: \"-8\" is not a number"},
        {head + "R\t0\t2\t-\n", "line 3: a repeating field set needs a first field and a size"},
        {head + "Q\tsomething\n", "line 3: not a line of the catalogue"},
    };
    for (const Case& c : cases) {
        const auto parsed = Catalogue::Parse(c.text);
        EXPECT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.message(), c.message) << c.text;
    }
    const auto good = Catalogue::Parse(head + "F\t8\t16\t0.25\t0\trpm\tNUMBER\t-\tSpeed\r\n");
    ASSERT_TRUE(good) << good.message();
    EXPECT_EQ(good->First(127488)->fields.at(0).unit, "rpm");
}

// A missing or unreadable catalogue leaves the configurator without names, never without its work:
// the store gives an empty catalogue and keeps the reason.
TEST(Catalogue_Store, MissingOrFaultyFileGivesAnEmptyCatalogueWithTheReason) {
    const fw::test::Temp_Folder folder;
    fw::catalogue::Catalogue_Store store;
    const std::string path = fw::catalogue::Catalogue_Path(folder.str());
    EXPECT_TRUE(store.Get(path).empty());
    EXPECT_NE(store.Fault().find(path), std::string::npos) << store.Fault();

    folder.write("CATALOGUE/pgns.txt", "P\t1\tS\t8\t-\t-\tBroken\nF\tx\n");
    fw::catalogue::Catalogue_Store faulty;
    EXPECT_TRUE(faulty.Get(path).empty());
    EXPECT_EQ(faulty.Fault(), path + ": line 2: a \"F\" line holds 9 columns, this one 2");
}

// Read once: the configurator asks for the catalogue at every row it shows.
TEST(Catalogue_Store, ReadsTheFileOnceAndAgainOnlyForAnotherPath) {
    const fw::test::Temp_Folder folder;
    const std::string first = folder.write("a/pgns.txt", "P\t127488\tS\t8\t2\t100\tEngine\n");
    const std::string second = folder.write("b/pgns.txt", "P\t130306\tS\t8\t2\t100\tWind\n");
    fw::catalogue::Catalogue_Store store;
    EXPECT_NE(store.Get(first).First(127488), nullptr);
    folder.write("a/pgns.txt", "P\t1\tS\t8\t2\t100\tChanged\n");
    EXPECT_NE(store.Get(first).First(127488), nullptr);
    EXPECT_EQ(store.Fault(), "");
    EXPECT_NE(store.Get(second).First(130306), nullptr);
    EXPECT_EQ(store.Get(second).First(127488), nullptr);
}

}  // namespace
