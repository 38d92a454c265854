// Gods: bonuses, crystal prices, the weighted draw, the owned list's order
// and what AddGodLevel does before its observers run.
#include "support/ProgressTestSupport.h"

#include "progress/CannonData.h"
#include "progress/GodData.h"

#include <map>

namespace {

class GodDataTest : public testsupport::ProgressTest {
protected:
    GodData* gods() { return GodData::sharedCache(); }
    // Writes the key directly, past the level limit and the observers of AddGodLevel. That also
    // lets a test store ids that AddGodLevel refuses, such as 0 and 22.
    void setGod(int id, int level) {
        store().setIntegerForKey(("God" + std::to_string(id)).c_str(), level);
        GodData::destroy(); // re-read the levels
    }
};

std::vector<int> g_godEvents;
float g_repairSeenByObserver = 0;
// Reads the repair time during the notification, to catch a value that is brought up to date only
// after the observers have run.
void godChanged(int id) {
    g_godEvents.push_back(id);
    g_repairSeenByObserver = CannonData::getInstance()->GetBuildViceCannonTime();
}

std::vector<int> ids(const std::vector<GodInfo*>& list) {
    std::vector<int> out;
    for (const GodInfo* g : list) out.push_back(g->id);
    return out;
}

TEST_F(GodDataTest, NoGodOwned) {
    EXPECT_FLOAT_EQ(gods()->getTotalAttackAdded(), 0.0f);
    for (int id = 1; id <= 21; ++id) {
        EXPECT_EQ(gods()->getGodLevel(id), 0);
        EXPECT_FLOAT_EQ(gods()->getSkillTimeByIdx(id), 0.0f);
        EXPECT_FLOAT_EQ(gods()->getAttackAdded(id), 0.0f);
        EXPECT_EQ(gods()->getUpgradeCost(id), 0);
    }
    EXPECT_EQ(gods()->getGodNum(), 0);
    EXPECT_FALSE(gods()->isPurchaseAllGod());
    // The highest level is 25 for some gods and 10 for others; an unknown id such as 99 gets 10.
    EXPECT_EQ(gods()->getGodMaxLevel(3), 25);
    EXPECT_EQ(gods()->getGodMaxLevel(1), 10);
    EXPECT_EQ(gods()->getGodMaxLevel(99), 10);
}

// The keys God0 and God22 do exist in the store here, yet their levels read as 0: valid ids run
// from 1 to 21.
TEST_F(GodDataTest, OutOfRangeIdsReadNoKey) {
    setGod(0, 5);
    setGod(22, 5);
    EXPECT_EQ(gods()->getGodLevel(0), 0);
    EXPECT_EQ(gods()->getGodLevel(22), 0);
    EXPECT_EQ(gods()->getGodLevel(-3), 0);
}

// The skill value is proportional to the level. The attack is a first-level amount plus half of it
// for each further level: god 17 at level 5 gives 0.32 + 4 x 0.16 = 0.96.
TEST_F(GodDataTest, BonusesGrowWithTheLevel) {
    struct Case {
        int id;
        int level;
        float skill;
        float attack;
    };
    const Case cases[] = {
        {17, 1, 10, 0.32f}, {17, 5, 50, 0.32f + 4 * 0.16f},    {10, 3, 300, 0.63f + 2 * 0.315f},
        {13, 1, 2, 0.3f},   {1, 10, 50, 0.735f + 9 * 0.3675f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "god " << c.id << " level " << c.level);
        freshStore();
        setGod(c.id, c.level);
        EXPECT_FLOAT_EQ(gods()->getSkillTimeByIdx(c.id), c.skill);
        EXPECT_FLOAT_EQ(gods()->getAttackAdded(c.id), c.attack);
    }
}

// The sum differs from getAttackAdded: each owned god adds its base, one step and level - 1 as a
// plain number. God 17 at level 5 gives 0.32 + 0.16 + 4 = 4.48 here, against 0.96 there.
TEST_F(GodDataTest, SummedAttackAddsTheLevelUnscaled) {
    setGod(17, 5);
    EXPECT_FLOAT_EQ(gods()->getTotalAttackAdded(), 0.32f + 0.16f + 4.0f);
    freshStore();
    setGod(17, 1);
    setGod(3, 2);
    EXPECT_FLOAT_EQ(gods()->getTotalAttackAdded(), (0.7f + 0.35f + 1.0f) + (0.32f + 0.16f + 0.0f));
}

// The undiscounted price is the square of the argument, 5 x 5 = 25. The result is rounded up after
// the discount, so an exact 98 must not pick up an error that lifts it to 99.
TEST_F(GodDataTest, PurchasePrices) {
    EXPECT_EQ(gods()->getPurchaseGodCost(1), 1);
    EXPECT_EQ(gods()->getPurchaseGodCost(5), 25);
    setGod(13, 1);                                 // 2 % off
    EXPECT_EQ(gods()->getPurchaseGodCost(5), 25);  // ceil(24.5)
    EXPECT_EQ(gods()->getPurchaseGodCost(10), 98); // ceil(98)
}

TEST_F(GodDataTest, UpgradeBases) {
    // The two prices are those of the next level, for a god standing at level 1 and at level 2.
    struct Case {
        int id;
        int atLevel1;
        int atLevel2;
    };
    // One god of each price row, and god 13's own row.
    const Case cases[] = {{1, 3, 5},  {2, 3, 5},  {15, 3, 5},  {3, 2, 4},   {19, 2, 4}, {9, 3, 6},
                          {20, 3, 6}, {10, 2, 5}, {16, 5, 10}, {18, 3, 11}, {14, 3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        freshStore();
        setGod(c.id, 1);
        EXPECT_EQ(gods()->getUpgradeCost(c.id), c.atLevel1);
        freshStore();
        setGod(c.id, 2);
        EXPECT_EQ(gods()->getUpgradeCost(c.id), c.atLevel2); // 3.5 is rounded up to 4
    }
    freshStore();
    setGod(13, 1); // its own discount applies: ceil(1 x 0.98)
    EXPECT_EQ(gods()->getUpgradeCost(13), 1);
    freshStore();
    setGod(13, 2);
    EXPECT_EQ(gods()->getUpgradeCost(13), 2); // ceil(2 x 0.96)
}

TEST_F(GodDataTest, DrawNeverReturnsAnOwnedGod) {
    // God 21 is left unowned on purpose: it takes no part in the draw, so owning 1 to 20 counts as
    // having them all.
    for (int id = 1; id <= 20; ++id)
        if (id != 7) setGod(id, 1);
    // purchaseGod picks an id without granting it, so repeated calls keep returning 7. AddGodLevel
    // makes it owned, and the draw then returns 0 for nothing left.
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        kelp::Random::seed(seed);
        EXPECT_EQ(gods()->purchaseGod(), 7);
    }
    gods()->AddGodLevel(7);
    EXPECT_EQ(gods()->purchaseGod(), 0);
    EXPECT_TRUE(gods()->isPurchaseAllGod());
}

TEST_F(GodDataTest, DrawIsWeighted) {
    setGod(17, 1); // the heaviest god is out
    std::map<int, int> seen;
    for (int i = 0; i < 4000; ++i) seen[gods()->purchaseGod()]++;
    EXPECT_EQ(seen.count(17), 0u);
    EXPECT_EQ(seen.count(0), 0u);
    // Twenty gods can be drawn and one is owned, so 19 different ids must turn up.
    EXPECT_EQ(seen.size(), 19u);
    // Weight 15 (god 15) against weight 3 (god 13): about five times as often.
    EXPECT_GT(seen[15], 3 * seen[13]);
}

// Purchases are appended to the running list, but the store keeps levels and no purchase order.
// After a reopen the list is therefore rebuilt by id.
TEST_F(GodDataTest, OwnedListOrder) {
    setGod(9, 2);
    setGod(4, 1);
    // A purchase before anybody asked for the list keeps the gods owned before it.
    gods()->AddGodLevel(12);
    gods()->AddGodLevel(2);
    EXPECT_EQ(ids(gods()->getOwnedGodList()), (std::vector<int>{4, 9, 12, 2}));
    gods()->AddGodLevel(9); // levelling does not move a god
    EXPECT_EQ(ids(gods()->getOwnedGodList()), (std::vector<int>{4, 9, 12, 2}));
    EXPECT_EQ(gods()->getGodNum(), 4);
    reopen();
    EXPECT_EQ(ids(gods()->getOwnedGodList()), (std::vector<int>{2, 4, 9, 12})); // by id after a restart
    EXPECT_EQ(gods()->getGodLevel(9), 3);
}

TEST_F(GodDataTest, AddGodLevelWritesAndNotifies) {
    g_godEvents.clear();
    gods()->AddGodNotify(godChanged);
    // Registering twice means two calls for one change. The DelGodNotify below takes out one of
    // them, and the other serves the repair time check.
    gods()->AddGodNotify(godChanged);
    gods()->AddGodLevel(5);
    EXPECT_EQ(g_godEvents, (std::vector<int>{5, 5}));
    EXPECT_EQ(store().getIntegerForKey("God5"), 1);
    gods()->DelGodNotify(godChanged);

    g_godEvents.clear();
    // Reading the time before the purchase matters: a value kept from this call would show up in
    // the observer as 43200 instead of 41040.
    EXPECT_FLOAT_EQ(CannonData::getInstance()->GetBuildViceCannonTime(), 43200.0f);
    gods()->AddGodLevel(15); // the repair time is recomputed before the observers run
    EXPECT_FLOAT_EQ(g_repairSeenByObserver, 43200.0f * 0.95f);
    gods()->DelGodNotify(godChanged);

    // A god stops at its own highest level, whoever asks.
    for (int i = 0; i < 12; ++i) gods()->AddGodLevel(1);
    EXPECT_EQ(gods()->getGodLevel(1), 10);
    EXPECT_EQ(store().getIntegerForKey("God1"), 10);
    // SetGodLevel cuts a level that is too high to the god's own maximum and stores the cut value,
    // here 25 for 51.
    gods()->SetGodLevel(20, 51);
    EXPECT_EQ(gods()->getGodLevel(20), 25);
    EXPECT_EQ(store().getIntegerForKey("God20"), 25);
    gods()->AddGodLevel(0);
    gods()->AddGodLevel(22);
    EXPECT_FALSE(store().hasKey("God0"));
    EXPECT_FALSE(store().hasKey("God22"));
}

} // namespace
