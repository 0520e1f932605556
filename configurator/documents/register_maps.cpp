#include "register_maps.h"

#include <vector>

#include "file_io.h"
#include "pgn.h"
#include "reading_rules.h"
#include "row_names.h"
#include "text_to_int.h"

namespace fw {

namespace {

// PosComp holds high * 65536 + low in decimal and is read back as a signed 32-bit number, so a
// byte choice above this would come back as 0.
constexpr int Max_Byte_Choice = 32767;
constexpr std::uint32_t Low_Half = 0xFFFF;
constexpr int Half_Shift = 16;
constexpr int Current_TInfoCob_Version = 2;

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The text of an attribute the editor reads; a missing one it requires stops the loading.
class Editor_Reader {
public:
    Editor_Reader(const doc::Row& row, Result& status) : row_(row), status_(status) {}

    // The text, or nullopt when the reader needs the attribute and it is missing (status then set).
    template <class Rule>
    std::optional<std::string> take(const Rule& rule, bool needed) {
        std::optional<std::string> text = row_.attribute(rule.name);
        if (!text && needed && status_) status_ = Result::fail(row_.missing_message(rule.name));
        return text;
    }
    bool failed() const { return !status_; }

private:
    const doc::Row& row_;
    Result& status_;
};

// Bytes a frame offers: the count attribute of a multi-packet frame, else a single frame's 8.
std::int32_t offered_bytes(const std::optional<std::string>& count) {
    return count ? Text_To_Int_Def(*count, Editor_Rules::Num_Byte_Not_A_Number) : Editor_Rules::Single_Frame_Bytes;
}

// The attributes a frame row is listed by, per table.
struct Frame_Attributes {
    const char* priority;  // nullptr: the receive table has none
    const char* data_page;
    const char* transport;
    const char* fast_packet;
    const char* count;  // bytes of a multi-packet frame
};
constexpr Frame_Attributes Receive_Frame_Attributes{nullptr, attr::DataPage, attr::MultiFrame, attr::FastPacket,
                                                    attr::NByte};
constexpr Frame_Attributes Transmit_Frame_Attributes{attr::Priority, attr::DP, attr::Trans_Prot, attr::Fast_Prot,
                                                     attr::Max_Bytes};

// One frame row of either table by the editor's rules; nullopt when a required attribute is missing.
template <class Rule, std::size_t N>
std::optional<TNMEA2000_Frame> frame_of(const doc::Row& row, const Rule (&rules)[N], const Frame_Attributes& names,
                                        bool (*is_flag)(std::string_view), Result& status) {
    Editor_Reader r(row, status);
    const auto take_required = [&](const char* name) {
        const Rule& rule = rule_of(rules, name);
        return r.take(rule, rule.editor == Need::required);
    };
    const auto is_set = [is_flag](const std::optional<std::string>& flag) { return flag && is_flag(*flag); };

    TNMEA2000_Frame frame;
    if (names.priority != nullptr) frame.Priority = take_required(names.priority).value_or("");
    const auto dp = take_required(names.data_page);
    const auto pgn = take_required(attr::PGN);
    frame.Source_Address = take_required(attr::ID_DEV).value_or("");
    const auto transport = take_required(names.transport);
    if (r.failed()) return std::nullopt;
    frame.PGN = check_PGN(*dp, *pgn);
    bool multi_packet = is_set(transport);
    // The fast-packet flag is looked at only for a frame that is not a transport protocol message.
    const Rule& fast_packet = rule_of(rules, names.fast_packet);
    if (!multi_packet) multi_packet = is_set(r.take(fast_packet, fast_packet.editor == Need::unless_transport));
    const Rule& count = rule_of(rules, names.count);
    const auto count_text = multi_packet ? r.take(count, count.editor == Need::multi_packet) : std::nullopt;
    if (r.failed()) return std::nullopt;
    frame.Num_Byte = offered_bytes(count_text);
    return frame;
}

std::string quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "(none)"; }

// The rows under `parent` but the Version element: a version 1 map may carry a Version element
// without Index, which is no register row.
std::vector<doc::Row> rows_beside_version(const doc::Document& d, pugi::xml_node parent) {
    std::vector<doc::Row> rows = d.rows_of(parent);
    std::erase_if(rows, [](const doc::Row& r) { return std::string_view(r.node().name()) == element::Version; });
    return rows;
}

// The rows of a map that passes over all of them (an unreadable version): those under Rows when
// it is there, else the root's.
std::vector<doc::Row> rows_of_unreadable_version(const doc::Document& d) {
    const pugi::xml_node rows = d.root().child(element::Rows);
    return rows ? d.rows_of(rows) : rows_beside_version(d, d.root());
}

const Map_Attribute_Rule& map_rule(const char* name) { return rule_of(Map_Attributes, name); }

void load_registers(Register_Map& map, const std::string& path) {
    const doc::Document d = doc::Document::load(path);
    if (!d.exists()) return;
    if (!d.parsed()) {
        map.status = Result::fail(d.error());
        return;
    }
    const bool transmit = map.direction == Map_Direction::transmit;
    std::int32_t version = Current_TInfoCob_Version;
    std::vector<doc::Row> rows;
    if (transmit) {
        version = TInfoCob_Version(d.root());
        const auto parent = TInfoCob_Rows(d.root(), version, path);
        if (!parent) {
            map.status = Result::fail(parent.message());
            return;
        }
        if (version == 1) {
            rows = rows_beside_version(d, parent.value());
        } else if (parent.value()) {
            rows = d.rows_of(parent.value());
        } else {
            for (const doc::Row& row : rows_of_unreadable_version(d)) {
                map.skipped.push_back({row.number(), row.attribute_or(attr::NrPdo, ""), row.attribute_or(attr::Index, ""),
                                       Skipped_Register::Reason::unreadable_version,
                                       path + ": row " + std::to_string(row.number()) +
                                           ": not read, the map's Version Index is not a version (" +
                                           std::to_string(version) + ")"});
            }
            return;
        }
    } else {
        rows = d.rows();
    }

    const auto& frames = map.Lista_NMEA2000_Frame;
    const Map_Attribute_Rule& index_rule = map_rule(attr::Index);
    const Map_Attribute_Rule& nr_pdo_rule = map_rule(attr::NrPdo);
    const Map_Attribute_Rule& pos_comp_rule = map_rule(attr::PosComp);
    const Map_Attribute_Rule& write_rule = map_rule(attr::Write_J1939);
    for (const doc::Row& row : rows) {
        Editor_Reader r(row, map.status);
        const auto nr_pdo = r.take(nr_pdo_rule, nr_pdo_rule.editor == Need::required);
        if (r.failed()) return;
        // Checked before one is taken off: the lowest number has no predecessor.
        const std::int32_t nr = Text_To_Int_Def(*nr_pdo, nr_pdo_rule.editor_not_a_number);
        const std::int32_t f = nr > 0 ? nr - 1 : -1;
        if (f < 0 || static_cast<std::size_t>(f) >= frames.size()) {
            map.skipped.push_back({row.number(), *nr_pdo, row.attribute_or(attr::Index, ""),
                                   Skipped_Register::Reason::names_no_frame,
                                   path + ": row " + std::to_string(row.number()) + ": NrPdo " + quoted(nr_pdo) +
                                       " names no frame (the frame table has " + std::to_string(frames.size()) +
                                       ")"});
            continue;
        }
        const auto index = r.take(index_rule, index_rule.editor == Need::names_a_frame);
        const auto pos_comp = r.take(pos_comp_rule, pos_comp_rule.editor == Need::names_a_frame);
        if (r.failed()) return;
        std::int32_t p = Text_To_Int_Def(*pos_comp, pos_comp_rule.editor_not_a_number);
        if (transmit && version == 1) p = Convert_PosComp_V1_to_V2(p);
        TMod_Reg reg;
        reg.Ind_Mod = *index;
        reg.HiPart = static_cast<int>(u32(p) >> Half_Shift);
        reg.LoPart = static_cast<int>(u32(p) & Low_Half);
        if (transmit) {
            const auto write = r.take(write_rule, write_rule.editor == Need::required);
            reg.Write = write ? Text_To_Int_Def(*write, write_rule.editor_not_a_number) : write_rule.editor_missing;
        }
        map.Lista_NMEA2000_Frame[static_cast<std::size_t>(f)].Lista_Mod_Reg.push_back(std::move(reg));
    }
}

bool storable(int choice) { return choice >= 0 && choice <= Max_Byte_Choice; }

}  // namespace

