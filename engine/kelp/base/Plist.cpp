// Property lists through pugixml. Reading keeps whitespace-only text of
// <string> and <key> (parse_ws_pcdata_single) so "   " survives a round trip,
// and caps nesting depth so a hostile file cannot exhaust the stack.
#include "kelp/base/Plist.h"

#include "kelp/base/Log.h"
#include "kelp/base/NumberText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace kelp::plist {
namespace {

// Converts between property-list XML and Value trees through a pugixml document. Reading starts in
// parse, which finds the first element under the root and hands it to readValue; that function and
// readDict call each other down the tree, passing the depth and the source name used in log lines.
// Writing runs the other way: write builds the document frame, writeValue appends one element per
// value, and the saved text gets a last pass for carriage returns. A null Value stands for
// something that could not be read, and the writer leaves nulls out. No state is kept between
// calls.
constexpr int kMaxDepth = 256;

// Joins the direct text and CDATA children, since one string may be split into several nodes:
// a<![CDATA[b]]>c gives "abc". Child elements are passed over, and an element without children
// gives an empty string.
std::string textOf(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Takes both the standard alphabet and the URL one, so '-' equals '+' and '_' equals '/'. The
// result is 0 to 63, or -1 for any other character.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

Data base64Decode(const std::string& text, const std::string& source) {
    Data out;
    unsigned buffer = 0;
    int bits = 0;
    bool bad = false;
    for (unsigned char c : text) {
        if (c == '=') break;
        int v = base64Value(c);
        if (v < 0) {
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') bad = true;
            continue;
        }
        // Old high bits may fall off the unsigned buffer, because only the low bits counted by
        // `bits` are still needed. With "TWE=", T and W (19, 22) make 1238 in 12 bits; shifting
        // out 4 gives 77, 'M'. E then completes 97, 'a', and the 2 bits left over are dropped.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
        }
    }
    if (bad) log("plist %s: <data> holds characters outside base64; skipped them", source.c_str());
    return out;
}

std::string base64Encode(const Data& data) {
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for data shorter than two bytes.
    // Empty data matches neither tail case below and gives an empty string.
    for (; i + 2 < data.size(); i += 3) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == data.size()) {
        // One byte left over fills two characters, the second padded with zero bits: 77 gives 19
        // and 16, so "TQ==".
        unsigned v = data[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

Value readInteger(const std::string& raw, const std::string& source) {
    std::string t = trimmed(raw);
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look out of range.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(t.c_str(), &end, 10);
    bool whole = !t.empty() && end && *end == '\0';
    if (whole && errno != ERANGE && v >= INT_MIN && v <= INT_MAX) return Value(static_cast<int>(v));
    // Too large for an int, or written like a real: keep the number rather
    // than clamp it away.
    char* dend = nullptr;
    // "3000000000" and "1.5" both end up here and become doubles. "12abc" fails this too and falls
    // through to its leading digits, 12; empty text gives 0.
    double d = std::strtod(t.c_str(), &dend);
    if (!t.empty() && dend && *dend == '\0') return Value(d);
    long long lead = std::strtoll(t.c_str(), nullptr, 10);
    int value = lead > INT_MAX ? INT_MAX : lead < INT_MIN ? INT_MIN : static_cast<int>(lead);
    log("plist %s: <integer> \"%s\" is not a number; read as %d", source.c_str(), t.c_str(), value);
    return Value(value);
}

Value readValue(const pugi::xml_node& node, const std::string& source, int depth);

Value readDict(const pugi::xml_node& node, const std::string& source, int depth) {
    ValueMap map;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::string(c.name()) != "key") {
            log("plist %s: <%s> where a <key> belongs in <dict>; skipped", source.c_str(), c.name());
            continue;
        }
        std::string key = textOf(c);
        pugi::xml_node v = c.next_sibling();
        while (v && v.type() != pugi::node_element) v = v.next_sibling();
        // The loop has not moved past the first key yet, so in <key>a</key><key>b</key><true/>
        // only a is lost and b still gets its value.
        if (!v || std::string(v.name()) == "key") {
            log("plist %s: key \"%s\" has no value; skipped", source.c_str(), key.c_str());
            continue;
        }
        // A repeated key overwrites the earlier value. A value that reads as null still gets an
        // entry here, unlike in arrays.
        map[key] = readValue(v, source, depth + 1);
        // Steps over the value just read; otherwise the next turn would report it as an element
        // standing where a key belongs.
        c = v;
    }
    return Value(std::move(map));
}

Value readValue(const pugi::xml_node& node, const std::string& source, int depth) {
    // The top value has depth 0, so depth 256 is still read and 257 is not. The check comes before
    // any descent, which bounds the recursion through readDict as well.
    if (depth > kMaxDepth) {
        log("plist %s: nested deeper than %d levels; cut off", source.c_str(), kMaxDepth);
        return Value();
    }
    std::string name = node.name();
    if (name == "dict") return readDict(node, source, depth);
    if (name == "array") {
        ValueVector vec;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            Value v = readValue(c, source, depth + 1);
            // Unreadable elements are dropped, so the ones after them move down an index.
            if (!v.isNull()) vec.push_back(std::move(v));
        }
        return Value(std::move(vec));
    }
    if (name == "string" || name == "date") return Value(textOf(node));
    if (name == "integer") return readInteger(textOf(node), source);
    // No end pointer is checked: text after the number is ignored, and text that is no number
    // reads as 0.
    if (name == "real") return Value(std::strtod(trimmed(textOf(node)).c_str(), nullptr));
    if (name == "true") return Value(true);
    if (name == "false") return Value(false);
    if (name == "data") return Value(base64Decode(textOf(node), source));
    log("plist %s: unknown element <%s>; skipped", source.c_str(), name.c_str());
    return Value();
}

