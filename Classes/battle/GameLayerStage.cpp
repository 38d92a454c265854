// Stage flow and spawning: the 0.5 s stage update that follows the wave
// cycle, random shoals and the special fish on their own timers, fish groups,
// the stage's damage budget that calls the boss, the boss's arrival, escape
// and kill, and the stage change behind the wave animation.
//
// The stage-progress observer is called from inside the world step (a net's
// damage), so everything it starts only sets flags and adds nodes; fish are
// never deleted there.
#include "battle/GameLayer.h"

#include "SpriteCache/SpriteCache.h"
#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "host/HostBridge.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "battle/BattleHooks.h"
#include "battle/objects/Boss13.h"
#include "battle/objects/Coin.h"
#include "battle/objects/Fish.h"
#include "battle/objects/FishGroup.h"
#include "battle/objects/HuaFeiFish.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageInfoCache.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "media/ResourceCache.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"
#include "progress/BattleProgress.h"
#include "progress/HuaFeiData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"
#include "kelp/scene/Scale9Sprite.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/ui/Label.h"
#include "ui/Qel_toast.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kMaxShoals = 10;
constexpr float kSpawnInterval = 0.5f;
constexpr float kBoxFishInterval = 60.0f;
constexpr float kCoinFishInterval = 120.0f;
constexpr float kCreditInterval = 5.0f;
constexpr float kFirstCreditInterval = 10.0f;
constexpr int kGuideGate = 8; ///< special fish wait until the tutorial is past this step
constexpr int kNoticeZ = 1038;
constexpr int kWarningZ = 1026;
constexpr int kWaveZ = 14;
constexpr int kStageCrystalZ = 1083;

int bossKindForStage(int stage) {
    switch (stage % 5) {
    case 1: return 17;
    case 2: return 19;
    case 3: return 18;
    case 4: return 22;
    default: return 21;
    }
}

bool isBossKind(int kind) { return kind == 17 || kind == 18 || kind == 19 || kind == 21 || kind == 22; }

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

void GameLayer::initSpecialFishLists() {
    bossPathsA = {51, 52, 53, 54, 55, 57, 58, 59};
    bossPathsB = {51, 52, 53, 54, 56, 60, 61, 62};
    spawnKinds = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
}

// ---- the 0.5 s stage update ----------------------------------------------------

