#include "register_maps.h"

#include <cstring>
#include <vector>

#include "file_io.h"
#include "pgn.h"
#include "reading_rules.h"
#include "row_attributes.h"
#include "row_names.h"
#include "text_to_int.h"

namespace fw {

namespace {

// PosComp holds high * 65536 + low in decimal and is read back as a signed 32-bit number: a high
// choice from 32768 on is written as the negative number of the same 32 bits, so it comes back.
constexpr int Max_Byte_Choice = 65535;
constexpr std::uint32_t Low_Half = 0xFFFF;
constexpr int Half_Shift = 16;
constexpr int Current_TInfoCob_Version = 2;

std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// The attributes of one row as the editor reads them, straight from the parsed document: a full
// map has thousands of rows, and the editor opens on every click of its step button.
class Editor_Reader {
public:
    Editor_Reader(pugi::xml_node node, int number, const std::string& path, Result& status)
        : node_(node), number_(number), path_(path), status_(status) {}

    // The text, or nullptr when the attribute is missing; a missing one the reader needs stops the
    // loading with the file, the row and the attribute.
    template <class Rule>
    const char* take(const Rule& rule, bool needed) {
        if (const char* value = value_of(rule.name)) return value;
        if (needed && status_) status_ = Result::fail(doc::Row(node_, number_, path_, nullptr).missing_message(rule.name));
        return nullptr;
    }
    bool failed() const { return !status_; }

private:
    // The names of a row's attributes mostly differ in their first letter, which is compared first.
    const char* value_of(const char* name) const {
        for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            if (n[0] == name[0] && std::strcmp(n, name) == 0) return a.value();
        }
        return nullptr;
    }

