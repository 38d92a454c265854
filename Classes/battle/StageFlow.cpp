/*
 * Carries a stage from its first shoals to the next stage. Damage to fish adds up against the
 * stage's budget; once that is met, OnBossCome requests the boss and a later stageUpdate creates
 * it. An escaped boss restarts the same stage, while a caught one starts the wave, and the new
 * stage id and budget take effect when the wave ends. The flag bossPhase holds back the shoals
 * between request and outcome. The damage, the budget and the last random draws are static, so
 * they are shared by all instances and outlive each of them.
 */
#include "battle/StageFlow.h"

#include "battle/ScreenLayout.h"
#include "battle/objects/Boss13.h"
#include "defs/FishKinds.h"
#include "host/HostBridge.h"
#include "media/SoundManager.h"
#include "progress/BattleProgress.h"
#include "progress/GameData.h"
#include "progress/HuaFeiData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"
#include "ui/guide/AwardTakeNode.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/actions/Actions.h"
#include "kelp/base/Log.h"
#include "kelp/base/Random.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/scene/Node.h"
#include "kelp/scene/Sprite.h"

#include <algorithm>

namespace {

constexpr int kMaxShoals = 10;
constexpr float kSpawnInterval = 0.5f;
constexpr int kWarningZ = 1026;
constexpr int kWaveZ = 14;
/// The wave's caption appears 1 s in (its content), after the stage's last tip.
constexpr float kStageCaptionDelay = 1.0f;
constexpr int kStageCrystalZ = 1083;
constexpr int kUntaggedNode = kelp::Node::INVALID_TAG;

/// A spawn of the kind is refused while more than its cap swim.
bool overCap(const FishKind& kind, int present) { return kind.cap >= 0 && present > kind.cap; }

} // namespace

// ---- the stage progress --------------------------------------------------------

BigNumInfo& StageFlow::stageDamage() {
    // Outlives the battle, so a battle opened later goes on from the old total unless
    // startCounting clears it.
    static BigNumInfo v;
    return v;
}

BigNumInfo& StageFlow::stageBudget() {
    static BigNumInfo v;
    return v;
}

int& StageFlow::lastSpawnKind() {
    // -1 matches no kind of fish, so the first draw is accepted.
    static int v = -1;
    return v;
}

int& StageFlow::lastCreditPath() {
    static int v = -1;
    return v;
}

// Returns true on the hit that meets the budget and then starts from zero; any excess is lost.
// With a budget of 100 and a total of 90, a hit of 30 returns true and the extra 20 is not carried
// over.
bool StageFlow::countDamage(const BigNumInfo& damage) {
    stageDamage() = addResult(stageDamage(), damage);
    if (!isEnough(stageDamage(), stageBudget())) return false;
    stageDamage() = BigNumInfo{};
    return true;
}

void StageFlow::startCounting() {
    stageDamage() = BigNumInfo{};
    // Read for the stage current at this moment, so the stage id must be set before this is
    // called.
    stageBudget() = StageData::getInstance()->getCurrentStageHp();
}

void StageFlow::onFishHpChange(const BigNumInfo& damage) {
    if (countDamage(damage)) {
        // Does nothing if the boss is already announced. Damage counted during the boss phase is
        // thrown away when the boss escapes or is caught.
        OnBossCome();
        battle.HideHp();
    } else {
        battle.ShowHp(false);
    }
}

void StageFlow::initSpecialFishLists() {
    // stageUpdate draws an index from 0 to 7 for either list, so both must keep eight entries.
    state.bossPathsA = {51, 52, 53, 54, 55, 57, 58, 59};
    state.bossPathsB = {51, 52, 53, 54, 56, 60, 61, 62};
    // The random shoals draw from the table's shoal kinds, in its order.
    state.spawnKinds.clear();
    for (const FishKind& k : fishkinds::all()) {
        // stageUpdate indexes this list without checking for empty, so the lists must be filled
        // before the first update and the table needs shoal kinds.
        if (k.inRandomShoals()) state.spawnKinds.push_back(k.id);
    }
}

// ---- the 0.5 s stage update ----------------------------------------------------

