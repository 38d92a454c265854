// The property-list reader (kelp::plist::parse), which reads every table,
// atlas and particle file. Beyond not crashing: whatever it reads must come
// back the same through the writer and a second read.
#include "FuzzSupport.h"

#include "kelp/base/Plist.h"

#include <cmath>

namespace {

// Equal as property lists: maps compare without their null entries (the
// writer drops them, a plist has no null) and NaN equals NaN.
bool same(const kelp::Value& a, const kelp::Value& b) {
    using T = kelp::Value::Type;
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
    case T::DOUBLE: return (std::isnan(a.asDouble()) && std::isnan(b.asDouble())) || a.asDouble() == b.asDouble();
    case T::VECTOR: {
        const auto &va = a.asValueVector(), &vb = b.asValueVector();
        if (va.size() != vb.size()) return false;
        for (size_t i = 0; i < va.size(); ++i)
            if (!same(va[i], vb[i])) return false;
        return true;
    }
    case T::MAP: {
        const auto &ma = a.asValueMap(), &mb = b.asValueMap();
        size_t na = 0;
        for (const auto& [k, v] : ma) {
            if (v.isNull()) continue;
            ++na;
            auto it = mb.find(k);
            if (it == mb.end() || !same(v, it->second)) return false;
        }
        size_t nb = 0;
        for (const auto& e : mb)
            if (!e.second.isNull()) ++nb;
        return na == nb;
    }
    default: return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string xml(reinterpret_cast<const char*>(data), size);
    kelp::Value v = kelp::plist::parse(xml, "fuzz");
    const std::string written = kelp::plist::write(v);
    kelp::Value again = kelp::plist::parse(written, "fuzz rewritten");
    FUZZ_CHECK(same(v, again));
    kelp::ValueMap dict = kelp::plist::parseDictionary(xml, "fuzz");
    // The typed readers every table goes through.
    for (const auto& [key, value] : dict) {
        (void)value.asInt();
        (void)value.asFloat();
        (void)value.asDouble();
        (void)value.asBool();
        (void)value.asString();
    }
    return 0;
}
