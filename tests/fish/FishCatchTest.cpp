// Catch animations and their lengths, the hit-point bar, the phone-credit
// rule and the phone-credit fish.
#include "support/FishTestSupport.h"
#include "media/GB2ShapeCache.h"

#include "battle/objects/HuaFeiFish.h"
#include "progress/GameData.h"
#include "kelp/scene/Sprite.h"
#include "kelp/actions/Action.h"
#include "kelp/ui/Label.h"

#include "kelp/base/Random.h"

using fishtest::FishTest;

// Follows a fish from the hit to its removal: damage and the hit-point bar, the catch animation,
// and the flag that asks for destruction. It also checks the phone-credit rule, where stage, value
// and balance, and for nets a random draw, decide whether a fish that carries credit is won.
// Actions advance with frame(), while the ring, the bar and the physics body are followed through
// gameObjectUpdate(), so several tests call both for each step. GameData and the random generator
// are shared state, so tests set the stage or the seed before they depend on it.
class FishCatch : public FishTest {
protected:
    /// Frames until the fish raises its destroy flag (-1 when not within `limit`).
    int framesUntilDestroyed(BaseFish& fish, int limit) {
        // The flag is read after each frame, so a result of 24 means it went up during the 24th.
        // The fish only raises the flag; the test still owns it.
        for (int i = 1; i <= limit; ++i) {
            frame();
            if (fish.needDestory()) return i;
        }
        return -1;
    }
};

TEST_F(FishCatch, CatchAnimationLengthsByKind) {
    struct Case {
        int kind;
        float seconds;
    };
    const Case cases[] = {{1, 0.4f}, {5, 0.4f}, {9, 0.8f}, {10, 0.8f}, {16, 0.2f}};
    for (const Case& c : cases) {
        Fish fish(layer_, kind(c.kind), path(0), 0, 0, 0);
        ASSERT_NE(fish.getSprite(), nullptr) << c.kind;
        fish.setCatch(true);
        fish.playCatchAnimation();
        // Rounded, not cut, because the float division may land just below a whole number. At 60
        // steps a second, 0.4 s gives 24 frames.
        const int expected = static_cast<int>(std::lround(c.seconds / fishtest::kDt));
        const int got = framesUntilDestroyed(fish, 200);
        // One frame of slack covers float time steps that add up to slightly less or more than the
        // duration. A timeout returns -1 and fails here as well.
        EXPECT_NEAR(got, expected, 1) << "kind " << c.kind;
        EXPECT_FALSE(fish.getSprite()->getActionByTag(Fish::TAG_PATH)) << "kind " << c.kind;
    }
}

TEST_F(FishCatch, ACaughtFishStopsAndWrigglesFast) {
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    // Lets the fish get under way, so the position compared below is one on the path and not the
    // starting point.
    for (int i = 0; i < 10; ++i) frame();
    const kelp::Vec2 at = fish.getPosition();
    fish.playCatchAnimation();
    EXPECT_FLOAT_EQ(fish.getSwimSpeedAction()->getSpeed(), 5.0f);
    for (int i = 0; i < 5; ++i) frame();
    // Compared exactly: the path has to stop, not just slow down, while the swim animation runs at
    // five times its speed.
    EXPECT_EQ(fish.getPosition().x, at.x);
    EXPECT_EQ(fish.getPosition().y, at.y);
}

TEST_F(FishCatch, GoldCoinFishRingTurnsAndFollows) {
    Fish fish(layer_, kind(15), path(0), 0, 0, 0, 11);
    ASSERT_NE(fish.getRing(), nullptr);
    fish.addCollider(world_.get());
    for (int i = 0; i < 60; ++i) {
        frame();
        fish.gameObjectUpdate(fishtest::kDt);
    }
    // The 60 steps are one second, and a full turn takes 15 s, so the ring stands at 24 degrees.
    // One step turns it by 0.4, so the tolerance allows for about one step.
    EXPECT_NEAR(fish.getRing()->getRotation(), 360.0f / 15.0f, 0.5f);
    EXPECT_EQ(fish.getRing()->getPosition().x, fish.getPosition().x);
    fish.playCatchAnimation();
    const float turned = fish.getRing()->getRotation();
    frame();
    EXPECT_EQ(fish.getRing()->getRotation(), turned); // the ring stops with the catch
}

