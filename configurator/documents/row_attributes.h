#pragma once
// Reading the attributes of one document row when a document holds thousands of rows (a full
// register map): a search by name per value costs more than the parse itself, so each row's
// attributes are walked once and matched against names known when compiling. The bank builder and
// the register map editors read map rows this way.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "document.h"
#include "result.h"

namespace fw::doc {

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
class Row_Reader {
public:
    static constexpr std::size_t Count = sizeof...(Names);

    Row_Reader(pugi::xml_node row, int number, const std::string& path) : row_(row), number_(number), path_(path) {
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

}  // namespace fw::doc
