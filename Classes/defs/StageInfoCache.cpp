/*
 * Builds the list of groups for each stage and serves it by stage id. addStageInfoWithFile checks
 * an entry's shape and waits before it allocates anything, then copies the fish id, path id and
 * wait of each group in file order. The shared cache owns every StageInfo, and each of those owns
 * its groups, until destory.
 */
#include "defs/StageInfoCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>

namespace {
StageInfoCache* g_stageInfoCache = nullptr;
}

StageInfo::~StageInfo() {
    for (StageGroupInfo* g : groups) delete g;
}

StageInfoCache* StageInfoCache::sharedStageInfoCache() {
    if (!g_stageInfoCache) g_stageInfoCache = new StageInfoCache();
    return g_stageInfoCache;
}

void StageInfoCache::destory() {
    delete g_stageInfoCache;
    g_stageInfoCache = nullptr;
}

StageInfoCache::~StageInfoCache() {
    kelp::log("StageInfoCache destory");
    for (auto& kv : infos_) delete kv.second;
}

void StageInfoCache::addStageInfoWithFile(const char* file) {
    if (!file) return;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    defs::TableLog damaged(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (!defs::isArrayOfDictionaries(entry)) {
            damaged("stage %d is not an array of groups, skipped", id);
            continue;
        }
        // A wait that is no finite number would hold the stage's groups for ever.
        const kelp::ValueVector& groups = entry.asValueVector();
        // An entry with no groups passes, since all_of is true for an empty range, and is stored
        // as a stage with an empty list. A group without a wait reads as 0 and passes too; 100000
        // is the largest wait accepted, and -1 is refused.
        const bool waitsOk = std::all_of(groups.begin(), groups.end(), [](const kelp::Value& v) {
            float w = 0.0f;
            return defs::readBounded(v.asValueMap(), "wait", 0.0f, defs::kMaxSeconds, w);
        });
        if (!waitsOk) {
            damaged("stage %d has a wait that is not a finite number in range, skipped", id);
            continue;
        }
        if (infos_.count(id)) continue; // the first entry of an id stays

        auto* info = new StageInfo();
        info->id = id;
        for (const kelp::Value& v : entry.asValueVector()) {
            const kelp::ValueMap& m = v.asValueMap();
            auto* g = new StageGroupInfo();
            // fishid and pathid are kept as read, with 0 for a missing key; only the wait has been
            // range-checked.
            g->fishid = defs::readInt(m, "fishid");
            g->pathid = defs::readInt(m, "pathid");
            g->wait = defs::readFloat(m, "wait");
            info->groups.push_back(g);
        }
        infos_.emplace(id, info);
    }
    // Counts all stages held, including those added from earlier files.
    kelp::log("Load %d stage info", static_cast<int>(infos_.size()));
}

StageInfo* StageInfoCache::getStageInfoById(int id) const {
    auto it = infos_.find(id);
    return it == infos_.end() ? nullptr : it->second;
}
