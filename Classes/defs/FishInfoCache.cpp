/*
 * Turns a property-list table of fish kinds into FishInfo objects, kept in a map by id and lent
 * out as plain pointers. The cache is a single object made on first use; it owns its kinds and
 * each kind owns its animations, so destory() frees the whole tree and leaves earlier pointers
 * from getFishInfoById() dangling. Loading checks an entry's shape before allocating for it, so a
 * rejected entry leaves nothing to undo.
 */
#include "defs/FishInfoCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>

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
    for (const std::string& key : defs::sortedKeys(root)) {
        // A key that does not begin with a number becomes id 0. "07" and "7" both become 7, and
        // "07" sorts first, so its entry is the one kept.
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (entry.getType() != kelp::Value::Type::MAP) {
            kelp::log("%s: fish %d is not a dictionary, skipped", file, id);
            continue;
        }
        const kelp::ValueMap& m = entry.asValueMap();
        // Every fish sprite is built from its first animation, so a kind
        // without one would fail at the first spawn instead of here.
        auto anim = m.find("animation");
        if (anim == m.end() || !defs::isArrayOfDictionaries(anim->second) || anim->second.asValueVector().empty()) {
            kelp::log("%s: fish %d has no animation list, skipped", file, id);
            continue;
        }
        if (infos_.count(id)) continue; // the first definition of an id stays

        auto* info = new FishInfo();
        info->id = id;
        info->speed = defs::readFloat(m, "speed");
        info->offsetx = defs::readFloat(m, "offsetx");
        info->offsety = defs::readFloat(m, "offsety");
        for (const kelp::Value& a : anim->second.asValueVector()) {
            auto* ai = new AnimationInfo();
            ai->count = defs::readInt(a.asValueMap(), "count");
            ai->delay = defs::readFloat(a.asValueMap(), "delay");
            info->animations.push_back(ai);
        }
        infos_.emplace(id, info);
    }
    // Counts everything held, including kinds from tables loaded earlier.
    kelp::log("Load %d fishs info", static_cast<int>(infos_.size()));
}

FishInfo* FishInfoCache::getFishInfoById(int id) const {
    auto it = infos_.find(id);
    return it == infos_.end() ? nullptr : it->second;
}
