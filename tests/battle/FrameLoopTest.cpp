// The battle layer's set-up, frame loop and screen rules, driven through the
// real layer in the headless director.
#include "support/BattleTestSupport.h"

#include "defs/FishKinds.h"

#include "kelp/input/Touch.h"
#include "progress/CannonData.h"

#include <box2d/box2d.h>

#include <algorithm>

namespace battletest {
namespace {

// Every test opens a real battle with startBattle(), having first either called pastTutorial() or
// set the guide id to 0, and then moves time on itself with frame(), run() or runUntil(). Between
// those steps it reads the layer's own lists through fields(). Nothing happens between two frames
// unless the test calls the layer directly, so the number of frame() calls is part of what is
// tested.
class FrameLoopTest : public BattleTest {};

TEST_F(FrameLoopTest, InitialisationBuildsWorldCannonsAndInstance) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    EXPECT_EQ(GameLayer::getInstance(), layer_);
    ASSERT_NE(fields().world, nullptr);
    ASSERT_NE(fields().screenBody, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_NE(fields().edgeBodies[i], nullptr) << i;
    // screenBody is asserted above because this line goes through it.
    EXPECT_NE(fields().screenBody->GetFixtureList(), nullptr) << "shape 100 gives the screen its outline";
    ASSERT_NE(fields().mainCannon, nullptr);
    EXPECT_EQ(fields().viceCannons.size(), 10u);
    // The expected kinds come from the fish table and not from a written list, so a kind added to
    // the table changes both sides alike. The comparison covers the order too.
    std::vector<int> shoalKinds; // the table's, in its order
    for (const FishKind& k : fishkinds::all()) {
        if (k.inRandomShoals()) shoalKinds.push_back(k.id);
    }
    EXPECT_EQ(fields().flow.spawnKinds, shoalKinds);
    EXPECT_EQ(fields().flow.bossPathsA.size(), 8u);
    EXPECT_TRUE(logged("game init"));
    EXPECT_TRUE(logged("initPhysicsWorld finish"));
    EXPECT_TRUE(logged("all init finish,start game"));
    ASSERT_NE(fields().hud.hpContainer, nullptr);
}

// The net's damage is 1, so the lost hp counts the hits: a second hit would show as 2.
TEST_F(FrameLoopTest, NetHitsOnlyDuringItsOneWorldStep) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* target = placeFish(7, kelp::Vec2(480, 300));
    ASSERT_NE(target, nullptr);
    const BigNumInfo hp0 = target->getHp();
    frame(); // the fish's body settles on its sprite

    placeNet(kelp::Vec2(480, 300), BigNumInfo{1.0f, 0});
    // A fish that swims under the net after its step is never hit.
    Fish* late = placeFish(7, kelp::Vec2(100, 300));
    // It starts 380 units left of the net, to be away from it during the one step in which the net
    // has a body.
    ASSERT_NE(late, nullptr);
    const BigNumInfo lateHp0 = late->getHp();

    frame(); // the net gets its body (no step has seen it yet)
    EXPECT_EQ(target->getHp().value, hp0.value);
    frame(); // the one step with the net's body
    EXPECT_FLOAT_EQ(subResult(hp0, target->getHp()).value, 1.0f);
    // The net stays in the list after losing its body, so the list alone does not tell whether a
    // net can still hit.
    ASSERT_EQ(fields().nets.size(), 1u);
    EXPECT_EQ(fields().nets.front()->getPhysicsBody(), nullptr) << "the body goes before the second step";

    // The net is still listed when this fish arrives on its spot. Its hp must stay exactly the
    // same over the following steps, as there is no body left to touch.
    late->getSprite()->setPosition(480, 300);
    run(0.2f);
    EXPECT_FLOAT_EQ(subResult(hp0, target->getHp()).value, 1.0f) << "hit once only";
    EXPECT_EQ(late->getHp().value, lateHp0.value);
}

TEST_F(FrameLoopTest, FishCaughtByTwoNetsDiesOncePaysOnce) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* fish = placeFish(7, kelp::Vec2(480, 300));
    ASSERT_NE(fish, nullptr);
    frame();
    // One more than the fish's hp, so either net is enough alone: at 20 hp each net deals 21. The
    // second hit then meets a fish that is already caught, which is the case under test.
    const BigNumInfo lethal = addResult(fish->getHp(), BigNumInfo{1.0f, 0});
    placeNet(kelp::Vec2(480, 300), lethal);
    placeNet(kelp::Vec2(482, 300), lethal);
    // The nets get their bodies in this frame, and only the next frame's step can see them.
    frame();
    frame(); // both nets overlap in the same step
    EXPECT_TRUE(fish->isCatched());
    frame(); // the pass moves it out of its shoal
    EXPECT_EQ(fishCount(), 0) << "a shoal whose last fish was caught is gone";
    EXPECT_TRUE(fields().shoals.empty());
    ASSERT_EQ(fields().dyingFish.size(), 1u);
    EXPECT_EQ(fields().dyingFish.front(), fish);

