#pragma once
// The shape every configuration document shares: a root element followed by the comment
// "SW_VERSION = 1.000", no declaration, no indentation, UTF-8; parameter documents hold one child
// element per value, row documents one child per table row with the fields as attributes.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "result.h"

namespace fw::doc {

inline constexpr const char* document_comment = "SW_VERSION = 1.000";
inline constexpr const char* row_element = "row";

// Names and values in the order they are written.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Starts a document in memory: the root element, then the document comment. Returns the root.
pugi::xml_node begin_document(pugi::xml_document& doc, const char* root_name);
// Appends one `row` element with its attributes in order.
pugi::xml_node append_row(pugi::xml_node parent, const Fields& attributes);
// Serialises the document exactly as the configurator writes it (raw, no declaration).
std::string to_text(const pugi::xml_document& doc);
// Replaces the file whole; on failure the previous file stays and the message says why.
Result save(const pugi::xml_document& doc, const std::string& path);

Result write_parameters(const std::string& path, const char* root_name, const Fields& parameters);
Result write_rows(const std::string& path, const char* root_name, const std::vector<Fields>& rows);

class Row;

// A document read from disk. A missing file is not an error: it is a document with nothing in it.
class Document {
public:
    static Document load(const std::string& path);
    static Document parse(std::string_view text, const std::string& path_for_messages);

    bool exists() const { return exists_; }
    bool parsed() const { return error_.empty(); }
    // "<path>: line N: <reason>" when the file is not well-formed XML.
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The first element at the top level (a declaration or comment before it is passed over).
    pugi::xml_node root() const;
    // Text of the root's child element of that name; nullopt when the element is missing.
    std::optional<std::string> parameter(const char* name) const;
    // Every child node of the root, in order, numbered from 1.
    std::vector<Row> rows() const;
    std::vector<Row> rows_of(pugi::xml_node parent) const;
    // One child node of the root as row `number` (for a reader that walks the nodes itself).
    Row row(pugi::xml_node node, int number) const;

private:
    Document() = default;
    std::string path_;
    bool exists_ = false;
    std::string error_;
    std::shared_ptr<pugi::xml_document> doc_;
};

class Row {
public:
    // A row keeps its document alive, so rows may outlive the Document they came from.
    Row(pugi::xml_node node, int number, std::string path, std::shared_ptr<const pugi::xml_document> owner)
        : node_(node), number_(number), path_(std::move(path)), owner_(std::move(owner)) {}

    int number() const { return number_; }
    pugi::xml_node node() const { return node_; }
    std::optional<std::string> attribute(const char* name) const;
    std::string attribute_or(const char* name, const std::string& fallback) const;
    // A required attribute, or a message naming the file, the row number and the attribute.
    Expected<std::string> required(const char* name) const;
    std::string missing_message(const char* name) const;

private:
    pugi::xml_node node_;
    int number_;
    std::string path_;
    std::shared_ptr<const pugi::xml_document> owner_;
};

}  // namespace fw::doc
