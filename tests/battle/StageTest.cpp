// Stage flow and spawning: the random shoals and their caps, the special
// fish on their timers and tutorial gates, the damage budget that calls the
// boss, clearing the sea, and the stage change behind the wave.
#include "support/BattleTestSupport.h"

#include "defs/FishKinds.h"

#include "progress/HuaFeiData.h"
#include "kelp/ui/Label.h"
#include "progress/ProgressStore.h"
#include "progress/StageData.h"

#include <algorithm>
#include <set>
#include <map>

namespace battletest {
namespace {

// Drives a battle layer by hand: a test sets the tutorial step and the stage, starts a battle,
// writes the flow's timers directly and then calls stageUpdate, so that one spawn decision at a
// time can be looked at. Spawned fish are read from the layer's shoal list, whose newest shoal is
// at the back. The boss tests feed damage through onFishHpChange, which only announces the boss;
// one more stage update has to follow before there is a boss object. Guide id, stage id, wave
// type, budget and run counts live outside the layer, so they are set explicitly or put back where
// a test depends on them.
class StageTest : public BattleTest {
protected:
    /// Kinds of the fish in the shoals added since `before` shoals.
    std::vector<int> newKinds(size_t before) const {
        std::vector<int> kinds;
        // Old shoals are skipped by position, so the result holds only if none of them was removed
        // since `before` was taken. With 0 the whole sea is listed.
        size_t i = 0;
        for (const GameLayer::Shoal* s : fields().shoals) {
            if (i++ < before) continue;
            for (const BaseFish* f : *s) kinds.push_back(f->getFishKind());
        }
        return kinds;
    }

    /// Runs stage updates (0.5 s each) until one adds a shoal; its fish.
    std::vector<BaseFish*> nextSpawn(int maxUpdates = 200) {
        // A single update may add nothing, for instance when the drawn kind repeats the last one,
        // hence the retries. The default 200 updates cover 100 s of stage time.
        for (int i = 0; i < maxUpdates; ++i) {
            const size_t before = fields().shoals.size();
            layer_->stageUpdate(0.5f);
            // Only a longer list counts as a spawn. If one update added several shoals, just the
            // last one's fish are returned.
            if (fields().shoals.size() > before) {
                return std::vector<BaseFish*>(fields().shoals.back()->begin(), fields().shoals.back()->end());
            }
        }
        // An empty result means that no shoal came in time; callers must check for it before they
        // use front().
        return {};
    }

