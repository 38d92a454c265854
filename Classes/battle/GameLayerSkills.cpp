// The battle's side of the main cannon's skills.
//
// The skill buttons, their overlays, the laser object and the snipe scope are
// not part of this build yet: these members keep the names the rest of the
// battle calls and leave the skill fields empty, so nothing is drawn and the
// skill slot stays free. What already works is what other rules read from the
// skills' stored times: the coin every main-cannon shot pays while the coin
// skill runs.
#include "battle/GameLayer.h"

#include "battle/objects/BaseBoss.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Coin.h"
#include "kelp/ui/MenuItem.h"
#include "progress/CannonData.h"
#include "progress/StageData.h"
#include "kelp/scene/Sprite.h"

void GameLayer::createSkillList() {}

void GameLayer::ClickSkill0(kelp::Ref* /*sender*/) {}
void GameLayer::ClickSkill1(kelp::Ref* /*sender*/) {}
void GameLayer::ClickSkill3(kelp::Ref* /*sender*/) {}
void GameLayer::ClickSkill4(kelp::Ref* /*sender*/) {}

void GameLayer::ShowSkillCDTime(int /*index*/, float /*remaining*/, float /*total*/, const kelp::Vec2& /*position*/) {}
void GameLayer::ShowSkillContinueTime(int /*index*/, float /*remaining*/, float /*total*/,
                                      const kelp::Vec2& /*position*/) {}

void GameLayer::skill0CDTimeExpired() {}
void GameLayer::skill1CDTimeExpired() {}
void GameLayer::skill2CDTimeExpired() {}
void GameLayer::skill3CDTimeExpired() {}
void GameLayer::skill2ContinueTimeExpired() {}
void GameLayer::skill3ContinueTimeExpired() {}

void GameLayer::OpenSkillBtn(int skillId) {
    if (skillId >= 0 && skillId < 4 && skills.skillButtons[skillId]) skills.skillButtons[skillId]->setEnabled(true);
}

void GameLayer::useSkill(int /*skillId*/) {}

bool GameLayer::isSkillAvailable(int /*skillId*/) const { return laser == nullptr; }

void GameLayer::deleteSkill(BaseGameObject* skill) { delete skill; }

void GameLayer::processLaserCatchFish(BaseGameObject* object) {
    if (!object) return;
    if (object->getGameObjectType() == OBJECT_FISH) {
        static_cast<BaseFish*>(object)->SkillCatch(1);
    } else if (object->getGameObjectType() == OBJECT_BOSS) {
        static_cast<BaseBoss*>(object)->CatchSkill(1);
    }
}

void GameLayer::laserTouch(const kelp::Vec2& /*point*/) {}

void GameLayer::AnimationDo(int /*kind*/) {}
void GameLayer::onLaserAnmationEnd() {}
void GameLayer::onSkill0AnmationEnd() {}
void GameLayer::ShowMagic3() {}
void GameLayer::ShowSnipeEffect(const kelp::Vec2& /*point*/) { magic3End(); }

void GameLayer::magic3End() {
    for (ShoalList* list : {&shoals, &groupShoals}) {
        for (Shoal* shoal : *list) {
            for (BaseFish* fish : *shoal) fish->SkillCatch(2);
        }
    }
    if (boss && !boss->isCatched()) boss->CatchSkill(2);
    skills.snipeLayer = nullptr;
}

void GameLayer::updateSkillLabels() {}

void GameLayer::releaseSkillCoin() {
    if (!mainCannon || !mainCannon->getSprite()) return;
    BigNumInfo v = StageData::getInstance()->getFishCoin(-1);
    v.value = v.value * static_cast<float>(CannonData::getInstance()->getMainSkill5CoinRate()) / 100.0f;
    while (v.value < 1.0f && v.base >= 1) {
        v.value *= 1000.0f;
        v.base -= 1;
    }
    addCoin(mainCannon->getSprite()->getPosition() + kelp::Vec2(0.0f, 100.0f), v);
}