void writeValue(pugi::xml_node parent, const Value& v);

std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    // strtod understands these words, so non-finite values survive being read back through <real>.
    if (std::isinf(d)) return d > 0 ? "+infinity" : "-infinity";
    return shortestText(d);
}

void writeValue(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
    case Value::Type::NONE: break; // property lists have no null
    case Value::Type::BOOLEAN: parent.append_child(v.asBool() ? "true" : "false"); break;
    case Value::Type::INTEGER: parent.append_child("integer").text().set(std::to_string(v.asInt()).c_str()); break;
    case Value::Type::FLOAT: {
        // Shortest text of the float itself, so it reads back as the same float.
        float f = v.asFloat();
        // Widening first would lengthen the text: 0.1f gives "0.1" as a float but
        // "0.10000000149011612" as a double.
        std::string t;
        if (std::isfinite(f)) {
            t = shortestText(f);
        } else {
            t = realText(f);
        }
        parent.append_child("real").text().set(t.c_str());
        break;
    }
    case Value::Type::DOUBLE: parent.append_child("real").text().set(realText(v.asDouble()).c_str()); break;
    case Value::Type::STRING: {
        pugi::xml_node s = parent.append_child("string");
        const std::string text = v.asString();
        if (!text.empty()) s.append_child(pugi::node_pcdata).set_value(text.c_str());
        break;
    }
    case Value::Type::DATA: parent.append_child("data").text().set(base64Encode(v.asData()).c_str()); break;
    case Value::Type::VECTOR: {
        pugi::xml_node a = parent.append_child("array");
        for (const Value& e : v.asValueVector()) writeValue(a, e);
        break;
    }
    case Value::Type::MAP: {
        pugi::xml_node d = parent.append_child("dict");
        // Sorted keys: the same map always writes the same bytes.
        std::vector<const std::pair<const std::string, Value>*> entries;
        for (const auto& e : v.asValueMap()) {
            // A null writes no element, so its key would stand alone and readDict would take the
            // next key for a missing value. The list points into the map, which must not change
            // until the loop below ends.
            if (!e.second.isNull()) entries.push_back(&e);
        }
        std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
        for (const auto* e : entries) {
            pugi::xml_node k = d.append_child("key");
            if (!e->first.empty()) k.append_child(pugi::node_pcdata).set_value(e->first.c_str());
            writeValue(d, e->second);
        }
        break;
    }
    }
}

} // namespace

Value parse(const std::string& xml, const std::string& source) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    // After an error pugixml may leave the part it had parsed in doc; that part is not used.
    if (!result) {
        log("plist %s: malformed XML (%s at offset %ld); read as an empty dictionary", source.c_str(),
            result.description(), static_cast<long>(result.offset));
        return Value(ValueMap{});
    }
    pugi::xml_node root = doc.document_element();
    if (!root || std::string(root.name()) != "plist") {
        log("plist %s: root element is <%s>, not <plist>; read as an empty dictionary", source.c_str(),
            root ? root.name() : "");
        return Value(ValueMap{});
    }
    pugi::xml_node top = root.first_child();
    while (top && top.type() != pugi::node_element) top = top.next_sibling();
    if (!top) {
        log("plist %s: <plist> is empty; read as an empty dictionary", source.c_str());
        return Value(ValueMap{});
    }
    Value v = readValue(top, source, 0);
    // An unknown top element reads as null; turning it into an empty dictionary means callers do
    // not get a null from here.
    if (v.isNull()) return Value(ValueMap{});
    return v;
}

ValueMap parseDictionary(const std::string& xml, const std::string& source) {
    Value v = parse(xml, source);
    if (v.getType() != Value::Type::MAP) {
        log("plist %s: top level is not a dictionary; read as an empty one", source.c_str());
        return ValueMap{};
    }
    return std::move(v.asValueMap());
}

std::string write(const Value& root) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    // writeValue adds nothing for a null, which would leave <plist> empty; an empty <dict> reads
    // back without a log line.
    if (root.isNull())
        plist.append_child("dict");
    else
        writeValue(plist, root);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    // pugixml writes a carriage return in text as it is, and every reader
    // (pugixml included) turns it into a line feed. The writer's own layout
    // uses only \n and \t, so each \r in the output belongs to a value.
    std::string xml = out.str();
    std::string fixed;
    fixed.reserve(xml.size());
    for (char c : xml) {
        // This has to follow the save: an "&#13;" put into a node's text earlier would have its
        // '&' escaped to "&amp;" and read back as those literal characters.
        if (c == '\r')
            fixed += "&#13;";
        else
            fixed += c;
    }
    return fixed;
}

} // namespace kelp::plist