    /// A boss announcement as the damage budget makes it, then the update
    /// that brings the boss.
    void callBoss() {
        // A hit of 1 against a budget of 1 reaches it exactly, which is enough for the
        // announcement. The boss phase and the boss notice flag must both be off beforehand, or no
        // new boss is announced.
        GameLayer::stageBudget() = BigNumInfo{1.0f, 0};
        GameLayer::onFishHpChange(BigNumInfo{1.0f, 0});
        layer_->stageUpdate(0.5f);
    }
};

TEST_F(StageTest, RandomShoalsNeverRepeatAKindAndRespectTheTimer) {
    GameData::sharedGameData()->SetGuideId(8); // no treasure box, no credit fish
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    int repeats = 0;
    int spawns = 0;
    for (int i = 0; i < 300; ++i) {
        // An empty sea in each round keeps the cap of ten shoals out of the test and makes
        // newKinds(0) list this round's fish alone.
        clearSea();
        // 300 rounds of 0.5 s make 150 s, more than the 120 s after which a gold coin fish is due,
        // so its timer is held at zero.
        fields().flow.coinFishTimer = 0.0f;
        // Both values must be read before the update, which overwrites them when it spawns.
        const int last = GameLayer::lastSpawnKind();
        const float timer = fields().flow.spawnTimer;
        layer_->stageUpdate(0.5f);
        const std::vector<int> kinds = newKinds(0);
        // An unchanged last kind is the sign that the draw hit the same kind again. The timer is
        // then not reset, so the next update can draw anew without another wait.
        if (GameLayer::lastSpawnKind() == last) {
            ++repeats;
            EXPECT_TRUE(kinds.empty()) << "a repeated kind spawns nothing";
            EXPECT_FLOAT_EQ(fields().flow.spawnTimer, timer + 0.5f) << "and the spawn timer keeps growing";
        } else if (!kinds.empty()) {
            // Rounds in which the last kind changed but no fish appeared count neither as a repeat
            // nor as a spawn.
            ++spawns;
            EXPECT_EQ(fields().flow.spawnTimer, 0.0f);
            EXPECT_EQ(kinds.front(), GameLayer::lastSpawnKind());
            const FishKind& row = fishkinds::get(kinds.front());
            EXPECT_TRUE(row.inRandomShoals()) << "kind " << row.id << " is not among the random kinds";
            EXPECT_GE(kinds.size(), static_cast<size_t>(row.shoalMin)) << "kind " << row.id;
            EXPECT_LE(kinds.size(), static_cast<size_t>(row.shoalMax)) << "kind " << row.id;
        }
    }
    // The lower bounds make sure that both branches above really ran; without them a flow that
    // never spawned could pass part of the checks unnoticed.
    EXPECT_GT(repeats, 0);
    EXPECT_GT(spawns, 100);
}

TEST_F(StageTest, SpawnWaitsHalfASecond) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Starting from zero, one step of 0.25 s leaves the timer below the half second that a spawn
    // needs.
    fields().flow.spawnTimer = 0.0f;
    layer_->stageUpdate(0.25f);
    EXPECT_TRUE(fields().shoals.empty());
}

TEST_F(StageTest, TenShoalsStopRandomSpawningButTimersGrow) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // placeFish gives each fish a shoal of its own at the back of the list, so ten fish are ten
    // shoals and the cap is reached exactly.
    for (int i = 0; i < 10; ++i) placeFish(7, kelp::Vec2(100.0f + 70.0f * i, 300));
    const float box = fields().flow.boxFishTimer;
    const float coin = fields().flow.coinFishTimer;
    const float credit = fields().flow.creditFishTimer;
    // 20 updates of 0.5 s add the 10 s expected on each of the three timers, although nothing may
    // spawn meanwhile.
    for (int i = 0; i < 20; ++i) layer_->stageUpdate(0.5f);
    EXPECT_EQ(fields().shoals.size(), 10u);
    EXPECT_FLOAT_EQ(fields().flow.boxFishTimer, box + 10.0f);
    EXPECT_FLOAT_EQ(fields().flow.coinFishTimer, coin + 10.0f);
    EXPECT_FLOAT_EQ(fields().flow.creditFishTimer, credit + 10.0f);
}

TEST_F(StageTest, ShoalCapsPerKind) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Five fish of kind 8 and three of kind 10 on screen, in few shoals.
    auto* s8 = new GameLayer::Shoal;
    // The two collecting shoals go into the list first and stay at its front, so that shoals
    // spawned later can be taken off the back without touching them.
    auto* s10 = new GameLayer::Shoal;
    fields().shoals.push_back(s8);
    fields().shoals.push_back(s10);
    for (int i = 0; i < 5; ++i) {
        Fish* f = placeFish(8, kelp::Vec2(100.0f + 50 * i, 200));
        // The fish is moved out of the one-fish shoal that placeFish just appended. It must be in
        // one shoal only, or it would be counted and deleted twice.
        fields().shoals.back()->remove(f);
        s8->push_back(f);
    }
    for (int i = 0; i < 3; ++i) {
        Fish* f = placeFish(10, kelp::Vec2(100.0f + 50 * i, 400));
        fields().shoals.back()->remove(f);
        s10->push_back(f);
    }
    // Drops the shoals emptied by the moves. The list holds raw pointers, so the predicate has to
    // delete each shoal itself before the list forgets it; s8 and s10 are left.
    fields().shoals.remove_if([](GameLayer::Shoal* s) {
        if (!s->empty()) return false;
        delete s;
        return true;
    });
    // The caps go by the number of fish, not of shoals: one shoal of five and one of three are
    // already enough to hold these kinds back.
    ASSERT_EQ(layer_->GetCurrentFishNum(8), 5);
    ASSERT_EQ(layer_->GetCurrentFishNum(10), 3);
    for (int i = 0; i < 200; ++i) {
        // 200 updates make 100 s, past the 60 s of the treasure box, so the special fish are kept
        // from taking the place of random shoals.
        fields().flow.coinFishTimer = 0.0f;
        fields().flow.boxFishTimer = 0.0f;
        layer_->stageUpdate(0.5f);
        while (fields().shoals.size() > 2) { // keep the cap from the ten shoals out of it
            GameLayer::Shoal* s = fields().shoals.back();
            EXPECT_NE(s->front()->getFishKind(), 8);
            EXPECT_NE(s->front()->getFishKind(), 10);
            // Fish first, then their shoal, then the list entry: the shoal holds plain pointers
            // and frees no fish when it is deleted.
            for (BaseFish* f : *s) delete f;
            delete s;
            fields().shoals.pop_back();
        }
    }
}