void StageFlow::showWarningOverlay() {
    // One overlay at a time; playNormalFishBgm takes it down and clears the pointer. If the frame
    // is missing, the pointer stays null and the next call tries again.
    if (state.warningOverlay) return;
    state.warningOverlay = kelp::Sprite::createWithSpriteFrameName("hong.png");
    if (!state.warningOverlay) return;
    const kelp::Size window = battle.getWinSize();
    state.warningOverlay->setPosition(window.width / 2, window.height / 2);
    state.warningOverlay->setScale(2.0f * ScreenLayout::coverScale(window));
    battle.addToBattleLayer(state.warningOverlay, kWarningZ, kUntaggedNode);
    // Shown for 0.4 s and hidden for 0.4 s, a blink every 0.8 s until the sprite is removed.
    state.warningOverlay->runAction(kelp::RepeatForever::create(
        kelp::Sequence::create(kelp::DelayTime::create(0.4f), kelp::Hide::create(), kelp::DelayTime::create(0.4f),
                               kelp::Show::create(), nullptr)));
}

void StageFlow::stageUpdate(float dt) {
    // All four run on through boss phases and scripted waves, so a special fish can be due as soon
    // as normal spawning resumes.
    state.spawnTimer += dt;
    state.coinFishTimer += dt;
    state.creditFishTimer += dt;
    state.boxFishTimer += dt;

    StageChange* change = StageChange::sharedStageChangeCache();
    GameData* data = GameData::sharedGameData();
    change->step(dt);

    if (change->IsGlobalStageTypeChange()) {
        if (change->GetGlobalStageType() == STAGE_BOSS_COMING) {
            if (data->getGuideId() <= kGuideGate && battle.onlyBattleShows()) {
                // Flag 8 lets this happen once: a player still in the guide is moved on to step 9
                // when the first boss comes.
                if (!BattleProgress::isGuideFlagSet(8)) {
                    BattleProgress::setGuideFlag(8);
                    data->SetGuideId(9);
                }
            }
            const int kind = fishkinds::bossForStage(data->GetStageId());
            const int i = kelp::Random::randomInt(0, 7);
            // The boss kind chooses the list and the draw chooses the path in it.
            const int path = fishkinds::get(kind).bossPathsB ? state.bossPathsB[i] : state.bossPathsA[i];
            battle.createBoss(kind, path);
            SoundManager::sharedSoundManager()->playBackground("Sound/ogg/BossWarning.mp3");
            showWarningOverlay();
        }
        // Uses up the request, so the next update does not create a second boss from it.
        change->SetGlobalStageType(STAGE_NONE);
    }

    // Must stay below the block above: OnBossCome sets bossPhase before the boss exists, so an
    // earlier return would keep it from being created.
    if (state.bossPhase) {
        state.refillInView = false;
        return;
    }

    // Copied before the switch. On a slow device the type is set to normal below, but this copy
    // still says special, so random shoals wait for a later update.
    state.currentStageType = change->GetStageType();
    if (change->IsStageTypeChange()) {
        switch (state.currentStageType) {
        case STAGE_CLEAR: battle.drivingAllShoal(); break;
        case STAGE_SPECIAL2: battle.createStage(2); break;
        case STAGE_SPECIAL:
            if (data->getIsGoodMac()) {
                battle.createStage(1);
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

    // A strike in a scripted wave or a cleared sea waits for its own refill.
    if (state.currentStageType != STAGE_NORMAL) state.refillInView = false;
    // The timer is reset further down, only once a draw is accepted; a refused draw is therefore
    // tried again at the next update rather than after a new wait.
    if (state.currentStageType != STAGE_NORMAL || battle.shoalCount() >= kMaxShoals ||
        state.spawnTimer < kSpawnInterval) {
        return;
    }

    const int k =
        state
            .spawnKinds[static_cast<size_t>(kelp::Random::randomInt(0, static_cast<int>(state.spawnKinds.size()) - 1))];
    // The same kind is not drawn twice running, so the list needs at least two kinds to keep the
    // sea filled. The draw is remembered before the cap check, so a kind refused for its cap also
    // counts as the last one.
    if (k == lastSpawnKind()) return;
    lastSpawnKind() = k;

    const FishKind& kind = fishkinds::get(k);
    // The cap is compared before the new shoal is added: with a cap of 3, three fish let another
    // shoal in and four refuse it.
    if (overCap(kind, battle.GetCurrentFishNum(k))) return;

    state.spawnTimer = 0.0f;
    // One path serves whichever spawn this update makes: box, gold or shoal.
    const int p = kelp::Random::randomInt(1, 41);
    // Called on every accepted draw; its own timer and stage rules decide whether anything
    // appears.
    ShowHuaFeiFish();
    // Until the sea holds its full count again.
    auto spawn = [this](int id, int path, int n) {
        if (state.refillInView) {
            battle.createShoalInView(id, path, n);
            // The count is taken after the new shoal is in, so the one that brings it to 10 ends
            // the refill.
            state.refillInView = battle.shoalCount() < kMaxShoals;
        } else {
            battle.createShoal(id, path, n);
        }
    };

    const FishKind& box = fishkinds::get(fishkinds::kTreasure);
    // A box that is due takes the place of the drawn shoal, and the return keeps it to one spawn
    // per update. Boxes stay away until the guide is past its gate.
    if (state.boxFishTimer >= box.spawnSeconds && !overCap(box, battle.GetCurrentFishNum(box.id)) &&
        data->getGuideId() > kGuideGate) {
        state.boxFishTimer = 0.0f;
        spawn(box.id, p, 1);
        // The hint opens once ever, by flag 100, and only when nothing else covers the battle;
        // otherwise a later box tries again.
        if (!BattleProgress::isGuideIdFlagSet(100) && !GuideLayer::isInGuiding() && battle.onlyBattleShows()) {
            HostBridge::LogEvent("GUIDE_ID_BOX");
            battle.openStageHint(271);
            BattleProgress::setGuideIdFlag(100);
        }
        return;
    }

    const FishKind& gold = fishkinds::get(fishkinds::kGoldCoin);
    // Comes after the box: if both are due, the box swims now and the gold fish, its timer still
    // running, at a later accepted draw.
    if (state.coinFishTimer >= gold.spawnSeconds && !overCap(gold, battle.GetCurrentFishNum(gold.id))) {
        state.coinFishTimer = 0.0f;
        spawn(gold.id, p, 1);
        return;
    }

    // A size is drawn only where the kind's shoals vary.
    const int count =
        kind.shoalMin == kind.shoalMax ? kind.shoalMin : kelp::Random::randomInt(kind.shoalMin, kind.shoalMax);
    spawn(k, p, count);
}

void StageFlow::seaStruck() {
    // Lifts a shorter wait to 0.5 s so that the timer does not delay the refill; 0.1 becomes 0.5,
    // while 2.0 stays.
    state.spawnTimer = std::max(state.spawnTimer, kSpawnInterval);
    state.refillInView = true;
}

// ---- the boss ------------------------------------------------------------------

void StageFlow::OnBossCome() {
    // Holds from the start of a boss phase until the boss escapes or is caught, so repeated calls
    // announce one boss.
    if (state.bossComeShown) return;
    ShowBossCome();
    StageChange* change = StageChange::sharedStageChangeCache();
    const int type = change->GetStageType();
    // In these two types the notice is posted but no boss phase begins, and bossComeShown stays
    // false so that a later full count can try again.
    if (type == STAGE_BOSS || type == STAGE_SPECIAL2) return;
    // Ends the scripted wave first, so that normal shoals can return once the boss is gone.
    if (type == STAGE_SPECIAL) change->SetStageType(STAGE_NORMAL);
    battle.drivingAllShoal();
    // Only a request: the boss itself is made in stageUpdate, which picks its kind and path.
    change->SetGlobalStageType(STAGE_BOSS_COMING);
    state.bossComeShown = true;
    state.bossPhase = true;
}

void StageFlow::ShowBossCome() {
    if (battle.hasBattleLayerChild(kBossComeTag)) return;
    // The sprite is made when the banner is shown and removed by its tag when it ends, so no
    // pointer to it is kept.
    screen.postBanner(
        BannerBoard::Kind::BossCome, 2.0f,
        [this] {
            kelp::Sprite* notice = kelp::Sprite::createWithSpriteFrameName("bossCome.png");
            if (!notice) return;
            const kelp::Size window = battle.getWinSize();
            const kelp::Size half = notice->getContentSize() / 2;
            // Asks for a centre at three quarters of the height, 480 in a window 640 high; bannerY
            // gets the half sizes and returns the height used.
            notice->setPosition(window.width / 2, screen.bannerY(window.height * 0.75f, half.height, half.width));
            battle.addToBattleLayer(notice, kNoticeZ, kBossComeTag);
        },
        [this] { onHideBossCome(); });
}

void StageFlow::onHideBossCome() { battle.removeBattleLayerChild(kBossComeTag); }

// Returns the stage to its start: an empty total, and OnBossCome free to announce again.
// onBossCatched repeats these steps itself, so a change here belongs there too.
void StageFlow::ShowBattleBoss() {
    stageDamage() = BigNumInfo{};
    battle.ShowHp(true);
    state.bossComeShown = false;
}

void StageFlow::bossRunAway() {
    battle.countBoss(false);
    const int stage = GameData::sharedGameData()->GetStageId();
    // The stage id does not change: the level is reported failed and started again, and the full
    // budget must be met before the boss returns.
    HostBridge::failLevel(stage);
    HostBridge::startLevel(stage);
    playNormalFishBgm();
    ShowBattleBoss();
    state.bossPhase = false;

    // An earlier notice must go first, or the new sprite would overwrite its pointer and leave it
    // in the layer with no one to remove it.
    if (state.runawaySprite) onShowRunawayEnd();
    screen.postBanner(
        BannerBoard::Kind::Runaway, 1.5f,
        [this, stage] {
            // The stage is captured by value, so the fallback label names the stage that failed
            // even if the id has changed by the time the banner shows.
            state.runawaySprite = kelp::Sprite::createWithSpriteFrameName("fail.png");
            if (!state.runawaySprite) {
                battle.showStageLabel(stage);
                return;
            }
            const kelp::Size window = battle.getWinSize();
            const kelp::Size half = state.runawaySprite->getContentSize() / 2;
            state.runawaySprite->setPosition(window.width / 2,
                                             screen.bannerY(window.height * 0.75f, half.height, half.width));
            battle.addToBattleLayer(state.runawaySprite, kNoticeZ, kUntaggedNode);
        },
        [this] { onShowRunawayEnd(); });
}

void StageFlow::onShowRunawayEnd() {
    if (state.runawaySprite) state.runawaySprite->removeFromParent();
    state.runawaySprite = nullptr;
    battle.showStageLabel(GameData::sharedGameData()->GetStageId());
}

float StageFlow::onBossCatched() {
    battle.countBoss(true);
    const int s = GameData::sharedGameData()->GetStageId();
    // The new id is set when the wave ends, so while a wave runs the coin and percent below are
    // still read with the old stage current.
    ChangeStage(s, s + 1);
    state.bossComeShown = false;
    stageDamage() = BigNumInfo{};
    battle.ShowHp(true);
    battle.payBossCoin(StageData::getInstance()->getBossCoin());
    state.bossPhase = false;
    return StageData::getInstance()->getBossPercent();
}

// ---- the stage change ----------------------------------------------------------

void StageFlow::ChangeStage(int oldStageId, int newStageId) {
    HostBridge::finishLevel(oldStageId);
    battle.drivingAllShoal();
    state.refillInView = false; // the new stage's shoals swim in as ever
    // A wave still running is dropped before its pointer is replaced.
    if (state.waveArmature) {
        state.waveArmature->removeFromParent();
        state.waveArmature = nullptr;
    }
    state.waveNewStageId = newStageId;
    state.waveArmature = kelp::Armature::create("wave");
    SoundManager::sharedSoundManager()->playEffect("Sound/ogg/wave.ogg", false);
    // Must be set before onWaveMovementEnd can run, including the direct call below for a missing
    // armature; that method returns at once without it.
    state.stageChanging = true;

    const kelp::Size window = battle.getWinSize();
    // True for stages 10, 20, 30 and so on.
    if (newStageId > 9 && newStageId % 10 == 0) {
        if (state.stageCrystalSprite) onDiamondAnimatonEnd();
        state.stageCrystalSprite = kelp::Sprite::createWithSpriteFrameName("q_sw2.png");
        if (state.stageCrystalSprite) {
            // Starts where the boss was last, hops up and to the right, rests, then flies to the
            // top just left of the middle: 0.6 + 0.5 + 0.7 = 1.8 s in all.
            state.stageCrystalSprite->setPosition(Boss13::GetBossLastPos());
            battle.addToBattleLayer(state.stageCrystalSprite, kStageCrystalZ, kUntaggedNode);
            state.stageCrystalSprite->runAction(kelp::Sequence::create(
                kelp::JumpBy::create(0.6f, kelp::Vec2(30.0f, 30.0f), 150.0f, 1), kelp::DelayTime::create(0.5f),
                kelp::MoveTo::create(0.7f, kelp::Vec2(window.width / 2 - 30.0f, window.height - 15.0f)),
                kelp::CallFunc::create([this] { onDiamondAnimatonEnd(); }), nullptr));
        }
    }

    if (!state.waveArmature) {
        // Without its animation the stage must still advance.
        kelp::log("wave armature missing: stage %d starts at once", newStageId);
        onWaveMovementEnd();
        return;
    }
    state.waveArmature->getAnimation()->setMovementEventCallFunc(
        [this](kelp::Armature*, kelp::MovementEventType type, const std::string&) {
            // Either event ends the change, so it works whether the animation plays once or loops.
            if (type == kelp::MovementEventType::COMPLETE || type == kelp::MovementEventType::LOOP_COMPLETE) {
                onWaveMovementEnd();
            }
        });
    state.waveArmature->getAnimation()->playWithIndex(0);
    // The wave shows its caption from 1 s on, after the tip of the catch
    // that ended the stage; nothing else shows over it until the wave ends.
    battle.afterSeconds(
        kStageCaptionDelay,
        [this] {
            // A wave that ended within the first second has cleared the flag, and then no caption
            // comes. The 10 s is an upper bound, as onWaveMovementEnd ends the caption earlier.
            if (state.stageChanging) screen.postBanner(BannerBoard::Kind::StageCaption, 10.0f, nullptr, nullptr);
        },
        "stageCaption");
    state.waveArmature->setPosition(window.width / 2, window.height / 2);
    state.waveArmature->setAnchorPoint(kelp::Vec2(0.5f, 0.5f));
    battle.addToBattleLayer(state.waveArmature, kWaveZ, kUntaggedNode);
}

void StageFlow::onWaveMovementEnd() {
    if (!state.stageChanging) return; // a looping wave reports each loop; one change is enough
    screen.endBanner(BannerBoard::Kind::StageCaption);
    const int s = state.waveNewStageId;
    GameData* data = GameData::sharedGameData();
    // Must come before the budget is read below, which is that of the current stage.
    data->SetStageId(s);
    state.stageChanging = false;
    HostBridge::startLevel(s);
    // Asked only when a ticker could start: asking moves the award's stage on.
    if (!AwardTakeNode::getInstance() && data->canShowAward()) battle.startPrizeTicker();
    // Only the budget is renewed here; onBossCatched clears the damage total.
    stageBudget() = StageData::getInstance()->getCurrentStageHp();
    battle.showStageLabel(s);
    if (state.waveArmature) {
        // Called from the armature's own event: it stays alive until the
        // call-back returns, and once out of the scene it gets no more events.
        state.waveArmature->removeFromParent();
        state.waveArmature = nullptr;
    }
    battle.showStageBackground(s);
}

void StageFlow::onDiamondAnimatonEnd() {
    // Reached from the crystal's own last action or early from ChangeStage; the null check makes a
    // second call harmless.
    if (!state.stageCrystalSprite) return;
    // Keeps the closing call-back from firing later if the flight is cut short.
    state.stageCrystalSprite->stopAllActions();
    state.stageCrystalSprite->removeFromParent();
    state.stageCrystalSprite = nullptr;
}

void StageFlow::playNormalFishBgm() {
    if (state.warningOverlay) {
        state.warningOverlay->stopAllActions();
        state.warningOverlay->removeFromParent();
        state.warningOverlay = nullptr;
    }
    const int stage = GameData::sharedGameData()->GetStageId();
    // Odd stages play CommonBg2 and even ones CommonBg, so stage 7 gets the first and stage 8 the
    // second.
    SoundManager::sharedSoundManager()->playBackground(stage % 2 == 1 ? "Sound/ogg/CommonBg2.mp3"
                                                                      : "Sound/ogg/CommonBg.mp3");
}

void StageFlow::followWindow(float coverScale) {
    if (!state.warningOverlay) return;
    const kelp::Size window = battle.getWinSize();
    state.warningOverlay->setPosition(window.width / 2, window.height / 2);
    // The same factor of 2 as in showWarningOverlay; the two must agree or the overlay changes
    // size when the window does.
    state.warningOverlay->setScale(2.0f * coverScale);
}

// ---- phone-credit fish ---------------------------------------------------------

void StageFlow::ShowHuaFeiFish() {
    // The draw is both a gate and the path of the first fish: a repeat of the last number ends the
    // call, and the number is remembered even if no fish follows.
    const int r = kelp::Random::randomInt(1, 41);
    if (r == lastCreditPath()) return;
    lastCreditPath() = r;

    GameData* data = GameData::sharedGameData();
    const FishKind& creditKind = fishkinds::get(fishkinds::kCredit);
    if (state.creditFishTimer < creditKind.spawnSeconds || data->getGuideId() <= kGuideGate) return;

    HuaFeiData* credit = HuaFeiData::getInstance();
    const int l = credit->getLastStageId();
    const int s = data->GetStageId();
    // With no stage recorded yet, the longer first wait applies as well.
    if (l == 0 && state.creditFishTimer < creditKind.firstSpawnSeconds) return;
    // The first may come in stage 3; after that, each multiple of five above the recorded stage
    // counts. With 5 recorded, stage 5 is refused and stage 10 passes.
    if (!((l == 0 && s == 3) || (s % 5 == 0 && l < s))) return;

    // Recorded before the fish are made, so the same stage does not give them again.
    credit->setLastStageId(s);
    state.creditFishTimer = 0.0f;
    ShowHuaFei();

    // Stage 3 and every tenth stage get seven fish: one of value 1 on path r and one from each
    // band. Others, such as 5 or 15, get just the one.
    if (s == 3 || s % 10 == 0) {
        struct Band {
            int low, high, value;
        };
        // The bands cover paths 1 to 41 without overlap, so these six fish always take different
        // paths, though one may share path r with the first fish.
        static constexpr Band kBands[] = {{1, 7, 1}, {8, 14, 2}, {15, 22, 5}, {23, 30, 10}, {31, 35, 20}, {36, 41, 50}};
        battle.createShoal(creditKind.id, r, 1, 1, s);
        for (const Band& b : kBands) {
            battle.createShoal(creditKind.id, kelp::Random::randomInt(b.low, b.high), 1, b.value, s);
        }
    } else {
        battle.createShoal(creditKind.id, r, 1, 1, s);
    }
}

void StageFlow::ShowHuaFei() {
    // Removes an earlier notice before its pointer is reused.
    if (state.creditNotice) onShowHuaFeiEnd();
    screen.postBanner(
        BannerBoard::Kind::CreditNotice, 1.5f,
        [this] {
            state.creditNotice = kelp::Sprite::createWithSpriteFrameName("next5stage.png");
            if (!state.creditNotice) return;
            const kelp::Size window = battle.getWinSize();
            const kelp::Size half = state.creditNotice->getContentSize() / 2;
            // Asks for a place 70 points below the boss and runaway notices: 410 instead of 480 in
            // a window 640 high.
            state.creditNotice->setPosition(window.width / 2,
                                            screen.bannerY(window.height * 0.75f - 70.0f, half.height, half.width));
            battle.addToBattleLayer(state.creditNotice, kNoticeZ, kUntaggedNode);
        },
        [this] { onShowHuaFeiEnd(); });
}

void StageFlow::onShowHuaFeiEnd() {
    // May run with no sprite, when its frame was missing or the notice has already been cleared.
    if (state.creditNotice) state.creditNotice->removeFromParent();
    state.creditNotice = nullptr;
}
