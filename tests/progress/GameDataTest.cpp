// The wallet and flags: defaults of a new player, what is written when,
// persistence across a reopen of the save, crystals with god 14, the stage
// award bounds and the observer lists.
#include "support/ProgressTestSupport.h"

#include "progress/GameData.h"
#include "progress/GodData.h"

using testsupport::expectNum;

namespace {

// gd() fetches the singleton again on each call, so no test holds a pointer to it across reopen()
// or freshStore().
class GameDataTest : public testsupport::ProgressTest {
protected:
    GameData* gd() { return GameData::sharedGameData(); }
};

// The observers are plain functions and can't capture, so they record into these globals. The
// globals outlive a test, which is why the tests that read g_calls clear it first.
std::vector<std::string> g_calls;
BigNumInfo g_lastCoin;
void coinA(BigNumInfo c) {
    g_calls.push_back("A");
    g_lastCoin = c;
}
void coinB(BigNumInfo) { g_calls.push_back("B"); }
// Changes the observer list from inside a notification, while the coin observers are being run.
void coinRemovesB(BigNumInfo) {
    g_calls.push_back("R");
    GameData::sharedGameData()->DelCoinNotify(coinB);
}
int g_lastCrystal = -1;
void crystal(int n) { g_lastCrystal = n; }

// The getters run on an empty store, so each value is the fallback for a missing key. The last
// check must stay after them, because it proves that reading the coins did not create the key.
TEST_F(GameDataTest, FreshStoreDefaults) {
    expectNum(gd()->GetMyCoin(), 1, 0);
    EXPECT_EQ(gd()->GetCrystalNum(), 0);
    EXPECT_EQ(gd()->GetStageId(), 1);
    EXPECT_EQ(gd()->getGuideId(), 0);
    EXPECT_TRUE(gd()->IsHaveDiamondGuide());
    EXPECT_TRUE(gd()->IsShowMainCannonSmallGuide());
    EXPECT_FALSE(gd()->isSecKillGuided());
    EXPECT_TRUE(gd()->isHaveFreeSecKill());
    EXPECT_EQ(gd()->GetCoinFishFreeTime(), 0);
    EXPECT_EQ(gd()->getLastShowStage(), 0);
    EXPECT_FALSE(gd()->isInSpeedState());
    EXPECT_FALSE(gd()->getIsGoodMac());
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 0.0f);
    EXPECT_FALSE(store().hasKey("Coin")); // reading writes nothing
}

TEST_F(GameDataTest, EverySetterSurvivesAReopen) {
    // One base step is a factor of 1000, so the starting coin counts as 0.001 at base 1 and the
    // sum is 500.001.
    gd()->AddMyCoin(500, 1);
    gd()->AddCrystalNum(7);
    gd()->SetStageId(12);
    gd()->SetGuideId(10002);
    gd()->setHaveDiamondGuide(false);
    gd()->SetShowMainCannonSmallGuide(false);
    gd()->SetSecKillGuided(true);
    gd()->SetHaveFreeSecKill(false);
    gd()->AddCoinFishFreeTime();
    gd()->AddCoinFishFreeTime();
    // Takes no argument: the bound comes from the current stage, so the stage must be set first.
    // Stage 12 gives 14, the next multiple of 7.
    gd()->setLastShowStage();
    gd()->AddTotalMoney(2.5f);
    reopen();
    expectNum(gd()->GetMyCoin(), 500.001f, 1);
    EXPECT_EQ(gd()->GetCrystalNum(), 7);
    EXPECT_EQ(gd()->GetStageId(), 12);
    EXPECT_EQ(gd()->getGuideId(), 10002);
    EXPECT_FALSE(gd()->IsHaveDiamondGuide());
    EXPECT_FALSE(gd()->IsShowMainCannonSmallGuide());
    EXPECT_TRUE(gd()->isSecKillGuided());
    EXPECT_FALSE(gd()->isHaveFreeSecKill());
    EXPECT_EQ(gd()->GetCoinFishFreeTime(), 2);
    EXPECT_EQ(gd()->getLastShowStage(), 14);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 2.5f);
    // The keys other screens read directly.
    EXPECT_FALSE(store().getBoolForKey("guide10002", true));
    // Here and in the line above, the fallback is the opposite of the expected value, so a key
    // that was not written fails the test.
    EXPECT_TRUE(store().getBoolForKey("guide102", false));
}

