// The battle's side of the main cannon's skills: the skill slot holding the
// laser (its frame step, its touches and its beam's contacts), the coin a
// shot pays during the coin rush, and the door the skill bar (SkillBar)
// reaches the battle through.
#include "battle/GameLayer.h"

#include "battle/objects/BaseBoss.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Laser.h"
#include "kelp/scene/Sprite.h"
#include "progress/CannonData.h"
#include "progress/StageData.h"

#include <box2d/box2d.h>

namespace {

constexpr float kLaserDuration = 1.5f;
constexpr float kLaserWidth = 80.0f;

} // namespace

void GameLayer::createSkillList() { skillBar.createSkillList(hud.widgets().skillPanel); }

// ---- the skill bar's door --------------------------------------------------------

void GameLayer::addToBattleLayer(kelp::Node* node, int z) { addChild(node, z); }

bool GameLayer::snipeTarget(kelp::Vec2* at) const {
    if (!boss || boss->isCatched() || !boss->getSprite()) return false;
    *at = boss->getSprite()->getPosition();
    return true;
}

void GameLayer::snipeStrike() {
    for (ShoalList* list : {&shoals, &groupShoals}) {
        for (Shoal* shoal : *list) {
            for (BaseFish* fish : *shoal) fish->SkillCatch(2);
        }
    }
    if (boss && !boss->isCatched()) boss->CatchSkill(2);
    flow.seaStruck();
}

bool GameLayer::laserAwaitingAim() const {
    auto* waiting = dynamic_cast<Laser*>(laser);
    return waiting && waiting->getShotsLeft() > 0;
}

void GameLayer::chargeLaser() {
    laser = new Laser(this, true, 1, kLaserDuration, kLaserWidth, mainCannon, world);
    ++runCounts().skillUses[1];
}

kelp::Vec2 GameLayer::giftStart() const { return BaseFish::getLastPos(); }

void GameLayer::skillUsed(int skillId) {
    if (skillId >= 0 && skillId < 4) ++runCounts().skillUses[skillId];
}

// ---- the skill slot ------------------------------------------------------------

bool GameLayer::isSkillAvailable(int /*skillId*/) const { return laser == nullptr; }

// Does not clear the slot's pointer; the caller must do that straight after, as updateSkillSlot
// does. A null or foreign object fails the cast and is left alone.
void GameLayer::deleteSkill(BaseGameObject* skill) {
    auto* s = dynamic_cast<BaseSkill*>(skill);
    // The game makes no other skill objects; anything else is not the slot's to delete.
    if (s && s->getSkillId() < 2) delete s;
}

void GameLayer::updateSkillSlot(float dt) {
    if (laser) {
        if (laser->needDestory()) {
            deleteSkill(laser);
            laser = nullptr;
            laserInside.clear();
        } else {
            laser->gameObjectUpdate(dt);
        }
    }
    if (!laser) skillBar.skillSlotFreed();
}

void GameLayer::laserTouch(const kelp::Vec2& point) {
    if (auto* l = dynamic_cast<Laser*>(laser)) {
        if (l->isCaster()) l->onTouch(point);
    }
}

void GameLayer::noteLaserContacts() {
    laserInside.clear();
    auto* l = dynamic_cast<Laser*>(laser);
    if (!l || !l->getBody()) return;
    for (b2ContactEdge* e = l->getBody()->GetContactList(); e; e = e->next) {
        if (e->contact->IsTouching()) laserInside.insert(e->other);
    }
}

bool GameLayer::laserEnters(const b2Body* other) {
    // Box2D begins one contact per pair of polygons; a fish already touching
    // the beam before this step, or already hit in it, is not hit again.
    return laserInside.insert(other).second;
}

// The type is read before the cast, as the casts are unchecked; objects of other types are
// ignored. The laser passes 1 as its skill number, the snipe strike 2.
void GameLayer::processLaserCatchFish(BaseGameObject* object) {
    if (!object) return;
    if (object->getGameObjectType() == OBJECT_FISH) {
        static_cast<BaseFish*>(object)->SkillCatch(1);
    } else if (object->getGameObjectType() == OBJECT_BOSS) {
        static_cast<BaseBoss*>(object)->CatchSkill(1);
    }
}

// ---- the coin rush -------------------------------------------------------------

void GameLayer::releaseSkillCoin() {
    if (!mainCannon || !mainCannon->getSprite()) return;
    BigNumInfo v = StageData::getInstance()->getFishCoin(-1);
    // The rate is a percentage of the stage's coin value: a value of 2 at a rate of 10 becomes
    // 0.2.
    v.value = v.value * static_cast<float>(CannonData::getInstance()->getMainSkill5CoinRate()) / 100.0f;
    // Brings the value back to 1 or more by moving down one thousands step at a time: 0.2 at base
    // 3 becomes 200 at base 2. It stops at base 0, so a smaller amount stays a fraction there and
    // a zero value can't loop forever.
    while (v.value < 1.0f && v.base >= 1) {
        v.value *= 1000.0f;
        v.base -= 1;
    }
    // The coin appears 100 above the main cannon's sprite, which is why the method returns early
    // without one.
    addCoin(mainCannon->getSprite()->getPosition() + kelp::Vec2(0.0f, 100.0f), v);
}