    // Keeps the highest number of coins seen at once. A final count alone would miss a second coin
    // that had come and gone while the fish was dying.
    size_t coinsSeen = 0;
    ASSERT_TRUE(runUntil(
        [&] {
            coinsSeen = std::max(coinsSeen, fields().coins.size());
            return fields().dyingFish.empty();
        },
        5.0f));
    // A little longer, so that a coin made just after the fish left the list is counted as well.
    run(0.1f);
    EXPECT_EQ(coinsSeen, 1u);
    EXPECT_EQ(fields().coins.size(), 1u);
}

// The callback is a plain function that cannot carry a test object, so its count lives here. It
// outlasts a test and must be set to zero before each use.
int g_coinNotifies = 0;
BigNumInfo g_lastCoins;
void countCoins(BigNumInfo c) {
    ++g_coinNotifies;
    g_lastCoins = c;
}

TEST_F(FrameLoopTest, CoinsOfOneFrameReachTheWalletAsOneSum) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    GameData* data = GameData::sharedGameData();
    const BigNumInfo before = data->GetMyCoin();
    g_coinNotifies = 0;
    data->AddCoinNotify(&countCoins);

    for (float v : {5.0f, 7.0f, 11.0f}) {
        auto* c = new Coin(layer_, kelp::Vec2(300, 300), 0, BigNumInfo{v, 0});
        // Marks the coin as finished without any flight, so that all three are due in the very
        // same frame.
        c->setDestory();
        fields().coins.push_back(c);
    }
    frame();
    // Three coins, one notification: 5 + 7 + 11 = 23 arrives as a single sum. Crediting each coin
    // by itself would count 3 here.
    EXPECT_EQ(g_coinNotifies, 1);
    EXPECT_FLOAT_EQ(subResult(data->GetMyCoin(), before).value, 23.0f);
    EXPECT_TRUE(fields().coins.empty());

    frame(); // nothing finished: nothing credited
    EXPECT_EQ(g_coinNotifies, 1);
    // Taken off with the same function pointer that registered it, as the wallet object is shared
    // and outlives this test's interest in it.
    data->DelCoinNotify(&countCoins);
}

// The flight must last more than one second and at most two: nothing is paid after the first run,
// all 9 after the second.
TEST_F(FrameLoopTest, CoinIsCreditedOnlyWhenItsFlightEnds) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    GameData* data = GameData::sharedGameData();
    const BigNumInfo before = data->GetMyCoin();
    auto* c = new Coin(layer_, kelp::Vec2(300, 300), 0, BigNumInfo{9.0f, 0});
    fields().coins.push_back(c);
    c->playCoinAnimation(kelp::Vec2(480, 525));
    run(1.0f);
    // An exact comparison is right here, because an untouched wallet has gone through no
    // arithmetic.
    EXPECT_EQ(data->GetMyCoin().value, before.value);
    run(1.0f);
    EXPECT_FLOAT_EQ(subResult(data->GetMyCoin(), before).value, 9.0f);
}

TEST_F(FrameLoopTest, CaughtFishLeavingTheScreenStillPays) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* fish = placeFish(7, kelp::Vec2(480, 300));
    ASSERT_NE(fish, nullptr);
    frame();
    fish->setCatch(true);
    layer_->processOutOfScreen(fish); // as the screen sensor would report it
    // For a free fish the same call asks for its removal, as ScreenRules shows. A caught one must
    // be kept, or it would go before paying.
    EXPECT_FALSE(fish->needDestory());
    // Both conditions are needed. The dying list is still empty when the wait starts, so on its
    // own it would end the wait before the fish had been moved there.
    ASSERT_TRUE(runUntil([&] { return fields().dyingFish.empty() && !fields().coins.empty(); }, 5.0f));
}