TEST_F(GameDataTest, CaughtCoinsWaitForSaveCoin) {
    gd()->AddMyCoinInMemory(99, 0);
    expectNum(gd()->GetMyCoin(), 100, 0);
    reopen(); // killed before the 1.5 s save
    expectNum(gd()->GetMyCoin(), 1, 0);

    gd()->AddMyCoinInMemory(99, 0);
    gd()->SaveCoin();
    reopen();
    expectNum(gd()->GetMyCoin(), 100, 0);

    gd()->AddMyCoin(5, 0); // gifts are written at once
    reopen();
    expectNum(gd()->GetMyCoin(), 105, 0);
}

// The marker is put into the store behind the wallet's back. The coins in memory are then 1 + 9 =
// 10 and already saved, so SaveCoin has nothing to write and 77 stays.
TEST_F(GameDataTest, SaveCoinWritesOnlyAChange) {
    gd()->AddMyCoin(9, 0);
    store().setFloatForKey("Coin", 77.0f); // a marker SaveCoin must not overwrite
    gd()->SaveCoin();
    EXPECT_FLOAT_EQ(store().getFloatForKey("Coin"), 77.0f);
    gd()->AddMyCoinInMemory(1, 0);
    gd()->SaveCoin();
    // The total comes from memory, 10 + 1 = 11, and replaces the marker; it is not 77 + 1.
    EXPECT_FLOAT_EQ(store().getFloatForKey("Coin"), 11.0f);
}

// The price of 5 is more than the 1 coin owned. The balance stays, yet the observer runs once and
// the unchanged coin is written; the fallback of -1 would show a missing key.
TEST_F(GameDataTest, RefusedPaymentStillNotifiesAndWrites) {
    gd()->AddCoinNotify(coinA);
    g_calls.clear();
    gd()->DelCoin({5, 0});
    EXPECT_TRUE(logged("#############################subResult error"));
    expectNum(gd()->GetMyCoin(), 1, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"A"});
    EXPECT_FLOAT_EQ(store().getFloatForKey("Coin", -1), 1.0f);
    gd()->DelCoinNotify(coinA);
}

// The keys are set before the test first touches the wallet, so DelCoin itself has to load them.
// Starting from the default of 1 coin, the payment would be refused.
TEST_F(GameDataTest, PayingBeforeAnyReadUsesTheStoredCoins) {
    store().setFloatForKey("Coin", 3.0f);
    store().setIntegerForKey("CoinBase", 1);
    gd()->DelCoin({1, 1});
    expectNum(gd()->GetMyCoin(), 2, 1);
    EXPECT_EQ(store().getIntegerForKey("CoinBase"), 1);
}

// A stored zero must be told apart from a missing key, which would give the player the 1 coin of a
// fresh store.
TEST_F(GameDataTest, SpentToZeroReadsBackZero) {
    gd()->DelCoin({1, 0});
    expectNum(gd()->GetMyCoin(), 0, 0);
    reopen();
    expectNum(gd()->GetMyCoin(), 0, 0);
}

