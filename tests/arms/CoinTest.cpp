// Reward coins (placement, value label, the flight and when it counts) and
// the critical-hit caption.
#include "support/ArmsTestSupport.h"

#include "battle/objects/Coin.h"
#include "battle/objects/Crit.h"

#include "kelp/base/Random.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"
#include "kelp/ui/Label.h"

using armstest::ArmsTest;
using armstest::expectNear;

// Builds coins and a critical-hit caption right on the test layer, then steps frames by hand and
// reads back positions, parents, z-orders and flags. A coin is followed from where its constructor
// puts the sprite and the value label, through the flight that playCoinAnimation starts, to the
// frame on which needDestory turns true. The objects live on the stack, so their destructors run
// at the end of the scope; the deletion test relies on this to destroy a coin in flight.
class CoinTest : public ArmsTest {
protected:
    // Target handed to playCoinAnimation; the flight must end on this point to within 0.01.
    const kelp::Vec2 counter_{480.0f, 525.0f};
};

TEST_F(CoinTest, FirstShownDownAndLeftByTheSameRandomStep) {
    // Fixed seeds make the random step repeatable, so a failure names the seed that brings it
    // back.
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        kelp::Random::seed(seed);
        Coin coin(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{10, 0});
        ASSERT_NE(coin.getSprite(), nullptr);
        const kelp::Vec2 p = coin.getSprite()->getPosition();
        // Equal offsets on both axes show that one draw serves both: a step of 25 gives (175,
        // 275). The bounds below allow whole steps from 20 to 30.
        EXPECT_EQ(200.0f - p.x, 300.0f - p.y) << seed;
        EXPECT_GE(p.x, 170.0f);
        EXPECT_LE(p.x, 180.0f);
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_EQ(coin.getSprite()->getLocalZOrder(), 1058);
        EXPECT_NE(dynamic_cast<kelp::SpriteBatchNode*>(coin.getSprite()->getParent()), nullptr);
        EXPECT_EQ(coin.getSprite()->getUserData(), &coin);
    }
}

TEST_F(CoinTest, ValueLabelShowsTheNumberDisplay) {
    struct Case {
        BigNumInfo value;
        const char* text;
    };
    // The 12.7 case shows that the fraction is cut, not rounded, or it would read "13K". Base 27
    // lies 22 steps after base 5, just as w lies 22 letters after a.
    const Case cases[] = {{{7, 0}, "7"}, {{12.7f, 1}, "12K"}, {{3, 5}, "3aa"}, {{3, 27}, "3ww"}};
    for (const Case& c : cases) {
        Coin coin(layer_, kelp::Vec2(200, 300), 0, c.value);
        ASSERT_NE(coin.getValueLabel(), nullptr);
        EXPECT_EQ(coin.getValueLabel()->getString(), GetBigNumInfoExp(c.value));
        // The literal pins the formatter itself; the check above only shows that the label uses
        // it.
        EXPECT_EQ(coin.getValueLabel()->getString(), c.text);
        expectNear(coin.getValueLabel()->getPosition(), 260, 300);
        EXPECT_EQ(coin.getValueLabel()->getLocalZOrder(), 1050);
        EXPECT_EQ(coin.getValueLabel()->getParent(), layer_);
        EXPECT_GT(coin.getValueLabel()->getContentSize().width, 0.0f);
    }
}

TEST_F(CoinTest, FlightEndsAtTheCounterAfterAboutOnePointEightSeconds) {
    Coin coin(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{5, 1});
    kelp::Sprite* sprite = coin.getSprite();
    // The random step makes the start differ from run to run, so the hop is measured from here.
    const kelp::Vec2 start = sprite->getPosition();
    coin.playCoinAnimation(counter_);
    kelp::SpriteFrame* firstFrame = sprite->getSpriteFrame();
    frames(3);
    EXPECT_NE(sprite->getSpriteFrame(), firstFrame); // it spins
    frames(armstest::framesFor(0.6f) - 3);
    // The hop ends 30 to the right and 30 up.
    expectNear(sprite->getPosition() - start, 30.0f, 30.0f, 1.0f);
    frames(armstest::framesFor(0.2f));
    kelp::LabelAtlas* label = coin.getValueLabel();
    expectNear(label->getPosition(), 260, 350, 0.01f);
    EXPECT_FALSE(label->isVisible());

    int endedAfter = -1;
    // The frames already run are counted in, so endedAfter is measured from the start of the
    // flight. If the flag never rises, the cap of 200 ends the loop and the -1 fails the check.
    const int sofar = armstest::framesFor(0.8f);
    for (int i = sofar + 1; i <= 200 && endedAfter < 0; ++i) {
        frame();
        if (coin.needDestory()) endedAfter = i;
    }
    EXPECT_NEAR(endedAfter, armstest::framesFor(1.8f), 1);
    expectNear(sprite->getPosition(), counter_.x, counter_.y, 0.01f);
    EXPECT_FLOAT_EQ(coin.getValue().value, 5.0f);
    EXPECT_EQ(coin.getValue().base, 1);
}

TEST_F(CoinTest, CoinSoundsAreLimitedToOneEveryHalfSecond) {
    // The first request of a file only starts its clock; later ones play when
    // at least half a second (whole seconds of the clock) has passed.
    Coin a(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{1, 0});
    // Coin b comes a second after the first request and plays; c comes at the same clock reading
    // as b and stays silent, which leaves one play.
    kelp::Clock::setManual(testsupport::kNow + 1.0);
    Coin b(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{1, 0});
    Coin c(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{1, 0});
    size_t coinPlays = 0;
    for (const kelp::AudioCall& call : audio_->callsTo("playEffect")) coinPlays += call.file == "Sound/ogg/coin.ogg";
    EXPECT_EQ(coinPlays, 1u);
}

TEST_F(CoinTest, DeletedCoinLeavesNothingBehind) {
    const size_t before = layer_->getChildrenCount();
    {
        Coin coin(layer_, kelp::Vec2(200, 300), 0, BigNumInfo{1, 0});
        coin.playCoinAnimation(counter_);
        frames(10);
        EXPECT_EQ(layer_->getChildrenCount(), before + 1); // the label; the coin is in a batch
    }
    EXPECT_EQ(layer_->getChildrenCount(), before);
    frames(120); // no call-back reaches the deleted coin
}

TEST_F(CoinTest, CritRisesAHundredPointsInSixTenths) {
    Crit crit(layer_, kelp::Vec2(480, 40), 1078);
    EXPECT_EQ(crit.getGameObjectType(), OBJECT_OTHER);
    ASSERT_NE(crit.getSprite(), nullptr);
    EXPECT_EQ(crit.getSprite()->getParent(), layer_);
    // Unlike a coin, the caption hangs straight on the layer and not in a batch.
    EXPECT_EQ(dynamic_cast<kelp::SpriteBatchNode*>(crit.getSprite()->getParent()), nullptr);
    EXPECT_EQ(crit.getSprite()->getLocalZOrder(), 1078);
    int endedAfter = -1;
    for (int i = 1; i <= 60 && endedAfter < 0; ++i) {
        frame();
        if (crit.needDestory()) endedAfter = i;
    }
    EXPECT_NEAR(endedAfter, armstest::framesFor(0.6f), 1);
    expectNear(crit.getSprite()->getPosition(), 480, 140, 0.01f);
}