// Calls the layer's enter and leave handlers directly, so each status change is seen without
// moving the fish or stepping the world.
TEST_F(FrameLoopTest, ScreenRules) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* fish = placeFish(7, kelp::Vec2(480, 300));
    ASSERT_NE(fish, nullptr);
    fish->setFishStatus(FISH_ENTERING);
    layer_->processEnterScreen(fish);
    EXPECT_EQ(fish->getFishStatus(), FISH_SWIMMING);
    fish->setFishStatus(FISH_IN_GROUP);
    layer_->processEnterScreen(fish);
    EXPECT_EQ(fish->getFishStatus(), FISH_IN_GROUP) << "group fish keep their steady pace";
    layer_->processOutOfScreen(fish);
    EXPECT_TRUE(fish->needDestory());

    // The edges count as inside: 0 to 960 across and 0 to 540 up. Half a unit beyond either limit
    // is outside.
    EXPECT_TRUE(layer_->IsInScreen(kelp::Vec2(0, 0)));
    EXPECT_TRUE(layer_->IsInScreen(kelp::Vec2(960, 540)));
    EXPECT_FALSE(layer_->IsInScreen(kelp::Vec2(-0.5f, 10)));
    EXPECT_FALSE(layer_->IsInScreen(kelp::Vec2(10, 540.5f)));
}

TEST_F(FrameLoopTest, FishOfSeveralPolygonsLeavesOnlyWhenAllOfItHas) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    Fish* fish = placeFish(7, kelp::Vec2(480, 300)); // two polygons
    ASSERT_NE(fish, nullptr);
    frame();
    b2Body* body = fish->getPhysicsBody();
    ASSERT_NE(body, nullptr);
    // Box2D works in its own world units; multiplying by this ratio gives the units of sprite
    // positions.
    const float ptm = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    std::vector<float> rightExtent; // of each polygon, from the fish's position
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        rightExtent.push_back(f->GetAABB(0).upperBound.x * ptm - body->GetPosition().x * ptm);
    }
    ASSERT_GE(rightExtent.size(), 2u);
    std::sort(rightExtent.begin(), rightExtent.end());
    // The first position below puts the shorter polygon 2 units outside. A gap above 6 leaves the
    // longer one more than 4 units inside, clear of rounding.
    ASSERT_GT(rightExtent.back() - rightExtent.front(), 6.0f) << "the polygons must reach differently far";
    // With this edge at 0 and reaches of 20 and 30, the sprite goes to -22 first, with right ends
    // at -2 and 8, and then to -32, with right ends at -12 and -2.
    const float screenLeft = fields().screenBody->GetFixtureList()->GetAABB(0).lowerBound.x * ptm;

    // One polygon out, one still over the screen outline: the fish stays.
    fish->getSprite()->setPosition(screenLeft - rightExtent.front() - 2.0f, 300);
    // Two frames, because the body has to follow the sprite before a world step can see it in the
    // new place.
    frame();
    frame();
    // This has to stop the test on failure, since the next lines go on using the fish.
    ASSERT_FALSE(fish->needDestory());
    // All of it out: gone.
    fish->getSprite()->setPosition(screenLeft - rightExtent.back() - 2.0f, 300);
    frame();
    frame();
    // Asks for the count and not the fish, whose pointer may no longer be valid once it has left.
    EXPECT_EQ(fishCount(), 0);
}

TEST_F(FrameLoopTest, TutorialShootStepOpensOnceAfterThreeSeconds) {
    // These flags are static and last for the whole process, so the test sets both and does not
    // depend on which tests ran before. The pending award starts as true to show that the battle
    // clears it.
    GameLayer::firstFrameDone() = false;
    GameLayer::timeAwardPending() = true;
    GameData::sharedGameData()->SetGuideId(0);
    ASSERT_NE(startBattle(), nullptr);
    run(2.9f);
    EXPECT_EQ(guidesOpened(), 0u);
    EXPECT_FALSE(GameLayer::timeAwardPending()) << "a new player gets no time award in this process";
    // 2.9 s plus 0.2 s is 3.1 s, just past the three-second mark.
    run(0.2f);
    ASSERT_EQ(guidesOpened(), 1u);
    expectGuide(true, kelp::Rect(300.0f, 200.0f, 150.0f, 150.0f), 266);
    closePopup(GameLayer::TAG_GUIDE);
    run(5.0f);
    EXPECT_EQ(guidesOpened(), 1u) << "never again in the same process";
}

TEST_F(FrameLoopTest, PopUpTagsDecideIsJustGameLayer) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    struct Case {
        int tag;
        bool just;
        bool justAndGift;
    };
    // Columns are the tag, then the answers of isJustGameLayer and isJustGameLayerAndGiftLayer
    // while a node with that tag is in the scene. Tag 3 turns only the first to false, and tag 7
    // changes neither.
    const Case cases[] = {{1, false, false}, {2, false, false}, {3, false, true},
                          {4, false, false}, {5, false, false}, {6, false, false}, // 6: the settings panel
                          {7, true, true}};
    for (const Case& c : cases) {
        // Asked at the start of each round, which also proves that removing the previous node
        // restored the answer.
        EXPECT_TRUE(layer_->isJustGameLayer());
        kelp::Node* n = kelp::Node::create();
        scene_->addChild(n, 0, c.tag);
        EXPECT_EQ(layer_->isJustGameLayer(), c.just) << "tag " << c.tag;
        EXPECT_EQ(layer_->isJustGameLayerAndGiftLayer(), c.justAndGift) << "tag " << c.tag;
        n->removeFromParent();
    }
}

