#include "progress/StoredRange.h"

#include "progress/ProgressStore.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <string>

namespace storedrange {

int loadInt(const char* holder, const char* key, int def, int lo, int hi) {
    kelp::UserDefault& store = ProgressStore::get();
    const int v = store.getIntegerForKey(key, def);
    if (v >= lo && v <= hi) return v;
    const int fixed = v < lo ? lo : hi;
    // The text as stored: a huge number has already been saturated in v.
    const std::string raw = store.getStringForKey(key, "");
    kelp::log("%s: stored \"%s\" is %s, out of range; using %d", holder, key, raw.c_str(), fixed);
    store.setIntegerForKey(key, fixed);
    return fixed;
}

bool clampLevel(const char* holder, const char* what, int& level, int lo, int hi) {
    if (level >= lo && level <= hi) return false;
    const int fixed = level < lo ? lo : hi;
    kelp::log("%s: stored %s is %d, out of range; using %d", holder, what, level, fixed);
    level = fixed;
    return true;
}

} // namespace storedrange
