// The stage flow: the 0.5 s stage update that follows the wave cycle and
// starts random shoals and the special fish on their own timers, the stage's
// damage budget that calls the boss, and the stage change behind the wave
// animation, with the stage label and the music that go with it.
//
// The stage-progress observer is called from inside the world step (a net's
// damage), so everything it starts only sets flags and adds nodes; fish are
// never deleted there.
#include "battle/GameLayer.h"

#include "ui/guide/AwardTakeNode.h"
#include "ui/guide/GuideLayer.h"
#include "battle/objects/Boss13.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "defs/FishKinds.h"
#include "host/HostBridge.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/ui/Label.h"

#include <algorithm>

namespace {

constexpr int kMaxShoals = 10;
constexpr float kSpawnInterval = 0.5f;
constexpr int kWarningZ = 1026;
constexpr int kWaveZ = 14;
/// The wave's caption appears 1 s in (its content), after the stage's last tip.
constexpr float kStageCaptionDelay = 1.0f;
constexpr int kStageCrystalZ = 1083;

/// A spawn of the kind is refused while more than its cap swim.
bool overCap(const FishKind& kind, int present) { return kind.cap >= 0 && present > kind.cap; }

} // namespace

// ---- the stage-progress record -------------------------------------------------

void GameLayer::addHpNotify(BaseFish* fish) {
    if (fish) fish->AddHpNotify(&GameLayer::onFishHpChange);
}

void GameLayer::onFishHpChange(BigNumInfo damage) {
    GameLayer* layer = getInstance();
    stageDamage() = addResult(stageDamage(), damage);
    if (isEnough(stageDamage(), stageBudget())) {
        stageDamage() = BigNumInfo{};
        if (layer) {
            layer->OnBossCome();
            layer->HideHp();
        }
    } else if (layer) {
        layer->ShowHp(false);
    }
}

// ---- the 0.5 s stage update ----------------------------------------------------

void GameLayer::stageUpdate(float dt) {
    flow.spawnTimer += dt;
    flow.coinFishTimer += dt;
    flow.creditFishTimer += dt;
    flow.boxFishTimer += dt;

    StageChange* change = StageChange::sharedStageChangeCache();
    GameData* data = GameData::sharedGameData();
    change->step(dt);

    if (change->IsGlobalStageTypeChange()) {
        if (change->GetGlobalStageType() == STAGE_BOSS_COMING) {
            if (data->getGuideId() <= StageFlowState::kGuideGate && isJustGameLayer()) {
                if (!BattleProgress::isGuideFlagSet(8)) {
                    BattleProgress::setGuideFlag(8);
                    data->SetGuideId(9);
                }
            }
            const int kind = fishkinds::bossForStage(data->GetStageId());
            const int i = kelp::Random::randomInt(0, 7);
            const int path = fishkinds::get(kind).bossPathsB ? flow.bossPathsB[i] : flow.bossPathsA[i];
            createBoss(kind, path);
            SoundManager::sharedSoundManager()->playBackground("Sound/ogg/BossWarning.mp3");

            if (!flow.warningOverlay) {
                flow.warningOverlay = kelp::Sprite::createWithSpriteFrameName("hong.png");
                if (flow.warningOverlay) {
                    const float a = winSize.width / winSize.height;
                    const float wide = 16.0f / 9.0f;
                    flow.warningOverlay->setPosition(winSize.width / 2, winSize.height / 2);
                    flow.warningOverlay->setScale(2.0f * std::max(a, wide) / std::min(a, wide));
                    addChild(flow.warningOverlay, kWarningZ);
                    flow.warningOverlay->runAction(kelp::RepeatForever::create(
                        kelp::Sequence::create(kelp::DelayTime::create(0.4f), kelp::Hide::create(),
                                               kelp::DelayTime::create(0.4f), kelp::Show::create(), nullptr)));
                }
            }
        }
        change->SetGlobalStageType(STAGE_NONE);
    }

    if (flow.bossPhase) return;

    flow.currentStageType = change->GetStageType();
    if (change->IsStageTypeChange()) {
        switch (flow.currentStageType) {
        case STAGE_CLEAR: drivingAllShoal(); break;
        case STAGE_SPECIAL2: createStage(2); break;
        case STAGE_SPECIAL:
            if (data->getIsGoodMac()) {
                createStage(1);
            } else {
                // A slow device skips the scripted wave but keeps its credit fish.
                change->SetStageType(STAGE_NORMAL);
            }
            ShowHuaFeiFish();
            break;
        default: break;
        }
        change->SetStageTypeChange();
    }

    if (flow.currentStageType != STAGE_NORMAL || static_cast<int>(shoals.size()) >= kMaxShoals ||
        flow.spawnTimer < kSpawnInterval) {
        return;
    }

    const int k =
        flow.spawnKinds[static_cast<size_t>(kelp::Random::randomInt(0, static_cast<int>(flow.spawnKinds.size()) - 1))];
    if (k == lastSpawnKind()) return;
    lastSpawnKind() = k;

    const FishKind& kind = fishkinds::get(k);
    if (overCap(kind, GetCurrentFishNum(k))) return;

    flow.spawnTimer = 0.0f;
    const int p = kelp::Random::randomInt(1, 41);
    ShowHuaFeiFish();

    const FishKind& box = fishkinds::get(fishkinds::kTreasure);
    if (flow.boxFishTimer >= box.spawnSeconds && !overCap(box, GetCurrentFishNum(box.id)) &&
        data->getGuideId() > StageFlowState::kGuideGate) {
        flow.boxFishTimer = 0.0f;
        createShoal(box.id, p, 1);
        if (!BattleProgress::isGuideIdFlagSet(100) && !GuideLayer::isInGuiding() && isJustGameLayer()) {
            HostBridge::LogEvent("GUIDE_ID_BOX");
            openGuide(false, kelp::Rect(), 271);
            BattleProgress::setGuideIdFlag(100);
        }
        return;
    }

    const FishKind& gold = fishkinds::get(fishkinds::kGoldCoin);
    if (flow.coinFishTimer >= gold.spawnSeconds && !overCap(gold, GetCurrentFishNum(gold.id))) {
        flow.coinFishTimer = 0.0f;
        createShoal(gold.id, p, 1);
        return;
    }

    // A size is drawn only where the kind's shoals vary.
    const int count =
        kind.shoalMin == kind.shoalMax ? kind.shoalMin : kelp::Random::randomInt(kind.shoalMin, kind.shoalMax);
    createShoal(k, p, count);
}

