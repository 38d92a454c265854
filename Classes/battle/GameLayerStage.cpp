// Spawning: random shoals in their 3 x 3 formation (BaseFish::shoalOffsets,
// the title's too), the count of fish of a
// kind on screen, driving every shoal off before a wave, and the scripted
// fish groups of the special stages, and the boss. What spawns when is the
// stage flow's (StageFlow).
#include "battle/GameLayer.h"

#include "battle/objects/Boss13.h"
#include "battle/objects/Fish.h"
#include "battle/objects/FishGroup.h"
#include "battle/objects/HuaFeiFish.h"
#include "battle/objects/PathAction.h"
#include "defs/FishInfoCache.h"
#include "defs/FishKinds.h"
#include "defs/FishPathCache.h"
#include "defs/StageInfoCache.h"
#include "progress/GameData.h"

#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/scene/Sprite.h"

#include <algorithm>
#include <optional>
#include <vector>

// ---- spawning ----------------------------------------------------------------

void GameLayer::createFishInShoal(Shoal* shoal, BaseFish* fish) {
    fish->addCollider(world);
    fish->setShoalRef(shoal);
    fish->setFishStatus(FISH_ENTERING);
    shoal->push_back(fish);
}

// Takes ownership of the shoal, so the caller must not use the pointer afterwards. An empty shoal
// is dropped because it would still count towards the limit stageUpdate sets on shoals.size().
void GameLayer::addShoal(Shoal* shoal) {
    if (shoal->empty()) {
        delete shoal;
        return;
    }
    shoals.push_back(shoal);
}

void GameLayer::createShoal(int kind, int pathId, int count) { makeShoal(kind, pathId, count, false); }

void GameLayer::createShoalInView(int kind, int pathId, int count) { makeShoal(kind, pathId, count, true); }

void GameLayer::makeShoal(int kind, int pathId, int count, bool inView) {
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    const FishKind& row = fishkinds::get(kind);
    if (row.role == FishRole::GoldCoin) {
        if (!path) {
            kelp::log("fish %d with path %d not exists", kind, pathId);
            return;
        }
        // The gold-coin fish wears the body of one of two kinds, with its ring.
        const int body = kelp::Random::randomInt(1, 2) == 1 ? row.wears[0] : row.wears[1];
        FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(body);
        if (!Fish::canCreate(info)) {
            kelp::log("fish %d with path %d not exists", body, pathId);
            return;
        }
        addShoal({new Fish(this, info, path, 0.0f, 0.0f, 0, row.id)}, inView);
        return;
    }

    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
    if (!path || !Fish::canCreate(info)) {
        kelp::log("fish %d with path %d not exists", kind, pathId);
        return;
    }
    std::vector<Fish*> fish;
    for (const kelp::Vec2& off : BaseFish::shoalOffsets(count, info)) {
        fish.push_back(new Fish(this, info, path, off.x, off.y, 0));
    }
    addShoal(fish, inView);
}

void GameLayer::addShoal(const std::vector<Fish*>& fish, bool inView) {
    // In view: the shoal swims on together to where its first fish comes
    // into the window, and at its own pace from there.
    float ahead = 0.0f;
    if (inView) {
        std::optional<float> first;
        for (const Fish* f : fish) {
            // Where the fish's nose shows: its centre a quarter of its art
            // (which has a margin of its own) beyond the edge.
            const kelp::Size art = f->getSprite() ? f->getSprite()->getContentSize() : kelp::Size();
            const float m = std::max(art.width, art.height) / 4;
            const kelp::Rect view(-m, -m, winSize.width + 2 * m, winSize.height + 2 * m);
            const std::optional<float> t = pathTimeIntoView(
                f->getPath(), kelp::Vec2(static_cast<float>(f->getOffsetX()), static_cast<float>(f->getOffsetY())),
                view);
            if (t && (!first || *t < *first)) first = t;
        }
        ahead = first.value_or(0.0f);
    }
    auto* shoal = new Shoal;
    for (Fish* f : fish) {
        f->swimAhead(ahead);
        createFishInShoal(shoal, f);
        if (inView) f->setFishStatus(FISH_SWIMMING);
    }
    addShoal(shoal);
}

void GameLayer::createShoal(int kind, int pathId, int count, int creditValue, int stageId) {
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
    // Only a PhoneCredit kind in stage 3 becomes a HuaFeiFish and skips Fish::canCreate. The same
    // kind in another stage must pass that check and becomes a plain Fish.
    const bool creditFish =
        fishkinds::get(kind).role == FishRole::PhoneCredit && GameData::sharedGameData()->GetStageId() == 3;
    if (!path || !info || (!creditFish && !Fish::canCreate(info))) {
        kelp::log("fish %d with path %d not exists", kind, pathId);
        return;
    }
    auto* shoal = new Shoal;
    for (const kelp::Vec2& off : BaseFish::shoalOffsets(count, info)) {
        BaseFish* fish =
            creditFish ? static_cast<BaseFish*>(new HuaFeiFish(this, info, path, off.x, off.y, 0, stageId, creditValue))
                       : static_cast<BaseFish*>(new Fish(this, info, path, off.x, off.y, 0));
        fish->SetFishInfo(stageId, creditValue);
        createFishInShoal(shoal, fish);
    }
    addShoal(shoal);
}

// Scripted fish count as well as random ones, so a special stage's leftovers can hold back random
// spawns. stageUpdate refuses only above the cap: with a cap of 2, a shoal may still start while
// two swim.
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
                // A fish whose position is on or past an edge is marked for removal at once, so x
                // = 0 counts as outside. One still inside swims out if its kind allows, and
                // otherwise is left alone. The loops rely on neither call changing the lists.
                if (p.x <= 0.0f || p.x >= winSize.width || p.y <= 0.0f || p.y >= winSize.height) {
                    fish->setDestory();
                } else if (fish->getKindRules().leavesWhenCleared) {
                    fish->setFishStatus(FISH_LEAVING);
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
        // These fish go into groupShoals, so they do not use up the places stageUpdate allows for
        // random shoals.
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
    // The tick in which the last group finishes still counts as an update, so the timer stops one
    // tick later, when every group is skipped. An empty list stops it on the first tick.
    if (!updated) unschedule(&GameLayer::createStageUpdate);
}

// ---- the boss ------------------------------------------------------------------

bool GameLayer::isBossCatched() const { return boss && boss->isCatched(); }

void GameLayer::onBossRunAway() {
    if (GameLayer* layer = getInstance()) layer->bossRunAway();
}

void GameLayer::createBoss(int kind, int pathId) {
    FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(kind);
    FishPath* path = FishPathCache::sharedFishPathCache()->getFishPathById(pathId);
    if (!info || !path || path->getBezierSectionCount() == 0) {
        kelp::log("Boss %d with path %d not exists", kind, pathId);
        return;
    }
    if (!fishkinds::isBoss(kind)) return;
    if (boss) {
        // The last boss escaped in this frame and is still waiting for the
        // frame loop; it is finished, so it goes now (we are outside the step).
        boss->removeCollider();
        delete boss;
        boss = nullptr;
    }
    boss = new Boss13(this, world, info, path, 0, this);
    boss->AddBossRunAwayNotify(&GameLayer::onBossRunAway);
    boss->addCollider();
    // The boss's countdown takes the stage number's place; the number comes
    // back when the next stage starts or the boss escapes.
    HideStageIdx();
}
