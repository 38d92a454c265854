// The skill objects on a plain layer: the laser's states, its charge effect,
// beam, body and clean-up, and the snipe scope's circle, crosshair and strike.
#include "support/ArmsTestSupport.h"

#include "battle/SnipeLayer.h"
#include "battle/objects/Cannon.h"
#include "battle/objects/Laser.h"
#include "battle/objects/PhysicsBody.h"
#include "core/TextUtil.h"
#include "ui/VoLableTTF.h"

#include "kelp/base/Random.h"
#include "kelp/effects/Armature.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/DrawNode.h"
#include "kelp/scene/NodeBounds.h"
#include "kelp/scene/Sprite.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using armstest::ArmsTest;
using armstest::expectNear;
using armstest::kDt;

namespace {

// Must match the file name the laser plays, since playsOf compares whole strings.
const char* const kLaserSound = "Sound/ogg/cancer.ogg";

// Drives one laser by hand on a real layer, cannon and physics world. The cannon stands at (480,
// 10), the point where the charge, the beam and the body are all expected.
class LaserTest : public ArmsTest {
protected:
    void SetUp() override {
        ArmsTest::SetUp();
        if (!ready_) return;
        SpriteCache::sharedSpriteCache()->addLayerBatchWithFiles("Images/Game/BattleObject3.png",
                                                                 "Images/Game/BattleObject3.plist", layer_, 10);
        cannon_ = std::make_unique<Cannon>(layer_, 0, kelp::Vec2(480, 10), 1028);
    }
    void TearDown() override {
        // The laser was given raw pointers to the cannon and the world, so it has to go first. Its
        // deletion also takes its body out of the world.
        laser_.reset();
        cannon_.reset();
        ArmsTest::TearDown();
    }

    Laser* makeLaser(bool caster = true) {
        // The assignment deletes the previous laser only after the new one is built, so for a
        // moment both exist, and pointers from an earlier call are dead afterwards. The 1.5 comes
        // back as the beam's vertical scale and the 80 as the width of its body.
        laser_ = std::make_unique<Laser>(layer_, caster, 1, 1.5f, 80.0f, cannon_.get(), world_.get());
        return laser_.get();
    }
    /// One battle frame: the battle updates the laser, then the engine ticks.
    void step() {
        // The laser is not driven by the scene, so a bare frame() would leave its state where it
        // is. Timings in these tests are counted in whole steps of this kind.
        laser_->gameObjectUpdate(kDt);
        frame();
    }
    /// A laser past its first two updates: charging and waiting.
    Laser* waitingLaser() {
        makeLaser();
        step();
        step();
        return laser_.get();
    }
    size_t playsOf(const std::string& file) const {
        size_t n = 0;
        // Adds 1 for each recorded play of exactly this file, so other effects do not disturb the
        // count.
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect")) n += c.file == file;
        return n;
    }

    std::unique_ptr<Cannon> cannon_;
    std::unique_ptr<Laser> laser_;
};

// State 0 is a laser not yet charging, and -1 is one that shows its charge and waits for a touch.
TEST_F(LaserTest, ANewLaserChargesFromItsSecondUpdateAndWaits) {
    Laser* laser = makeLaser();
    EXPECT_EQ(laser->getGameObjectType(), OBJECT_LASER);
    EXPECT_EQ(laser->getSkillType(), SKILL_TYPE_LASER);
    EXPECT_EQ(laser->getSkillId(), 1);
    EXPECT_TRUE(laser->isCaster());
    EXPECT_FALSE(laser->isSend());
    EXPECT_EQ(laser->getShotsLeft(), 1);
    EXPECT_EQ(laser->getState(), 0);

    step(); // the first update sees no elapsed time yet
    EXPECT_EQ(laser->getState(), 0);
    EXPECT_EQ(laser->getChargeArmature(), nullptr);
    step();
    EXPECT_EQ(laser->getState(), -1);
    kelp::Armature* charge = laser->getChargeArmature();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->getParent(), layer_);
    EXPECT_EQ(charge->getLocalZOrder(), 10);
    expectNear(charge->getPosition(), 480, 10);
    expectNear(charge->getAnchorPoint(), 0.5f, 0.36f, 1e-6f);
    EXPECT_TRUE(charge->getAnimation()->isPlaying());

