// The fish-kind table holds together: every rule the battle reads from it
// finds a row that can serve it, and the numbers stay within what the
// objects can do with them.
#include "battle/objects/BaseFish.h"
#include "defs/FishKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

TEST(FishKinds, RowsAreOrderedByIdAndFoundById) {
    int last = 0;
    for (const FishKind& k : fishkinds::all()) {
        EXPECT_GT(k.id, last) << "ordered, ids unique";
        last = k.id;
        ASSERT_EQ(fishkinds::find(k.id), &k);
        EXPECT_EQ(&fishkinds::get(k.id), &k);
        EXPECT_GT(k.weight, 0.0f) << k.id;
    }
    EXPECT_EQ(fishkinds::find(0), nullptr);
    EXPECT_EQ(fishkinds::find(999), nullptr);
    // An average fish (-1) and unknown kinds are plain fish of weight 1.
    for (int id : {-1, 0, 999}) {
        EXPECT_EQ(fishkinds::get(id).role, FishRole::Plain);
        EXPECT_FLOAT_EQ(fishkinds::weight(id), fishkinds::kDefaultWeight);
    }
}

TEST(FishKinds, SpecialIdsHaveTheirRoles) {
    struct Case {
        int id;
        FishRole role;
    };
    for (const Case& c :
         {Case{fishkinds::kGoldCoin, FishRole::GoldCoin}, Case{fishkinds::kTreasure, FishRole::Treasure},
          Case{fishkinds::kCredit, FishRole::PhoneCredit}}) {
        const FishKind* k = fishkinds::find(c.id);
        ASSERT_NE(k, nullptr) << c.id;
        EXPECT_EQ(k->role, c.role) << c.id;
        EXPECT_GT(k->spawnSeconds, 0.0f) << "a special kind comes on its own timer";
        EXPECT_FALSE(k->inRandomShoals()) << c.id;
    }
    // Nothing but the special kinds may claim their roles: the battle asks by id.
    for (const FishKind& k : fishkinds::all()) {
        if (k.role == FishRole::GoldCoin) {
            EXPECT_EQ(k.id, fishkinds::kGoldCoin);
        }
        if (k.role == FishRole::Treasure) {
            EXPECT_EQ(k.id, fishkinds::kTreasure);
        }
        if (k.role == FishRole::PhoneCredit) {
            EXPECT_EQ(k.id, fishkinds::kCredit);
        }
    }
}

TEST(FishKinds, RandomShoalsFitTheFormation) {
    std::vector<int> drawn;
    for (const FishKind& k : fishkinds::all()) {
        if (!k.inRandomShoals()) continue;
        drawn.push_back(k.id);
        EXPECT_EQ(k.role, FishRole::Plain) << k.id;
        EXPECT_GE(k.shoalMin, 1) << k.id;
        EXPECT_LE(k.shoalMin, k.shoalMax) << k.id;
        EXPECT_LE(k.shoalMax, BaseFish::MAX_SHOAL) << k.id << ": the 3 x 3 formation holds no more";
        EXPECT_GT(k.atlas, 0) << k.id << " needs frames of its own";
    }
    // The draw picks by position, so the list (and its order) is part of the game.
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
}

TEST(FishKinds, EveryStageOfARunOfFiveHasOneBoss) {
    std::set<int> turns;
    for (const FishKind& k : fishkinds::all()) {
        if (!k.isBoss()) continue;
        EXPECT_TRUE(turns.insert(k.bossStageTurn).second) << "two bosses for turn " << k.bossStageTurn;
        EXPECT_GE(k.bossStageTurn, 0);
        EXPECT_LE(k.bossStageTurn, 4);
        EXPECT_EQ(k.body(), fishkinds::kBossBody) << k.id;
        EXPECT_GT(k.drawScale, 0.0f) << k.id;
        EXPECT_FALSE(k.inRandomShoals()) << k.id;
    }
    EXPECT_EQ(turns.size(), 5u);
    struct Case {
        int stage, boss;
    };
    for (const Case& c : {Case{11, 17}, Case{12, 19}, Case{13, 18}, Case{14, 22}, Case{15, 21}, Case{1, 17}}) {
        EXPECT_EQ(fishkinds::bossForStage(c.stage), c.boss) << "stage " << c.stage;
        EXPECT_TRUE(fishkinds::isBoss(c.boss));
    }
}

TEST(FishKinds, TheGoldCoinFishWearsDrawnPlainKinds) {
    const FishKind& gold = fishkinds::get(fishkinds::kGoldCoin);
    for (int worn : gold.wears) {
        const FishKind* k = fishkinds::find(worn);
        ASSERT_NE(k, nullptr) << worn;
        EXPECT_EQ(k->role, FishRole::Plain) << worn;
        EXPECT_GT(k->atlas, 0) << worn;
    }
}
