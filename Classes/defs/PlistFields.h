#pragma once
// Small readers shared by the table loaders. Every scalar of a table is read
// through its text form (a number may be stored as a string, an integer or a
// real) and a missing key reads as 0.
#include "kelp/base/Value.h"

#include <algorithm>
#include <string>
#include <vector>

namespace defs {

inline int readInt(const kelp::ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second.asInt();
}

inline float readFloat(const kelp::ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? 0.0f : it->second.asFloat();
}

/// True for an array whose every element is a dictionary (an empty array is one).
inline bool isArrayOfDictionaries(const kelp::Value& v) {
    if (v.getType() != kelp::Value::Type::VECTOR) return false;
    for (const auto& e : v.asValueVector())
        if (e.getType() != kelp::Value::Type::MAP) return false;
    return true;
}

/// The root keys in text order. A property-list dictionary has no order of its
/// own; walking it sorted makes "first entry wins" the same on every run when
/// two keys name one id ("7" and "07").
inline std::vector<std::string> sortedKeys(const kelp::ValueMap& m) {
    std::vector<std::string> keys;
    keys.reserve(m.size());
    for (const auto& kv : m) keys.push_back(kv.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace defs