TEST_F(FishCatch, HitPointBarShowsForTwoSeconds) {
    GameData::sharedGameData()->SetStageId(20);
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    // The bar does not exist until the first hit creates it.
    EXPECT_EQ(fish.getHpBar(), nullptr);
    const BigNumInfo quarter = GetMulResult(fish.getMaxHp(), BigNumInfo{0.25f, 0});
    fish.tryCatch(quarter);
    ASSERT_NE(fish.getHpBar(), nullptr);
    ASSERT_NE(fish.getHpBarBg(), nullptr);
    // The horizontal scale is the share of hit points left: 1 - 0.25 = 0.75 after the first hit.
    EXPECT_NEAR(fish.getHpBar()->getScaleX(), 0.75f, 0.011f);
    const kelp::Vec2 p = fish.getPosition();
    const float h = fish.getHeight();
    EXPECT_FLOAT_EQ(fish.getHpBarBg()->getPositionY(), p.y + h / 2 + 10);
    EXPECT_FLOAT_EQ(fish.getHpBar()->getPositionX(), p.x - 26);
    // With the anchor on its left edge the bar keeps that edge in place and shrinks from the
    // right.
    EXPECT_FLOAT_EQ(fish.getHpBar()->getAnchorPoint().x, 0.0f);
    // One above the background, so the bar is drawn over it.
    EXPECT_EQ(fish.getHpBar()->getLocalZOrder(), 1024);
    EXPECT_EQ(fish.getHpBarBg()->getLocalZOrder(), 1023);

    fish.addCollider(world_.get());
    // Two seconds are 120 steps, so after 119 the bar must still show.
    for (int i = 0; i < 119; ++i) {
        frame();
        fish.gameObjectUpdate(fishtest::kDt);
    }
    EXPECT_TRUE(fish.getHpBar()->isVisible());
    EXPECT_NEAR(fish.getHpBar()->getPositionX(), fish.getPosition().x - 26, 1e-3f); // follows the fish
    // No frame() here: the time the bar stays visible is counted by gameObjectUpdate() alone.
    // Three steps carry it past 120.
    for (int i = 0; i < 3; ++i) fish.gameObjectUpdate(fishtest::kDt);
    EXPECT_FALSE(fish.getHpBar()->isVisible());
    EXPECT_FALSE(fish.getHpBarBg()->isVisible());
    // A new hit brings the hidden bar back, and the damage adds up: two quarters leave 0.5.
    fish.tryCatch(quarter);
    EXPECT_TRUE(fish.getHpBar()->isVisible());
    EXPECT_NEAR(fish.getHpBar()->getScaleX(), 0.5f, 0.011f);
}

namespace {
// A global total, because the listener is a free function and carries no state of its own. A test
// has to clear it before it registers the listener.
BigNumInfo g_counted;
void countDamage(BigNumInfo damage) { g_counted = addResult(g_counted, damage); }
} // namespace

// Nets, beams and strikes that reach a fish in the step that catches it count
// nothing more: the stage's damage bar fills with real hit points only.
TEST_F(FishCatch, ACaughtFishTakesNoMoreDamage) {
    GameData::sharedGameData()->SetStageId(20);
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    g_counted = BigNumInfo{0, 0};
    fish.AddHpNotify(&countDamage);
    const BigNumInfo hp = fish.getMaxHp();
    const BigNumInfo overkill = GetMulResult(hp, BigNumInfo{2.0f, 0});
    EXPECT_TRUE(fish.tryCatch(overkill));
    // Set by the test itself after the hit that kills. The calls below rely on this flag to be
    // turned away.
    fish.setCatch(true);
    EXPECT_FALSE(fish.tryCatch(overkill)); // a second net in the same step
    EXPECT_FALSE(fish.SkillCatch(1));      // the laser
    EXPECT_FALSE(fish.SkillCatch(100));    // a catch-all strike
    // The first hit was worth twice the hit points, yet the listener's total must match the hit
    // points alone.
    EXPECT_EQ(GetBigNumInfoExp(g_counted), GetBigNumInfoExp(hp));
    fish.DelHpNotify(&countDamage);
}

