// The stage flow without a battle: a fake battle that records what the flow
// asks of it, a fresh save, and no content (sprites are placeholders, there
// is no wave animation).
// The stage budget's end calls the boss once, the next stage update brings
// the stage's boss, the countdown's escape starts the stage over and a catch
// moves on to the next stage.
#include "battle/ScreenLayout.h"
#include "battle/StageFlow.h"

#include "progress/GameData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"
#include "support/ProgressTestSupport.h"

#include "kelp/effects/ArmatureDataManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

/// Records every request of the flow as one line ("clear", "boss 17 on 51", ...).
/// Outside an anonymous namespace: the fixture holds one.
struct StageFlowFakeBattle : StageFlow::Battle, ScreenLayout::Battle {
    std::vector<std::string> log;
    int shoals = 0;
    kelp::Size window{960, 540};
    bool battleAlone = true;
    bool inputHeld = false;

    void note(std::string line) { log.push_back(std::move(line)); }
    bool has(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    int count(const std::string& line) const { return static_cast<int>(std::count(log.begin(), log.end(), line)); }

    int shoalCount() const override { return shoals; }
    int GetCurrentFishNum(int) const override { return 0; }
    void createShoal(int kind, int pathId, int count) override {
        note("shoal " + std::to_string(kind) + " x" + std::to_string(count) + " on " + std::to_string(pathId));
    }
    void createShoalInView(int kind, int pathId, int count) override {
        ++shoals;
        note("shoal in view " + std::to_string(kind) + " x" + std::to_string(count) + " on " + std::to_string(pathId));
    }
    void createShoal(int kind, int pathId, int, int value, int) override {
        note("credit " + std::to_string(kind) + " worth " + std::to_string(value) + " on " + std::to_string(pathId));
    }
    void createStage(int entry) override { note("groups " + std::to_string(entry)); }
    void drivingAllShoal() override { note("clear"); }
    void createBoss(int kind, int pathId) override {
        note("boss " + std::to_string(kind) + " on " + std::to_string(pathId));
    }
    void payBossCoin(const BigNumInfo&) override { note("boss coin"); }
    void countBoss(bool caught) override { note(caught ? "caught" : "escaped"); }
    const kelp::Size& getWinSize() const override { return window; }
    void addToBattleLayer(kelp::Node*, int, int) override { note("node"); }
    bool hasBattleLayerChild(int) const override { return false; }
    void removeBattleLayerChild(int tag) override { note("remove " + std::to_string(tag)); }
    void afterSeconds(float, std::function<void()>, const std::string& key) override { note("later " + key); }
    bool onlyBattleShows() const override { return battleAlone; }
    bool gameHoldsInput() const override { return inputHeld; }
    void openStageHint(int id) override { note("hint " + std::to_string(id)); }
    void ShowHp(bool show) override { note(show ? "progress shown" : "progress"); }
    void HideHp() override { note("progress hidden"); }
    void showStageLabel(int s) override { note("stage number " + std::to_string(s)); }
    void showStageBackground(int s) override { note("background " + std::to_string(s)); }
    void startPrizeTicker() override { note("ticker"); }

    const kelp::Node* layoutMainPanel() const override { return nullptr; }
    const kelp::Node* layoutVicePanel() const override { return nullptr; }
    const kelp::Node* layoutUpgradeMenu() const override { return nullptr; }
};

class StageFlowTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        // No wave animation, whatever a battle test before registered: the
        // stage change then starts the new stage at once.
        kelp::ArmatureDataManager::destroyInstance();
        StageChange::destroy();
        GameData::sharedGameData()->SetGuideId(10);
        flow.initSpecialFishLists();
        StageFlow::startCounting();
        StageFlow::lastSpawnKind() = -1;
        StageFlow::lastCreditPath() = -1;
    }
    void TearDown() override {
        StageChange::destroy();
        StageFlow::stageDamage() = BigNumInfo{};
        StageFlow::stageBudget() = BigNumInfo{};
        testsupport::ProgressTest::TearDown();
    }

    /// The flow sees one wave type, as the cycle leaves it after its change was handled.
    static void wave(StageType type) {
        StageChange* change = StageChange::sharedStageChangeCache();
        change->SetStageType(type);
        change->SetStageTypeChange();
    }

    StageFlowFakeBattle battle;
    ScreenLayout screen{battle};
    StageFlow flow{battle, screen};
};