    // Never fired, it keeps waiting with its charge on for as long as it lasts.
    for (int i = 0; i < 600; ++i) step();
    EXPECT_EQ(laser->getState(), -1);
    EXPECT_EQ(laser->getChargeArmature(), charge);
    EXPECT_TRUE(charge->getAnimation()->isPlaying());
    EXPECT_FALSE(laser->needDestory());
}

// Sprite rotation is in degrees, clockwise from straight up. From the base (480, 10), a touch at
// (880, 410) lies 400 right and 400 up, which gives 45, and its mirror image at x = 80 gives -45.
TEST_F(LaserTest, TheBeamTurnsTowardsTheTouchFromItsBase) {
    struct Case {
        kelp::Vec2 touch;
        float rotation;
    };
    const Case cases[] = {
        {{480, 400}, 0.0f},  // straight up
        {{880, 410}, 45.0f}, // turned right
        {{80, 410}, -45.0f}, // turned left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch.x << "," << c.touch.y);
        EXPECT_NEAR(Laser::beamRotation(kelp::Vec2(480, 10), c.touch), c.rotation, 1e-3f);
        // A laser has a single shot, so each angle needs a fresh one brought to its waiting state.
        Laser* laser = waitingLaser();
        EXPECT_TRUE(laser->onTouch(c.touch));
        ASSERT_NE(laser->getBeam(), nullptr);
        EXPECT_NEAR(laser->getBeam()->getRotation(), c.rotation, 1e-3f);
        EXPECT_NEAR(cannon_->getSprite()->getRotation(), c.rotation, 1e-3f);
        ASSERT_NE(laser->getBody(), nullptr);
        // Box2D angles are in radians and grow anticlockwise, so the sign flips: a beam at 45
        // degrees needs a body at about -0.785.
        EXPECT_NEAR(laser->getBody()->GetAngle(), -c.rotation * M_PI / 180.0, 1e-5);
    }
}

TEST_F(LaserTest, TheBeamSpriteAndItsBodyLieOnOneAxis) {
    Laser* laser = waitingLaser();
    laser->onTouch(kelp::Vec2(480, 400));
    kelp::Sprite* beam = laser->getBeam();
    ASSERT_NE(beam, nullptr);
    expectNear(beam->getPosition(), 480, 10);
    // Anchored at the middle of its lower edge, the beam turns about its base on the cannon
    // instead of about its own centre.
    expectNear(beam->getAnchorPoint(), 0.5f, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(beam->getScaleY(), 1.5f);
    EXPECT_TRUE(beam->isVisible());

    b2Body* body = laser->getBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_staticBody);
    // The body's user data carries the laser as a BaseGameObject pointer. It must be stored and
    // read back as that same type, because an integer round trip applies no base class adjustment.
    EXPECT_EQ(reinterpret_cast<BaseGameObject*>(body->GetUserData().pointer), laser);
    // World units are design points over the shapes' points-per-metre ratio.
    const float ratio = PhysicsBody::ptmRatio();
    EXPECT_NEAR(body->GetPosition().x * ratio, 480.0f, 1e-3f);
    EXPECT_NEAR(body->GetPosition().y * ratio, 10.0f, 1e-3f);
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetNext(), nullptr);
    EXPECT_FALSE(f->IsSensor());
    EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
    EXPECT_EQ(f->GetFilterData().categoryBits, 0x0001);
    EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
    // Box2D never lets two fixtures of the same negative group collide. For other groups the
    // category and mask decide, and this mask accepts every category.
    EXPECT_EQ(f->GetFilterData().groupIndex, -2);
    b2AABB box;
    // Starts inside out, so the first vertex replaces both corners and the box then grows to fit
    // the rest.
    box.lowerBound.Set(1e9f, 1e9f);
    box.upperBound.Set(-1e9f, -1e9f);
    const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
    for (int i = 0; i < poly->m_count; ++i) {
        // Polygon vertices are in the body's own frame, so the measured width and length do not
        // depend on where the beam points.
        box.lowerBound = b2Min(box.lowerBound, poly->m_vertices[i]);
        box.upperBound = b2Max(box.upperBound, poly->m_vertices[i]);
    }
    // 80 wide and centred on the beam, as far along it as the screen reaches.
    EXPECT_NEAR(box.lowerBound.x * ratio, -40.0f, 1e-3f);
    EXPECT_NEAR(box.upperBound.x * ratio, 40.0f, 1e-3f);
    EXPECT_NEAR(box.upperBound.y * ratio, 800.0f, 1e-3f);
}

