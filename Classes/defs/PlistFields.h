#pragma once
// Small readers shared by the table loaders. Every scalar of a table is read
// through its text form (a number may be stored as a string, an integer or a
// real) and a missing key reads as 0.
#include "kelp/base/Log.h"
#include "kelp/base/Value.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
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

/// Farthest a position read from a table may lie from the origin, in design
/// points (the design area is 960 x 540; paths start and end off screen).
constexpr float kMaxCoordinate = 100000.0f;
/// Longest time a table may give one step (a path section, a wait, a frame).
constexpr float kMaxSeconds = 100000.0f;

/// The number under `key` (0 when absent) when it is finite and within
/// [lo, hi]; false otherwise. "inf", "nan" and 1e39 (past a float) are not:
/// such a number reaching a position or the physics world aborts the battle.
inline bool readBounded(const kelp::ValueMap& m, const char* key, float lo, float hi, float& out) {
    out = readFloat(m, key);
    return std::isfinite(out) && out >= lo && out <= hi;
}

/// The log lines about one damaged table: the first few in full, then one
/// line counting the rest, so a table damaged in every row cannot flood the
/// log.
class TableLog {
public:
    static constexpr int kDetailedLines = 5;
    explicit TableLog(const char* file) : file_(file ? file : "") {}
    ~TableLog() {
        if (count_ > kDetailedLines)
            kelp::log("%s: %d more damaged entries, not listed", file_.c_str(), count_ - kDetailedLines);
    }
    TableLog(const TableLog&) = delete;
    TableLog& operator=(const TableLog&) = delete;

    /// One damaged entry; the text follows the file name and ": ".
    [[gnu::format(printf, 2, 3)]] void operator()(const char* format, ...) {
        if (++count_ > kDetailedLines) return;
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        kelp::log("%s: %s", file_.c_str(), text);
    }
    int count() const { return count_; }

private:
    std::string file_;
    int count_ = 0;
};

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
