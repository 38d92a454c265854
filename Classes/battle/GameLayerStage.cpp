// Spawning: random shoals in their 3 x 3 formation, the count of fish of a
// kind on screen, driving every shoal off before a wave, and the scripted
// fish groups of the special stages. What spawns when is the stage flow's
// (GameLayerStageFlow.cpp).
#include "battle/GameLayer.h"

#include "battle/objects/Fish.h"
#include "battle/objects/FishGroup.h"
#include "battle/objects/HuaFeiFish.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageInfoCache.h"
#include "progress/GameData.h"

#include "kelp/base/Log.h"
#include "kelp/base/Random.h"

#include <cstdlib>
#include <vector>

namespace {

/// The 3 x 3 formation: offsets of a fish in cell 0..8 (4 is the centre).
kelp::Vec2 cellOffset(int cell, const FishInfo* info) {
    const int col = cell % 3;
    const int row = cell / 3;
    const float x = col == 2 ? info->offsetx : col == 0 ? -info->offsetx : 0.0f;
    const float y = row == 0 ? info->offsety : row == 2 ? -info->offsety : 0.0f;
    return kelp::Vec2(x, y);
}

/// Cells for `count` fish: the first in the centre, each further one drawn
/// from the cells still free.
std::vector<int> formationCells(int count) {
    std::vector<int> free = {1, 2, 3, 5, 6, 7, 8};
    std::vector<int> cells;
    for (int i = 0; i < count; ++i) {
        if (i == 0) {
            cells.push_back(4);
            continue;
        }
        if (free.empty()) break;
        const size_t pick = static_cast<size_t>(lrand48()) % free.size();
        cells.push_back(free[pick]);
        free.erase(free.begin() + static_cast<long>(pick));
    }
    return cells;
}

} // namespace

void GameLayer::initSpecialFishLists() {
    flow.bossPathsA = {51, 52, 53, 54, 55, 57, 58, 59};
    flow.bossPathsB = {51, 52, 53, 54, 56, 60, 61, 62};
    flow.spawnKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
}

// ---- spawning ----------------------------------------------------------------

void GameLayer::createFishInShoal(Shoal* shoal, BaseFish* fish) {
    fish->addCollider(world);
    fish->setShoalRef(shoal);
    fish->setFishStatus(FISH_ENTERING);
    shoal->push_back(fish);
}

void GameLayer::addShoal(Shoal* shoal) {
    if (shoal->empty()) {
        delete shoal;
        return;
    }
    shoals.push_back(shoal);
}

void GameLayer::createShoal(int kind, int pathId, int count) {
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    if (kind == BaseFish::KIND_GOLD_COIN) {
        if (!path) {
            kelp::log("fish %d with path %d not exists", kind, pathId);
            return;
        }
        // The gold-coin fish wears the body of one of two kinds, with its ring.
        const int body = kelp::Random::randomInt(1, 2) == 1 ? 15 : 6;
        FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(body);
        if (!Fish::canCreate(info)) {
            kelp::log("fish %d with path %d not exists", body, pathId);
            return;
        }
        auto* shoal = new Shoal;
        createFishInShoal(shoal, new Fish(this, info, path, 0.0f, 0.0f, 0, BaseFish::KIND_GOLD_COIN));
        addShoal(shoal);
        return;
    }

    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
    if (!path || !Fish::canCreate(info)) {
        kelp::log("fish %d with path %d not exists", kind, pathId);
        return;
    }
    auto* shoal = new Shoal;
    for (int cell : formationCells(count)) {
        const kelp::Vec2 off = cellOffset(cell, info);
        createFishInShoal(shoal, new Fish(this, info, path, off.x, off.y, 0));
    }
    addShoal(shoal);
}

void GameLayer::createShoal(int kind, int pathId, int count, int creditValue, int stageId) {
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
    const bool creditFish = kind == BaseFish::KIND_CREDIT && GameData::sharedGameData()->GetStageId() == 3;
    if (!path || !info || (!creditFish && !Fish::canCreate(info))) {
        kelp::log("fish %d with path %d not exists", kind, pathId);
        return;
    }
    auto* shoal = new Shoal;
    for (int cell : formationCells(count)) {
        const kelp::Vec2 off = cellOffset(cell, info);
        BaseFish* fish =
            creditFish ? static_cast<BaseFish*>(new HuaFeiFish(this, info, path, off.x, off.y, 0, stageId, creditValue))
                       : static_cast<BaseFish*>(new Fish(this, info, path, off.x, off.y, 0));
        fish->SetFishInfo(stageId, creditValue);
        createFishInShoal(shoal, fish);
    }
    addShoal(shoal);
}

int GameLayer::GetCurrentFishNum(int kind) const {
    int n = 0;
    for (const ShoalList* list : {&shoals, &groupShoals}) {
        for (const Shoal* shoal : *list) {
            for (const BaseFish* fish : *shoal) {
                if (fish->getInfo() && fish->getInfo()->id == kind) ++n;
            }
        }
    }
    return n;
}

void GameLayer::drivingAllShoal() {
    for (ShoalList* list : {&shoals, &groupShoals}) {
        for (Shoal* shoal : *list) {
            for (BaseFish* fish : *shoal) {
                const kelp::Vec2 p = fish->getPosition();
                if (p.x <= 0.0f || p.x >= winSize.width || p.y <= 0.0f || p.y >= winSize.height) {
                    fish->setDestory();
                } else {
                    const int kind = fish->getFishKind();
                    if (kind != BaseFish::KIND_TREASURE && kind != BaseFish::KIND_CREDIT) {
                        fish->setFishStatus(FISH_LEAVING);
                    }
                }
            }
        }
    }
}

// ---- fish groups ---------------------------------------------------------------

void GameLayer::createStage(int stageEntryId) {
    StageInfo* entry = StageInfoCache::sharedStageInfoCache()->getStageInfoById(stageEntryId);
    if (!entry) return;
    for (const StageGroupInfo* g : entry->groups) {
        if (!g) continue;
        fishGroups.push_back(new FishGroup(this, g->fishid, g->pathid, g->wait, world, &groupShoals, 0));
    }
    schedule(&GameLayer::createStageUpdate, 0.1f);
}

void GameLayer::createStageUpdate(float dt) {
    bool updated = false;
    for (FishGroup* group : fishGroups) {
        if (group->isGroupFinish()) continue;
        group->gameObjectUpdate(dt);
        updated = true;
    }
    if (!updated) unschedule(&GameLayer::createStageUpdate);
}