// ---- the stage change ----------------------------------------------------------

void GameLayer::ChangeStage(int oldStageId, int newStageId) {
    HostBridge::finishLevel(oldStageId);
    drivingAllShoal();
    if (flow.waveArmature) {
        flow.waveArmature->removeFromParent();
        flow.waveArmature = nullptr;
    }
    flow.waveNewStageId = newStageId;
    flow.waveArmature = kelp::Armature::create("wave");
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/wave.ogg", false);
    flow.stageChanging = true;

    if (newStageId > 9 && newStageId % 10 == 0) {
        if (flow.stageCrystalSprite) onDiamondAnimatonEnd();
        flow.stageCrystalSprite = kelp::Sprite::createWithSpriteFrameName("q_sw2.png");
        if (flow.stageCrystalSprite) {
            flow.stageCrystalSprite->setPosition(Boss13::GetBossLastPos());
            addChild(flow.stageCrystalSprite, kStageCrystalZ);
            flow.stageCrystalSprite->runAction(kelp::Sequence::create(
                kelp::JumpBy::create(0.6f, kelp::Vec2(30.0f, 30.0f), 150.0f, 1), kelp::DelayTime::create(0.5f),
                kelp::MoveTo::create(0.7f, kelp::Vec2(winSize.width / 2 - 30.0f, winSize.height - 15.0f)),
                kelp::CallFunc::create([this] { onDiamondAnimatonEnd(); }), nullptr));
        }
    }

    if (!flow.waveArmature) {
        // Without its animation the stage must still advance.
        kelp::log("wave armature missing: stage %d starts at once", newStageId);
        onWaveMovementEnd();
        return;
    }
    flow.waveArmature->getAnimation()->setMovementEventCallFunc(
        [this](kelp::Armature*, kelp::MovementEventType type, const std::string&) {
            if (type == kelp::MovementEventType::COMPLETE || type == kelp::MovementEventType::LOOP_COMPLETE) {
                onWaveMovementEnd();
            }
        });
    flow.waveArmature->getAnimation()->playWithIndex(0);
    // The wave shows its caption from 1 s on, after the tip of the catch
    // that ended the stage; nothing else shows over it until the wave ends.
    scheduleOnce(
        [this](float) {
            if (flow.stageChanging) screen.postBanner(BannerBoard::Kind::StageCaption, 10.0f, nullptr, nullptr);
        },
        kStageCaptionDelay, "stageCaption");
    flow.waveArmature->setPosition(winSize.width / 2, winSize.height / 2);
    flow.waveArmature->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    addChild(flow.waveArmature, kWaveZ);
}

void GameLayer::onWaveMovementEnd() {
    if (!flow.stageChanging) return; // a looping wave reports each loop; one change is enough
    screen.endBanner(BannerBoard::Kind::StageCaption);
    const int s = flow.waveNewStageId;
    GameData* data = GameData::sharedGameData();
    data->SetStageId(s);
    flow.stageChanging = false;
    HostBridge::startLevel(s);
    // Asked only when a ticker could start: asking moves the award's stage on.
    if (!AwardTakeNode::getInstance() && data->canShowAward()) AwardTakeNode::create(this);
    stageBudget() = StageData::getInstance()->getCurrentStageHp();
    showStageLabel(s);
    if (flow.waveArmature) {
        // Called from the armature's own event: it stays alive until the
        // call-back returns, and once out of the scene it gets no more events.
        flow.waveArmature->removeFromParent();
        flow.waveArmature = nullptr;
    }
    if (hud.background) {
        const std::string file = formatText("Images/Common/BackGround/BG_%d.jpg", s % 5 + 1);
        if (kelp::Texture2D* texture = ResourceCache::sharedReourceCache()->getImageByFilename(file.c_str())) {
            hud.background->setTexture(texture);
        }
    }
}

// ---- the stage label -----------------------------------------------------------

void GameLayer::showStageLabel(int stageId) {
    if (hud.stageLabel) hud.stageLabel->setString(formatText(LoadString(94), stageId));
    if (hud.stageLabelPlate) {
        hud.stageLabelPlate->stopAllActions();
        hud.stageLabelPlate->setVisible(true);
    }
    if (hud.stageLabel) hud.stageLabel->setVisible(true);
}

// ---- music ---------------------------------------------------------------------

void GameLayer::playNormalFishBgm() {
    if (flow.warningOverlay) {
        flow.warningOverlay->stopAllActions();
        flow.warningOverlay->removeFromParent();
        flow.warningOverlay = nullptr;
    }
    const int stage = GameData::sharedGameData()->GetStageId();
    SoundManager::sharedSoundManager()->playBackground(stage % 2 == 1 ? "Sound/ogg/CommonBg2.mp3"
                                                                      : "Sound/ogg/CommonBg.mp3");
}