// ---- phone-credit rule -------------------------------------------------------------

TEST(PhoneCreditRule, CapsByStage) {
    struct Case {
        int stage;
        int capAll, capNet;
    };
    // Stage 3 and the stages in the first eight entries have caps of their own. The other positive
    // multiples of five listed give 1 for both, and the remaining stages give 0. Zero and -5 are
    // multiples of five as well but must still give 0.
    const Case cases[] = {
        {3, 10, 5}, {10, 10, 5}, {20, 5, 5}, {30, 5, 5}, {40, 2, 0}, {50, 2, 2}, {60, 1, 0},
        {80, 1, 0}, {100, 1, 0}, {70, 1, 1}, {90, 1, 1}, {5, 1, 1},  {15, 1, 1}, {55, 1, 1},
        {1, 0, 0},  {4, 0, 0},   {11, 0, 0}, {0, 0, 0},  {-5, 0, 0},
    };
    for (const Case& c : cases) {
        // The flag picks the cap: true for catch-all strikes, false for nets.
        EXPECT_EQ(BaseFish::GetHuaFeiCap(c.stage, true), c.capAll) << c.stage;
        EXPECT_EQ(BaseFish::GetHuaFeiCap(c.stage, false), c.capNet) << c.stage;
    }
}

TEST(PhoneCreditRule, ChanceFallsEveryTenStages) {
    EXPECT_FLOAT_EQ(BaseFish::GetRate(3), 1.94f);
    EXPECT_FLOAT_EQ(BaseFish::GetRate(9), 1.94f);
    EXPECT_NEAR(BaseFish::GetRate(10), 1.94f * 0.95f, 1e-5f);
    // Only whole tens count: stage 25 has passed two of them, so 1.94 is multiplied by 0.95 twice,
    // about 1.75. Stage 9 has passed none.
    EXPECT_NEAR(BaseFish::GetRate(25), 1.94f * 0.95f * 0.95f, 1e-5f);
}

// Adds fish that carry a credit value to the catch fixture, for the tests of who wins it and how
// the win is shown.
class CreditRule : public FishCatch {
protected:
    /// A plain fish of kind 20 carrying the credit value.
    std::unique_ptr<Fish> creditFish(int stage, int value) {
        // Held by a unique_ptr, so each fish is gone before the next case starts and before the
        // fixture is torn down.
        auto f = std::make_unique<Fish>(layer_, kind(20), path(1), 0, 0, 0);
        f->SetFishInfo(stage, value);
        return f;
    }
};

TEST_F(CreditRule, CatchAllAwardsUpToTheCap) {
    struct Case {
        int stage, value;
        bool won;
    };
    // A value equal to the cap still wins, as 2 does on stage 40 and 10 on stage 3; anything above
    // it loses. Stage 11 has a cap of 0, so even 1 is refused.
    const Case cases[] = {{40, 2, true}, {40, 5, false}, {3, 10, true}, {3, 20, false}, {11, 1, false}};
    for (const Case& c : cases) {
        auto f = creditFish(c.stage, c.value);
        // Read again for each case, because earlier wins stay in the balance.
        const float before = GameData::sharedGameData()->getTotalMoney();
        // No seed is set, so the outcome of a catch-all strike must not depend on a random draw.
        EXPECT_EQ(f->SkillCatch(100), c.won) << c.stage << "/" << c.value;
        EXPECT_EQ(f->isCatched(), c.won);
        EXPECT_FLOAT_EQ(GameData::sharedGameData()->getTotalMoney(), before + (c.won ? c.value : 0));
    }
}

