/*
 * Turns a plist table of timed fish groups into StageInfo objects held by one instance, which is
 * created on first use. Loading walks the keys in sorted order, checks an entry's shape before
 * allocating, and files the result under its number for later lookups. Pointers handed out stay
 * valid until destory(), which frees the entries and, through them, their groups.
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
    for (const std::string& key : defs::sortedKeys(root)) {
        // Two spellings such as "1" and "01" give the same id, so the key sorted first decides
        // which entry is kept.
        const int id = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (!defs::isArrayOfDictionaries(entry)) {
            kelp::log("%s: stage %d is not an array of groups, skipped", file, id);
            continue;
        }
        // Tested before the allocation, so a repeated id leaves nothing to free.
        if (infos_.count(id)) continue; // the first entry of an id stays

        auto* info = new StageInfo();
        info->id = id;
        for (const kelp::Value& v : entry.asValueVector()) {
            const kelp::ValueMap& m = v.asValueMap();
            auto* g = new StageGroupInfo();
            g->fishid = defs::readInt(m, "fishid");
            g->pathid = defs::readInt(m, "pathid");
            g->wait = defs::readFloat(m, "wait");
            info->groups.push_back(g);
        }
        infos_.emplace(id, info);
    }
    kelp::log("Load %d stage info", static_cast<int>(infos_.size()));
}

StageInfo* StageInfoCache::getStageInfoById(int id) const {
    auto it = infos_.find(id);
    return it == infos_.end() ? nullptr : it->second;
}
