// Bosses: hit points against nets and skills, death, the countdown and the
// escape, the cry of kind 17 and the free instant-catch offer.
#include "support/BattleTestSupport.h"

#include "kelp/actions/Action.h"
#include "kelp/scene/ProgressTimer.h"
#include "kelp/ui/Label.h"
#include "ui/VoLableTTF.h"

#include <functional>
#include <string>

namespace battletest {
namespace {

// Plays boss fights on the real battle layer: the tests get past the tutorial, start a battle,
// quiet the sea, ask the layer for a boss, then step frames and read its state. Damage arrives
// through cannonCatch as an amount or through CatchSkill as a mode, and a caught boss stays for
// its 2 s catch before it goes. The layer holds the boss in fields().boss and sets that to null
// when the boss is gone, after which a saved Boss13 pointer must not be used. The run counters
// outlive a single battle, so the tests that read them reset them at the end.
class BossTest : public BattleTest {
protected:
    // Gives null when the layer creates no boss, so callers check the result before using it.
    Boss13* makeBoss(int kind, int path = 51) {
        layer_->createBoss(kind, path);
        return static_cast<Boss13*>(fields().boss);
    }
};

TEST_F(BossTest, HitPointsComeFromTheStageAndAnExactHitKills) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Boss13* boss = makeBoss(17);
    ASSERT_NE(boss, nullptr);
    const BigNumInfo max = StageData::getInstance()->getCurrentBossHp();
    EXPECT_EQ(boss->getHp().base, max.base);
    EXPECT_FLOAT_EQ(boss->getHp().value, max.value);

    struct Case {
        const char* name;
        float fraction; // of the remaining hit points
        bool dies;
    };
    // Both hits land on the same boss, so their order matters: the first takes a quarter, and the
    // second takes exactly the three quarters that are left.
    for (const Case& c : {Case{"a small hit", 0.25f, false}, Case{"an exact hit", 1.0f, true}}) {
        SCOPED_TRACE(c.name);
        BigNumInfo hit = boss->getHp();
        hit.value *= c.fraction;
        // The killing hit is the boss's own remaining amount with no arithmetic in between, so it
        // tests the edge where damage equals hit points.
        boss->cannonCatch(c.fraction == 1.0f ? boss->getHp() : hit);
        EXPECT_EQ(boss->isCatched(), c.dies);
        EXPECT_EQ(boss->isDead(), c.dies);
    }
    EXPECT_EQ(boss->getHp().value, 0.0f);
    EXPECT_EQ(boss->getHpLabel()->getString(), "0");

