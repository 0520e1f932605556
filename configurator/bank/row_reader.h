#pragma once
// Reading the attributes of one document row for the bank build. A full register map holds
// thousands of rows, read on every build: a search by name per value costs more than the parse
// itself, so each row's attributes are walked once and matched against names known when compiling.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "document.h"
#include "reading_rules.h"
#include "result.h"
#include "text_to_int.h"

namespace fw::bank {

// An attribute name as a template argument, NUL included.
template <std::size_t L>
struct Attribute_Name {
    consteval Attribute_Name(const char (&text)[L]) { std::copy_n(text, L, chars); }
    char chars[L];
};

// `name` equals `Wanted`, NUL included. The comparison stops at the first difference, so it never
// reads past the end of a shorter name.
template <Attribute_Name Wanted>
constexpr bool is_name(const char* name) {
    for (std::size_t k = 0; k < sizeof(Wanted.chars); ++k) {
        if (name[k] != Wanted.chars[k]) return false;
    }
    return true;
}

// One row's values of the attributes `Names`, asked for by name (checked when compiling), and the
// first required one found missing. As with a look-up by name, the first attribute of a name counts.
template <Attribute_Name... Names>
class RowReader {
public:
    static constexpr std::size_t Count = sizeof...(Names);

    RowReader(pugi::xml_node row, int number, const std::string& path) : row_(row), number_(number), path_(path) {
        // A parsed attribute always has a name, and past the last one name() gives "": testing
        // that saves a call into the library per attribute.
        for (pugi::xml_attribute a = row.first_attribute();; a = a.next_attribute()) {
            const char* name = a.name();
            if (*name == '\0') break;
            const std::size_t i = slot_of(name);
            if (i < Count && values_[i] == nullptr) values_[i] = a.value();
        }
    }

    // The value's text, or nullptr when the row does not have the attribute.
    template <Attribute_Name Name>
    const char* find() const {
        return values_[index_of<Name>()];
    }
    template <Attribute_Name Name>
    const char* required() {
        if (find<Name>() == nullptr) missing<Name>();
        return find<Name>();
    }
    template <Attribute_Name Name>
    void missing() {
        if (!error_) error_ = doc::Row(row_, number_, path_, nullptr).missing_message(Name.chars);
    }
    bool failed() const { return error_.has_value(); }
    Result result() const { return error_ ? Result::fail(*error_) : Result::ok(); }

private:
    template <Attribute_Name Name>
    static constexpr std::size_t index_of() {
        constexpr std::size_t index = [] {
            std::size_t i = 0;
            (void)((is_name<Names>(Name.chars) || (++i, false)) || ...);
            return i;
        }();
        static_assert(index < Count, "the reader was not made for this attribute");
        return index;
    }

    // The position of the name in `Names`, or Count when it is not wanted.
    static std::size_t slot_of(const char* name) {
        std::size_t i = 0;
        (void)((is_name<Names>(name) || (++i, false)) || ...);
        return i;
    }

    pugi::xml_node row_;
    int number_;
    const std::string& path_;
    std::array<const char*, Count> values_{};
    std::optional<std::string> error_;
};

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
