#include "battle/objects/FishGroup.h"

#include "kelp/base/Log.h"
#include "battle/objects/Fish.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"

namespace {
/// The 0.1 s ticks are summed in floats and fall a hair short of whole
/// seconds (thirty ticks make 2.9999993 s); without this slack an authored
/// release time would slip to the tick after it.
constexpr float kTickSlack = 1e-3f;
} // namespace

FishGroup::FishGroup(kelp::Layer* layer, int groupId, int pathId, float startDelay, b2World* world,
                     FishShoalList* groupShoals, int value)
    : BaseGameObject(layer, OBJECT_NET),
      m_group(StageFishGroupInfoCache::sharedStageFishGroupInfoCache()->getStageFishGroupById(groupId)),
      m_path(FishPathCache::sharedFishPathCache()->getFishPathById(pathId)), m_startDelay(startDelay), m_world(world),
      m_groupShoals(groupShoals), m_value(value) {
    if (!m_group || m_group->cols.empty()) {
        // Nothing to release: finish at once rather than tick for ever.
        kelp::log("fish group %d not exists", groupId);
        m_finished = true;
    }
}

FishGroup::~FishGroup() = default;

void FishGroup::gameObjectUpdate(float dt) {
    if (m_finished) return;
    BaseGameObject::gameObjectUpdate(dt);
    if (getDuringTime() - m_startDelay + kTickSlack < m_nextReleaseTime) return;

    const StageFishCol* col = m_group->cols[static_cast<size_t>(m_nextColumn)];
    auto* shoal = new FishShoal;
    for (const StageFishInfo* fi : col->fish) {
        FishInfo* info = FishInfoCache::sharedFishInfoCache()->getFishInfoById(fi->actorname);
        if (!info || !m_path || !Fish::canCreate(info)) {
            kelp::log("fish %d not exists", fi->actorname);
            break;
        }
        auto* fish = new Fish(m_layer, info, m_path, fi->offsetx, fi->offsety, m_value, fi->actorname, true);
        fish->addCollider(m_world);
        fish->setFishStatus(FISH_IN_GROUP);
        shoal->push_back(fish);
        fish->setShoalRef(shoal);
    }
    if (m_groupShoals) {
        m_groupShoals->push_back(shoal);
    } else {
        for (BaseFish* fish : *shoal) delete fish;
        delete shoal;
    }

    if (static_cast<size_t>(m_nextColumn) + 1 < m_group->cols.size()) {
        m_nextColumn += 1;
        m_nextReleaseTime += m_group->cols[static_cast<size_t>(m_nextColumn)]->wait;
    } else {
        m_finished = true;
    }
}