TEST_F(CreditRule, NetsNeverWinOnStageForty) {
    // The net cap on stage 40 is 0, so no draw may win. Many seeds are tried so that a lucky one
    // would show up.
    for (uint32_t seed = 1; seed < 200; ++seed) {
        kelp::Random::seed(seed);
        auto f = creditFish(40, 1);
        ASSERT_FALSE(f->tryCatch(BigNumInfo{1, 5}));
    }
    EXPECT_FLOAT_EQ(GameData::sharedGameData()->getTotalMoney(), 0.0f);
}

TEST_F(CreditRule, TheBalanceMayNotReach89AndAHalf) {
    GameData::sharedGameData()->AddTotalMoney(88);
    // Stages 3, 10 and 50 would allow a value of 2, so there the balance decides. On stage 5 the
    // cap of 1 already refuses it.
    for (int stage : {3, 10, 5, 50}) {
        auto f = creditFish(stage, 2);
        EXPECT_FALSE(f->SkillCatch(100)) << stage; // 90 >= 89.5
    }
    auto one = creditFish(3, 1);
    EXPECT_TRUE(one->SkillCatch(100)); // 89 < 89.5
    EXPECT_FLOAT_EQ(GameData::sharedGameData()->getTotalMoney(), 89.0f);
    auto half = creditFish(3, 1);
    EXPECT_FALSE(half->SkillCatch(100)); // 90 again
}

TEST_F(CreditRule, ANetWinsOnTheDrawOnly) {
    // The draw is 0..100 against 1.94: r = 0 and 1 win. Replay the generator
    // to know the draw each seed gives, then check the fish agrees.
    int wins = 0, losses = 0;
    // Two of the 101 possible draws win, about 2 in 100, so hundreds of seeds are allowed. The
    // loop stops early once it has seen two wins and two losses.
    for (uint32_t seed = 1; seed < 400 && (wins < 2 || losses < 2); ++seed) {
        kelp::Random::seed(seed);
        const bool expectWin = kelp::Random::randomInt(0, 100) < 2;
        // Seeding again rewinds the generator, since the line above has used up the draw. The fish
        // is built between this and its own draw, so a number taken from the same generator during
        // construction would break the prediction.
        kelp::Random::seed(seed);
        auto f = creditFish(3, 1);
        const float before = GameData::sharedGameData()->getTotalMoney();
        const bool won = f->tryCatch(BigNumInfo{1, 0});
        EXPECT_EQ(won, expectWin) << seed;
        EXPECT_FLOAT_EQ(GameData::sharedGameData()->getTotalMoney(), before + (won ? 1.0f : 0.0f));
        expectWin ? ++wins : ++losses;
        // Nets do not hurt it whatever happens.
        EXPECT_TRUE(isEnough(f->getHp(), f->getMaxHp()));
    }
    EXPECT_GE(wins, 1);
    EXPECT_GE(losses, 2);
}

