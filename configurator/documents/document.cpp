#include "document.h"

#include <algorithm>
#include <sstream>

#include "file_io.h"

namespace fw::doc {

pugi::xml_node begin_document(pugi::xml_document& doc, const char* root_name) {
    doc.reset();
    pugi::xml_node root = doc.append_child(root_name);
    doc.append_child(pugi::node_comment).set_value(document_comment);
    return root;
}

pugi::xml_node append_row(pugi::xml_node parent, const Fields& attributes) {
    pugi::xml_node row = parent.append_child(row_element);
    for (const auto& [name, value] : attributes) {
        row.append_attribute(name.c_str()).set_value(value.c_str());
    }
    return row;
}

std::string to_text(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

Result save(const pugi::xml_document& doc, const std::string& path) {
    return write_file_atomic(path, to_text(doc));
}

Result write_parameters(const std::string& path, const char* root_name, const Fields& parameters) {
    pugi::xml_document doc;
    pugi::xml_node root = begin_document(doc, root_name);
    for (const auto& [name, value] : parameters) {
        root.append_child(name.c_str()).text().set(value.c_str());
    }
    return save(doc, path);
}

Result write_rows(const std::string& path, const char* root_name, const std::vector<Fields>& rows) {
    pugi::xml_document doc;
    pugi::xml_node root = begin_document(doc, root_name);
    for (const Fields& row : rows) append_row(root, row);
    return save(doc, path);
}

namespace {

int line_of_offset(std::string_view text, std::ptrdiff_t offset) {
    const auto end = text.begin() + std::clamp<std::ptrdiff_t>(offset, 0, static_cast<std::ptrdiff_t>(text.size()));
    return 1 + static_cast<int>(std::count(text.begin(), end, '\n'));
}

}  // namespace

Document Document::parse(std::string_view text, const std::string& path_for_messages) {
    Document d;
    d.path_ = path_for_messages;
    d.exists_ = true;
    d.doc_ = std::make_shared<pugi::xml_document>();
    // Whitespace-only text between elements is dropped by the default parse options.
    const pugi::xml_parse_result r = d.doc_->load_buffer(text.data(), text.size());
    if (!r) {
        d.error_ = path_for_messages + ": line " + std::to_string(line_of_offset(text, r.offset)) + ": " +
                   r.description();
    }
    return d;
}

Document Document::load(const std::string& path) {
    Document d;
    d.path_ = path;
    if (Result kind = check_regular_file(path); !kind) {
        if (!path_exists(path)) return d;
        // A folder of the document's name is no document, and no missing one either: saying so
        // beats showing an empty table that a later save could not write anyway.
        d.exists_ = true;
        d.error_ = kind.message();
        return d;
    }
    // pugixml reads the file straight into the buffer it parses in place: a full register map is
    // read on every build, and a copy of it would cost as much as a good part of the parse.
    d.doc_ = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = d.doc_->load_file(utf8_path(path).c_str());
    d.exists_ = true;
    if (r) return d;
    // The text again, for the system's reason or the line of the fault; only on this rare path.
    auto bytes = read_file(path);
    if (!bytes) {
        d.error_ = bytes.message();
        return d;
    }
    return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), path);
}

pugi::xml_node Document::root() const {
    if (!doc_) return {};
    // A hand-edited file may start with a declaration or comment; the first element is the root,
    // so such a file is read whole and a later save cannot wipe it.
    for (pugi::xml_node n = doc_->first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element) return n;
    }
    return {};
}

std::optional<std::string> Document::parameter(const char* name) const {
    const pugi::xml_node element = root().child(name);
    if (!element) return std::nullopt;
    return std::string(element.text().get());
}

std::vector<Row> Document::rows_of(pugi::xml_node parent) const {
    std::vector<Row> rows;
    int number = 1;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        rows.emplace_back(n, number++, path_, doc_);
    }
    return rows;
}

std::vector<Row> Document::rows() const { return rows_of(root()); }

Row Document::row(pugi::xml_node node, int number) const { return Row(node, number, path_, doc_); }

std::optional<std::string> Row::attribute(const char* name) const {
    const pugi::xml_attribute a = node_.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::string Row::attribute_or(const char* name, const std::string& fallback) const {
    auto value = attribute(name);
    return value ? *value : fallback;
}

std::string Row::missing_message(const char* name) const {
    return path_ + ": row " + std::to_string(number_) + ": the attribute \"" + name + "\" is missing";
}

Expected<std::string> Row::required(const char* name) const {
    auto value = attribute(name);
    if (!value) return Expected<std::string>::fail(missing_message(name));
    return *value;
}

}  // namespace fw::doc
