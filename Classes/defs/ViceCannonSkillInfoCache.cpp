/*
 * Reads a table of vice-cannon skills into one list per slot and hands the lists out by reference.
 * A load goes through the table's keys, checks the form of each entry and builds one item per
 * dictionary. The cache owns those items and frees them in its destructor. A counter outside the
 * object rises with each load and each teardown, so a caller that keeps a computed sum can tell
 * when it is stale.
 */
#include "defs/ViceCannonSkillInfoCache.h"

#include "defs/PlistFields.h"

#include "kelp/base/FileUtils.h"
#include "kelp/base/Log.h"

#include <cstdlib>

namespace {
ViceCannonSkillInfoCache* g_viceSkillCache = nullptr;
// Kept outside the object so that destory() cannot take it back to an earlier value that a kept
// sum might still match.
unsigned g_generation = 0;
} // namespace

unsigned ViceCannonSkillInfoCache::generation() { return g_generation; }

ViceCannonSkillInfoCache* ViceCannonSkillInfoCache::sharedCache() {
    if (!g_viceSkillCache) g_viceSkillCache = new ViceCannonSkillInfoCache();
    return g_viceSkillCache;
}

void ViceCannonSkillInfoCache::destory() {
    delete g_viceSkillCache;
    g_viceSkillCache = nullptr;
    ++g_generation;
}

ViceCannonSkillInfoCache::~ViceCannonSkillInfoCache() {
    kelp::log("ViceCannonSkillInfoCache destory");
    for (auto& kv : slots_)
        for (ViceCannonSkillInfoItem* item : kv.second) delete item;
}

void ViceCannonSkillInfoCache::addViceCannonSkillInfoWithFile(const char* file) {
    if (!file) return;
    ++g_generation;
    const kelp::ValueMap root = kelp::FileUtils::getInstance().getValueMapFromFile(file);
    for (const std::string& key : defs::sortedKeys(root)) {
        // Slots are compared as numbers: "1" and "01" name the same slot, and a key without a
        // leading number becomes slot 0.
        const int slot = std::atoi(key.c_str());
        const kelp::Value& entry = root.at(key);
        if (!defs::isArrayOfDictionaries(entry)) {
            kelp::log("%s: vice cannon slot %d is not an array of skills, skipped", file, slot);
            continue;
        }
        if (slots_.count(slot)) continue; // the first list of a slot stays

        std::vector<ViceCannonSkillInfoItem*> items;
        for (const kelp::Value& v : entry.asValueVector()) {
            const kelp::ValueMap& m = v.asValueMap();
            auto* item = new ViceCannonSkillInfoItem();
            item->skillId = defs::readInt(m, "skillId");
            item->attackSelfPercent = defs::readInt(m, "attackSelfPercent");
            item->allAttack = defs::readInt(m, "allAttack");
            item->mainCritAttack = defs::readInt(m, "mainCritAttack");
            item->mainCritAttackRate = defs::readInt(m, "mainCritAttackRate");
            item->mainAttack = defs::readInt(m, "mainAttack");
            item->coinAdd = defs::readInt(m, "coinAdd");
            item->boxCoinAdd = defs::readInt(m, "boxCoinAdd");
            item->bossAttack = defs::readInt(m, "bossAttack");
            item->mainTotalAttack = defs::readFloat(m, "mainTotalAttack");
            items.push_back(item);
        }
        slots_.emplace(slot, std::move(items));
    }
    kelp::log("Load %d ViceCannonSkillInfoCache info", static_cast<int>(slots_.size()));
}

const std::vector<ViceCannonSkillInfoItem*>& ViceCannonSkillInfoCache::getViceCannonSkillInfoById(int slot) const {
    // One shared empty list lets a missing slot be answered by reference without adding it to the
    // map.
    static const std::vector<ViceCannonSkillInfoItem*> none;
    auto it = slots_.find(slot);
    return it == slots_.end() ? none : it->second;
}