    pugi::xml_node node_;
    int number_;
    const std::string& path_;
    Result& status_;
};

std::string text_or_empty(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The rules of the attributes a frame row is listed by, per table, looked up once per table.
template <class Rule>
struct Frame_Rules {
    const Rule* priority;  // nullptr: the receive table has none
    const Rule& data_page;
    const Rule& pgn;
    const Rule& id_dev;
    const Rule& transport;
    const Rule& fast_packet;
    const Rule& count;  // bytes of a multi-packet frame
    const Rule* start;  // first byte a multi-packet frame keeps; nullptr: the transmit table has none
    const Rule& mnemonic;
    bool (*is_flag)(std::string_view);
};
// The rules of a table by the names its frame rows are listed by (`priority` nullptr: none).
template <class Rule, std::size_t N>
Frame_Rules<Rule> frame_rules(const Rule (&rules)[N], const char* priority, const char* data_page,
                              const char* transport, const char* fast_packet, const char* count,
                              const char* start, bool (*is_flag)(std::string_view)) {
    return {priority != nullptr ? &rule_of(rules, priority) : nullptr,
            rule_of(rules, data_page),
            rule_of(rules, attr::PGN),
            rule_of(rules, attr::ID_DEV),
            rule_of(rules, transport),
            rule_of(rules, fast_packet),
            rule_of(rules, count),
            start != nullptr ? &rule_of(rules, start) : nullptr,
            rule_of(rules, attr::Mnemonic),
            is_flag};
}
const Frame_Rules<RCobDef_Rule> Receive_Frame_Rules = frame_rules(
    RCobDef_Attributes, nullptr, attr::DataPage, attr::MultiFrame, attr::FastPacket, attr::NByte, attr::StartByte,
    Editor_Rules::receive_flag);
const Frame_Rules<TCobDef_Rule> Transmit_Frame_Rules =
    frame_rules(TCobDef_Attributes, attr::Priority, attr::DP, attr::Trans_Prot, attr::Fast_Prot, attr::Max_Bytes,
                nullptr, Editor_Rules::transmit_flag);

// One frame row of either table by the editor's rules; nullopt when a required attribute is missing.
template <class Rule>
std::optional<TNMEA2000_Frame> frame_of(Editor_Reader& r, const Frame_Rules<Rule>& rules) {
    const auto take_required = [&](const Rule& rule) { return r.take(rule, rule.editor == Need::required); };
    const auto is_set = [&](const char* flag) { return flag != nullptr && rules.is_flag(flag); };

    TNMEA2000_Frame frame;
    if (rules.priority != nullptr) frame.Priority = text_or_empty(take_required(*rules.priority));
    const char* dp = take_required(rules.data_page);
    const char* pgn = take_required(rules.pgn);
    frame.Source_Address = text_or_empty(take_required(rules.id_dev));
    const char* transport = take_required(rules.transport);
    if (r.failed()) return std::nullopt;
    frame.PGN = check_PGN(dp, pgn);
    bool multi_packet = is_set(transport);
    // The fast-packet flag is looked at only for a frame that is not a transport protocol message.
    if (!multi_packet) multi_packet = is_set(r.take(rules.fast_packet, rules.fast_packet.editor == Need::unless_transport));
    const char* count = multi_packet ? r.take(rules.count, rules.count.editor == Need::multi_packet) : nullptr;
    if (r.failed()) return std::nullopt;
    // The count attribute of a multi-packet frame, else a single frame's 8.
    frame.Num_Byte = count != nullptr ? Text_To_Int_Def(count, Editor_Rules::Num_Byte_Not_A_Number)
                                      : Editor_Rules::Single_Frame_Bytes;
    // Only to name the bytes from the catalogue: a start the frame table's check would refuse
    // names them from the message's first byte.
    if (multi_packet && rules.start != nullptr) {
        const char* start = r.take(*rules.start, false);
        const std::int32_t first = start != nullptr ? Text_To_Int_Def(start, 1) : 1;
        frame.First_Byte = first >= 1 ? first : 1;
    }
    frame.Mnemonic = text_or_empty(take_required(rules.mnemonic));
    return frame;
}

template <class Rule>
void load_frames(Register_Map& map, const doc::Document& table, const Frame_Rules<Rule>& rules) {
    int number = 1;
    for (pugi::xml_node n = table.root().first_child(); n; n = n.next_sibling(), ++number) {
        Editor_Reader r(n, number, table.path(), map.status);
        auto frame = frame_of(r, rules);
        if (!frame) return;
        map.Lista_NMEA2000_Frame.push_back(std::move(*frame));
    }
}

std::string quoted(const char* text) {
    if (text == nullptr) return "(none)";
    std::string q(1, '"');
    q += text;
    q += '"';
    return q;
}

bool is_version_element(pugi::xml_node n) { return std::string_view(n.name()) == element::Version; }

// The rows of a map that passes over all of them (an unreadable version), numbered as they stand:
// those under Rows when it is there, else the root's but the Version element.
void skip_unreadable_version(Register_Map& map, const doc::Document& d, std::int32_t version) {
    const pugi::xml_node rows = d.root().child(element::Rows);
    int number = 1;
    for (pugi::xml_node n = (rows ? rows : d.root()).first_child(); n; n = n.next_sibling(), ++number) {
        if (!rows && is_version_element(n)) continue;
        map.skipped.push_back({number, n.attribute(attr::NrPdo).value(), n.attribute(attr::Index).value(),
                               Skipped_Register::Reason::unreadable_version,
                               d.path() + ": row " + std::to_string(number) +
                                   ": not read, the map's Version Index is not a version (" + std::to_string(version) +
                                   ")"});
    }
}

// A register row, read in one walk over its attributes.
using Map_Row = doc::Row_Reader<attr::Index, attr::NrPdo, attr::PosComp, attr::Write_J1939>;

// The text of a register row's attribute by the editor's rule in Map_Attributes, nullptr when
// missing; a missing one the editor needs here is the row's fault.
template <doc::Attribute_Name Name>
const char* editor_text(Map_Row& r, Need needed_when) {
    constexpr Need need = rule_of(Map_Attributes, Name.chars).editor;
    const char* text = r.find<Name>();
    if (text == nullptr && need == needed_when) r.missing<Name>();
    return text;
}

void load_registers(Register_Map& map, const std::string& path) {
    const doc::Document d = doc::Document::load(path);
    if (!d.exists()) return;
    if (!d.parsed()) {
        map.status = Result::fail(d.error());
        return;
    }
    const bool transmit = map.direction == Map_Direction::transmit;
    std::int32_t version = Current_TInfoCob_Version;
    pugi::xml_node parent = d.root();
    if (transmit) {
        version = TInfoCob_Version(d.root());
        const auto rows = TInfoCob_Rows(d.root(), version, path);
        if (!rows) {
            map.status = Result::fail(rows.message());
            return;
        }
        if (!rows.value()) return skip_unreadable_version(map, d, version);
        parent = rows.value();
    }
    // A version 1 map may carry a Version element without Index, which is no register row.
    const bool beside_version = transmit && version == 1;

    auto& frames = map.Lista_NMEA2000_Frame;
    constexpr const Map_Attribute_Rule& nr_pdo_rule = rule_of(Map_Attributes, attr::NrPdo);
    constexpr const Map_Attribute_Rule& pos_comp_rule = rule_of(Map_Attributes, attr::PosComp);
    constexpr const Map_Attribute_Rule& write_rule = rule_of(Map_Attributes, attr::Write_J1939);
    // The registers are gathered first and handed to their frames at the end, each frame's list
    // made to measure: growing 250 lists a register at a time costs a good part of a parse.
    struct Placed {
        std::size_t frame;
        TMod_Reg reg;
    };
    std::vector<Placed> placed;
    const auto hand_out = [&] {
        std::vector<std::size_t> counts(frames.size());
        for (const Placed& p : placed) ++counts[p.frame];
        for (std::size_t f = 0; f < frames.size(); ++f) frames[f].Lista_Mod_Reg.reserve(frames[f].Lista_Mod_Reg.size() + counts[f]);
        for (Placed& p : placed) frames[p.frame].Lista_Mod_Reg.push_back(std::move(p.reg));
    };
    int number = 1;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling(), ++number) {
        if (beside_version && is_version_element(n)) continue;
        Map_Row r(n, number, path);
        const char* nr_pdo = editor_text<attr::NrPdo>(r, Need::required);
        if (r.failed()) {
            map.status = r.result();
            hand_out();
            return;
        }
        // Checked before one is taken off: the lowest number has no predecessor.
        const std::int32_t nr = Text_To_Int_Def(nr_pdo, nr_pdo_rule.editor_not_a_number);
        const std::int32_t f = nr > 0 ? nr - 1 : -1;
        if (f < 0 || static_cast<std::size_t>(f) >= frames.size()) {
            const char* index = r.find<attr::Index>();
            map.skipped.push_back({number, nr_pdo, index != nullptr ? index : "", Skipped_Register::Reason::names_no_frame,
                                   path + ": row " + std::to_string(number) + ": NrPdo " + quoted(nr_pdo) +
                                       " names no frame (the frame table has " + std::to_string(frames.size()) +
                                       ")"});
            continue;
        }
        const char* index = editor_text<attr::Index>(r, Need::names_a_frame);
        const char* pos_comp = editor_text<attr::PosComp>(r, Need::names_a_frame);
        if (r.failed()) {
            map.status = r.result();
            hand_out();
            return;
        }
        std::int32_t p = Text_To_Int_Def(pos_comp, pos_comp_rule.editor_not_a_number);
        if (transmit && version == 1) p = Convert_PosComp_V1_to_V2(p);
        TMod_Reg& reg = placed.emplace_back(Placed{static_cast<std::size_t>(f), {}}).reg;
        reg.Ind_Mod = index;
        reg.HiPart = static_cast<int>(u32(p) >> Half_Shift);
        reg.LoPart = static_cast<int>(u32(p) & Low_Half);
        if (transmit) {
            const char* write = editor_text<attr::Write_J1939>(r, Need::required);
            reg.Write = write != nullptr ? Text_To_Int_Def(write, write_rule.editor_not_a_number) : write_rule.editor_missing;
        }
    }
    hand_out();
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
    if (transmit) {
        load_frames(map, table, Transmit_Frame_Rules);
    } else {
        load_frames(map, table, Receive_Frame_Rules);
    }
    if (map.status) load_registers(map, map_path);
    return map;
}

Expected<std::string> Register_Rows_Text(Map_Direction direction, const std::vector<Register_Row>& rows) {
    const bool transmit = direction == Map_Direction::transmit;
    pugi::xml_document doc;
    pugi::xml_node parent = doc::begin_document(doc, transmit ? element::TInfoCob : element::RInfoCob);
    if (transmit) {
        parent.append_child(element::Version)
            .append_attribute(attr::Index)
            .set_value(std::to_string(Current_TInfoCob_Version).c_str());
        parent = parent.append_child(element::Rows);
    }
    for (const Register_Row& row : rows) {
        const TMod_Reg& reg = row.reg;
        if (!storable(reg.HiPart) || !storable(reg.LoPart)) {
            return Expected<std::string>::fail(
                "frame " + std::to_string(row.NrPdo) + ", register " + reg.Ind_Mod + ": byte choices " +
                std::to_string(reg.HiPart) + " and " + std::to_string(reg.LoPart) + " cannot be stored (0 to " +
                std::to_string(Max_Byte_Choice) + ")");
        }
        const std::uint32_t pos_comp =
            (static_cast<std::uint32_t>(reg.HiPart) << Half_Shift) + static_cast<std::uint32_t>(reg.LoPart);
        doc::Fields fields = {{attr::Index, reg.Ind_Mod},
                              {attr::NrPdo, std::to_string(row.NrPdo)},
                              {attr::PosComp, std::to_string(static_cast<std::int32_t>(pos_comp))}};
        if (transmit) fields.emplace_back(attr::Write_J1939, std::to_string(reg.Write));
        doc::append_row(parent, fields);
    }
    return doc::to_text(doc);
}

Expected<std::string> Register_Map_Text(const Register_Map& map) {
    std::vector<Register_Row> rows;
    const auto& frames = map.Lista_NMEA2000_Frame;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (const TMod_Reg& reg : frames[f].Lista_Mod_Reg) rows.push_back({static_cast<int>(f + 1), reg});
    }
    return Register_Rows_Text(map.direction, rows);
}

Result Save_Register_Rows(const std::string& path, Map_Direction direction, const std::vector<Register_Row>& rows) {
    const Expected<std::string> text = Register_Rows_Text(direction, rows);
    if (!text) return Result::fail(path + ": not written: " + text.message());
    return write_file_atomic(path, text.value());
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