TEST_F(StageFlowTest, TheBudgetsEndCallsTheBossOnceAndTheCountStartsOver) {
    StageFlow::stageBudget() = BigNumInfo{10.0f, 0};
    wave(STAGE_NORMAL);

    flow.onFishHpChange(BigNumInfo{4.0f, 0});
    flow.onFishHpChange(BigNumInfo{5.0f, 0});
    EXPECT_EQ(battle.count("progress"), 2) << "each hit refreshes the bar without forcing it up";
    EXPECT_FLOAT_EQ(StageFlow::stageDamage().value, 9.0f);
    EXPECT_FALSE(flow.isBossPhase());
    EXPECT_FALSE(battle.has("clear"));

    flow.onFishHpChange(BigNumInfo{1.0f, 0}); // exactly the budget
    EXPECT_EQ(StageFlow::stageDamage().value, 0.0f) << "the count starts over";
    EXPECT_TRUE(flow.isBossPhase());
    EXPECT_TRUE(flow.isBossComeShown());
    EXPECT_TRUE(battle.has("clear")) << "the sea is cleared for the boss";
    EXPECT_TRUE(battle.has("progress hidden"));
    EXPECT_TRUE(screen.banners().isShowing(BannerBoard::Kind::BossCome));
    StageChange* change = StageChange::sharedStageChangeCache();
    EXPECT_TRUE(change->IsGlobalStageTypeChange());
    EXPECT_EQ(change->GetGlobalStageType(), STAGE_BOSS_COMING);

    // More damage while the boss is coming reaches the budget again but
    // announces nothing more.
    flow.onFishHpChange(BigNumInfo{25.0f, 0});
    EXPECT_EQ(battle.count("clear"), 1);
    EXPECT_EQ(StageFlow::stageDamage().value, 0.0f);
}

TEST_F(StageFlowTest, TheAnnouncementByWaveType) {
    struct Case {
        StageType wave;
        bool bossPhase;  ///< the boss comes (sea cleared, global type set)
        StageType after; ///< the wave type left behind
    };
    const Case cases[] = {
        {STAGE_NORMAL, true, STAGE_NORMAL},
        {STAGE_SPECIAL, true, STAGE_NORMAL}, // the special wave gives way first
        {STAGE_CLEAR, true, STAGE_CLEAR},
        {STAGE_BOSS, false, STAGE_BOSS},         // only the notice
        {STAGE_SPECIAL2, false, STAGE_SPECIAL2}, // only the notice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wave));
        StageFlowFakeBattle fake;
        ScreenLayout layout(fake);
        StageFlow f(fake, layout);
        StageChange::destroy();
        wave(c.wave);
        f.OnBossCome();
        EXPECT_EQ(f.isBossPhase(), c.bossPhase);
        EXPECT_EQ(fake.has("clear"), c.bossPhase);
        EXPECT_EQ(StageChange::sharedStageChangeCache()->GetStageType(), c.after);
        EXPECT_TRUE(layout.banners().isShowing(BannerBoard::Kind::BossCome)) << "the notice shows in every case";
    }
}

