#pragma once
// Reading the generated content as files, for the content checks: whole
// files, the sections of content/resource-names.txt, and property lists as a
// plain tree (parsed with pugixml, not with the engine under test).
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace contentfiles {

inline const std::string kRes = DEEPSHOT_RESOURCES_DIR;
inline const std::string kSrc = DEEPSHOT_SOURCE_DIR;

inline std::string readAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

/// The names of one section ("# [pictures]", "# [data]", ...) of the list of
/// resources the code asks for.
inline std::vector<std::string> resourceNames(const std::string& section) {
    std::istringstream in(readAll(kSrc + "/content/resource-names.txt"));
    std::vector<std::string> names;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# [", 0) == 0) {
            inside = line.rfind("# [" + section + "]", 0) == 0;
            continue;
        }
        if (line.empty() || line[0] == '#' || !inside) continue;
        names.push_back(line);
    }
    return names;
}

/// A property-list value: dict, array, string, integer, real, true or false.
struct PNode {
    std::string type, text;
    std::vector<std::pair<std::string, PNode>> dict;
    std::vector<PNode> array;
    const PNode* get(const std::string& k) const {
        for (auto& [key, v] : dict)
            if (key == k) return &v;
        return nullptr;
    }
    std::string str(const std::string& k) const {
        auto* n = get(k);
        return n ? n->text : "";
    }
    /// The number under `k`; not a number when the key is missing.
    double num(const std::string& k) const {
        auto* n = get(k);
        return n ? std::strtod(n->text.c_str(), nullptr) : std::nan("");
    }
};

inline PNode convert(const pugi::xml_node& n) {
    PNode p;
    p.type = n.name();
    if (p.type == "dict") {
        std::string key;
        for (auto c : n.children()) {
            if (std::string(c.name()) == "key")
                key = c.text().get();
            else
                p.dict.emplace_back(key, convert(c));
        }
    } else if (p.type == "array") {
        for (auto c : n.children()) p.array.push_back(convert(c));
    } else if (p.type == "true" || p.type == "false") {
        p.text = p.type;
    } else {
        p.text = n.text().get();
    }
    return p;
}

/// A generated property list; an empty tree when it cannot be read.
inline PNode readPlist(const std::string& rel) {
    pugi::xml_document doc;
    if (!doc.load_file((kRes + "/" + rel).c_str())) return {};
    return convert(doc.child("plist").first_child());
}

/// The same, failing the test when it cannot be read.
inline PNode loadPlist(const std::string& rel) {
    pugi::xml_document doc;
    auto r = doc.load_file((kRes + "/" + rel).c_str());
    EXPECT_TRUE(r) << rel << ": " << r.description();
    return convert(doc.child("plist").first_child());
}

} // namespace contentfiles