TEST_F(StageTest, TreasureBoxWaitsForTheTutorialAndItsTimer) {
    struct Case {
        int guide;
        bool expectBox;
    };
    // The two cases sit on either side of the tutorial gate: with guide id 8 a box that is due
    // stays away, with 9 it comes.
    for (const Case& c : {Case{8, false}, Case{9, true}}) {
        SCOPED_TRACE(c.guide);
        GameData::sharedGameData()->SetGuideId(c.guide);
        ASSERT_NE(startBattle(), nullptr);
        quietSea();
        // The box is due at 60 s, while the coin fish is set far from its own time, so the first
        // spawn is either the box or a random shoal.
        fields().flow.boxFishTimer = 60.0f;
        fields().flow.coinFishTimer = 0.0f;
        const std::vector<BaseFish*> spawned = nextSpawn();
        ASSERT_FALSE(spawned.empty());
        EXPECT_EQ(spawned.front()->getFishKind() == BaseFish::KIND_TREASURE, c.expectBox);
        if (c.expectBox) {
            EXPECT_EQ(fields().flow.boxFishTimer, 0.0f);
            ASSERT_EQ(guidesOpened(), 1u) << "the treasure hint opens once";
            expectGuide(false, kelp::Rect(), 271);
        }
        // Each case starts its own battle. The pointer is cleared along with the reset so that
        // nothing reaches for the previous case's layer.
        kelp::Director::getInstance()->reset();
        layer_ = nullptr;
    }
}

TEST_F(StageTest, GoldCoinFishAfterTwoMinutes) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    fields().flow.coinFishTimer = 120.0f;
    // With the box timer at zero no treasure box can come before the coin fish.
    fields().flow.boxFishTimer = 0.0f;
    const std::vector<BaseFish*> spawned = nextSpawn();
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned.front()->getDisplayType(), 11);
    // The display type marks a gold coin fish; its fish kind is only the body it wears, which is
    // one of two ordinary kinds.
    const int body = spawned.front()->getFishKind();
    EXPECT_TRUE(body == 15 || body == 6) << body;
    EXPECT_EQ(fields().flow.coinFishTimer, 0.0f);
}

TEST_F(StageTest, PhoneCreditFishByStage) {
    struct Case {
        int stage;
        int lastStage;
        std::vector<int> values;
    };
    // Each row gives the stage, the last stage that brought credit fish, and the values expected
    // in shoal order. Stages 3, 10 and 20 bring seven fish, 5 and 15 a single one, 4 and 7 none;
    // the last row is stage 10 again, already served and therefore empty.
    const std::vector<Case> cases = {
        {3, 0, {1, 1, 2, 5, 10, 20, 50}},
        {10, 5, {1, 1, 2, 5, 10, 20, 50}},
        {20, 10, {1, 1, 2, 5, 10, 20, 50}},
        {5, 0, {1}},
        {15, 10, {1}},
        {4, 0, {}},
        {7, 5, {}},
        {10, 10, {}},
    };
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        clearSea();
        GameData::sharedGameData()->SetStageId(c.stage);
        HuaFeiData::getInstance()->setLastStageId(c.lastStage);
        // The last path and the timer are put back for each row, so that only the stage and the
        // stored last stage decide the outcome.
        GameLayer::lastCreditPath() = -1;
        fields().flow.creditFishTimer = 10.0f;
        layer_->ShowHuaFeiFish();
        std::vector<int> values;
        for (const GameLayer::Shoal* s : fields().shoals) {
            for (const BaseFish* f : *s) {
                EXPECT_EQ(f->getFishKind(), BaseFish::KIND_CREDIT);
                values.push_back(f->getFishInfo());
            }
        }
        EXPECT_EQ(values, c.values);
        if (!c.values.empty()) {
            EXPECT_EQ(HuaFeiData::getInstance()->getLastStageId(), c.stage);
            EXPECT_NE(fields().flow.creditNotice, nullptr);
            // Once per stage: a second appearance on the same stage gives none.
            clearSea();
            // Path and timer are made ready again, which leaves the stored last stage as the only
            // reason for the second call to bring nothing.
            GameLayer::lastCreditPath() = -1;
            fields().flow.creditFishTimer = 10.0f;
            layer_->ShowHuaFeiFish();
            EXPECT_EQ(fishCount(), 0);
        }
    }
}