TEST_F(StageFlowTest, TheUpdateAfterTheAnnouncementBringsTheStagesBossAndNoShoals) {
    struct Case {
        int stage;
        int kind;
        bool pathsB; ///< from the second list of boss paths
    };
    const Case cases[] = {{12, 19, true}, {13, 18, false}, {15, 21, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        StageFlowFakeBattle fake;
        ScreenLayout layout(fake);
        StageFlow f(fake, layout);
        f.initSpecialFishLists();
        StageChange::destroy();
        GameData::sharedGameData()->SetStageId(c.stage);
        wave(STAGE_NORMAL);
        f.OnBossCome();
        fake.log.clear();

        f.stageUpdate(0.5f);
        ASSERT_EQ(fake.log.size(), 2u) << "the boss and its warning, and no shoal during the boss phase";
        EXPECT_EQ(fake.log.back(), "node");
        EXPECT_NE(f.getWarningOverlay(), nullptr);
        const std::string& call = fake.log.front();
        ASSERT_EQ(call.rfind("boss " + std::to_string(c.kind) + " on ", 0), 0u) << call;
        const int path = std::stoi(call.substr(call.rfind(' ') + 1));
        const std::vector<int> a = {51, 52, 53, 54, 55, 57, 58, 59};
        const std::vector<int> b = {51, 52, 53, 54, 56, 60, 61, 62};
        const std::vector<int>& list = c.pathsB ? b : a;
        EXPECT_NE(std::find(list.begin(), list.end(), path), list.end()) << path;
        EXPECT_FALSE(StageChange::sharedStageChangeCache()->IsGlobalStageTypeChange()) << "handled once";

        f.stageUpdate(0.5f);
        EXPECT_EQ(fake.log.size(), 2u) << "one boss per announcement";
    }
}

TEST_F(StageFlowTest, TheCountdownsEscapeStartsTheSameStageOver) {
    GameData::sharedGameData()->SetStageId(7);
    StageFlow::stageBudget() = BigNumInfo{10.0f, 0};
    wave(STAGE_NORMAL);
    flow.onFishHpChange(BigNumInfo{10.0f, 0});
    flow.stageUpdate(0.5f);
    ASSERT_TRUE(flow.isBossPhase());
    StageFlow::stageDamage() = BigNumInfo{3.0f, 0}; // fish hit while the boss swims still count
    battle.log.clear();

    flow.bossRunAway();
    EXPECT_TRUE(battle.has("escaped"));
    EXPECT_FALSE(flow.isBossPhase());
    EXPECT_FALSE(flow.isBossComeShown());
    EXPECT_EQ(StageFlow::stageDamage().value, 0.0f) << "the count starts over";
    EXPECT_TRUE(battle.has("progress shown"));
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 7) << "the stage stays";
    EXPECT_EQ(flow.getWarningOverlay(), nullptr) << "the stage's music again";
    EXPECT_FALSE(battle.has("caught"));
    // The escape notice waits for the announcement's end, then shows for 1.5 s
    // and gives the stage number back.
    EXPECT_FALSE(screen.banners().isShowing(BannerBoard::Kind::Runaway));
    screen.updateBanners(2.0f);
    EXPECT_TRUE(battle.has("remove 12")) << "the announcement goes";
    EXPECT_TRUE(screen.banners().isShowing(BannerBoard::Kind::Runaway));
    EXPECT_FALSE(battle.has("stage number 7"));
    screen.updateBanners(1.5f);
    EXPECT_TRUE(battle.has("stage number 7"));

    // Spawning resumes and the next budget's end calls a boss again.
    battle.log.clear();
    flow.stageUpdate(0.5f);
    EXPECT_FALSE(battle.log.empty()) << "the next update spawns again";
    flow.onFishHpChange(BigNumInfo{10.0f, 0});
    EXPECT_TRUE(flow.isBossPhase());
}

