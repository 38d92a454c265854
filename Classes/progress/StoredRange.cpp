#include "progress/StoredRange.h"

#include "progress/ProgressStore.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace storedrange {

namespace {

// Reads `raw` as a whole number; false when it is not exactly one.
bool wholeNumber(const std::string& raw, long long& out) {
    if (raw.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(raw.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && end != raw.c_str();
}

// The whole number that `raw` starts with ("12abc" gives 12); false when it
// starts with none.
bool leadingWholeNumber(const std::string& raw, long long& out) {
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(raw.c_str(), &end, 10);
    return end && end != raw.c_str() && errno == 0;
}

int truncated(double d) {
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

} // namespace

int loadInt(const char* holder, const char* key, int def, int lo, int hi) {
    kelp::UserDefault& store = ProgressStore::get();
    if (!store.hasKey(key)) return def;
    const std::string raw = store.getStringForKey(key, "");
    long long whole = 0;
    std::string shown = raw;
    char* end = nullptr;
    const double d = std::strtod(raw.c_str(), &end);
    const bool number = !raw.empty() && end != raw.c_str() && *end == '\0' && std::isfinite(d);
    if (!wholeNumber(raw, whole) && number && d == std::trunc(d)) {
        // A whole number stored as a real ("1e+12"): shown and checked as one.
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", d);
        shown = text;
        whole = d >= 9.2e18 ? LLONG_MAX : d <= -9.2e18 ? LLONG_MIN : static_cast<long long>(d);
    } else if (!wholeNumber(raw, whole)) {
        // Text after a number ("12abc"): the number is what the player had.
        long long lead = 0;
        int fixed = number                          ? truncated(d)
                    : leadingWholeNumber(raw, lead) ? static_cast<int>(std::clamp<long long>(lead, INT_MIN, INT_MAX))
                                                    : def;
        fixed = fixed < lo ? lo : fixed > hi ? hi : fixed;
        kelp::log("%s: stored \"%s\" is \"%s\", %s; using %d", holder, key, raw.c_str(),
                  number ? "not a whole number" : "not a number", fixed);
        store.setIntegerForKey(key, fixed);
        return fixed;
    }
    // Checked before it is narrowed to an int: 10^18 saturated to INT_MAX
    // first would pass a range up to INT_MAX without a word.
    if (whole >= lo && whole <= hi) return static_cast<int>(whole);
    // The whole int range: the caller checks its own range and logs it.
    if (lo == INT_MIN && hi == INT_MAX) return whole < lo ? INT_MIN : INT_MAX;
    const int fixed = whole < lo ? lo : hi;
    // The text as stored: a huge number has already been saturated in v.
    kelp::log("%s: stored \"%s\" is %s, out of range; using %d", holder, key, shown.c_str(), fixed);
    store.setIntegerForKey(key, fixed);
    return fixed;
}

bool loadSwitch(const char* holder, const char* key, bool def) {
    kelp::UserDefault& store = ProgressStore::get();
    if (!store.hasKey(key)) return def;
    const std::string raw = store.getStringForKey(key, "");
    if (raw == "1" || raw == "true" || raw == "1.0") return true;
    if (raw == "0" || raw == "false" || raw == "0.0") return false;
    kelp::log("%s: stored \"%s\" is \"%s\", not on or off; using %s", holder, key, raw.c_str(), def ? "on" : "off");
    store.setBoolForKey(key, def);
    return def;
}

bool clampLevel(const char* holder, const char* what, int& level, int lo, int hi) {
    if (level >= lo && level <= hi) return false;
    const int fixed = level < lo ? lo : hi;
    kelp::log("%s: stored %s is %d, out of range; using %d", holder, what, level, fixed);
    level = fixed;
    return true;
}

} // namespace storedrange