TEST_F(StageTest, PhoneCreditFishWaitForTheTutorialAndTheFirstTenSeconds) {
    GameData::sharedGameData()->SetGuideId(8);
    GameData::sharedGameData()->SetStageId(3);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // 20 s is well past the first wait, so the guide id alone holds the fish back here.
    fields().flow.creditFishTimer = 20.0f;
    layer_->ShowHuaFeiFish();
    EXPECT_EQ(fishCount(), 0) << "guide id 8";
    GameData::sharedGameData()->SetGuideId(9);
    GameLayer::lastCreditPath() = -1;
    fields().flow.creditFishTimer = 9.0f;
    layer_->ShowHuaFeiFish();
    EXPECT_EQ(fishCount(), 0) << "the very first appearance waits 10 s";
    GameLayer::lastCreditPath() = -1;
    fields().flow.creditFishTimer = 10.0f;
    layer_->ShowHuaFeiFish();
    // Stage 3 brings the full set of seven: 1, 1, 2, 5, 10, 20 and 50.
    EXPECT_EQ(fishCount(), 7);
}

TEST_F(StageTest, SlowDeviceSkipsTheSpecialWaveButKeepsCreditFish) {
    pastTutorial();
    GameData::sharedGameData()->SetStageId(5);
    GameData::sharedGameData()->setIsGoodMac(false);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Stage 5 is one that brings a credit fish, so a single update can show both results: the
    // special wave turns into a normal one without any fish group, and the credit fish still
    // appears.
    StageChange::sharedStageChangeCache()->SetStageType(STAGE_SPECIAL);
    GameLayer::lastCreditPath() = -1;
    fields().flow.creditFishTimer = 10.0f;
    layer_->stageUpdate(0.5f);
    EXPECT_EQ(StageChange::sharedStageChangeCache()->GetStageType(), STAGE_NORMAL);
    EXPECT_TRUE(fields().fishGroups.empty());
    EXPECT_GE(layer_->GetCurrentFishNum(BaseFish::KIND_CREDIT), 1);
}

TEST_F(StageTest, FastDevicePlaysTheScriptedWave) {
    pastTutorial();
    GameData::sharedGameData()->setIsGoodMac(true);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    StageChange::sharedStageChangeCache()->SetStageType(STAGE_SPECIAL);
    layer_->stageUpdate(0.5f);
    EXPECT_FALSE(fields().fishGroups.empty());
    run(20.0f);
    // Released fish may already have moved to the dying list after 20 s, so both lists are added
    // up.
    EXPECT_GT(fields().groupShoals.size() + fields().dyingFish.size(), 0u) << "the groups released their columns";
    // The device flag is kept in the GameData singleton and outlives this battle, so it is
    // switched back.
    GameData::sharedGameData()->setIsGoodMac(false);
}

TEST_F(StageTest, ClearingTheSea) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // At x = -20 this fish is beyond the left edge and can be dropped at once, whereas the one at
    // 480 is in view and has to swim away first.
    Fish* outside = placeFish(7, kelp::Vec2(-20, 300));
    Fish* inside = placeFish(7, kelp::Vec2(480, 300));
    Fish* box = placeFish(16, kelp::Vec2(300, 300));
    // The credit fish is put among the group shoals, so clearing is checked on that list as well
    // as on the ordinary one.
    Fish* credit = placeFish(20, kelp::Vec2(600, 300), &fields().groupShoals);
    layer_->drivingAllShoal();
    EXPECT_TRUE(outside->needDestory());
    EXPECT_FALSE(inside->needDestory());
    EXPECT_EQ(inside->getFishStatus(), FISH_LEAVING);
    EXPECT_EQ(box->getFishStatus(), FISH_SWIMMING) << "treasure boxes swim on";
    EXPECT_EQ(credit->getFishStatus(), FISH_SWIMMING) << "credit fish swim on";
}