TEST_F(StageFlowTest, ACaughtBossMovesToTheNextStageWithItsBudget) {
    GameData::sharedGameData()->SetStageId(9);
    StageFlow::stageBudget() = BigNumInfo{10.0f, 0};
    wave(STAGE_NORMAL);
    flow.onFishHpChange(BigNumInfo{10.0f, 0});
    flow.stageUpdate(0.5f);
    battle.log.clear();

    const float share = flow.onBossCatched();
    EXPECT_FLOAT_EQ(share, StageData::getInstance()->getBossPercent()) << "the stage running now (no wave here)";
    EXPECT_TRUE(battle.has("caught"));
    EXPECT_TRUE(battle.has("boss coin"));
    EXPECT_TRUE(battle.has("clear"));
    EXPECT_FALSE(flow.isBossPhase());
    // No wave animation in this test: the new stage starts at once.
    EXPECT_FALSE(flow.isStageChange());
    EXPECT_EQ(GameData::sharedGameData()->GetStageId(), 10);
    EXPECT_TRUE(battle.has("stage number 10"));
    EXPECT_TRUE(battle.has("background 10"));
    const BigNumInfo budget = StageData::getInstance()->getCurrentStageHp();
    EXPECT_EQ(StageFlow::stageBudget().base, budget.base);
    EXPECT_FLOAT_EQ(StageFlow::stageBudget().value, budget.value);
    EXPECT_EQ(StageFlow::stageDamage().value, 0.0f);
}

namespace {

/// The spawn lines of the log: "in view" or "off screen", in order.
std::vector<std::string> spawnsOf(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.rfind("shoal in view ", 0) == 0) {
            out.emplace_back("in view");
        } else if (line.rfind("shoal ", 0) == 0) {
            out.emplace_back("off screen");
        }
    }
    return out;
}

} // namespace

TEST_F(StageFlowTest, AfterASnipeStrikeShoalsStartInViewUntilTheSeaIsFull) {
    wave(STAGE_NORMAL);
    battle.shoals = 10; // a full sea: nothing spawns
    flow.stageUpdate(0.5f);
    EXPECT_TRUE(spawnsOf(battle.log).empty());

    battle.shoals = 0; // the strike caught every fish
    flow.seaStruck();
    for (int i = 0; i < 200 && battle.shoals < 10; ++i) flow.stageUpdate(0.5f);
    ASSERT_EQ(battle.shoals, 10);
    const std::vector<std::string> refill = spawnsOf(battle.log);
    EXPECT_EQ(refill, std::vector<std::string>(10, "in view"));

    // Full again: the shoals after it come from off screen as always.
    battle.log.clear();
    battle.shoals = 8;
    for (int i = 0; i < 20; ++i) flow.stageUpdate(0.5f);
    const std::vector<std::string> later = spawnsOf(battle.log);
    ASSERT_FALSE(later.empty());
    EXPECT_EQ(later, std::vector<std::string>(later.size(), "off screen"));
}

TEST_F(StageFlowTest, ASnipeStrikeOnTheBossBringsNoShoalInViewAfterIt) {
    struct Case {
        const char* name;
        bool updateInBossPhase; ///< a stage update runs before the boss is caught
    };
    const Case cases[] = {{"the boss caught by the strike itself", false}, {"the boss caught later", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StageFlowFakeBattle fake;
        ScreenLayout layout(fake);
        StageFlow f(fake, layout);
        f.initSpecialFishLists();
        StageChange::destroy();
        GameData::sharedGameData()->SetStageId(9);
        StageFlow::stageBudget() = BigNumInfo{10.0f, 0};
        wave(STAGE_NORMAL);
        f.onFishHpChange(BigNumInfo{10.0f, 0});
        f.stageUpdate(0.5f);
        ASSERT_TRUE(f.isBossPhase());

        f.seaStruck();
        if (c.updateInBossPhase) f.stageUpdate(0.5f);
        f.onBossCatched(); // no wave animation here: the next stage starts at once
        fake.log.clear();
        for (int i = 0; i < 20; ++i) f.stageUpdate(0.5f);
        const std::vector<std::string> spawns = spawnsOf(fake.log);
        ASSERT_FALSE(spawns.empty());
        EXPECT_EQ(spawns, std::vector<std::string>(spawns.size(), "off screen"));
    }
}