void GameLayer::stageUpdate(float dt) {
    spawnTimer += dt;
    coinFishTimer += dt;
    creditFishTimer += dt;
    boxFishTimer += dt;

    StageChange* change = StageChange::sharedStageChangeCache();
    GameData* data = GameData::sharedGameData();
    change->step(dt);

    if (change->IsGlobalStageTypeChange()) {
        if (change->GetGlobalStageType() == STAGE_BOSS_COMING) {
            if (data->getGuideId() <= kGuideGate && isJustGameLayer()) {
                if (!BattleProgress::isGuideFlagSet(8)) {
                    BattleProgress::setGuideFlag(8);
                    data->SetGuideId(9);
                }
            }
            const int kind = bossKindForStage(data->GetStageId());
            const int i = kelp::Random::randomInt(0, 7);
            const int path = (kind == 19 || kind == 21) ? bossPathsB[i] : bossPathsA[i];
            createBoss(kind, path);
            SoundManager::sharedSoundManager()->playBackground("Sound/ogg/BossWarning.mp3");

            if (!warningOverlay) {
                warningOverlay = kelp::Sprite::createWithSpriteFrameName("hong.png");
                if (warningOverlay) {
                    const float a = winSize.width / winSize.height;
                    const float wide = 16.0f / 9.0f;
                    warningOverlay->setPosition(winSize.width / 2, winSize.height / 2);
                    warningOverlay->setScale(2.0f * std::max(a, wide) / std::min(a, wide));
                    addChild(warningOverlay, kWarningZ);
                    warningOverlay->runAction(kelp::RepeatForever::create(
                        kelp::Sequence::create(kelp::DelayTime::create(0.4f), kelp::Hide::create(),
                                               kelp::DelayTime::create(0.4f), kelp::Show::create(), nullptr)));
                }
            }
        }
        change->SetGlobalStageType(STAGE_NONE);
    }

    if (bossPhase) return;

    currentStageType = change->GetStageType();
    if (change->IsStageTypeChange()) {
        switch (currentStageType) {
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

    if (currentStageType != STAGE_NORMAL || static_cast<int>(shoals.size()) >= kMaxShoals ||
        spawnTimer < kSpawnInterval) {
        return;
    }

    const int k = spawnKinds[static_cast<size_t>(kelp::Random::randomInt(0, static_cast<int>(spawnKinds.size()) - 1))];
    if (k == lastSpawnKind()) return;
    lastSpawnKind() = k;

    if ((k == 8 || k == 9) && GetCurrentFishNum(k) > 4) return;
    if (k == 10 && GetCurrentFishNum(k) > 2) return;
    if (k == 6 && GetCurrentFishNum(k) > 5) return;

    spawnTimer = 0.0f;
    const int p = kelp::Random::randomInt(1, 41);
    ShowHuaFeiFish();

    if (boxFishTimer >= kBoxFishInterval && GetCurrentFishNum(BaseFish::KIND_TREASURE) == 0 &&
        data->getGuideId() > kGuideGate) {
        boxFishTimer = 0.0f;
        createShoal(BaseFish::KIND_TREASURE, p, 1);
        if (!BattleProgress::isGuideIdFlagSet(100) && !BattleHooks::isInGuiding() && isJustGameLayer()) {
            HostBridge::LogEvent("GUIDE_ID_BOX");
            GuideStep step;
            step.modal = false;
            step.stringId = 271;
            openGuide(step);
            BattleProgress::setGuideIdFlag(100);
        }
        return;
    }

    if (coinFishTimer >= kCoinFishInterval && GetCurrentFishNum(BaseFish::KIND_GOLD_COIN) < 3) {
        coinFishTimer = 0.0f;
        createShoal(BaseFish::KIND_GOLD_COIN, p, 1);
        return;
    }

    const bool smallFish = (k >= 1 && k <= 5) || k == 14;
    createShoal(k, p, smallFish ? kelp::Random::randomInt(3, 4) : 1);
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

// ---- phone-credit fish ---------------------------------------------------------

void GameLayer::ShowHuaFeiFish() {
    const int r = kelp::Random::randomInt(1, 41);
    if (r == lastCreditPath()) return;
    lastCreditPath() = r;

    GameData* data = GameData::sharedGameData();
    if (creditFishTimer < kCreditInterval || data->getGuideId() <= kGuideGate) return;

    HuaFeiData* credit = HuaFeiData::getInstance();
    const int l = credit->getLastStageId();
    const int s = data->GetStageId();
    if (l == 0 && creditFishTimer < kFirstCreditInterval) return;
    if (!((l == 0 && s == 3) || (s % 5 == 0 && l < s))) return;

    credit->setLastStageId(s);
    creditFishTimer = 0.0f;
    ShowHuaFei();

    if (s == 3 || s % 10 == 0) {
        struct Band {
            int low, high, value;
        };
        static constexpr Band kBands[] = {{1, 7, 1}, {8, 14, 2}, {15, 22, 5}, {23, 30, 10}, {31, 35, 20}, {36, 41, 50}};
        createShoal(BaseFish::KIND_CREDIT, r, 1, 1, s);
        for (const Band& b : kBands) {
            createShoal(BaseFish::KIND_CREDIT, kelp::Random::randomInt(b.low, b.high), 1, b.value, s);
        }
    } else {
        createShoal(BaseFish::KIND_CREDIT, r, 1, 1, s);
    }
}

void GameLayer::ShowHuaFei() {
    if (creditNotice) onShowHuaFeiEnd();
    creditNotice = kelp::Sprite::createWithSpriteFrameName("next5stage.png");
    if (!creditNotice) return;
    creditNotice->setPosition(winSize.width / 2, winSize.height * 0.75f - 70.0f);
    addChild(creditNotice, kNoticeZ);
    creditNotice->runAction(kelp::Sequence::create(kelp::DelayTime::create(1.5f),
                                                   kelp::CallFunc::create([this] { onShowHuaFeiEnd(); }), nullptr));
}

void GameLayer::onShowHuaFeiEnd() {
    if (creditNotice) creditNotice->removeFromParent();
    creditNotice = nullptr;
}

void GameLayer::onShowHuaFei(kelp::Ref* /*sender*/) {
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/click.ogg", false);
    if (HostBridge::IsHaveNetWork()) {
        kelp::Node* scene = getGameScene();
        kelp::Node* dialog = BattleHooks::createChargeLayer();
        if (scene && dialog) scene->addChild(dialog, 10);
    } else {
        Qel_toast::show(LoadString(303));
    }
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
    if (!isBossKind(kind)) return;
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
    if (bossComeShown) return;
    ShowBossCome();
    StageChange* change = StageChange::sharedStageChangeCache();
    const int type = change->GetStageType();
    if (type == STAGE_BOSS || type == STAGE_SPECIAL2) return;
    if (type == STAGE_SPECIAL) change->SetStageType(STAGE_NORMAL);
    drivingAllShoal();
    change->SetGlobalStageType(STAGE_BOSS_COMING);
    bossComeShown = true;
    bossPhase = true;
}

void GameLayer::ShowBossCome() {
    if (getChildByTag(TAG_BOSS_COME)) return;
    kelp::Sprite* notice = kelp::Sprite::createWithSpriteFrameName("bossCome.png");
    if (!notice) return;
    notice->setPosition(winSize.width / 2, winSize.height * 0.75f);
    addChild(notice, kNoticeZ, TAG_BOSS_COME);
    scheduleOnce([this](float) { onHideBossCome(); }, 2.0f, "onHideBossCome");
}

void GameLayer::onHideBossCome() { removeChildByTag(TAG_BOSS_COME, true); }

void GameLayer::ShowBattleBoss() {
    stageDamage() = BigNumInfo{};
    ShowHp(true);
    bossComeShown = false;
}

void GameLayer::bossRunAway() {
    ++runCounts().bossesEscaped;
    const int stage = GameData::sharedGameData()->GetStageId();
    HostBridge::failLevel(stage);
    HostBridge::startLevel(stage);
    playNormalFishBgm();
    ShowBattleBoss();
    bossPhase = false;

    if (runawaySprite) onShowRunawayEnd();
    runawaySprite = kelp::Sprite::createWithSpriteFrameName("fail.png");
    if (!runawaySprite) {
        showStageLabel(stage);
        return;
    }
    runawaySprite->setPosition(winSize.width / 2, winSize.height * 0.75f);
    addChild(runawaySprite, kNoticeZ);
    runawaySprite->runAction(kelp::Sequence::create(kelp::DelayTime::create(1.5f),
                                                    kelp::CallFunc::create([this] { onShowRunawayEnd(); }), nullptr));
}

void GameLayer::onShowRunawayEnd() {
    if (runawaySprite) runawaySprite->removeFromParent();
    runawaySprite = nullptr;
    showStageLabel(GameData::sharedGameData()->GetStageId());
}

void GameLayer::showStageLabel(int stageId) {
    if (stageLabel) stageLabel->setString(formatText(LoadString(94), stageId));
    if (stageLabelPlate) {
        stageLabelPlate->stopAllActions();
        stageLabelPlate->setVisible(true);
    }
    if (stageLabel) stageLabel->setVisible(true);
}

float GameLayer::onBossCatched() {
    ++runCounts().bossesCaught;
    const int s = GameData::sharedGameData()->GetStageId();
    ChangeStage(s, s + 1);
    bossComeShown = false;
    stageDamage() = BigNumInfo{};
    ShowHp(true);
    if (boss) addCoin(boss->getPosition(), StageData::getInstance()->getBossCoin());
    bossPhase = false;
    return StageData::getInstance()->getBossPercent();
}

// ---- the stage change ----------------------------------------------------------

void GameLayer::ChangeStage(int oldStageId, int newStageId) {
    HostBridge::finishLevel(oldStageId);
    drivingAllShoal();
    if (waveArmature) {
        waveArmature->removeFromParent();
        waveArmature = nullptr;
    }
    waveNewStageId = newStageId;
    waveArmature = kelp::Armature::create("wave");
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/wave.ogg", false);
    stageChanging = true;

    if (newStageId > 9 && newStageId % 10 == 0) {
        if (stageCrystalSprite) onDiamondAnimatonEnd();
        stageCrystalSprite = kelp::Sprite::createWithSpriteFrameName("q_sw2.png");
        if (stageCrystalSprite) {
            stageCrystalSprite->setPosition(Boss13::GetBossLastPos());
            addChild(stageCrystalSprite, kStageCrystalZ);
            stageCrystalSprite->runAction(kelp::Sequence::create(
                kelp::JumpBy::create(0.6f, kelp::Vec2(30.0f, 30.0f), 150.0f, 1), kelp::DelayTime::create(0.5f),
                kelp::MoveTo::create(0.7f, kelp::Vec2(winSize.width / 2 - 30.0f, winSize.height - 15.0f)),
                kelp::CallFunc::create([this] { onDiamondAnimatonEnd(); }), nullptr));
        }
    }

    if (!waveArmature) {
        // Without its animation the stage must still advance.
        kelp::log("wave armature missing: stage %d starts at once", newStageId);
        onWaveMovementEnd();
        return;
    }
    waveArmature->getAnimation()->setMovementEventCallFunc(
        [this](kelp::Armature*, kelp::MovementEventType type, const std::string&) {
            if (type == kelp::MovementEventType::COMPLETE || type == kelp::MovementEventType::LOOP_COMPLETE) {
                onWaveMovementEnd();
            }
        });
    waveArmature->getAnimation()->playWithIndex(0);
    waveArmature->setPosition(winSize.width / 2, winSize.height / 2);
    waveArmature->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    addChild(waveArmature, kWaveZ);
}

void GameLayer::onWaveMovementEnd() {
    if (!stageChanging) return; // a looping wave reports each loop; one change is enough
    const int s = waveNewStageId;
    GameData* data = GameData::sharedGameData();
    data->SetStageId(s);
    stageChanging = false;
    HostBridge::startLevel(s);
    if (data->canShowAward() && !BattleHooks::awardTakeNodeExists()) BattleHooks::createAwardTakeNode(this);
    stageBudget() = StageData::getInstance()->getCurrentStageHp();
    showStageLabel(s);
    if (waveArmature) {
        // Called from the armature's own event: it stays alive until the
        // call-back returns, and once out of the scene it gets no more events.
        waveArmature->removeFromParent();
        waveArmature = nullptr;
    }
    if (background) {
        const std::string file = formatText("Images/Common/BackGround/BG_%d.jpg", s % 5 + 1);
        if (kelp::Texture2D* texture = ResourceCache::sharedReourceCache()->getImageByFilename(file.c_str())) {
            background->setTexture(texture);
        }
    }
}

// ---- music ---------------------------------------------------------------------

void GameLayer::playNormalFishBgm() {
    if (warningOverlay) {
        warningOverlay->stopAllActions();
        warningOverlay->removeFromParent();
        warningOverlay = nullptr;
    }
    const int stage = GameData::sharedGameData()->GetStageId();
    SoundManager::sharedSoundManager()->playBackground(stage % 2 == 1 ? "Sound/ogg/CommonBg2.mp3"
                                                                      : "Sound/ogg/CommonBg.mp3");
}