// The firing line is y = 60: a touch at 59 is claimed but spends nothing, while one at 60 fires.
TEST_F(LaserTest, OnlyATouchAboveTheButtonsFiresAndOnlyOnce) {
    Laser* laser = waitingLaser();
    EXPECT_TRUE(laser->onTouch(kelp::Vec2(300, 59)));
    EXPECT_EQ(laser->getState(), -1);
    EXPECT_EQ(laser->getShotsLeft(), 1);
    EXPECT_EQ(laser->getBody(), nullptr);

    EXPECT_TRUE(laser->onTouch(kelp::Vec2(300, 60)));
    // State 3 is set within the touch itself, and the next update moves the laser on to 4.
    EXPECT_EQ(laser->getState(), 3);
    EXPECT_EQ(laser->getShotsLeft(), 0);
    b2Body* body = laser->getBody();
    ASSERT_NE(body, nullptr);
    const float angle = body->GetAngle();

    // A second touch before any update must not turn the beam or make another body. The same touch
    // is repeated further down, once the laser has reached state 4.
    laser->onTouch(kelp::Vec2(800, 400));
    EXPECT_EQ(laser->getShotsLeft(), 0);
    EXPECT_EQ(laser->getBody(), body);
    EXPECT_FLOAT_EQ(body->GetAngle(), angle);
    EXPECT_EQ(world_->GetBodyCount(), 1);

    step();
    laser->onTouch(kelp::Vec2(800, 400));
    EXPECT_EQ(laser->getState(), 4);
    EXPECT_EQ(world_->GetBodyCount(), 1);
    EXPECT_EQ(playsOf(kLaserSound), 1u);
}

// The return value and the shot are separate matters. A caster's laser claims the touch even in
// state 0, when it cannot fire yet, while a non-caster's refuses it.
TEST_F(LaserTest, ATouchBeforeTheChargeShowsOrOnANonCasterDoesNothing) {
    Laser* laser = makeLaser();
    EXPECT_TRUE(laser->onTouch(kelp::Vec2(480, 300)));
    EXPECT_EQ(laser->getState(), 0);
    EXPECT_EQ(laser->getShotsLeft(), 1);

    laser = makeLaser(false);
    // Two updates take it past the start-up that stopped the first laser, so the refusal below is
    // due to the caster flag alone.
    step();
    step();
    EXPECT_FALSE(laser->onTouch(kelp::Vec2(480, 300)));
    EXPECT_EQ(laser->getShotsLeft(), 1);
}

TEST_F(LaserTest, TheBeamHidesTheBodyAndChargeGoThenTheFlagRises) {
    Laser* laser = waitingLaser();
    laser->onTouch(kelp::Vec2(600, 400));
    kelp::Sprite* beam = laser->getBeam();
    ASSERT_NE(beam, nullptr);

    // Each holds the number of the first step at which its event was seen, and 0 means not seen
    // yet.
    int hiddenAt = 0, bodyGoneAt = 0, chargeGoneAt = 0, flagAt = 0;
    // Stops once the flag is up, which is expected near step 103. The limit of 200 makes a laser
    // that never finishes fail the checks instead of hanging the test.
    for (int i = 1; i <= 200 && !flagAt; ++i) {
        step();
        if (!hiddenAt && !beam->isVisible()) hiddenAt = i;
        if (!bodyGoneAt && !laser->getBody()) bodyGoneAt = i;
        if (!chargeGoneAt && !laser->getChargeArmature()) chargeGoneAt = i;
        if (!flagAt && laser->needDestory()) flagAt = i;
    }
    // Frames of 1/60 s after the firing touch.
    EXPECT_EQ(hiddenAt, 90);
    EXPECT_NEAR(bodyGoneAt, 97, 1);
    EXPECT_EQ(chargeGoneAt, bodyGoneAt);
    EXPECT_NEAR(flagAt - bodyGoneAt, 6, 1);
    EXPECT_EQ(world_->GetBodyCount(), 0);
    // The beam stays in its batch, hidden, until the laser is deleted.
    EXPECT_NE(beam->getParent(), nullptr);
    // The extra reference keeps the sprite alive past the laser, so its parent can still be read.
    beam->retain();
    laser_.reset();
    EXPECT_EQ(beam->getParent(), nullptr);
    beam->release();
}