TEST_F(CreditRule, PlainKindTwentyFishPopsItsValue) {
    // The value of 20 is above the stage's cap of 10. That does not matter here, because the
    // animation is started directly and does not ask the rule.
    auto f = creditFish(3, 20);
    for (int i = 0; i < 5; ++i) frame();
    const kelp::Vec2 at = f->getPosition();
    f->playCatchAnimation();
    ASSERT_NE(f->getPopup(), nullptr);
    EXPECT_FALSE(f->getSprite()->isVisible());
    // The pop-up hangs on the layer because a child of the hidden sprite would not be drawn.
    EXPECT_EQ(f->getPopup()->getParent(), layer_);
    EXPECT_EQ(f->getPopup()->getLocalZOrder(), 1037);
    EXPECT_EQ(f->getPopup()->getPosition().x, at.x);
    ASSERT_EQ(f->getPopup()->getChildrenCount(), 1u);
    auto* label = dynamic_cast<kelp::LabelAtlas*>(f->getPopup()->getChildren()[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "20");
    EXPECT_FLOAT_EQ(label->getPositionX(), 102.0f);
    const int got = framesUntilDestroyed(*f, 400);
    EXPECT_NEAR(got, 132, 1); // 1.5 s wait + 0.7 s flight
    // The pop-up is still there after the flag goes up and rests where its flight ended. It goes
    // only when the fish is deleted.
    EXPECT_NEAR(f->getPopup()->getPositionX(), 143.0f, 1e-3f);
    EXPECT_NEAR(f->getPopup()->getPositionY(), 31.0f, 1e-3f);
    f.reset();
    // Searched by z-order, because the old pop-up pointer may no longer be valid once the fish is
    // gone.
    for (kelp::Node* child : layer_->getChildren()) EXPECT_NE(child->getLocalZOrder(), 1037); // pop-up gone
}

TEST_F(CreditRule, PhoneCreditFishShowsANoteAndNeverTurns) {
    struct Case {
        int value;
        const char* note;
        const char* popup;
        float labelX;
    };
    // The value picks the pictures and the label position: 5 sits at 127, while the two-digit 50
    // sits at 102, as 20 does on the plain fish.
    const Case cases[] = {{5, "huaFei1.png", "Open_20.png", 127}, {50, "huaFei2.png", "Open_21.png", 102}};
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        HuaFeiFish f(layer_, kind(20), path(2), 0, 0, 0, 3, c.value);
        EXPECT_EQ(f.getFishInfo(), c.value);
        EXPECT_EQ(f.getStageOfIssue(), 3);
        ASSERT_NE(f.getContainer(), nullptr);
        EXPECT_EQ(f.getContainer()->getParent(), layer_);
        EXPECT_EQ(f.getContainer()->getLocalZOrder(), 1027);
        EXPECT_TRUE(f.getImage()->isFrameDisplayed(frames->getSpriteFrameByName(c.note)));
        EXPECT_EQ(f.getValueLabel()->getString(), std::to_string(c.value));
        EXPECT_FLOAT_EQ(f.getValueLabel()->getRotation(), 30.0f);
        EXPECT_FLOAT_EQ(f.getHeight(), 100.0f);

        // Swimming takes half the speed of the kind, while the other states use fixed speeds. The
        // check follows without a frame between, so setFishStatus() has to change the running
        // action at once.
        const struct {
            FishStatus s;
            float speed;
        } speeds[] = {
            {FISH_ENTERING, 10}, {FISH_SWIMMING, kind(20)->speed * 0.5f}, {FISH_LEAVING, 4}, {FISH_IN_GROUP, 1}};
        for (const auto& s : speeds) {
            f.setFishStatus(s.s);
            EXPECT_FLOAT_EQ(f.getPathSpeedAction()->getSpeed(), s.speed);
        }
        // The loop above ended in FISH_IN_GROUP, so the state is put back before the swim is
        // checked.
        f.setFishStatus(FISH_SWIMMING);

        f.addCollider(world_.get());
        for (int i = 0; i < 30; ++i) {
            frame();
            f.gameObjectUpdate(fishtest::kDt);
        }
        EXPECT_FLOAT_EQ(f.getContainer()->getRotation(), 0.0f);
        EXPECT_FLOAT_EQ(f.getHeading(), 0.0f);
        // The physics body counts in its own units; multiplying by this ratio turns them back into
        // layer units for the comparison.
        const float ptm = GB2ShapeCache::sharedShapeCache()->ptmRatio();
        EXPECT_NEAR(f.getPhysicsBody()->GetPosition().x * ptm, f.getPosition().x, 1e-3f);

        f.removeCollider();
        f.playCatchAnimation();
        EXPECT_FALSE(f.getContainer()->isVisible());
        ASSERT_NE(f.getPopup(), nullptr);
        EXPECT_TRUE(f.getPopup()->isFrameDisplayed(frames->getSpriteFrameByName(c.popup)));
        auto* label = dynamic_cast<kelp::LabelAtlas*>(f.getPopup()->getChildren()[0]);
        ASSERT_NE(label, nullptr);
        EXPECT_FLOAT_EQ(label->getPositionX(), c.labelX);
        // The same 2.2 s as for the plain fish, 132 frames, whichever note is shown.
        EXPECT_NEAR(framesUntilDestroyed(f, 400), 132, 1);
    }
}