bool Editor_Rules::receive_flag(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return transmit_flag(text);
}

Register_Map Load_Register_Map(Map_Direction direction, const std::string& frame_table_path,
                               const std::string& map_path) {
    Register_Map map;
    map.direction = direction;
    const bool transmit = direction == Map_Direction::transmit;
    const doc::Document table = doc::Document::load(frame_table_path);
    if (!table.parsed()) {
        map.status = Result::fail(table.error());
        return map;
    }
    for (const doc::Row& row : table.rows()) {
        auto frame = transmit ? frame_of(row, TCobDef_Attributes, Transmit_Frame_Attributes,
                                         Editor_Rules::transmit_flag, map.status)
                              : frame_of(row, RCobDef_Attributes, Receive_Frame_Attributes,
                                         Editor_Rules::receive_flag, map.status);
        if (!frame) return map;
        map.Lista_NMEA2000_Frame.push_back(std::move(*frame));
    }
    load_registers(map, map_path);
    return map;
}

Expected<std::string> Register_Map_Text(const Register_Map& map) {
    const bool transmit = map.direction == Map_Direction::transmit;
    pugi::xml_document doc;
    pugi::xml_node parent = doc::begin_document(doc, transmit ? element::TInfoCob : element::RInfoCob);
    if (transmit) {
        parent.append_child(element::Version)
            .append_attribute(attr::Index)
            .set_value(std::to_string(Current_TInfoCob_Version).c_str());
        parent = parent.append_child(element::Rows);
    }
    const auto& frames = map.Lista_NMEA2000_Frame;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (const TMod_Reg& reg : frames[f].Lista_Mod_Reg) {
            if (!storable(reg.HiPart) || !storable(reg.LoPart)) {
                return Expected<std::string>::fail(
                    "frame " + std::to_string(f + 1) + ", register " + reg.Ind_Mod + ": byte choices " +
                    std::to_string(reg.HiPart) + " and " + std::to_string(reg.LoPart) + " cannot be stored (0 to " +
                    std::to_string(Max_Byte_Choice) + ")");
            }
            const std::uint32_t pos_comp = (static_cast<std::uint32_t>(reg.HiPart) << Half_Shift) +
                                           static_cast<std::uint32_t>(reg.LoPart);
            doc::Fields fields = {{attr::Index, reg.Ind_Mod},
                                  {attr::NrPdo, std::to_string(f + 1)},
                                  {attr::PosComp, std::to_string(pos_comp)}};
            if (transmit) fields.emplace_back(attr::Write_J1939, std::to_string(reg.Write));
            doc::append_row(parent, fields);
        }
    }
    return doc::to_text(doc);
}

