// Main cannon: attack and prices against the design numbers, critical hits,
// god and vice-skill bonuses, the skill grants at levels 50, 200 and 300.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GodData.h"

#include <cmath>
#include <set>

using testsupport::expectNum;

namespace {

class MainCannonTest : public testsupport::ProgressTest {
protected:
    CannonData* cd() { return CannonData::getInstance(); }
    // Changes the store without running any god observer. The bonuses follow because GodData is
    // built again from the keys at its next use.
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy(); // re-read the levels
    }
};

int g_mainChanges = 0;
void mainChanged() { ++g_mainChanges; }

TEST_F(MainCannonTest, FreshStore) {
    EXPECT_EQ(cd()->getMainCannonInfo().level, 1);
    EXPECT_TRUE(cd()->getMainCannonInfo().levelInfos.empty());
    // The attack of level L is L x 1.05^L. At level 100 that is about 13150, held as 13.15 at base
    // 1.
    expectNum(cd()->getMainCannonBaseAttack(1), 1.05f, 0);
    expectNum(cd()->getMainCannonAttack(true), 1.05f, 0);
    expectNum(cd()->getMainCannonBaseAttack(100), 13.150126f, 1, 1e-4f); // 100 x 1.05^100
    expectNum(cd()->getMainUpgradeCost(), 8.4f, 0, 1e-3f);               // 7 x 1.8363^0.3
    EXPECT_FLOAT_EQ(cd()->getMainCannonCritRate(), 2.5f);
}

