/*
 * Turns a table of swim paths into FishPath objects and hands them out by id from one shared
 * cache. addFishPathWithFile walks the root keys in sorted order, checks each path section by
 * section while building it, and stores it only when every section has passed. The map holds one
 * reference per stored path, and destory gives them all back along with the cache itself.
 */
#include "defs/FishPathCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>

namespace {
FishPathCache* g_fishPathCache = nullptr;
}

FishPath::FishPath(int pathId) : pathId_(pathId) {}

FishPath::~FishPath() {
    for (Bezier* b : beziers_) delete b;
}

void FishPath::addBezier(Bezier* bezier) {
    if (bezier) beziers_.push_back(bezier);
}

Bezier* FishPath::getBezierSectionByIndex(int i) const {
    // Compared as unsigned so a negative index is out of range too.
    if (static_cast<unsigned>(i) >= beziers_.size()) return nullptr;
    return beziers_[static_cast<size_t>(i)];
}

FishPathCache* FishPathCache::sharedFishPathCache() {
    if (!g_fishPathCache) g_fishPathCache = new FishPathCache();
    return g_fishPathCache;
}

void FishPathCache::destory() {
    delete g_fishPathCache;
    g_fishPathCache = nullptr;
}

FishPathCache::~FishPathCache() {
    kelp::log("FishPathCache destory");
    // Released, not deleted: a path that a fish has retained stays alive until that fish lets go
    // of it.
    for (auto& kv : paths_) kv.second->release();
}

void FishPathCache::addFishPathWithFile(const char* file) {
    if (!file) return;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    defs::TableLog damaged(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (!defs::isArrayOfDictionaries(entry)) {
            damaged("path %d is not an array of sections, skipped", id);
            continue;
        }
        // Only stored paths count here: if "07" was dropped as damaged, "7" can still supply path
        // 7.
        if (paths_.count(id)) continue; // the first path of an id stays

        // Every point and time is checked before the path is kept: one that
        // is not a finite number in range would reach a fish's position and
        // its physics body, which abort on it.
        auto* path = new FishPath(id); // one reference: the cache's
        const char* badKey = nullptr;
        int section = 0;
        for (const kelp::Value& v : entry.asValueVector()) {
            const kelp::ValueMap& m = v.asValueMap();
            float c[8];
            static constexpr const char* kPointKeys[8] = {"sp_x",  "sp_y",  "cp1_x", "cp1_y",
                                                          "cp2_x", "cp2_y", "ep_x",  "ep_y"};
            // Stops at the first bad key, so badKey names that one. A missing key reads as 0,
            // which is in range, and so passes.
            for (int i = 0; i < 8 && !badKey; ++i)
                if (!defs::readBounded(m, kPointKeys[i], -defs::kMaxCoordinate, defs::kMaxCoordinate, c[i]))
                    badKey = kPointKeys[i];
            float time = 0.0f;
            if (!badKey && !defs::readBounded(m, "time", 0.0f, defs::kMaxSeconds, time)) badKey = "time";
            if (badKey) break;
            auto* b = new Bezier();
            b->sp = {c[0], c[1]};
            b->cp1 = {c[2], c[3]};
            b->cp2 = {c[4], c[5]};
            b->ep = {c[6], c[7]};
            b->time = time;
            path->addBezier(b);
            // Counts only finished sections, so after a break it is the index of the one that
            // failed: with sections 0 and 1 added and the third one bad, it is 2.
            ++section;
        }
        if (badKey) {
            const kelp::ValueMap& m = entry.asValueVector()[static_cast<size_t>(section)].asValueMap();
            auto it = m.find(badKey);
            damaged("path %d section %d has %s = \"%s\", not a finite number in range; path dropped", id, section,
                    badKey, it == m.end() ? "" : it->second.asString().c_str());
            // Drops the only reference, so ~FishPath also deletes the sections added before the
            // bad one.
            path->release();
            continue;
        }
        paths_.emplace(id, path);
    }
    kelp::log("Load %d paths info", static_cast<int>(paths_.size()));
}

FishPath* FishPathCache::getFishPathById(int id) const {
    auto it = paths_.find(id);
    return it == paths_.end() ? nullptr : it->second;
}
