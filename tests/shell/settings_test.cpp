/*
 * Checks that the settings survive a trip through their XML file and that a poor file does no
 * harm. Reading starts from the default values and replaces those the file gives in a usable form,
 * so the reading tests write a file and compare the whole Settings object with the defaults plus a
 * few changes. The writing tests look at the elements produced, read them back, and cover a save
 * that cannot complete. Each test works in its own temporary folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "../support/temp_folder.h"
#include "file_io.h"
#include "settings_file.h"

namespace {

using fw::Settings;

// Starts from the defaults and applies the change, so a case names just the fields that differ. A
// lambda without captures converts to this function pointer.
Settings with(void (*change)(Settings&)) {
    Settings s;
    change(s);
    return s;
}

TEST(SettingsDefaults, NoFileGivesTheDefaults) {
    fw::test::Temp_Folder dir;
    // Nothing was written to the folder, so the path names a missing file. Reading it is no error.
    const Settings s = fw::Read_Settings(dir / "Framewright.xml");
    EXPECT_EQ(s.Conf_Name, "");
    EXPECT_EQ(s.Last_IP_Address, "192.168.2.205");
    EXPECT_EQ(s.Language_Name, "English");
    EXPECT_FALSE(s.Enable_Internet);
    EXPECT_FALSE(s.Enable_Update);
    EXPECT_FALSE(s.Enable_Jump_Field_Tables);
    EXPECT_FALSE(s.Enable_Double_Click_Auto_Size);
    EXPECT_EQ(s.Web_Server, fw::Default_Web_Server);
}

TEST(SettingsDefaults, FolderInPlaceOfTheFileGivesTheDefaults) {
    fw::test::Temp_Folder dir;
    std::filesystem::create_directory(dir.path() / "Framewright.xml");
    // The path exists but cannot be read as a file, and the result must be the same as for a
    // missing one.
    EXPECT_EQ(fw::Read_Settings(dir / "Framewright.xml"), Settings{});
}

struct Read_Case {
    const char* name;
    const char* file;
    // The complete result, so a value that leaks into another field fails the case too.
    Settings expected;
};

void PrintTo(const Read_Case& c, std::ostream* os) { *os << c.name; }

class SettingsRead : public ::testing::TestWithParam<Read_Case> {};

TEST_P(SettingsRead, EachValueOnItsOwn) {
    fw::test::Temp_Folder dir;
    // write() creates the file and returns its path, which goes straight to the reader.
    const Settings s = fw::Read_Settings(dir.write("Framewright.xml", GetParam().file));
    EXPECT_EQ(s, GetParam().expected);
    // Start-up makes paths of these two; on Windows that fails for text that is not UTF-8.
    EXPECT_NO_THROW(fw::join_path(dir.str(), s.Conf_Name));
    EXPECT_NO_THROW(fw::join_path(dir.str(), s.Language_Name + ".lng"));
}

// An element that is present but empty gives an empty text; only a missing one leaves the default.
// A flag is on for exactly "1", so "true", " 1" and "1 " leave it off. Project and language names
// that are not valid UTF-8 count as missing, while the address keeps its bytes. Declaring
// windows-1252 converts nothing: E0 still makes the project name invalid, but the language beside
// it is read. "Truncated" holds a complete language element, yet its unclosed parents make the
// parse fail and everything stays at the defaults.
INSTANTIATE_TEST_SUITE_P(
    PartialFiles, SettingsRead,
    ::testing::Values(
        Read_Case{"OnlyLanguage", "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>",
                  with([](Settings& s) { s.Language_Name = "Italiano"; })},
        Read_Case{"PresentButEmptyStaysEmpty",
                  "<Conf_Settings><lastipadd><ipaddress></ipaddress></lastipadd><lastlang><language/></lastlang>"
                  "</Conf_Settings>",
                  with([](Settings& s) { s.Last_IP_Address = "", s.Language_Name = ""; })},
        Read_Case{"FlagsOnlyForTheSingleCharacterOne",
                  "<Conf_Settings><lastinternet><enable_internet>1</enable_internet><enable_update>true</enable_update>"
                  "<enable_jump_field_tables> 1</enable_jump_field_tables><Double_Click_Auto_Size>1 "
                  "</Double_Click_Auto_Size></lastinternet></Conf_Settings>",
                  with([](Settings& s) { s.Enable_Internet = true; })},
        Read_Case{"NamesMatchWithTheirCase",
                  "<Conf_Settings><lastinternet><double_click_auto_size>1</double_click_auto_size>"
                  "<Enable_Update>1</Enable_Update></lastinternet><LastLang><language>Italiano</language></LastLang>"
                  "</Conf_Settings>",
                  Settings{}},
        Read_Case{"ValueOutsideItsGroupIsMissing",
                  "<Conf_Settings><projectname>Boat</projectname><lastproj><ipaddress>10.0.0.1</ipaddress></lastproj>"
                  "</Conf_Settings>",
                  Settings{}},
        Read_Case{"RootNameAndDeclarationPlayNoPart",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- hand edited -->\r\n<Other>\r\n  <lastproj>\r\n"
                  "    <projectname>Boat A</projectname>\r\n  </lastproj>\r\n  <lastinternet>\r\n"
                  "    <Double_Click_Auto_Size>1</Double_Click_Auto_Size>\r\n  </lastinternet>\r\n</Other>\r\n",
                  with([](Settings& s) { s.Conf_Name = "Boat A", s.Enable_Double_Click_Auto_Size = true; })},
        Read_Case{"WebServerHost", "<Conf_Settings><lastweb><webserver>127.0.0.1:8080</webserver></lastweb></Conf_Settings>",
                  with([](Settings& s) { s.Web_Server = "127.0.0.1:8080"; })},
        Read_Case{"NamesThatAreNotUtf8AreMissing",
                  "<Conf_Settings><lastproj><projectname>Barca \xE8</projectname></lastproj><lastipadd><ipaddress>"
                  "10.0.0.\xB9</ipaddress></lastipadd><lastlang><language>Fran\xE7" "ais</language></lastlang></Conf_Settings>",
                  with([](Settings& s) { s.Last_IP_Address = "10.0.0.\xB9"; })},
        Read_Case{"DeclaredWindows1252",
                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Conf_Settings><lastproj><projectname>Citt\xE0"
                  "</projectname></lastproj><lastlang><language>Italiano</language></lastlang></Conf_Settings>",
                  with([](Settings& s) { s.Language_Name = "Italiano"; })},
        Read_Case{"NotXml", "Conf_Settings: Italiano", Settings{}},
        Read_Case{"Truncated", "<Conf_Settings><lastlang><language>Italiano</language>", Settings{}},
        Read_Case{"EmptyFile", "", Settings{}}),
    [](const ::testing::TestParamInfo<Read_Case>& i) { return std::string(i.param.name); });

// The element path of every element in document order, and the flags' texts.
std::vector<std::string> element_paths(const std::string& xml) {
    pugi::xml_document doc;
    // By default pugixml drops text that is only white space, so indentation does not show up as a
    // first child further down.
    EXPECT_TRUE(doc.load_string(xml.c_str()));
    std::vector<std::string> paths;
    // pugixml calls for_each for each node, parents before children, which gives document order.
    struct Walker : pugi::xml_tree_walker {
        std::vector<std::string>* out;
        bool for_each(pugi::xml_node& n) override {
            // Returning true goes on with the traversal; false would end it at the first text
            // node.
            if (n.type() != pugi::node_element) return true;
            std::string path = n.name();
            // Climbs to the root element and puts each parent's name in front. The document node
            // above the root is not an element, so the loop ends there.
            for (pugi::xml_node p = n.parent(); p && p.type() == pugi::node_element; p = p.parent()) path = std::string(p.name()) + "/" + path;
            // Only elements without child elements get "=" and their text. An empty value thus
            // shows as "projectname=", while a group such as "lastproj" has no "=".
            if (n.first_child().type() == pugi::node_pcdata || !n.first_child()) path += "=" + std::string(n.text().get());
            out->push_back(path);
            return true;
        }
    } walker;
    // Must be set before traverse(), as for_each writes through this pointer.
    walker.out = &paths;
    doc.traverse(walker);
    return paths;
}

TEST(SettingsWrite, ElementsNamesOrderAndFlagTexts) {
    fw::test::Temp_Folder dir;
    Settings s;
    s.Language_Name = "Italiano";
    s.Enable_Update = true;
    s.Enable_Double_Click_Auto_Size = true;
    const std::string path = dir / "Framewright.xml";
    ASSERT_TRUE(fw::Save_Setting(path, s));
    // Compares the full list, so a renamed, moved, added or missing element fails. Values left at
    // their defaults are written as well, and a flag that is off is written as "0", not left out.
    EXPECT_EQ(element_paths(fw::test::read_bytes(path)),
              (std::vector<std::string>{"Conf_Settings",
                                        "Conf_Settings/lastproj",
                                        "Conf_Settings/lastproj/projectname=",
                                        "Conf_Settings/lastipadd",
                                        "Conf_Settings/lastipadd/ipaddress=192.168.2.205",
                                        "Conf_Settings/lastlang",
                                        "Conf_Settings/lastlang/language=Italiano",
                                        "Conf_Settings/lastinternet",
                                        "Conf_Settings/lastinternet/enable_internet=0",
                                        "Conf_Settings/lastinternet/enable_update=1",
                                        "Conf_Settings/lastinternet/enable_jump_field_tables=0",
                                        "Conf_Settings/lastinternet/Double_Click_Auto_Size=1",
                                        "Conf_Settings/lastweb",
                                        "Conf_Settings/lastweb/webserver=www.velmora.com"}));
}

TEST(SettingsWrite, ReadBackGivesTheSameValues) {
    fw::test::Temp_Folder dir;
    const std::vector<Settings> cases = {
        Settings{},
        with([](Settings& s) {
            // The markup characters must be escaped on writing and restored on reading, and the
            // blanks at both ends must not be trimmed.
            s.Conf_Name = " Barca & <Vela> \"2\" ";
            s.Last_IP_Address = "10.1.2.3";
            s.Language_Name = "Portugu\xC3\xAAs";
            s.Enable_Internet = s.Enable_Update = s.Enable_Jump_Field_Tables = s.Enable_Double_Click_Auto_Size = true;
            s.Web_Server = "127.0.0.1:8080";
        }),
        with([](Settings& s) { s.Last_IP_Address = "", s.Language_Name = ""; }),
    };
    for (const Settings& s : cases) {
        // The same path in each round, so from the second one on the save has to replace an
        // existing file.
        const std::string path = dir / "Framewright.xml";
        ASSERT_TRUE(fw::Save_Setting(path, s));
        EXPECT_EQ(fw::Read_Settings(path), s) << fw::test::read_bytes(path);
    }
}

TEST(SettingsWrite, FailureNamesTheFileAndLeavesNothingBehind) {
    // A folder in the file's place: the new file is written, but cannot take its place.
    fw::test::Temp_Folder dir;
    // Creates a folder named like the settings file with a file inside, so it is not empty and a
    // rename cannot replace it.
    dir.write("Framewright.xml/inside", "x");
    const std::string path = dir / "Framewright.xml";
    const fw::Result r = fw::Save_Setting(path, Settings{});
    // Ends the test if the save claims success, since there would be no message to examine.
    ASSERT_FALSE(r);
    EXPECT_NE(r.message().find(path), std::string::npos) << r.message();
    // Counts what lies directly in the folder: the blocking folder alone makes 1, and a leftover
    // temporary file would make 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
        << "a temporary file was left";
}

}  // namespace