Result Save_Register_Map(const std::string& path, const Register_Map& map) {
    const Expected<std::string> text = Register_Map_Text(map);
    if (!text) return Result::fail(path + ": not written: " + text.message());
    return write_file_atomic(path, text.value());
}

std::int32_t TInfoCob_Version(pugi::xml_node root) {
    const pugi::xml_attribute index = root.child(element::Version).attribute(attr::Index);
    return index ? Text_To_Int_Def(index.value(), 0) : 1;
}

Expected<pugi::xml_node> TInfoCob_Rows(pugi::xml_node root, std::int32_t version, const std::string& path) {
    if (version == 1) return root;
    if (version < 1) return pugi::xml_node();
    const pugi::xml_node rows = root.child(element::Rows);
    if (!rows) {
        return Expected<pugi::xml_node>::fail(path + ": the element \"" + element::Rows + "\" is missing (a version " +
                                              std::to_string(version) + " map keeps its rows there)");
    }
    return rows;
}

std::int32_t Convert_PosComp_V1_to_V2(std::int32_t st_poscomp) {
    const std::uint32_t v = u32(st_poscomp);
    return static_cast<std::int32_t>(((v >> 4) & 15u) * 65536u + (v & 15u));
}

Index_Texts Index_Texts_Of(Map_Direction direction) {
    return direction == Map_Direction::transmit ? Transmit_Index_Texts : Receive_Index_Texts;
}

std::optional<std::int32_t> Register_Index(const std::string& Ind_Mod) {
    const std::int32_t v = Text_To_Int_Def(Ind_Mod, -1);
    if (v < 0 || v > Max_Register_Index) return std::nullopt;
    return v;
}

bool Check_Mod_Reg_in_Use(const std::vector<TNMEA2000_Frame>& frames, std::int32_t ind_MR, int app_ind_J1939,
                          int app_ind_MR) {
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto& regs = frames[f].Lista_Mod_Reg;
        for (std::size_t i = 0; i < regs.size(); ++i) {
            if (static_cast<int>(f) == app_ind_J1939 && static_cast<int>(i) == app_ind_MR) continue;
            if (Text_To_Int_Def(regs[i].Ind_Mod, -1) == ind_MR) return true;
        }
    }
    return false;
}

std::optional<Index_Error> Check_Register_Indexes(const Register_Map& map) {
    const Index_Texts texts = Index_Texts_Of(map.direction);
    std::vector<bool> used(static_cast<std::size_t>(Max_Register_Index) + 1);
    const auto& frames = map.Lista_NMEA2000_Frame;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto& regs = frames[f].Lista_Mod_Reg;
        for (std::size_t i = 0; i < regs.size(); ++i) {
            const auto at = [&](int text) { return Index_Error{static_cast<int>(f), static_cast<int>(i), text}; };
            const std::optional<std::int32_t> index = Register_Index(regs[i].Ind_Mod);
            if (!index) return at(texts.range);
            if (used[static_cast<std::size_t>(*index)]) return at(texts.used);
            used[static_cast<std::size_t>(*index)] = true;
        }
    }
    return std::nullopt;
}

}  // namespace fw
