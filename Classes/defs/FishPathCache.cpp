/*
 * Loads swim paths from a property-list table and lends them out by id. Each path owns its Bezier
 * sections, while the cache holds one reference to each path. Control runs from the shared cache
 * through addFishPathWithFile(), which builds the paths, to getFishPathById(), after which a
 * follower steps through the sections by index.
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
    // Dropping null here means that a null from getBezierSectionByIndex() can only mean an index
    // out of range.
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
    // Released rather than deleted, because a fish may still hold its own reference to the path it
    // follows.
    for (auto& kv : paths_) kv.second->release();
}

void FishPathCache::addFishPathWithFile(const char* file) {
    if (!file) return;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (!defs::isArrayOfDictionaries(entry)) {
            kelp::log("%s: path %d is not an array of sections, skipped", file, id);
            continue;
        }
        if (paths_.count(id)) continue; // the first path of an id stays

        auto* path = new FishPath(id);
        // An empty array passes the check above and is stored as a path with no sections, so a
        // caller cannot count on section 0.
        for (const kelp::Value& v : entry.asValueVector()) {
            const kelp::ValueMap& m = v.asValueMap();
            auto* b = new Bezier();
            // Sections are stored as read: a start point is not joined to the previous end point,
            // and a missing coordinate becomes 0.
            b->sp = {defs::readFloat(m, "sp_x"), defs::readFloat(m, "sp_y")};
            b->cp1 = {defs::readFloat(m, "cp1_x"), defs::readFloat(m, "cp1_y")};
            b->cp2 = {defs::readFloat(m, "cp2_x"), defs::readFloat(m, "cp2_y")};
            b->ep = {defs::readFloat(m, "ep_x"), defs::readFloat(m, "ep_y")};
            b->time = defs::readFloat(m, "time");
            path->addBezier(b);
        }
        paths_.emplace(id, path);
    }
    kelp::log("Load %d paths info", static_cast<int>(paths_.size()));
}

FishPath* FishPathCache::getFishPathById(int id) const {
    auto it = paths_.find(id);
    return it == paths_.end() ? nullptr : it->second;
}
