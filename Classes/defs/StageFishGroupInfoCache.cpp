/*
 * Loads fish groups into a shared cache of plain owned objects: a group owns its columns, and a
 * column owns its fish. addStageFishGroupInfoWithFile checks an entry in two passes, first its
 * shape and then its numbers, and allocates only after both, so the building loop needs no checks
 * of its own and has nothing to undo. Lookups hand out raw pointers that stay valid until destory
 * deletes the cache.
 */
#include "defs/StageFishGroupInfoCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>

namespace {
StageFishGroupInfoCache* g_groupCache = nullptr;
}

StageFishCol::~StageFishCol() {
    for (StageFishInfo* f : fish) delete f;
}

StageFishGroup::~StageFishGroup() {
    for (StageFishCol* c : cols) delete c;
}

StageFishGroupInfoCache* StageFishGroupInfoCache::sharedStageFishGroupInfoCache() {
    if (!g_groupCache) g_groupCache = new StageFishGroupInfoCache();
    return g_groupCache;
}

void StageFishGroupInfoCache::destory() {
    delete g_groupCache;
    g_groupCache = nullptr;
}

StageFishGroupInfoCache::~StageFishGroupInfoCache() {
    kelp::log("StageFishGroupInfoCache destory");
    for (auto& kv : groups_) delete kv.second;
}

void StageFishGroupInfoCache::addStageFishGroupInfoWithFile(const char* file) {
    if (!file) return;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    defs::TableLog damaged(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        // Check the whole group before building it: a fish group that starts
        // and then finds a broken column would stall half released.
        if (!defs::isArrayOfDictionaries(entry)) {
            damaged("fish group %d is not an array of columns, skipped", id);
            continue;
        }
        const kelp::ValueVector& cols = entry.asValueVector();
        if (cols.empty()) {
            damaged("fish group %d has no columns, skipped", id);
            continue;
        }
        // -1 means no bad column so far; otherwise it is the index of the first one, which ends
        // the loop early and goes into the log line.
        int badColumn = -1;
        for (size_t i = 0; i < cols.size() && badColumn < 0; ++i) {
            const kelp::ValueMap& c = cols[i].asValueMap();
            auto fish = c.find("fish");
            // Once this holds for every column, c.at("fish") and asValueMap() on its elements
            // cannot meet a missing key or a wrong type further down. An empty fish list passes.
            if (fish == c.end() || !defs::isArrayOfDictionaries(fish->second)) badColumn = static_cast<int>(i);
        }
        if (badColumn >= 0) {
            damaged("fish group %d column %d has no array of fish, skipped", id, badColumn);
            continue;
        }
        // The spacing places the fish and their physics bodies, the waits
        // time the columns: each a finite number in range, or the group goes.
        for (size_t i = 0; i < cols.size() && badColumn < 0; ++i) {
            const kelp::ValueMap& c = cols[i].asValueMap();
            float v = 0.0f;
            // v is scratch: only the verdict matters here, and the building loop reads the numbers
            // again. A missing wait reads as 0 and passes; the first column's wait is checked like
            // the others.
            bool ok = defs::readBounded(c, "wait", 0.0f, defs::kMaxSeconds, v);
            for (const kelp::Value& fv : c.at("fish").asValueVector())
                for (const char* k : {"offsetx", "offsety"})
                    ok = ok && defs::readBounded(fv.asValueMap(), k, -defs::kMaxCoordinate, defs::kMaxCoordinate, v);
            if (!ok) badColumn = static_cast<int>(i);
        }
        if (badColumn >= 0) {
            damaged("fish group %d column %d has a wait or spacing that is not a finite number in range, skipped", id,
                    badColumn);
            continue;
        }
        // Comes after the checks, so a damaged duplicate is still logged and a damaged first entry
        // does not claim the id.
        if (groups_.count(id)) continue; // the first group of an id stays

        auto* group = new StageFishGroup();
        group->id = id;
        for (const kelp::Value& cv : cols) {
            const kelp::ValueMap& c = cv.asValueMap();
            auto* col = new StageFishCol();
            col->wait = defs::readFloat(c, "wait");
            for (const kelp::Value& fv : c.at("fish").asValueVector()) {
                const kelp::ValueMap& f = fv.asValueMap();
                auto* fi = new StageFishInfo();
                // The kind id is stored as read, without a lookup in FishInfoCache; a missing key
                // gives 0.
                fi->actorname = defs::readInt(f, "actorname");
                fi->offsetx = defs::readFloat(f, "offsetx");
                fi->offsety = defs::readFloat(f, "offsety");
                col->fish.push_back(fi);
            }
            group->cols.push_back(col);
        }
        // The count check above guarantees a new key, so the map always takes ownership of the
        // group.
        groups_.emplace(id, group);
    }
    kelp::log("Load %d special fish info", static_cast<int>(groups_.size()));
}

StageFishGroup* StageFishGroupInfoCache::getStageFishGroupById(int id) const {
    auto it = groups_.find(id);
    return it == groups_.end() ? nullptr : it->second;
}