    // Hits after the catch change nothing and do not restart the death.
    run(1.0f);
    ASSERT_EQ(fields().boss, boss) << "still dying";
    boss->cannonCatch(BigNumInfo{1.0f, 0});
    boss->CatchSkill(1);
    boss->CatchSkill(2);
    // This makes 2.1 s since the killing hit. Had one of the late hits restarted the 2 s death at
    // 1.0 s, the boss would still be here.
    run(1.1f);
    EXPECT_EQ(fields().boss, nullptr) << "gone 2 s after the killing hit";
}

// While a caught boss plays its 2 s catch, its bar would read 0 and its
// countdown run on: both go the moment it is caught, however it was caught.
TEST_F(BossTest, ACaughtBossHidesItsBarTextAndCountdown) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    struct Case {
        const char* name;
        std::function<void(Boss13*)> catchIt;
    };
    const Case cases[] = {
        {"a net's exact hit", [](Boss13* b) { b->cannonCatch(b->getHp()); }},
        {"the instant catch", [](Boss13* b) { b->CatchSkill(100); }},
        {"a net at zero hit points",
         [](Boss13* b) {
             b->CatchSkill(100);
             b->cannonCatch(BigNumInfo{1.0f, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The boss of the previous round is still playing its catch, so it is removed by hand. The
        // pointer must be cleared as well, or the layer would be left holding a deleted boss. On
        // the first round it is null and the delete does nothing.
        delete fields().boss;
        fields().boss = nullptr;
        Boss13* boss = makeBoss(19);
        ASSERT_NE(boss, nullptr);
        ASSERT_TRUE(boss->getHpBarBg() && boss->getHpBar() && boss->getHpLabel() && boss->getCountdownLabel());
        run(1.0f);
        EXPECT_TRUE(boss->getHpBarBg()->isVisibleInTree());
        EXPECT_TRUE(boss->getHpLabel()->isVisibleInTree());
        EXPECT_TRUE(boss->getCountdownLabel()->isVisibleInTree());
        c.catchIt(boss);
        ASSERT_TRUE(boss->isCatched());
        // Sixty frames cover about half of the 2 s catch, so the boss must still exist. The assert
        // on the pointer stops the test before the checks below could touch a deleted boss.
        for (int frameNo = 0; frameNo < 60; ++frameNo) {
            frame();
            ASSERT_EQ(fields().boss, boss);
            EXPECT_FALSE(boss->getHpBar()->isVisibleInTree());
            EXPECT_FALSE(boss->getHpLabel()->isVisibleInTree());
            EXPECT_FALSE(boss->getCountdownLabel()->isVisibleInTree());
        }
    }
}

TEST_F(BossTest, OverkillAndSkillModes) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Boss13* boss = makeBoss(18);
    ASSERT_NE(boss, nullptr);
    BigNumInfo more = boss->getHp();
    more.value *= 2.0f;
    raiseBigNum(more);
    boss->cannonCatch(more);
    EXPECT_TRUE(boss->isCatched());

    // A fresh boss with full hit points is needed, since the first one is already caught.
    delete fields().boss;
    fields().boss = nullptr;
    boss = makeBoss(18);
    boss->CatchSkill(7); // unknown modes do nothing
    EXPECT_FALSE(boss->isCatched());
    boss->CatchSkill(100);
    EXPECT_TRUE(boss->isCatched());
    EXPECT_EQ(boss->getHp().value, 0.0f);
}

TEST_F(BossTest, CountdownRunsDownAndTheBossEscapes) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Boss13* boss = makeBoss(21, 56);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->getCountdownLabel(), nullptr);
    EXPECT_EQ(boss->getCountdownLabel()->getString(), "30");
    run(10.0f);
    // 30 s less the 10 s run leaves 20; the tolerance of 0.05 is about three frames.
    EXPECT_NEAR(boss->getCountdown(), 20.0f, 0.05f);
    // The text has one decimal once the countdown runs, and adding up frame times may leave it a
    // tenth to either side.
    const std::string shown = boss->getCountdownLabel()->getString();
    EXPECT_TRUE(shown == "20.0" || shown == "20.1" || shown == "19.9") << shown;
    int escapes = GameLayer::runCounts().bossesEscaped;
    // Watch the label on the frame the boss goes.
    std::string last;
    // The label belongs to the boss, so it is read only while the layer still holds one; last then
    // keeps the final text seen. About 20 s remain, and the limit of 21 leaves a second to spare.
    ASSERT_TRUE(runUntil(
        [&] {
            if (fields().boss) last = boss->getCountdownLabel()->getString();
            return fields().boss == nullptr;
        },
        21.0f));
    EXPECT_EQ(last, "0.0");
    EXPECT_EQ(GameLayer::runCounts().bossesEscaped, escapes + 1);
    GameLayer::runCounts() = {};
}

TEST_F(BossTest, BossCaughtJustBeforeThirtySecondsGoesWithoutEscaping) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Boss13* boss = makeBoss(22);
    ASSERT_NE(boss, nullptr);
    // The catch starts at 29 s and would play until 31, so the 30 s limit falls in the middle of
    // it. The boss must then count as caught and not as escaped.
    run(29.0f);
    boss->cannonCatch(boss->getHp());
    const int escapes = GameLayer::runCounts().bossesEscaped;
    ASSERT_TRUE(runUntil([&] { return fields().boss == nullptr; }, 2.0f)) << "marked at 30 s, not 31";
    EXPECT_EQ(GameLayer::runCounts().bossesEscaped, escapes);
    // An absolute count, unlike the escapes above, so it relies on the counters being at zero when
    // the test starts.
    EXPECT_EQ(GameLayer::runCounts().bossesCaught, 1);
    GameLayer::runCounts() = {};
}