// Deletes a laser at two moments, while it waits and while its beam is out, since the destructor
// has different things to clear in each.
TEST_F(LaserTest, ALaserCutShortTakesItsBodyAndChargeWithIt) {
    Laser* laser = waitingLaser();
    kelp::Armature* charge = laser->getChargeArmature();
    ASSERT_NE(charge, nullptr);
    charge->retain();
    laser_.reset(); // never fired: a second request replaced it
    EXPECT_EQ(charge->getParent(), nullptr);
    charge->release();

    laser = waitingLaser();
    laser->onTouch(kelp::Vec2(480, 300));
    EXPECT_EQ(world_->GetBodyCount(), 1);
    laser_.reset(); // the battle torn down while the beam is out
    // A body left behind would still carry a pointer to the deleted laser in its user data.
    EXPECT_EQ(world_->GetBodyCount(), 0);
    EXPECT_EQ(layer_->getChildrenCount(), 5u); // three batches, the barrel and the pedestal
}

// ---- the snipe scope -------------------------------------------------------------------

class FakeSnipeBattle : public SnipeLayer::Battle {
public:
    // Leaves the point alone when there is no boss, and the result tells the scope which case it
    // has.
    bool getSnipeTarget(kelp::Vec2* at) const override {
        if (!hasBoss) return false;
        *at = boss;
        return true;
    }
    void ShowSnipeEffect(const kelp::Vec2& point) override { strikes.push_back(point); }

    bool hasBoss = false;
    kelp::Vec2 boss;
    // Keeps every reported point in order, so a test can check both where the strike fell and that
    // there was just one.
    std::vector<kelp::Vec2> strikes;
};

class SnipeLayerTest : public ArmsTest {
protected:
    SnipeLayer* open() {
        SnipeLayer* scope = SnipeLayer::create(&battle_);
        // The scene holds the scope, and the scope leaves it when it closes. A test that looks at
        // the scope after that has to retain it first.
        if (scope) scene_->addChild(scope, 10);
        return scope;
    }
    FakeSnipeBattle battle_;
};