TEST_F(StageTest, BudgetAnnouncesTheBossClearsTheSeaThenTheBossArrives) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* fish = placeFish(7, kelp::Vec2(480, 300));
    // 2 of 3 is not enough; the next hit brings the sum to exactly 3, which announces the boss and
    // sets the count back to zero.
    GameLayer::stageBudget() = BigNumInfo{3.0f, 0};
    GameLayer::onFishHpChange(BigNumInfo{2.0f, 0});
    EXPECT_FALSE(fields().flow.bossPhase);
    GameLayer::onFishHpChange(BigNumInfo{1.0f, 0});
    EXPECT_TRUE(fields().flow.bossPhase);
    EXPECT_TRUE(fields().flow.bossComeShown);
    EXPECT_EQ(GameLayer::stageDamage().value, 0.0f);
    EXPECT_EQ(StageChange::sharedStageChangeCache()->GetGlobalStageType(), STAGE_BOSS_COMING);
    EXPECT_NE(layer_->getChildByTag(GameLayer::TAG_BOSS_COME), nullptr);
    EXPECT_EQ(fish->getFishStatus(), FISH_LEAVING);

    // A second announcement in the same stage count does nothing.
    GameLayer::onFishHpChange(BigNumInfo{5.0f, 0});
    EXPECT_EQ(fields().boss, nullptr);

    layer_->stageUpdate(0.5f);
    ASSERT_NE(fields().boss, nullptr);
    EXPECT_EQ(fields().boss->getBossKind(), 17) << "stage 1";
    EXPECT_NE(fields().boss->getPhysicsBody(), nullptr);
    EXPECT_EQ(fields().boss->getRunAwayNotifyCount(), 1u);
    EXPECT_NE(fields().flow.warningOverlay, nullptr);
    // The global wave type works as a request: the announcement sets it, and the update that
    // creates the boss takes it back, so one announcement gives one boss.
    EXPECT_EQ(StageChange::sharedStageChangeCache()->GetGlobalStageType(), STAGE_NONE);
    EXPECT_EQ(SoundManager::sharedSoundManager()->getBgPath(), "Sound/ogg/BossWarning.mp3");
    ASSERT_NE(fields().hud.stageLabel, nullptr);
    EXPECT_FALSE(fields().hud.stageLabel->isVisible()) << "the countdown takes the stage number's place";

    // No spawning while the boss is out.
    const size_t shoals = fields().shoals.size();
    for (int i = 0; i < 10; ++i) layer_->stageUpdate(0.5f);
    EXPECT_EQ(fields().shoals.size(), shoals);
    run(2.1f);
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_BOSS_COME), nullptr) << "the notice goes after 2 s";
}

TEST_F(StageTest, BudgetReachedInTheSpecialWaveReturnsToNormalWaves) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    StageChange::sharedStageChangeCache()->SetStageType(STAGE_SPECIAL);
    GameLayer::stageBudget() = BigNumInfo{1.0f, 0};
    GameLayer::onFishHpChange(BigNumInfo{1.0f, 0});
    EXPECT_EQ(StageChange::sharedStageChangeCache()->GetStageType(), STAGE_NORMAL);
    EXPECT_TRUE(fields().flow.bossPhase);
}

TEST_F(StageTest, BossKindAndPathByStage) {
    const std::vector<int> pathsA = {51, 52, 53, 54, 55, 57, 58, 59};
    const std::vector<int> pathsB = {51, 52, 53, 54, 56, 60, 61, 62};
    // Which boss comes in which stage is the fish-kind table's (its fixed list
    // is guarded in tests/defs); the battle calls that one on its paths, and
    // the first five stages call every boss of the table.
    std::set<int> bosses, called;
    // The expected set is gathered from the table itself, so a boss added there that no early
    // stage calls makes the final comparison fail.
    for (const FishKind& k : fishkinds::all()) {
        if (k.isBoss()) bosses.insert(k.id);
    }
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    for (int stage : {1, 2, 3, 4, 5, 12, 13, 20, 26}) {
        SCOPED_TRACE(stage);
        const int kind = fishkinds::bossForStage(stage);
        if (stage <= 5) called.insert(kind);
        GameData::sharedGameData()->SetStageId(stage);
        // Each stage's boss, one after another on the same layer.
        delete fields().boss;
        fields().boss = nullptr;
        // The boss was deleted by hand, not caught or escaped, so the flow still believes it is
        // out. Both flags must be cleared or callBoss would announce nothing.
        fields().flow.bossComeShown = false;
        fields().flow.bossPhase = false;
        callBoss();
        ASSERT_NE(fields().boss, nullptr);
        EXPECT_EQ(fields().boss->getBossKind(), kind);
        // Paths 51 to 54 are in both lists; only the other four of each list can tell a wrong
        // choice apart.
        const std::vector<int>& paths = fishkinds::get(kind).bossPathsB ? pathsB : pathsA;
        const int path = fields().boss->getPath()->getPathId();
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    }
    EXPECT_EQ(called, bosses);
}