TEST_F(MainCannonTest, UpgradeCostsAndGains) {
    // Level L's price is the base cost of L + 1: G(L + 2, 0.1, 30, 1.8363, L + 6).
    struct Case {
        int level;
        float value;
        int base;
    };
    const Case cases[] = {
        {1, 8.4f, 0},
        {10, 16.0f * std::pow(1.8363f, 1.2f), 0},
        {100, 106.0f * static_cast<float>(std::pow(1.8363, 10.2)), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        freshStore();
        store().setIntegerForKey("MainCannonInfoLevel", c.level);
        BigNumInfo expected{c.value, c.base};
        // The formula gives a plain number, which has to be brought to the wallet's form before
        // comparing. Level 100 costs about 52 thousand, so it becomes about 52.2 at base 1.
        raiseBigNum(expected);
        expectNum(cd()->getMainUpgradeCost(), expected.value, expected.base, 1e-3f);

        // Ten upgrades from level L cost the prices of levels L + 1 to L + 10; from level 1 these
        // are levels 2 to 11.
        BigNumInfo ten{0, 0};
        for (int i = 1; i <= 10; ++i) ten = addResult(ten, cd()->getMainUpgradeBaseCost(c.level + i));
        expectNum(cd()->getMainTenUpgradeCost(), ten.value, ten.base, 1e-6f);

        // The gain shown is the difference of two whole attacks, not a factor: from level 1 it is
        // 2 x 1.05^2 - 1.05 = 1.155.
        const BigNumInfo gain =
            subResult(cd()->getMainCannonBaseAttack(c.level + 1), cd()->getMainCannonBaseAttack(c.level));
        expectNum(cd()->getMainCannonNextAttackAdded(), gain.value, gain.base, 1e-6f);
    }
    // This relies on the last case above having left the cannon at level 100, so the sum covers
    // levels 101 to 200. Another last row would need another start here.
    BigNumInfo hundred{0, 0};
    for (int i = 1; i <= 100; ++i) hundred = addResult(hundred, cd()->getMainUpgradeBaseCost(100 + i));
    expectNum(cd()->getMainHundredUpgradeCost(), hundred.value, hundred.base, 1e-6f);
}

TEST_F(MainCannonTest, GodBonuses) {
    setGod(17, 1); // +10 % attack, and 0.32 + 0.16 to the summed bonus
    // The two bonuses of god 17 multiply each other: 1.1 x 1.48 = 1.628, so the attack is about
    // 1.709.
    const float factor = 1.0f * (10.0f / 100.0f + 1.0f) * (0.48f + 1.0f);
    expectNum(cd()->getMainCannonBaseAttack(1), 1.05f * factor, 0);
    reopen();
    // God 17 is still owned after the reopen, but it raises the attack and leaves the price alone.
    // The price is 8.4 x 0.9 = 7.56.
    setGod(13, 5); // every price 10 % lower
    expectNum(cd()->getMainUpgradeCost(), 8.4f * 0.9f, 0, 1e-3f);
}

// Without a battle (no hook installed) a critical draw still multiplies the
// shot and the draws run alike; only the battle's call-back is missing.
TEST_F(MainCannonTest, CriticalHitsFollowTheDraw) {
    const BigNumInfo base = cd()->getMainCannonBaseAttack(1);
    for (bool battle : {true, false}) {
        SCOPED_TRACE(battle ? "in a battle" : "without a battle");
        int crits = 0;
        if (battle) {
            // The hook refers to crits, which lives for one pass of the loop, so it must be
            // replaced before it could run in a later pass.
            ProgressHooks::setShowCrit([&] { ++crits; });
        } else {
            ProgressHooks::setShowCrit(nullptr);
        }
        std::set<int> multipliers;
        int critDraws = 0;
        for (uint32_t seed = 1; seed <= 3000; ++seed) {
            // Seeding twice with the same value lets the test foresee the shot. The two draws here
            // must keep the order and ranges the cannon uses, first the hit from 1 to 100, then
            // the multiplier from 4 to 10.
            kelp::Random::seed(seed);
            const int a = kelp::Random::randomInt(1, 100);
            const int m = kelp::Random::randomInt(4, 10);
            kelp::Random::seed(seed);
            const int before = crits;
            const BigNumInfo shot = cd()->getMainCannonAttack(false);
            if (a <= 2) { // a rate of 2.5 hits on draws 1 and 2 only
                ++critDraws;
                ASSERT_EQ(crits, before + (battle ? 1 : 0));
                expectNum(shot, base.value * static_cast<float>(m), 0);
                multipliers.insert(m);
            } else {
                ASSERT_EQ(crits, before);
                expectNum(shot, base.value, 0);
            }
        }
        // About 2 % of 3000 seeds, or 60, should be critical. The limit of 30 guards against a
        // loop that hardly tests the branch.
        EXPECT_GT(critDraws, 30);
        EXPECT_EQ(multipliers, (std::set<int>{4, 5, 6, 7, 8, 9, 10}));
        EXPECT_EQ(cd()->getMainCannonInfo().level, 1) << "a shot changes no level";
    }
    ProgressHooks::setShowCrit(nullptr);
}

TEST_F(MainCannonTest, ViceSkillsRaiseTheMainCannon) {
    loadViceSkills();
    cd()->SetViceCannonRecord(1, 10, 1); // slot 1 has learnt a skill: all its items count
    EXPECT_EQ(cd()->getAllAttack(), 10);
    EXPECT_EQ(cd()->getMainAttack(), 20);
    EXPECT_EQ(cd()->getMainCritAttackRate(), 3);
    EXPECT_FLOAT_EQ(cd()->getMainTotalAttack(), 2.5f);
    // The attack for all cannons (10 %) and for the main one (20 %) multiply to 1.32. The total
    // attack of 2.5 is a percentage as well and adds the factor 1.025, giving about 1.4207.
    const float factor = 1.0f * 1.0f * 1.0f * 1.1f * 1.2f;
    const BigNumInfo a = cd()->getMainCannonBaseAttack(1);
    EXPECT_NEAR(a.value, 1.05f * factor * 1.025f, 1e-5f);
    EXPECT_FLOAT_EQ(cd()->getMainCannonCritRate(), 5.5f);
}

// Skill 2 at level 2 adds 14 points to the rate while it runs. The start is set 10 s in the past,
// so the first check falls inside the running time.
TEST_F(MainCannonTest, SkillTwoRunningRaisesTheCritRate) {
    cd()->AddMainSkillLevel(2, 2);
    cd()->SetMainCannonSkillClickTime(2, static_cast<int>(testsupport::kNow) - 10);
    EXPECT_FLOAT_EQ(cd()->getMainCannonCritRate(), 2.5f + 14.0f);
    kelp::Clock::advance(21); // 31 s after the start: over
    EXPECT_FLOAT_EQ(cd()->getMainCannonCritRate(), 2.5f);
}

TEST_F(MainCannonTest, LevelThresholdsGrantSkills) {
    struct Case {
        int start;
        int n;
        std::vector<int> granted;
    };
    // A skill is granted when the upgrade passes its threshold: the start lies below it and the
    // new level reaches it. So 49 + 1 grants skill 1, 50 + 1 grants nothing, and 40 + 170 passes
    // both 50 and 200.
    const Case cases[] = {
        {1, 300, {1, 2, 3}}, {49, 1, {1}},  {50, 1, {}}, {199, 1, {2}},     {150, 100, {2}},
        {299, 1, {3}},       {300, 50, {}}, {1, 48, {}}, {40, 170, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.n);
        freshStore();
        store().setIntegerForKey("MainCannonInfoLevel", c.start);
        std::vector<int> rows;
        std::vector<int> buttons;
        ProgressHooks::setReflashSkillRow([&](int id) { rows.push_back(id); });
        ProgressHooks::setOpenSkillBtn([&](int id) { buttons.push_back(id); });
        g_mainChanges = 0;
        cd()->AddMainChangeNotify(mainChanged);
        cd()->addMainCannonLevel(c.n);
        EXPECT_EQ(rows, c.granted);
        EXPECT_EQ(buttons, c.granted);
        for (int id : {1, 2, 3}) {
            const bool granted = std::find(c.granted.begin(), c.granted.end(), id) != c.granted.end();
            EXPECT_EQ(cd()->GetMainSkillLevel(id), granted ? 1 : 0) << id;
        }
        // Each granted skill notifies once and the level change adds one more: 40 + 170 grants two
        // skills and gives 3 calls.
        EXPECT_EQ(g_mainChanges, static_cast<int>(c.granted.size()) + 1);
        EXPECT_EQ(store().getIntegerForKey("MainCannonInfoLevel"), c.start + c.n);
        cd()->DelMainChangeNotify(mainChanged);
        // The hooks refer to rows and buttons, which end with this pass of the loop, so they must
        // be removed here.
        ProgressHooks::clear();
    }
}

TEST_F(MainCannonTest, LevelSurvivesAReopen) {
    // No separate save call follows: addMainCannonLevel stores the level itself, 1 + 9 = 10.
    cd()->addMainCannonLevel(9);
    reopen();
    EXPECT_EQ(cd()->getMainCannonInfo().level, 10);
}

} // namespace
