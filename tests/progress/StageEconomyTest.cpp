// Stage economy: hit points, divisor and growth-base steps, coins, boss
// values, the offline award; the stage-type cycle; the phone-credit fish stage.
#include "support/ProgressTestSupport.h"

#include "progress/StoredRange.h"

#include "progress/CannonData.h"
#include "progress/GameData.h"
#include "progress/GodData.h"
#include "progress/HuaFeiData.h"
#include "progress/StageChange.h"
#include "progress/StageData.h"

#include <cmath>
#include <set>

using testsupport::expectNum;

namespace {

// Checks the stage formulas against amounts worked out by hand. An amount is a value with a base
// that counts thousands, so 3 at base 1 means 3000. A test plants the stage or a god level in the
// store and destroys the singleton that cached it, so the next formula call reads the new number;
// without the destroy the old one would stay in force. Planted god levels remain for the rest of
// their test and combine in later checks. The stage-type cycle is driven by timed steps instead,
// and the fish stage by reopening the store.
class StageEconomyTest : public testsupport::ProgressTest {
protected:
    StageData* sd() { return StageData::getInstance(); }
    void atStage(int s) {
        store().setIntegerForKey("StageId", s);
        GameData::destroy(); // re-read the stage id
    }
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy();
    }
};

// The budget of stage 1 is 185 x 1.57 = 290.45. One fish gets a tenth of it, 29.045, times the
// weight of its kind: kind 1 weighs 0.1, giving 2.9045, while -1 carries the full weight.
TEST_F(StageEconomyTest, StageOne) {
    expectNum(sd()->getCurrentStageHp(), 290.45f, 0);
    expectNum(sd()->getCurrentStageMonsterHp(-1), 29.045f, 0);
    expectNum(sd()->getCurrentStageMonsterHp(1), 2.9045f, 0);
    expectNum(sd()->getCurrentBossHp(), 290.45f, 0);
    EXPECT_EQ(sd()->getDiv(), 1);
}