TEST_F(SnipeLayerTest, TheCircleShrinksFollowsTheCrosshairAndStrikesOnce) {
    // A fixed seed makes the crosshair's random shifts the same on every run.
    kelp::Random::seed(7);
    SnipeLayer* scope = open();
    ASSERT_NE(scope, nullptr);
    scope->retain();
    kelp::Sprite* cross = scope->getCrosshair();
    ASSERT_NE(cross, nullptr);
    expectNear(cross->getPosition(), 480, 270);
    EXPECT_FLOAT_EQ(cross->getScale(), 1.6f);
    // A line says what is happening while the screen is dark, above the circle.
    ASSERT_NE(scope->getLine(), nullptr);
    EXPECT_TRUE(scope->getLine()->isVisible());
    EXPECT_EQ(scope->getLine()->getString(), std::string(LoadString(29)) + ": " + LoadString(30));
    // The circle is centred at y = 270 and is largest at the start, so a line that clears its top
    // edge now stays clear as it shrinks.
    EXPECT_GT(kelp::worldBoundingBox(*scope->getLine()).getMinY(), 270.0f + SnipeLayer::kStartRadius);
    EXPECT_EQ(cross->getLocalZOrder(), 2);
    // A fan of n vertices makes n - 2 triangles, and the stencil stores three vertices for each:
    // 98 times 3 is 294.
    EXPECT_EQ(scope->getStencil()->getVertices().size(), 98u * 3u); // a fan of 100 vertices

    std::vector<kelp::Vec2> crossPath;
    float radiusAtHalf = 0.0f;
    // Two seconds of frames, enough to pass the close at 1.9 s. The crosshair can still be read
    // after that because the scope is retained.
    for (int i = 1; i <= 120; ++i) {
        frame();
        crossPath.push_back(cross->getPosition());
        if (i == 30) radiusAtHalf = scope->getRadius();
        if (i == 60) {
            // The shrinking ends after 1 s at a radius of 143. The reading at half a second is
            // 188, which is 45 more, so a steady shrink starts from 233. The crosshair falls from
            // 1.6 to 1.0 in the same second.
            EXPECT_NEAR(scope->getRadius(), 143.0f, 0.01f);
            EXPECT_NEAR(cross->getScale(), 1.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(radiusAtHalf, 188.0f, 0.01f);
    // No boss: shifted by at most 100 each way and back to the centre.
    for (const kelp::Vec2& p : crossPath) {
        // The bound applies to each axis separately, and the extra 0.01 allows for rounding.
        EXPECT_LE(std::fabs(p.x - 480.0f), 100.01f);
        EXPECT_LE(std::fabs(p.y - 270.0f), 100.01f);
    }
    expectNear(crossPath.back(), 480, 270, 0.01f);
    ASSERT_EQ(battle_.strikes.size(), 1u);
    expectNear(battle_.strikes[0], 480, 270, 0.01f);
    EXPECT_EQ(scope->getParent(), nullptr); // closed at 1.9 s
    scope->release();
}

TEST_F(SnipeLayerTest, WithABossTheCrosshairAndTheStrikeGoOntoIt) {
    battle_.hasBoss = true;
    battle_.boss = kelp::Vec2(700, 400);
    SnipeLayer* scope = open();
    ASSERT_NE(scope, nullptr);
    scope->retain();
    for (int i = 0; i < 103; ++i) frame(); // 1.72 s
    expectNear(scope->getCrosshair()->getPosition(), 700, 400, 0.01f);
    // The circle follows until 1.7 s, a frame before the 0.1 s jump ends,
    // and the strike lands where the circle stopped: on the boss's side.
    ASSERT_EQ(battle_.strikes.size(), 1u);
    const kelp::Vec2 strike = battle_.strikes[0];
    expectNear(scope->getStencil()->getPosition(), strike.x, strike.y, 0.01f);
    // A steady 0.1 s jump lasts six frames, so one frame early leaves a sixth of the way. From the
    // centre to the boss is about 256 points, which puts the strike some 43 short, at x near 663.
    // Both limits leave room around that.
    EXPECT_LT(strike.distance(kelp::Vec2(700, 400)), 50.0f);
    EXPECT_GT(strike.x, 650.0f);
    // Runs on to frame 133, about 2.2 s, so the scope has passed its closing time and a second
    // strike would have been recorded.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(battle_.strikes.size(), 1u);
    EXPECT_EQ(scope->getParent(), nullptr);
    scope->release();
}

TEST_F(SnipeLayerTest, TheScopeSwallowsTouchesAndDarkensAllButTheCircle) {
    SnipeLayer* scope = open();
    ASSERT_NE(scope, nullptr);
    kelp::ClippingNode* clip = nullptr;
    // The clipping node sits two levels down, as a child of one of the scope's children, so a
    // search of the direct children would miss it.
    for (kelp::Node* n : scope->getChildren())
        for (kelp::Node* c : n->getChildren())
            if (auto* k = dynamic_cast<kelp::ClippingNode*>(c)) clip = k;
    ASSERT_NE(clip, nullptr);
    // Inverted clipping draws its content outside the stencil, so the dark sheet covers the screen
    // except for the circle.
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(clip->getStencil(), scope->getStencil());
    ASSERT_EQ(clip->getChildrenCount(), 1u);
    EXPECT_EQ(clip->getChildren()[0]->getOpacity(), 250);

    bool below = false;
    auto* l = kelp::EventListenerTouchOneByOne::create();
    // The assignment also makes the callback return true, so the layer would claim the touch if it
    // ever got there. Being behind the scope, it should not be asked at all.
    l->onTouchBegan = [&below](kelp::Touch*, kelp::Event*) { return below = true; };
    kelp::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer_);
    kelp::Director::getInstance()->getEventDispatcher()->dispatchTouchBegan(0, kelp::Vec2(300, 300));
    // Ends touch 0 again, so the shared dispatcher is not left with a finger held down for later
    // tests.
    kelp::Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(0, kelp::Vec2(300, 300));
    EXPECT_FALSE(below);
}

TEST_F(SnipeLayerTest, AScopeWhoseBattleWentReportsNothing) {
    SnipeLayer* scope = open();
    ASSERT_NE(scope, nullptr);
    // battle_ itself is still alive here, so a strike reported in spite of this call would land in
    // its list and fail the test.
    scope->forgetBattle();
    // About 2.2 s, which goes past both the strike at 1.7 s and the close at 1.9 s without a
    // battle to report to.
    for (int i = 0; i < 130; ++i) frame();
    EXPECT_TRUE(battle_.strikes.empty());
}

} // namespace
