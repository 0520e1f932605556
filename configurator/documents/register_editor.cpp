/*
 * Keeps one register map, a list of frames that each own a list of registers, and answers a dialog
 * that speaks in list positions. Load replaces the whole map; the commands then check the
 * position, look for a refusal and only then change a list, so a refused command leaves the map as
 * it was. A running total of registers is counted at Load and kept in step by the commands that
 * add or delete, because the capacity checks rely on it. Mapping a catalogue field takes two
 * calls: Plan_Map_Field works out and checks the registers without changing anything, Map_Field
 * appends them.
 */
#include "register_editor.h"

#include <cstddef>

#include "pgn_catalogue.h"

namespace fw {

namespace {

// Row numbers listed in the notice of rows not shown; more are summed up by "...".
constexpr std::size_t Rows_Listed = 20;

// A negative position would become a huge index here, so callers rule it out first.
std::size_t at(int position) { return static_cast<std::size_t>(position); }

// "1, 3, 4" for the rows passed over for this reason.
std::string row_numbers(const std::vector<Skipped_Register>& skipped, Skipped_Register::Reason reason) {
    std::string list;
    std::size_t listed = 0;
    for (const Skipped_Register& s : skipped) {
        if (s.reason != reason) continue;
        // Reached only when one more matching row turns up: exactly 20 rows are listed in full,
        // the 21st becomes "...".
        if (listed == Rows_Listed) return list + ", ...";
        if (listed++ > 0) list += ", ";
        list += std::to_string(s.row);
    }
    return list;
}

std::string part_text(int byte, const Editor_Texts& t, const Text_Of& text) {
    return byte == 0 ? text(t.None) : text(t.Byte) + std::to_string(byte);
}

}  // namespace

const Editor_Texts& Editor_Texts_Of(Map_Direction direction) {
    return direction == Map_Direction::transmit ? Transmit_Editor_Texts : Receive_Editor_Texts;
}

Register_Map_Editor::Register_Map_Editor(Map_Direction direction) { map_.direction = direction; }

void Register_Map_Editor::Load(const std::string& frame_table_path, const std::string& map_path) {
    map_ = Load_Register_Map(map_.direction, frame_table_path, map_path);
    // The total must be taken again from the new lists, or the capacity checks would go on using
    // the previous map's count.
    Count_Registers();
}

std::string Register_Map_Editor::Load_Fault() const { return map_.status ? std::string() : map_.status.message(); }

std::string Register_Map_Editor::Rows_Not_Shown(const Text_Of& text) const {
    if (map_.skipped.empty()) return {};
    const Editor_Texts& t = Texts();
    std::string notice = std::to_string(map_.skipped.size()) + text(t.Rows_Not_Shown);
    const std::string no_frame = row_numbers(map_.skipped, Skipped_Register::Reason::names_no_frame);
    const std::string version = row_numbers(map_.skipped, Skipped_Register::Reason::unreadable_version);
    const auto add_reason = [&](int reason_text, const std::string& rows) {
        // The receive texts hold No_Text for the version reason, which is no language text to look
        // up, so that line is left out there.
        if (rows.empty() || reason_text == No_Text) return;
        notice += '\n';
        notice += text(reason_text);
        notice += rows;
    };
    add_reason(t.Names_No_Frame, no_frame);
    add_reason(t.Unreadable_Version, version);
    return notice;
}

std::string Register_Map_Editor::Save_Question(const Text_Of& text) const {
    const Editor_Texts& t = Texts();
    // A load that stopped early takes precedence over skipped rows: when both apply, only this
    // question is asked.
    if (!map_.status) return text(t.Ask_Incomplete);
    if (!map_.skipped.empty()) return std::to_string(map_.skipped.size()) + text(t.Ask_Drop_Rows);
    return {};
}

bool Register_Map_Editor::Is_Register(int frame, int reg) const {
    // The order matters: the frame's list may be indexed only once the frame is known to exist,
    // and reg converted only once it is not negative.
    return Is_Frame(frame) && reg >= 0 && at(reg) < map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg.size();
}

const TMod_Reg* Register_Map_Editor::Register(int frame, int reg) const {
    // The pointer leads into the frame's vector, so adding or deleting registers there, or loading
    // again, can leave it dangling.
    return Is_Register(frame, reg) ? &map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg[at(reg)] : nullptr;
}

int Register_Map_Editor::Num_Byte(int frame) const {
    if (!Is_Frame(frame)) return 0;
    const int n = map_.Lista_NMEA2000_Frame[at(frame)].Num_Byte;
    // Byte_Items reserves n + 1 items, so a negative count must not get through.
    return n < 0 ? 0 : n;
}

std::string Register_Map_Editor::Capacity_Line(const Text_Of& text) const {
    const Editor_Texts& t = Texts();
    return text(t.Registers_Used) + std::to_string(registers_used_) + text(t.Of) + std::to_string(Register_Capacity);
}

std::vector<std::string> Register_Map_Editor::Frame_Lines() const {
    const bool transmit = map_.direction == Map_Direction::transmit;
    std::vector<std::string> lines;
    lines.reserve(map_.Lista_NMEA2000_Frame.size());
    for (const TNMEA2000_Frame& f : map_.Lista_NMEA2000_Frame) {
        // A line's position is the frame number the other methods take, so no frame may be left
        // out or reordered here.
        lines.push_back((transmit ? f.Priority + "\t" : std::string()) + f.PGN + "\t" + f.Source_Address);
    }
    return lines;
}

std::vector<std::string> Register_Map_Editor::Register_Lines(int frame, const Text_Of& text) const {
    std::vector<std::string> lines;
    if (!Is_Frame(frame)) return lines;
    const Editor_Texts& t = Texts();
    for (const TMod_Reg& r : map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg) {
        lines.push_back(r.Ind_Mod + "; " + part_text(r.HiPart, t, text) + "; " + part_text(r.LoPart, t, text) + ";");
    }
    return lines;
}

std::vector<Byte_Item> Register_Map_Editor::Byte_Items(int frame, const Text_Of& text) const {
    const Editor_Texts& t = Texts();
    const int n = Num_Byte(frame);
    std::vector<Byte_Item> items;
    items.reserve(at(n) + 1);
    items.push_back({text(t.None), 0});
    const std::string byte = text(t.Byte);
    const catalogue::Definition* d = Definition_Of(frame);
    for (int k = 1; k <= n; ++k) {
        std::string item = byte + std::to_string(k);
        // With First_Byte 9, the frame's byte 3 is looked up as byte 11 of the message.
        if (d != nullptr) {
            // The frame's byte k is the message's byte First_Byte + k - 1.
            const std::string fields = Byte_Fields_Text(*d, map_.Lista_NMEA2000_Frame[at(frame)].First_Byte + k - 1, text);
            if (!fields.empty()) item.append(": ").append(fields);
        }
        items.push_back({std::move(item), k});
    }
    return items;
}

// The item keeps the byte unchanged, so the dialog can show it, but Refusal turns it down if it is
// passed back for that frame.
Byte_Item Register_Map_Editor::Byte_Beyond(int byte, int frame, const Text_Of& text) const {
    const Editor_Texts& t = Texts();
    return {part_text(byte, t, text) + text(t.Frame_Has) + std::to_string(Num_Byte(frame)) + text(t.Frame_Has_End),
            byte};
}

bool Register_Map_Editor::Check_Mod_Reg_in_Use(std::int32_t ind_MR, int app_ind_J1939, int app_ind_MR) const {
    // The fw:: is needed: the member of the same name hides the free function.
    return fw::Check_Mod_Reg_in_Use(map_.Lista_NMEA2000_Frame, ind_MR, app_ind_J1939, app_ind_MR);
}

std::optional<int> Register_Map_Editor::Refusal(int frame, int reg, const TMod_Reg& fields) const {
    const Editor_Texts& t = Texts();
    const std::optional<std::int32_t> index = Register_Index(fields.Ind_Mod);
    // The range comes first because the check for use needs a number; only the first reason found
    // is reported.
    if (!index) return t.index.range;
    if (Check_Mod_Reg_in_Use(*index, frame, reg)) return t.index.used;
    // A choice the frame does not have would point the device at another frame's bytes.
    const int n = Num_Byte(frame);
    for (int choice : {fields.HiPart, fields.LoPart}) {
        // 0 (none) passes even for a frame without bytes; with n = 8, choices 0 to 8 pass and 9 is
        // refused.
        if (choice < 0 || choice > n) return t.Byte_Refused;
    }
    return std::nullopt;
}

Edit_Result Register_Map_Editor::Add_Mod_Reg(int frame, const TMod_Reg& fields) {
    if (!Is_Frame(frame)) return {Edit::not_selected};
    if (registers_used_ >= Register_Capacity) return {Edit::refused, Texts().Capacity_Refused};
    // A new register has no position yet, hence -1: there is no entry of its own to leave out of
    // the check for use.
    if (const auto refused = Refusal(frame, -1, fields)) return {Edit::refused, *refused};
    TMod_Reg reg = fields;
    // A receive register is stored with Write 0 whatever the fields carry.
    if (map_.direction == Map_Direction::receive) reg.Write = 0;
    map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg.push_back(std::move(reg));
    ++registers_used_;
    return {Edit::done};
}

Edit_Result Register_Map_Editor::Modify_Mod_Reg(int frame, int reg, const TMod_Reg& fields) {
    if (!Is_Register(frame, reg)) return {Edit::not_selected};
    // Passing the register's own position lets it keep its index. Capacity is not checked, as the
    // count stays the same.
    if (const auto refused = Refusal(frame, reg, fields)) return {Edit::refused, *refused};
    TMod_Reg& target = map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg[at(reg)];
    target = fields;
    if (map_.direction == Map_Direction::receive) target.Write = 0;
    return {Edit::done};
}

Edit_Result Register_Map_Editor::Delete_Mod_Reg(int frame, int reg) {
    if (!Is_Register(frame, reg)) return {Edit::not_selected};
    auto& regs = map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg;
    // Later registers of the frame move down one position, so positions held by the caller after
    // reg no longer match.
    regs.erase(regs.begin() + reg);
    --registers_used_;
    return {Edit::done};
}

Edit_Result Register_Map_Editor::Copy_Mod_Reg(int frame, int reg) {
    const TMod_Reg* r = Register(frame, reg);
    if (r == nullptr) return {Edit::not_selected};
    // Values are copied, not a pointer, so deleting or changing the source register does not
    // affect a later paste.
    ACopy_Ind_Mod = r->Ind_Mod;
    ACopy_HiPort = r->HiPart;
    ACopy_LoPort = r->LoPart;
    ACopy_Write = r->Write;
    return {Edit::done};
}

const catalogue::Definition* Register_Map_Editor::Definition_Of(int frame) const {
    // The editor only borrows the catalogue, which must outlive its use here.
    if (catalogue_ == nullptr || !Is_Frame(frame)) return nullptr;
    const auto pgn = Catalogue_Pgn(map_.Lista_NMEA2000_Frame[at(frame)].PGN);
    return pgn ? catalogue_->First(*pgn) : nullptr;
}

Field_Plan Register_Map_Editor::Plan_Map_Field(int frame, int field, const std::string& first_index,
                                               Word_Order order) const {
    Field_Plan refused;
    const catalogue::Definition* d = Definition_Of(frame);
    if (d == nullptr || field < 0 || at(field) >= d->fields.size()) {
        refused.refusal = cat_text::Frame_Not_Known;
        return refused;
    }
    const std::optional<std::int32_t> index = Register_Index(first_index);
    if (!index) {
        refused.refusal = Texts().index.range;
        return refused;
    }
    const TNMEA2000_Frame& f = map_.Lista_NMEA2000_Frame[at(frame)];
    Field_Plan plan = Plan_Field(d->fields[at(field)], f.First_Byte, Num_Byte(frame), *index, order);
    if (plan.refused()) return plan;
    // Puts back the text as typed; front() needs a plan that was not refused to hold at least one
    // register.
    plan.registers.front().Ind_Mod = first_index;
    // Every index the field takes must be free: two registers from 40 need 40 and 41. Starting at
    // Max_Register_Index, the second falls out of range and the whole plan is refused.
    for (std::size_t i = 0; i < plan.registers.size(); ++i) {
        const std::int32_t value = *index + static_cast<std::int32_t>(i);
        if (value > Max_Register_Index) refused.refusal = Texts().index.range;
        else if (Check_Mod_Reg_in_Use(value, -1, -1)) refused.refusal = Texts().index.used;
        if (refused.refused()) return refused;
    }
    // At a capacity of 4096 with 4095 used, a field of one register still fits, while one of two
    // would make 4097 and is refused.
    if (registers_used_ + static_cast<int>(plan.registers.size()) > Register_Capacity) {
        refused.refusal = Texts().Capacity_Refused;
        return refused;
    }
    return plan;
}

// Index, bytes and capacity are not checked again, so the plan must have been made for this same
// frame, with no change to the map in between.
Edit_Result Register_Map_Editor::Map_Field(int frame, const Field_Plan& plan) {
    if (!Is_Frame(frame)) return {Edit::not_selected};
    if (plan.refused()) return {Edit::refused, plan.refusal};
    auto& regs = map_.Lista_NMEA2000_Frame[at(frame)].Lista_Mod_Reg;
    for (TMod_Reg reg : plan.registers) {
        if (map_.direction == Map_Direction::receive) reg.Write = 0;
        regs.push_back(std::move(reg));
        ++registers_used_;
    }
    return {Edit::done};
}

// The values fill the register by position; swapping the two bytes would still compile.
TMod_Reg Register_Map_Editor::Paste_Mod_Reg() const { return {ACopy_Ind_Mod, ACopy_HiPort, ACopy_LoPort, ACopy_Write}; }

void Register_Map_Editor::Count_Registers() {
    registers_used_ = 0;
    for (const TNMEA2000_Frame& f : map_.Lista_NMEA2000_Frame) registers_used_ += static_cast<int>(f.Lista_Mod_Reg.size());
}

}  // namespace fw
