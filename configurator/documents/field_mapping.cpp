/*
 * Turns a field's place in a message into the registers that carry it, or into a refusal.
 * Plan_Field does the arithmetic and stores text indexes and numbers, not sentences; the plan's
 * text methods word them later through the caller's Text_Of. The numbers are read by position, so
 * both sides must keep the same order.
 */
#include "field_mapping.h"

#include <algorithm>

#include "pgn_catalogue.h"

namespace fw {

namespace {

constexpr int No_Byte = 0;  // the register half takes nothing

Field_Plan refuse(int text, std::vector<int> numbers = {}) {
    Field_Plan plan;
    plan.refusal = text;
    plan.numbers = std::move(numbers);
    return plan;
}

}  // namespace

std::string Field_Plan::Refusal_Text(const Text_Of& text) const {
    const auto n = [this](std::size_t i) { return std::to_string(numbers.at(i)); };
    if (refusal == cat_text::Too_Wide) return text(refusal) + n(0) + text(cat_text::Bit_Count);
    if (refusal == cat_text::Outside_Bytes) {
        return text(refusal) + n(0) + text(cat_text::To) + n(1) + text(cat_text::Frame_Keeps) + n(2) + text(cat_text::To) +
               n(3);
    }
    return refused() ? text(refusal) : std::string();
}

std::string Field_Plan::Bits_Question(const std::string& field_name, const Text_Of& text) const {
    if (!bit_field || refused()) return {};
    return text(cat_text::The_Field) + field_name + text(cat_text::Is_Bits) + std::to_string(first_bit) + "-" +
           std::to_string(last_bit) + text(registers.size() > 1 ? cat_text::Of_Two_Registers : cat_text::Of_One_Register);
}

Field_Plan Plan_Field(const catalogue::Field& f, int first_byte, int num_byte, std::int32_t first_index,
                      Word_Order order) {
    if (!f.has_position()) return refuse(cat_text::No_Place);
    // Bytes are checked apart from bits because an unaligned field can touch one more: 30 bits
    // starting at bit 7 of a byte reach into a fifth.
    const int bytes = f.last_byte() - f.first_byte() + 1;
    if (f.bit_length > Max_Field_Bits || bytes > Max_Field_Bytes) {
        return refuse(cat_text::Too_Wide, {f.bit_length});
    }
    // The frame's bytes are the message's from first_byte on.
    const int first = f.first_byte() - first_byte + 1;
    const int last = f.last_byte() - first_byte + 1;
    if (first < 1 || last > num_byte) {
        return refuse(cat_text::Outside_Bytes,
                      {f.first_byte(), f.last_byte(), first_byte, first_byte + std::max(num_byte, 0) - 1});
    }
    // Words from the least significant: byte `first` in the low half of the first word.
    std::vector<TMod_Reg> words;
    for (int low = first; low <= last; low += 2) {
        TMod_Reg word;
        word.LoPart = low;
        word.HiPart = low + 1 <= last ? low + 1 : No_Byte;
        words.push_back(word);
    }
    // Reversing comes before numbering, so indexes still rise: frame bytes 3-6 make words 4/3 and
    // 6/5 (high/low), and high_word_first puts 6/5 at first_index.
    if (order == Word_Order::high_word_first) std::reverse(words.begin(), words.end());
    Field_Plan plan;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Summed as long long: a first_index of 2147483647 gives 2147483648 for the second
        // register instead of overflowing.
        words[i].Ind_Mod = std::to_string(static_cast<long long>(first_index) + static_cast<long long>(i));
        plan.registers.push_back(words[i]);
    }
    plan.bit_field = !f.byte_aligned();
    // Byte `first` is the lowest byte of the value, so only the offset within it counts:
    // bit_offset 12 with 6 bits gives bits 4-9.
    plan.first_bit = f.bit_offset % catalogue::Bits_Per_Byte;
    plan.last_bit = plan.first_bit + f.bit_length - 1;
    return plan;
}

}  // namespace fw