TEST_F(StageEconomyTest, DivisorAndGrowthSteps) {
    struct Case {
        int stage;
        int div;
        float base;
    };
    // Rows sit on both sides of a step, so a comparison off by one shows. Divisor and growth base
    // step apart: stage 80 changes only the divisor, stage 81 only the base.
    const Case cases[] = {
        {1, 1, 1.57f},       {30, 1, 1.57f},    {31, 4, 1.57f},    {39, 4, 1.57f},    {40, 8, 1.57f},
        {59, 8, 1.57f},      {60, 16, 1.57f},   {79, 16, 1.57f},   {80, 32, 1.57f},   {81, 32, 1.52f},
        {99, 32, 1.52f},     {100, 64, 1.52f},  {109, 64, 1.52f},  {110, 64, 1.49f},  {119, 64, 1.49f},
        {120, 128, 1.49f},   {139, 128, 1.49f}, {140, 180, 1.46f}, {409, 180, 1.22f}, {410, 180, 1.2f},
        {100000, 180, 1.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        atStage(c.stage);
        EXPECT_EQ(sd()->getDiv(), c.div);
        EXPECT_FLOAT_EQ(sd()->getBase(c.stage), c.base);
        // The budget's factor divides as integers: 185 div 4 = 46 on stage 31.
        const BigNumInfo hp = sd()->getCurrentStageHp();
        // The integer division matters most at the top: 185 / 128 and 185 / 180 both give 1, where
        // a float division would give about 1.45 and 1.03.
        const BigNumInfo expected = getCommonBigNumInfo(c.stage, 1, 40, c.base, static_cast<float>(185 / c.div));
        expectNum(hp, expected.value, expected.base, 1e-6f);
    }
    // Here 46 is written out, so this check does not depend on the division in the loop.
    atStage(31);
    expectNum(sd()->getCurrentStageHp(), getCommonBigNumInfo(31, 1, 40, 1.57f, 46.0f).value,
              getCommonBigNumInfo(31, 1, 40, 1.57f, 46.0f).base, 1e-6f);
}

TEST_F(StageEconomyTest, Coins) {
    struct Case {
        const char* name;
        int stage;
        int which; // 0 fish(-1), 1 box, 2 boss
        float value;
        int base;
        float tol;
    };
    // A fish share is 2 x (stage + 9) on stages 3 and 10, giving 24 and 38; stage 11 pays 41 x
    // 1.57. The box holds nine shares, 9 x 38 = 342. The boss pays getBossPercent() shares: 10 x
    // 38 = 380 on stage 10, 2 x 41 x 1.57 on stage 11, and 10 x 41 x 1.57^5, about 3911, on stage
    // 15.
    const Case cases[] = {
        {"fish coin stage 3", 3, 0, 24, 0, 0},
        {"fish coin stage 10", 10, 0, 38, 0, 0},
        {"fish coin stage 11", 11, 0, 41 * 1.57f, 0, 1e-5f},
        {"box stage 10", 10, 1, 342, 0, 0},
        {"box stage 11", 11, 1, 579.33f, 0, 1e-5f},
        {"boss stage 10", 10, 2, 380, 0, 0},
        {"boss stage 15", 15, 2, 3.911f, 1, 1e-3f},
        {"boss stage 11", 11, 2, 82 * 1.57f, 0, 1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        atStage(c.stage);
        const BigNumInfo got = c.which == 0   ? sd()->getFishCoin(-1)
                               : c.which == 1 ? sd()->getStageBoxCoin()
                                              : sd()->getBossCoin();
        expectNum(got, c.value, c.base, c.tol);
    }
}

// The highest stage the save accepts still pays amounts the wallet can hold.
TEST_F(StageEconomyTest, HighestAcceptedStagePaysStorableCoins) {
    store().setIntegerForKey("StageId", storedrange::kMaxStage);
    for (int kind : {1, 18, 11}) {
        const BigNumInfo coin = sd()->getFishCoin(kind);
        // The lower bound shows that the growth really ran up to this stage, so the upper bound is
        // not met by a tiny or zero amount.
        EXPECT_GT(coin.base, 6000) << kind;
        EXPECT_LT(coin.base, storedrange::kMaxCoinBase) << kind;
    }
    EXPECT_LT(sd()->getCurrentBossHp().base, storedrange::kMaxCoinBase);
}

TEST_F(StageEconomyTest, BossPercentCycle) {
    const float expected[] = {10, 2, 4, 6, 7}; // stage mod 5 = 0..4
    for (int s = 1; s <= 12; ++s) {
        atStage(s);
        EXPECT_FLOAT_EQ(sd()->getBossPercent(), expected[s % 5]) << s;
    }
}

TEST_F(StageEconomyTest, FishWeights) {
    // The last four rows are kinds without a weight of their own, which count as a full share.
    const std::pair<int, float> table[] = {{1, 0.1f},  {2, 0.18f},  {3, 0.08f},  {4, 0.12f},  {5, 0.4f},
                                           {6, 0.7f},  {7, 0.3f},   {8, 0.8f},   {11, 0.15f}, {12, 0.5f},
                                           {14, 0.2f}, {15, 0.05f}, {16, 0.06f}, {17, 0.6f},  {18, 0.9f},
                                           {-1, 1.0f}, {9, 1.0f},   {13, 1.0f},  {99, 1.0f}};
    for (const auto& [kind, weight] : table) EXPECT_FLOAT_EQ(sd()->getFishPercent(kind), weight) << kind;
}

TEST_F(StageEconomyTest, CoinFishIsTwoToFiveShares) {
    atStage(3);
    std::set<float> seen;
    for (int i = 0; i < 200; ++i) {
        const BigNumInfo c = sd()->getFishCoin(11);
        EXPECT_EQ(c.base, 0);
        seen.insert(c.value);
    }
    // Comparing whole sets checks both ways: no draw falls outside 2 to 5 shares, and each of the
    // four turns up. The amounts are small whole numbers, so exact float comparison holds.
    EXPECT_EQ(seen, (std::set<float>{48, 72, 96, 120})); // n x 2 x (3 + 9)
    atStage(12);
    // Five shares of 41 x 1.57^2 come to about 505, still below 1000, so the value can be divided
    // without looking at the base.
    const BigNumInfo c = sd()->getCoinFishCoin();
    const float shares = c.value / static_cast<float>(41.0 * std::pow(1.57, 2.0));
    EXPECT_NEAR(shares, std::round(shares), 1e-3f);
}

TEST_F(StageEconomyTest, GodBonuses) {
    atStage(3);
    setGod(11, 1); // +15 % on every catch
    setGod(9, 1);  // +10 % on fish coins
    // Of the 24 coins only the stage part, 2 x 3 = 6, is raised by the gods; the 18 is added
    // afterwards: 7.59 + 18 = 25.59.
    expectNum(sd()->getFishCoin(-1), 6.0f * 1.15f * 1.1f + 18.0f, 0);
    setGod(20, 5); // boss hit points 10 % lower
    atStage(1);
    expectNum(sd()->getCurrentBossHp(), 185.0f * 0.9f * 1.57f, 0, 1e-5f);
    setGod(10, 1); // boss coins doubled
    atStage(10);
    // God 11 is still at level 1 from above, hence the 1.15; god 9 raises fish coins only and has
    // no part here.
    expectNum(sd()->getBossCoin(), 380.0f * 1.15f * 2.0f, 0, 1e-5f);
}

TEST_F(StageEconomyTest, BuyCoinReference) {
    expectNum(sd()->getCurrentBuyCoinNum(), 3, 1); // stage 1: 3000
    atStage(2);
    expectNum(sd()->getCurrentBuyCoinNum(), 4.794f, 1, 1e-4f);
}

TEST_F(StageEconomyTest, OfflineAward) {
    EXPECT_EQ(sd()->getOfflineTimeAward(3600).value, 0.0f); // no vice cannon, no award
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    // 20 coins per fish x 4.2779 attack / 29.045 hit points = 2.9457 coins a second.
    const float perSecond = 20.0f * 4.2779f / 29.045f;
    expectNum(sd()->getOfflineTimeAward(100), perSecond * 100, 0, 1e-4f);
    const BigNumInfo day = sd()->getOfflineTimeAward(86400);
    // Time away counts for one day at most, so 100000 seconds pay the same as 86400.
    const BigNumInfo more = sd()->getOfflineTimeAward(100000);
    EXPECT_EQ(more.base, day.base);
    EXPECT_FLOAT_EQ(more.value, day.value);
    expectNum(day, perSecond * 86.4f, 1, 1e-4f);
}

TEST_F(StageEconomyTest, OfflineAwardBelowOneThousandthIsNotInflated) {
    // Where one fish's hit points have reached the next thousand but coins x
    // attack have not, the quotient carries a negative base. A second away
    // must then pay a fraction of a coin, not the mantissa as whole coins.
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    // Counts the stages that reach the case, so the test cannot pass by never meeting it.
    int found = 0;
    for (int s = 1; s <= 400; ++s) {
        atStage(s);
        const BigNumInfo q =
            GetDivResult2(GetMulResult(sd()->getFishCoin(-1), CannonData::getInstance()->getTotalViceCannonAttack()),
                          sd()->getCurrentStageMonsterHp(-1));
        // raiseBigNum changes its argument in place, so it works on a copy. Only a base still
        // negative after that marks a quotient below one coin.
        BigNumInfo r = q;
        raiseBigNum(r);
        if (r.base >= 0) continue;
        ++found;
        SCOPED_TRACE(s);
        // Undoes the base: a value of 500 at base -1 is 500 / 1000 = 0.5 coins.
        const double exact = static_cast<double>(r.value) * std::pow(1000.0, r.base);
        const BigNumInfo award = sd()->getOfflineTimeAward(1);
        EXPECT_EQ(award.base, 0);
        EXPECT_NEAR(award.value, static_cast<float>(exact), static_cast<float>(exact) * 1e-3f + 1e-7f);
        EXPECT_LT(award.value, 1.0f);
    }
    EXPECT_GT(found, 0);
}

TEST_F(StageEconomyTest, StageTypeCycle) {
    StageChange* sc = StageChange::sharedStageChangeCache();
    EXPECT_EQ(sc->GetStageType(), STAGE_NORMAL);
    EXPECT_EQ(sc->GetPrevStageType(), STAGE_NONE);
    EXPECT_EQ(sc->GetGlobalStageType(), STAGE_NONE);
    EXPECT_TRUE(sc->IsStageTypeChange());
    EXPECT_FALSE(sc->IsGlobalStageTypeChange());
    // Despite its name this call clears the change flag: a reader acknowledges the change with it,
    // and the flag stays down until the type next changes.
    sc->SetStageTypeChange();
    EXPECT_FALSE(sc->IsStageTypeChange());

    // 0.5 has an exact binary form, so 600 steps add up to 300 without rounding and the limit
    // itself can be tested: the switch needs more than 300 s.
    for (int i = 0; i < 600; ++i) sc->step(0.5f); // exactly 300 s: no switch yet
    EXPECT_FLOAT_EQ(sc->getTimer(), 300.0f);
    EXPECT_EQ(sc->GetStageType(), STAGE_NORMAL);
    EXPECT_FALSE(sc->IsStageTypeChange());
    sc->step(0.5f);
    EXPECT_EQ(sc->GetStageType(), STAGE_CLEAR);
    EXPECT_EQ(sc->GetPrevStageType(), STAGE_NORMAL);
    EXPECT_TRUE(sc->IsStageTypeChange());
    EXPECT_FLOAT_EQ(sc->getTimer(), 0.0f);

    sc->step(0.5f); // the clear lasts one step and keeps the timer running
    EXPECT_EQ(sc->GetStageType(), STAGE_SPECIAL);
    EXPECT_EQ(sc->GetPrevStageType(), STAGE_CLEAR);
    EXPECT_FLOAT_EQ(sc->getTimer(), 0.5f);
    // With the step above this makes exactly 50 s, again still inside the limit; the following
    // step passes it.
    for (int i = 0; i < 99; ++i) sc->step(0.5f); // 50 s after the clear began
    EXPECT_EQ(sc->GetStageType(), STAGE_SPECIAL);
    sc->step(0.5f);
    EXPECT_EQ(sc->GetStageType(), STAGE_NORMAL);
    EXPECT_EQ(sc->GetPrevStageType(), STAGE_SPECIAL);

    sc->SetStageType(STAGE_BOSS);
    EXPECT_EQ(sc->GetPrevStageType(), STAGE_NORMAL);
    // 1000 s, far beyond both time limits above.
    for (int i = 0; i < 2000; ++i) sc->step(0.5f); // a boss fight does not end by itself
    EXPECT_EQ(sc->GetStageType(), STAGE_BOSS);

    sc->SetGlobalStageType(STAGE_BOSS_COMING);
    EXPECT_TRUE(sc->IsGlobalStageTypeChange());
    sc->SetGlobalStageType(STAGE_NONE);
    EXPECT_FALSE(sc->IsGlobalStageTypeChange());
    // Drops the boss state with the instance. The pointer sc must not be used from here on, so the
    // next line asks for the instance again.
    StageChange::destroy();
    EXPECT_EQ(StageChange::sharedStageChangeCache()->GetStageType(), STAGE_NORMAL);
}

TEST_F(StageEconomyTest, PhoneCreditFishStage) {
    EXPECT_EQ(HuaFeiData::getInstance()->getLastStageId(), 0);
    HuaFeiData::getInstance()->setLastStageId(17);
    // Reading through a reopened store shows that the 17 was saved and not merely held in memory.
    reopen();
    EXPECT_EQ(HuaFeiData::getInstance()->getLastStageId(), 17);
}

} // namespace
