/*
 * Builds property-list trees in memory and turns them into indented XML text. Scalars become text
 * as soon as their node is made, so numeric rounding happens at creation and not at output.
 * Containers own their children by value in one entry list, and document() writes the header and
 * then walks the tree through writeTo, one tab deeper per level.
 */
#include "data/PlistWriter.h"
#include <cmath>
#include <cstdio>

namespace contentgen::plist {

namespace {
// Quotes stay as they are, because the result only goes between tags and not into attributes.
void escapeInto(std::string& out, const std::string& s) {
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}
void indent(std::string& out, int depth) { out.append(static_cast<size_t>(depth), '\t'); }
} // namespace

// With 2 decimals, 12.5 prints as "12.50" and becomes "12.5", while 3 goes from "3.00" through
// "3." to "3".
std::string formatReal(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Only digits after a point may be cut; with 0 decimals, 100 prints without one and must keep
    // its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value such as -0.001 at 2 decimals prints "-0.00" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}

Node Node::string(std::string s) {
    Node n(Kind::String);
    n.scalar_ = std::move(s);
    return n;
}
Node Node::integer(long long v) {
    Node n(Kind::Integer);
    n.scalar_ = std::to_string(v);
    return n;
}
Node Node::real(double v, int decimals) {
    Node n(Kind::Real);
    n.scalar_ = formatReal(v, decimals);
    return n;
}
Node Node::boolean(bool b) {
    Node n(Kind::Bool);
    n.scalar_ = b ? "true" : "false";
    return n;
}

// A repeated key keeps its first position and only its value changes. The returned reference
// points into the entry vector, so adding another entry to this node can invalidate it.
Node& Node::set(const std::string& key, Node value) {
    for (auto& e : entries_)
        if (e.first == key) {
            e.second = std::move(value);
            return e.second;
        }
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
}

Node& Node::push(Node value) {
    entries_.emplace_back(std::string(), std::move(value));
    return entries_.back().second;
}

void Node::writeTo(std::string& out, int depth) const {
    switch (kind_) {
    case Kind::Dict:
        if (entries_.empty()) {
            indent(out, depth);
            out += "<dict/>\n";
            return;
        }
        indent(out, depth);
        out += "<dict>\n";
        // Entries are written in insertion order, with no sorting.
        for (const auto& [key, value] : entries_) {
            indent(out, depth + 1);
            out += "<key>";
            escapeInto(out, key);
            out += "</key>\n";
            value.writeTo(out, depth + 1);
        }
        indent(out, depth);
        out += "</dict>\n";
        return;
    case Kind::Array:
        if (entries_.empty()) {
            indent(out, depth);
            out += "<array/>\n";
            return;
        }
        indent(out, depth);
        out += "<array>\n";
        for (const auto& e : entries_) e.second.writeTo(out, depth + 1);
        indent(out, depth);
        out += "</array>\n";
        return;
    case Kind::String:
        indent(out, depth);
        out += "<string>";
        escapeInto(out, scalar_);
        out += "</string>\n";
        return;
    case Kind::Integer:
        indent(out, depth);
        out += "<integer>" + scalar_ + "</integer>\n";
        return;
    case Kind::Real:
        indent(out, depth);
        out += "<real>" + scalar_ + "</real>\n";
        return;
    case Kind::Bool:
        indent(out, depth);
        out += "<" + scalar_ + "/>\n";
        return;
    }
}

std::string Node::document() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\">\n";
    writeTo(out, 0);
    out += "</plist>\n";
    return out;
}

} // namespace contentgen::plist