TEST_F(FrameLoopTest, BackKeyOpensTheExitQuestionOnlyOnce) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    layer_->keyBackClicked2();
    EXPECT_TRUE(giftsOpened().empty()) << "Back is ignored in the layer's first 0.3 s";
    run(0.35f);
    layer_->keyBackClicked2();
    // giftsOpened() is a history and does not shrink when a dialog closes, so the later checks for
    // size 1 mean that no further one was opened.
    ASSERT_EQ(giftsOpened(), std::vector<int>{1000});
    ASSERT_NE(giftDialog(), nullptr);
    EXPECT_EQ(giftDialog()->getGiftType(), 1000);
    layer_->keyBackClicked2();
    EXPECT_EQ(giftsOpened().size(), 1u) << "a gift dialog is open: nothing more opens";

    // The dialog has to go first; otherwise it would block Back by itself and the silencer would
    // prove nothing.
    closePopup(GameLayer::TAG_GIFT_DIALOG);
    kelp::Node* silencer = kelp::Node::create();
    layer_->addChild(silencer, 0, GameLayer::TAG_BACK_SILENCE);
    layer_->keyBackClicked2();
    EXPECT_EQ(giftsOpened().size(), 1u) << "a child with tag 7 silences Back";
}

TEST_F(FrameLoopTest, DisabledControllerFiresNothing) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    layer_->disableGameController();
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(480, 300));
    // The touch is still taken while the controller is off; only the shot is left out. The same
    // touch fires once it is on again.
    EXPECT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    EXPECT_TRUE(fields().bullets.empty());
    layer_->enableGameController();
    EXPECT_TRUE(layer_->onTouchBegan(&touch, nullptr));
    EXPECT_EQ(fields().bullets.size(), 1u);
}

TEST_F(FrameLoopTest, TouchInTheBottomStripIsPassedOn) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(480, 59));
    // False leaves the touch to others, unlike the disabled controller, which claims it and stays
    // silent.
    EXPECT_FALSE(layer_->onTouchBegan(&touch, nullptr));
    EXPECT_TRUE(fields().bullets.empty());
}

TEST_F(FrameLoopTest, FirstShotOnStepZeroAdvancesTheTutorial) {
    GameData::sharedGameData()->SetGuideId(0);
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    // Opens the step by hand instead of waiting three seconds for the frame loop to do it.
    ASSERT_TRUE(layer_->openGuide(true, kelp::Rect(300.0f, 200.0f, 150.0f, 150.0f), 266));
    kelp::Touch touch;
    touch.setTouchInfo(0, kelp::Vec2(600, 300));
    layer_->onTouchBegan(&touch, nullptr);
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 1);
    EXPECT_EQ(guideShown(), nullptr) << "the shot closes the step";
}

TEST_F(FrameLoopTest, DestroyAllThingsEmptiesEveryList) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    // A fish, a net and a coin are put in first, so that the empty lists below are the work of the
    // call.
    placeFish(7, kelp::Vec2(480, 300));
    placeNet(kelp::Vec2(100, 100), BigNumInfo{1.0f, 0});
    fields().coins.push_back(new Coin(layer_, kelp::Vec2(300, 300), 0, BigNumInfo{1.0f, 0}));
    layer_->destroyAllThings();
    EXPECT_TRUE(fields().shoals.empty());
    EXPECT_TRUE(fields().nets.empty());
    EXPECT_TRUE(fields().coins.empty());
    EXPECT_EQ(fields().world, nullptr);
    EXPECT_EQ(fields().mainCannon, nullptr);
    EXPECT_TRUE(fields().viceCannons.empty());
    // The world and cannons are gone now, so the stage and the scheduled callbacks are stopped
    // before anything can run another frame on this layer.
    layer_->stopGameStage();
    layer_->unscheduleAllCallbacks();
}

TEST_F(FrameLoopTest, DestructorLogsAndReleasesTheInstance) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    run(0.5f);
    kelp::Director::getInstance()->reset();
    // The reset destroys the layer along with its scene. The fixture's pointer is cleared so that
    // nothing uses it afterwards.
    layer_ = nullptr;
    EXPECT_TRUE(logged("GameLayer dealloc begin"));
    EXPECT_EQ(GameLayer::getInstance(), nullptr);
}

} // namespace
} // namespace battletest
