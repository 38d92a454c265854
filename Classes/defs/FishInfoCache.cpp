#include "defs/FishInfoCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {
FishInfoCache* g_fishInfoCache = nullptr;
}

FishInfo::~FishInfo() {
    for (AnimationInfo* a : animations) delete a;
}

FishInfoCache* FishInfoCache::sharedFishInfoCache() {
    if (!g_fishInfoCache) g_fishInfoCache = new FishInfoCache();
    return g_fishInfoCache;
}

void FishInfoCache::destory() {
    delete g_fishInfoCache;
    // Without this reset sharedFishInfoCache() would hand out the deleted object. It also makes a
    // repeated destory() harmless, since deleting null does nothing.
    g_fishInfoCache = nullptr;
}

FishInfoCache::~FishInfoCache() {
    kelp::log("FishInfoCache destory");
    for (auto& kv : infos_) delete kv.second;
}

void FishInfoCache::addFishInfoWithFile(const char* file) {
    if (!file) return;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    defs::TableLog damaged(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (entry.getType() != kelp::Value::Type::MAP) {
            damaged("fish %d is not a dictionary, skipped", id);
            continue;
        }
        const kelp::ValueMap& m = entry.asValueMap();
        // Every fish sprite is built from its first animation, so a kind
        // without one would fail at the first spawn instead of here.
        auto anim = m.find("animation");
        if (anim == m.end() || !defs::isArrayOfDictionaries(anim->second) || anim->second.asValueVector().empty()) {
            damaged("fish %d has no animation list, skipped", id);
            continue;
        }
        if (infos_.count(id)) continue; // the first definition of an id stays

        // The speed and the shoal spacing reach positions and physics bodies,
        // the delays the animation clock: not finite or out of range, the
        // kind is dropped.
        float speed = 0.0f, offsetx = 0.0f, offsety = 0.0f;
        const char* bad =
            !defs::readBounded(m, "speed", 0.0f, kMaxSpeed, speed)                                   ? "speed"
            : !defs::readBounded(m, "offsetx", -defs::kMaxCoordinate, defs::kMaxCoordinate, offsetx) ? "offsetx"
            : !defs::readBounded(m, "offsety", -defs::kMaxCoordinate, defs::kMaxCoordinate, offsety) ? "offsety"
                                                                                                     : nullptr;
        auto info = std::make_unique<FishInfo>();
        int index = 0;
        for (const kelp::Value& a : anim->second.asValueVector()) {
            if (bad) break;
            const kelp::ValueMap& am = a.asValueMap();
            auto* ai = new AnimationInfo();
            info->animations.push_back(ai);
            if (!defs::readBounded(am, "delay", 0.0f, defs::kMaxSeconds, ai->delay)) {
                bad = "delay";
                break;
            }
            // No atlas holds more frames than this for one animation; the
            // sprite factory stops at the first missing one anyway.
            ai->count = defs::readInt(am, "count");
            if (ai->count < 0 || ai->count > kMaxFrames) {
                damaged("fish %d animation %d has %d frames; using %d", id, index, ai->count,
                        ai->count < 0 ? 0 : kMaxFrames);
                ai->count = ai->count < 0 ? 0 : kMaxFrames;
            }
            ++index;
        }
        if (bad) {
            if (std::string(bad) == "delay")
                damaged("fish %d animation %d has a delay that is not a finite number in range; skipped", id, index);
            else
                damaged("fish %d has a %s that is not a finite number in range; skipped", id, bad);
            continue;
        }
        info->id = id;
        info->speed = speed;
        info->offsetx = offsetx;
        info->offsety = offsety;
        infos_.emplace(id, info.release());
    }
    kelp::log("Load %d fishs info", static_cast<int>(infos_.size()));
}

FishInfo* FishInfoCache::getFishInfoById(int id) const {
    auto it = infos_.find(id);
    return it == infos_.end() ? nullptr : it->second;
}