TEST_F(StageTest, BossEscapesAtThirtySecondsAndTheStageRestarts) {
    pastTutorial();
    GameData::sharedGameData()->SetStageId(4);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    callBoss();
    auto* boss = static_cast<Boss13*>(fields().boss);
    ASSERT_NE(boss, nullptr);
    // 29.9 s is just short of the countdown's 30 s, and the 0.2 s below carry it to 30.1 s.
    run(29.9f);
    ASSERT_EQ(fields().boss, boss);
    EXPECT_FALSE(boss->isCatched());
    run(0.2f);
    EXPECT_EQ(fields().boss, nullptr);
    EXPECT_FALSE(fields().flow.bossPhase);
    EXPECT_FALSE(fields().flow.bossComeShown);
    EXPECT_EQ(GameLayer::runCounts().bossesEscaped, 1);
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 4) << "the stage does not change";
    EXPECT_EQ(fields().flow.warningOverlay, nullptr) << "normal music again";
    EXPECT_EQ(SoundManager::sharedSoundManager()->getBgPath(), "Sound/ogg/CommonBg.mp3");
    EXPECT_NE(fields().flow.runawaySprite, nullptr);
    // The escape notice stays for 1.5 s, after which the stage number takes its place again.
    run(1.6f);
    EXPECT_EQ(fields().flow.runawaySprite, nullptr);
    ASSERT_NE(fields().hud.stageLabel, nullptr);
    EXPECT_TRUE(fields().hud.stageLabel->isVisible());
    // Spawning resumes with the next stage update.
    fields().flow.spawnTimer = 1.0f;
    EXPECT_FALSE(nextSpawn().empty());
    // The run counts are static and would carry this escape into later tests.
    GameLayer::runCounts() = {};
}

TEST_F(StageTest, CaughtBossAdvancesTheStageBehindTheWave) {
    pastTutorial();
    GameData::sharedGameData()->SetStageId(9);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    callBoss();
    BaseBoss* boss = fields().boss;
    ASSERT_NE(boss, nullptr);
    const BigNumInfo wallet = GameData::sharedGameData()->GetMyCoin();
    // Damage equal to all remaining hit points catches the boss in one shot, but the boss object
    // goes a little later, hence the wait below.
    boss->cannonCatch(boss->getHp());
    EXPECT_TRUE(boss->isCatched());
    ASSERT_TRUE(runUntil([&] { return fields().boss == nullptr; }, 3.0f));
    EXPECT_FALSE(fields().flow.bossPhase);
    EXPECT_EQ(GameLayer::runCounts().bossesCaught, 1);
    EXPECT_TRUE(layer_->isStageChange());
    EXPECT_NE(fields().flow.waveArmature, nullptr);
    EXPECT_NE(fields().flow.stageCrystalSprite, nullptr) << "stage 10 brings a crystal";
    ASSERT_FALSE(fields().coins.empty()) << "the boss coin flies";
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 9) << "stored when the wave ends";

    // The stage id moves from 9 to 10 only when the wave ends, so the stage and its new budget can
    // be checked only after this wait.
    ASSERT_TRUE(runUntil([&] { return !layer_->isStageChange(); }, 10.0f));
    EXPECT_EQ(fields().flow.waveArmature, nullptr);
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 10);
    const BigNumInfo budget = StageData::getInstance()->getCurrentStageHp();
    EXPECT_EQ(GameLayer::stageBudget().base, budget.base);
    EXPECT_FLOAT_EQ(GameLayer::stageBudget().value, budget.value);
    // The coin is given time to finish its flight before the wallet is compared with the copy
    // taken before the catch.
    run(2.0f);
    EXPECT_TRUE(isBigger(GameData::sharedGameData()->GetMyCoin(), wallet)) << "the boss coin was paid";

    // The stage is stored: a new process starts on stage 10.
    GameData::sharedGameData()->SaveCoin();
    kelp::Director::getInstance()->reset();
    layer_ = nullptr;
    reopen();
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 10);
    GameLayer::runCounts() = {};
}

} // namespace
} // namespace battletest