TEST_F(BossTest, OnlyKind17CriesAndFlips) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    struct Case {
        int kind;
        bool cries;
    };
    for (const Case& c : {Case{17, true}, Case{18, false}, Case{21, false}}) {
        SCOPED_TRACE(c.kind);
        delete fields().boss;
        fields().boss = nullptr;
        Boss13* boss = makeBoss(c.kind, c.kind == 21 ? 56 : 51);
        ASSERT_NE(boss, nullptr);
        bool flipped = false;
        // Stops just short of 3 s, before any cry; the loop below then watches six more seconds,
        // up to 8.9 s.
        run(2.9f);
        EXPECT_FALSE(boss->hasCried());
        for (int i = 0; i < 60 * 6; ++i) {
            frame();
            // Collected frame by frame, because a flip that has been undone by the end of the loop
            // would otherwise go unseen.
            flipped = flipped || boss->getSprite()->isFlippedY();
        }
        EXPECT_EQ(boss->hasCried(), c.cries);
        if (!c.cries) {
            EXPECT_FALSE(flipped);
        }
        if (c.cries) {
            EXPECT_NE(boss->getSwimSpeedAction(), nullptr) << "the swim animation is back after the cry";
            EXPECT_FLOAT_EQ(boss->getPathSpeedAction()->getSpeed(), 1.0f);
        }
    }
}

TEST_F(BossTest, FreeInstantCatchOfferedOnceAfterSeventeenSeconds) {
    struct Case {
        int stage;
        bool freeHeld;
        bool offered;
    };
    pastTutorial();
    // The offer needs both a high enough stage and a held free catch. Each of the two refusals
    // lacks just one of these: stage 5 with the catch held, and stage 6 without it.
    for (const Case& c : {Case{5, true, false}, Case{6, true, true}, Case{6, false, false}}) {
        SCOPED_TRACE(c.stage);
        GameData::sharedGameData()->SetStageId(c.stage);
        GameData::sharedGameData()->SetHaveFreeSecKill(c.freeHeld);
        ASSERT_NE(startBattle(), nullptr);
        quietSea();
        // The list keeps growing over the rounds, so each round compares with its own starting
        // size.
        const size_t before = giftsOpened().size();
        ASSERT_NE(makeBoss(17), nullptr);
        // The two runs straddle the 17 s mark: nothing may open by 16.9 s, and the offer must be
        // there by 17.1.
        run(16.9f);
        EXPECT_EQ(giftsOpened().size(), before);
        run(0.2f);
        EXPECT_EQ(giftsOpened().size(), before + (c.offered ? 1u : 0u));
        if (c.offered) {
            EXPECT_EQ(giftsOpened().back(), 15);
            ASSERT_NE(giftDialog(), nullptr);
            EXPECT_EQ(giftDialog()->getGiftType(), 15);
            // Making the offer uses up the held free catch.
            EXPECT_FALSE(GameData::sharedGameData()->isHaveFreeSecKill());
            closePopup(GameLayer::TAG_GIFT_DIALOG);
        }
        run(5.0f);
        EXPECT_EQ(giftsOpened().size(), before + (c.offered ? 1u : 0u)) << "once per boss";
        // Each round starts a battle of its own. The reset drops the old one, so layer_ is cleared
        // rather than left pointing at it.
        kelp::Director::getInstance()->reset();
        layer_ = nullptr;
    }
}

TEST_F(BossTest, MissingKindOrPathCreatesNothing) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Each call has one bad argument: kind 17 and path 51 both work in other tests, so it is path
    // 999 here and kind 99 below that must be turned down.
    layer_->createBoss(17, 999);
    EXPECT_EQ(fields().boss, nullptr);
    EXPECT_TRUE(logged("Boss 17 with path 999 not exists"));
    layer_->createBoss(99, 51);
    EXPECT_EQ(fields().boss, nullptr);
}

} // namespace
} // namespace battletest