// The crystal comes from SetStageId itself at stages divisible by 10. God 14 raises that one
// crystal to 1.5 and the sum is cut to a whole number, so 5 + 1.5 = 6.5 gives 6.
TEST_F(GameDataTest, CrystalsAndTenthStages) {
    struct Case {
        const char* name;
        int god14Level; // 5 percent a level
        int start;
        int stage;
        int expected;
    };
    const Case cases[] = {
        {"stage 9 gives none", 0, 4, 9, 4},
        {"stage 10 gives one", 0, 4, 10, 5},
        {"stage 20, god 14 at 50 %", 10, 4, 20, 5}, // (int)(4 + 1.5)
        {"stage 20, god 14 at 50 %, odd start", 10, 5, 20, 6},
        {"stage 21 gives none", 10, 4, 21, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStore();
        // Both keys go into the fresh store before the case first uses the wallet, so the award is
        // added to these values.
        store().setIntegerForKey("CrystalNum", c.start);
        store().setIntegerForKey("God14", c.god14Level);
        gd()->SetStageId(c.stage);
        EXPECT_EQ(gd()->GetCrystalNum(), c.expected);
        EXPECT_EQ(store().getIntegerForKey("StageId"), c.stage);
    }
}

// The 50 % of god 14 applies to gains alone: 20 - 5 is 15, while a raised payment would take more
// than 5.
TEST_F(GameDataTest, PayingCrystalsIsNotRaised) {
    store().setIntegerForKey("CrystalNum", 20);
    store().setIntegerForKey("God14", 10);
    gd()->AddCrystalNotify(crystal);
    gd()->AddCrystalNum(-5);
    EXPECT_EQ(gd()->GetCrystalNum(), 15);
    EXPECT_EQ(g_lastCrystal, 15);
    gd()->AddCrystalNum(2); // 15 + 3
    EXPECT_EQ(g_lastCrystal, 18);
    EXPECT_EQ(store().getIntegerForKey("CrystalNum"), 18);
    gd()->DelCrystalNotify(crystal);
}

TEST_F(GameDataTest, StageAwardBounds) {
    struct Step {
        int stage;
        bool shown;
        int bound;
    };
    // The rows share one store and build on each other, so their order matters. Stage 7 is not
    // past the bound 7, stage 8 is: the award shows and the bound moves to 14.
    const Step steps[] = {{1, true, 7},    {2, false, 7},  {7, false, 7},  {8, true, 14},
                          {14, false, 14}, {15, true, 21}, {22, true, 28}, {28, false, 28}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.stage);
        gd()->SetStageId(s.stage);
        EXPECT_EQ(gd()->canShowAward(), s.shown);
        EXPECT_EQ(gd()->getLastShowStage(), s.bound);
    }
    reopen();
    EXPECT_EQ(gd()->getLastShowStage(), 28);
}

TEST_F(GameDataTest, ObserversRunInOrderAndTwiceWhenAddedTwice) {
    g_calls.clear();
    gd()->AddCoinNotify(coinA);
    gd()->AddCoinNotify(coinB);
    gd()->AddCoinNotify(coinA);
    gd()->AddMyCoinInMemory(1, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A", "B", "A"}));
    expectNum(g_lastCoin, 2, 0);

    g_calls.clear();
    // The list A, B, A becomes B, A. Each registration needs its own removal.
    gd()->DelCoinNotify(coinA); // the first match only
    gd()->AddMyCoinInMemory(1, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B", "A"}));

    g_calls.clear();
    gd()->DelCoinNotify(coinA);
    gd()->DelCoinNotify(coinA); // not registered any more: nothing happens
    gd()->AddMyCoinInMemory(1, 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B"}));
    gd()->DelCoinNotify(coinB);
}

// coinRemovesB stands before coinB in the list, so B is gone by the time its turn comes. A
// notification that ran over an untouched copy of the list would still call it.
TEST_F(GameDataTest, ObserverRemovedDuringNotifyIsNotCalled) {
    g_calls.clear();
    gd()->AddCoinNotify(coinRemovesB);
    gd()->AddCoinNotify(coinB);
    gd()->AddMyCoinInMemory(1, 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"R"});
    gd()->DelCoinNotify(coinRemovesB);
}

TEST_F(GameDataTest, RunTimeFlagsAreNotStored) {
    gd()->SetSpeedState(true);
    gd()->setIsGoodMac(true);
    EXPECT_TRUE(gd()->isInSpeedState());
    EXPECT_TRUE(gd()->getIsGoodMac());
    reopen();
    EXPECT_FALSE(gd()->isInSpeedState());
    EXPECT_FALSE(gd()->getIsGoodMac());
}

} // namespace
