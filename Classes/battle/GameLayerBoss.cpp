// The boss: its arrival once the stage's damage budget is spent (notice,
// warning overlay, the boss object), its escape when its countdown ends, and
// its catch, which pays the boss coin and starts the stage change.
#include "battle/GameLayer.h"

#include "battle/objects/Boss13.h"
#include "defs/FishInfoCache.h"
#include "defs/FishKinds.h"
#include "defs/FishPathCache.h"
#include "host/HostBridge.h"
#include "progress/GameData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/scene/Sprite.h"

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

void GameLayer::OnBossCome() {
    if (flow.bossComeShown) return;
    ShowBossCome();
    StageChange* change = StageChange::sharedStageChangeCache();
    const int type = change->GetStageType();
    if (type == STAGE_BOSS || type == STAGE_SPECIAL2) return;
    if (type == STAGE_SPECIAL) change->SetStageType(STAGE_NORMAL);
    drivingAllShoal();
    change->SetGlobalStageType(STAGE_BOSS_COMING);
    flow.bossComeShown = true;
    flow.bossPhase = true;
}

void GameLayer::ShowBossCome() {
    if (getChildByTag(TAG_BOSS_COME)) return;
    screen.postBanner(
        BannerBoard::Kind::BossCome, 2.0f,
        [this] {
            kelp::Sprite* notice = kelp::Sprite::createWithSpriteFrameName("bossCome.png");
            if (!notice) return;
            const kelp::Size half = notice->getContentSize() / 2;
            notice->setPosition(winSize.width / 2, screen.bannerY(winSize.height * 0.75f, half.height, half.width));
            addChild(notice, StageFlowState::kNoticeZ, TAG_BOSS_COME);
        },
        [this] { onHideBossCome(); });
}

void GameLayer::onHideBossCome() { removeChildByTag(TAG_BOSS_COME, true); }

void GameLayer::ShowBattleBoss() {
    stageDamage() = BigNumInfo{};
    ShowHp(true);
    flow.bossComeShown = false;
}

void GameLayer::bossRunAway() {
    ++runCounts().bossesEscaped;
    const int stage = GameData::sharedGameData()->GetStageId();
    HostBridge::failLevel(stage);
    HostBridge::startLevel(stage);
    playNormalFishBgm();
    ShowBattleBoss();
    flow.bossPhase = false;

    if (flow.runawaySprite) onShowRunawayEnd();
    screen.postBanner(
        BannerBoard::Kind::Runaway, 1.5f,
        [this, stage] {
            flow.runawaySprite = kelp::Sprite::createWithSpriteFrameName("fail.png");
            if (!flow.runawaySprite) {
                showStageLabel(stage);
                return;
            }
            const kelp::Size half = flow.runawaySprite->getContentSize() / 2;
            flow.runawaySprite->setPosition(winSize.width / 2,
                                            screen.bannerY(winSize.height * 0.75f, half.height, half.width));
            addChild(flow.runawaySprite, StageFlowState::kNoticeZ);
        },
        [this] { onShowRunawayEnd(); });
}

void GameLayer::onShowRunawayEnd() {
    if (flow.runawaySprite) flow.runawaySprite->removeFromParent();
    flow.runawaySprite = nullptr;
    showStageLabel(GameData::sharedGameData()->GetStageId());
}

float GameLayer::onBossCatched() {
    ++runCounts().bossesCaught;
    const int s = GameData::sharedGameData()->GetStageId();
    ChangeStage(s, s + 1);
    flow.bossComeShown = false;
    stageDamage() = BigNumInfo{};
    ShowHp(true);
    if (boss) addCoin(boss->getPosition(), StageData::getInstance()->getBossCoin());
    flow.bossPhase = false;
    return StageData::getInstance()->getBossPercent();
}
