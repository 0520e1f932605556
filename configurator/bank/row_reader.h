#pragma once
// The bank builder's reading of one document row: the values of the row reader (row_attributes.h)
// taken by the builder's rules of reading_rules.h.
#include <cstdint>

#include "reading_rules.h"
#include "row_attributes.h"
#include "text_to_int.h"

namespace fw::bank {

using doc::Attribute_Name;
using doc::Row_Reader;

// A value's number; `absent` when the row does not have it, `fallback` when it is not a number.
inline std::int32_t number_of(const char* value, std::int32_t fallback, std::int32_t absent) {
    return value != nullptr ? Text_To_Int_Def(value, fallback) : absent;
}
inline std::int32_t number_of(const char* value, std::int32_t fallback) { return number_of(value, fallback, fallback); }

// The text of attribute `Name` by the builder's rule for it in the document's table `Rules`
// (reading_rules.h): a required attribute that is missing is recorded as the row's fault, and so is
// a conditionally required one (multi-packet, naming a frame) when `condition` holds.
template <const auto& Rules, Attribute_Name Name, class Reader>
const char* builder_text(Reader& r, bool condition = false) {
    constexpr Need need = rule_of(Rules, Name.chars).builder;
    static_assert(need != Need::not_read && need != Need::unless_transport, "the builder does not read this attribute");
    const char* text = r.template find<Name>();
    if (text == nullptr) {
        if (need == Need::required || ((need == Need::multi_packet || need == Need::names_a_frame) && condition)) {
            r.template missing<Name>();
        }
    }
    return text;
}

// Its number: the rule's default when missing, the rule's fallback when not a number.
template <const auto& Rules, Attribute_Name Name, class Reader>
std::int32_t builder_number(Reader& r, bool condition = false) {
    constexpr const auto& rule = rule_of(Rules, Name.chars);
    return number_of(builder_text<Rules, Name>(r, condition), rule.builder_not_a_number, rule.builder_missing);
}

// Whether the flag is set, by the builder's flag rule.
template <const auto& Rules, Attribute_Name Name, class Reader>
bool builder_flag(Reader& r) {
    return Builder_Rules::flag(builder_text<Rules, Name>(r));
}

}  // namespace fw::bank
