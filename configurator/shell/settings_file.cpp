#include "settings_file.h"

#include <sstream>

#include <pugixml.hpp>

#include "file_io.h"

namespace fw {

namespace {

// Group element, value element and the member it fills; document order is this order.
struct Text_Value {
    const char* group;
    const char* element;
    std::string Settings::*member;
    bool names_path;  // becomes part of a path, so must be UTF-8 (a Windows path is UTF-16)
};
struct Flag_Value {
    const char* group;
    const char* element;
    bool Settings::*member;
};

constexpr Text_Value text_values[] = {
    {"lastproj", "projectname", &Settings::Conf_Name, true},
    {"lastipadd", "ipaddress", &Settings::Last_IP_Address, false},
    {"lastlang", "language", &Settings::Language_Name, true},
};
constexpr Flag_Value flag_values[] = {
    {"lastinternet", "enable_internet", &Settings::Enable_Internet},
    {"lastinternet", "enable_update", &Settings::Enable_Update},
    {"lastinternet", "enable_jump_field_tables", &Settings::Enable_Jump_Field_Tables},
    {"lastinternet", "Double_Click_Auto_Size", &Settings::Enable_Double_Click_Auto_Size},
};
constexpr Text_Value web_server_value = {"lastweb", "webserver", &Settings::Web_Server, false};

pugi::xml_node find_value(pugi::xml_node root, const char* group, const char* element) {
    return root.child(group).child(element);
}

pugi::xml_node first_element(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) return n;
    }
    return {};
}

}  // namespace

Settings Read_Settings(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) return Settings{};
    return Parse_Settings(bytes.value());
}

Settings Parse_Settings(std::span<const std::uint8_t> bytes) {
    Settings s;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size())) return s;
    const pugi::xml_node root = first_element(doc);  // its name plays no part

    auto read_text = [&](const Text_Value& v) {
        // A present but empty element yields an empty value, not the default. A name in bytes that
        // are not UTF-8 (a hand edit saved as windows-1252) cannot name a path: it counts as missing.
        const pugi::xml_node e = find_value(root, v.group, v.element);
        if (e && (!v.names_path || is_utf8(e.text().get()))) s.*v.member = e.text().get();
    };
    for (const Text_Value& v : text_values) read_text(v);
    read_text(web_server_value);
    for (const Flag_Value& v : flag_values) {
        const pugi::xml_node e = find_value(root, v.group, v.element);
        s.*v.member = e && std::string(e.text().get()) == "1";
    }
    return s;
}

std::string Settings_Text(const Settings& s) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    auto group_of = [&](const char* name) {
        pugi::xml_node g = root.child(name);
        return g ? g : root.append_child(name);
    };
    for (const Text_Value& v : text_values) group_of(v.group).append_child(v.element).text().set((s.*v.member).c_str());
    for (const Flag_Value& v : flag_values) group_of(v.group).append_child(v.element).text().set(s.*v.member ? "1" : "0");
    group_of(web_server_value.group).append_child(web_server_value.element).text().set((s.*web_server_value.member).c_str());

    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

Result Save_Setting(const std::string& path, const Settings& settings) {
    return write_file_atomic(path, Settings_Text(settings));
}

}  // namespace fw
