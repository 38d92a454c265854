// Bullets: where they start and head, the bounce rule, the body that follows
// the sprite; nets: frames, the spreading animation, the one-step body.
#include "support/ArmsTestSupport.h"

#include "battle/objects/Bullet.h"
#include "battle/objects/FishingNet.h"

#include "kelp/actions/Action.h"
#include "kelp/scene/Sprite.h"
#include "kelp/scene/SpriteBatchNode.h"

#include <set>
#include <vector>

using armstest::ArmsTest;
using armstest::expectNear;
using armstest::kDt;

namespace {

// Turns sprite degrees into the radians Box2D uses. Sprites turn clockwise from straight up and
// bodies counterclockwise, so a sprite at 30 degrees is expected with a body angle of -30 * kPi /
// 180, about -0.52.
constexpr float kPi = 3.14159265358979323846f;

/// The bodies that began touching `watched` (one entry per body, however
/// many polygon pairs touch).
class ContactCounter : public b2ContactListener {
public:
    explicit ContactCounter(b2Body* const* watched) : watched_(watched) {}
    // Box2D calls this during Step for a pair of fixtures, in either order, so the watched body is
    // looked for on both sides and the other one is recorded.
    void BeginContact(b2Contact* c) override {
        b2Body* a = c->GetFixtureA()->GetBody();
        b2Body* b = c->GetFixtureB()->GetBody();
        if (*watched_ && a == *watched_) touched.insert(b);
        if (*watched_ && b == *watched_) touched.insert(a);
    }
    std::set<b2Body*> touched;

private:
    // Address of the test's body pointer, not the body itself: the listener is made before the
    // watched body exists and must notice when it is removed. While the pointer is null nothing is
    // counted.
    b2Body* const* watched_;
};

// Puts a body with the shapes of `kind` at a point given in layer points; dividing by the ratio
// gives Box2D's metres. The world owns the result, so a test that is done with it destroys it
// through the world.
b2Body* fishBody(b2World& world, const kelp::Vec2& at, int kind) {
    const float ratio = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    b2BodyDef def;
    // Box2D makes a contact only if at least one of the two bodies is dynamic.
    def.type = b2_dynamicBody;
    // Box2D puts bodies that rest for about half a second to sleep and stops updating contacts in
    // which neither body is awake.
    def.allowSleep = false;
    def.position.Set(at.x / ratio, at.y / ratio);
    b2Body* body = world.CreateBody(&def);
    GB2ShapeCache::sharedShapeCache()->addFixturesToBody(body, kind);
    return body;
}

} // namespace

// Bullets are built straight on the fixture's layer, without a battle. A bullet has a sprite and a
// running move from its constructor on, but a body only after addCollider, so tests about flight
// and heading never touch the world.
class BulletTest : public ArmsTest {};

TEST_F(BulletTest, StartPointAndFlightTargetByCannon) {
    struct Case {
        int cannon;
        float angle;
        kelp::Vec2 origin;
        kelp::Vec2 start;  // first shown here
        kelp::Vec2 target; // where the 1.5 s move ends
    };
    // Angle 0 is up, 90 right and 180 down. The start lies a short way from the origin along the
    // heading: 20 points for cannon 0 (10 to 30), 0.1 for cannon 1 and 5.3 for cannon 7 (530 to
    // 524.7). The target is measured from the origin, not from the start: 1960 points, so 10
    // becomes 1970 and 480 becomes 2440.
    const Case cases[] = {
        {0, 0.0f, {480, 10}, {480, 30}, {480, 1970}},
        {0, 90.0f, {480, 10}, {500, 10}, {2440, 10}},
        {1, 0.0f, {405, 10}, {405, 10.1f}, {405, 1970}},
        {7, 180.0f, {358, 530}, {358, 524.7f}, {358, 530 - 1960}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cannon);
        Bullet bullet(layer_, c.cannon, 1, c.angle, c.origin, 1022, BigNumInfo{5, 0}, c.cannon == 0, c.cannon == 0);
        ASSERT_NE(bullet.getSprite(), nullptr);
        expectNear(bullet.getSprite()->getPosition(), c.start.x, c.start.y, 0.01f);
        EXPECT_FLOAT_EQ(bullet.getSprite()->getRotation(), c.angle);
        EXPECT_EQ(bullet.getSprite()->getLocalZOrder(), 1022);
        EXPECT_EQ(bullet.getSprite()->getUserData(), &bullet);
        ASSERT_NE(bullet.getSprite()->getActionByTag(Bullet::kMoveTag), nullptr);
        // Half of the 1.5 s move is 45 frames, where a steady move is midway between start and
        // target: y = (30 + 1970) / 2 = 1000 in the first case. One frame covers more than 21
        // points, so the tolerance of half a point catches a move that is a single frame off.
        frames(armstest::framesFor(0.75f));
        const kelp::Vec2 half((c.start.x + c.target.x) / 2, (c.start.y + c.target.y) / 2);
        expectNear(bullet.getSprite()->getPosition(), half.x, half.y, 0.5f);
    }
}

TEST_F(BulletTest, FramesAndBatchByCannon) {
    for (int id : {0, 3, 10}) {
        Bullet bullet(layer_, id, 1, 0.0f, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, false, false);
        ASSERT_NE(bullet.getSprite(), nullptr) << id;
        char name[32];
        // The id is padded to two digits, so cannon 3 gives Bullet_03.png and cannon 10 gives
        // Bullet_10.png.
        std::snprintf(name, sizeof name, "Bullet_%02d.png", id);
        EXPECT_TRUE(
            bullet.getSprite()->isFrameDisplayed(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName(name)));
        // The sprite has to hang under a batch, not directly under the layer.
        EXPECT_NE(dynamic_cast<kelp::SpriteBatchNode*>(bullet.getSprite()->getParent()), nullptr);
    }
}

TEST_F(BulletTest, CarriesItsValues) {
    Bullet bullet(layer_, 4, 1, 30.0f, kelp::Vec2(620, 10), 1022, BigNumInfo{12.5f, 2}, false, false);
    EXPECT_EQ(bullet.getGameObjectType(), OBJECT_BULLET);
    EXPECT_EQ(bullet.getCannonId(), 4);
    EXPECT_EQ(bullet.getSquence(), 1);
    EXPECT_FLOAT_EQ(bullet.GetAttackInfo().value, 12.5f);
    EXPECT_EQ(bullet.GetAttackInfo().base, 2);
    EXPECT_FALSE(bullet.isBulletRotate());
    EXPECT_FALSE(bullet.isFromPlayer());
    EXPECT_FALSE(bullet.isHitFish());
    bullet.setHitFish();
    EXPECT_TRUE(bullet.isHitFish());
    // Edges are numbered 0 to 3, so -1 matches none of them and the first crossing is never
    // mistaken for a repeat.
    EXPECT_EQ(bullet.getLastEdge(), -1);
}

TEST_F(BulletTest, HeadingOfADirection) {
    struct Case {
        float dx, dy, heading;
    };
    // Headings are degrees clockwise from up: (1, 1) gives 45 and (-0.866, -0.5) gives -120.
    // Straight down has to come out as -180, also when x is a hair above zero, where a plain
    // arctangent would jump to +180.
    const Case cases[] = {
        {0, 1, 0},
        {0, -1, -180},
        {0.000001f, -1, -180},
        {1, 1, 45},
        {-1, 1, -45},
        {1, -1, 135},
        {-1, -1, -135},
        {1, 0.0001f, 90},
        {0.5f, 0.8660254f, 30},
        {-0.8660254f, -0.5f, -120},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Bullet::headingFor(c.dx, c.dy), c.heading, 0.01f) << c.dx << "," << c.dy;
    }
}

TEST_F(BulletTest, BounceFlipsOneComponentOncePerEdge) {
    struct Step {
        int edge;
        bool turns;
        float heading; // after the step
    };
    struct Case {
        float angle;
        std::vector<Step> steps;
    };
    // Edges are 0 bottom, 1 right, 2 top and 3 left. Traced for 45 degrees: the right edge flips x
    // and gives -45, the same edge again is ignored, the bottom flips y and gives -135, and the
    // left flips x and gives 135.
    const Case cases[] = {
        // Up and to the right: the right edge turns it up-left, once.
        {45.0f, {{1, true, -45.0f}, {1, false, -45.0f}, {0, true, -135.0f}, {0, false, -135.0f}, {3, true, 135.0f}}},
        // Straight up: the top edge sends it straight down.
        {0.0f, {{2, true, -180.0f}, {2, false, -180.0f}, {0, true, 0.0f}}},
        // Left and up: the left edge turns it right.
        {-60.0f, {{3, true, 60.0f}, {2, true, 120.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Bullet bullet(layer_, 0, 1, c.angle, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, true, true);
        ASSERT_TRUE(bullet.isBulletRotate());
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.edge);
            const kelp::Vec2 before = bullet.getDirection();
            // Taken before Rotate, so that the distance covered in the frame after the turn can be
            // measured. The sprite is nowhere near the edge named: Rotate goes by the edge number
            // it is given, not by the position.
            const kelp::Vec2 at = bullet.getSprite()->getPosition();
            bullet.Rotate(s.edge);
            const kelp::Vec2 after = bullet.getDirection();
            if (s.turns) {
                // The side edges flip x and leave y, the top and bottom flip y and leave x.
                const bool horizontal = s.edge == 1 || s.edge == 3;
                EXPECT_FLOAT_EQ(after.x, horizontal ? -before.x : before.x);
                EXPECT_FLOAT_EQ(after.y, horizontal ? before.y : -before.y);
                EXPECT_EQ(bullet.getLastEdge(), s.edge);
            } else {
                // Compared exactly, because an ignored crossing must not touch the direction at
                // all.
                EXPECT_EQ(after.x, before.x);
                EXPECT_EQ(after.y, before.y);
            }
            EXPECT_NEAR(bullet.getSprite()->getRotation(), s.heading, 0.01f);
            ASSERT_NE(bullet.getSprite()->getActionByTag(Bullet::kMoveTag), nullptr);
            if (s.turns) {
                // The new 3 s move heads 3920 points along the new direction:
                // 1/60 of it per frame is 21.8 points.
                frame();
                const kelp::Vec2 moved = bullet.getSprite()->getPosition() - at;
                EXPECT_NEAR(moved.x, 3920.0f * after.x * kDt / 3.0f, 0.05f);
                EXPECT_NEAR(moved.y, 3920.0f * after.y * kDt / 3.0f, 0.05f);
            }
        }
    }
}

TEST_F(BulletTest, BodyFollowsTheSpriteAndGoesWithTheBullet) {
    const float ratio = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    {
        // The inner block ends the bullet's life before the counts below, which check that its
        // destructor takes both the body and the sprite away.
        Bullet bullet(layer_, 0, 1, 30.0f, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, true, true);
        EXPECT_EQ(bullet.getPhysicsBody(), nullptr);
        bullet.addCollider(world_.get());
        b2Body* body = bullet.getPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_dynamicBody);
        // A shot covers over 20 points in a frame. Box2D's bullet flag turns on continuous
        // collision, so the body does not jump over another moving body between two steps.
        EXPECT_TRUE(body->IsBullet());
        EXPECT_NE(body->GetFixtureList(), nullptr);
        // User data is a plain integer, so it is read back as the base class pointer that
        // collision code can share between bullets and nets.
        EXPECT_EQ(reinterpret_cast<BaseGameObject*>(body->GetUserData().pointer), &bullet);
        EXPECT_NEAR(body->GetAngle(), -30.0f * kPi / 180.0f, 1e-5f);
        bullet.addCollider(world_.get()); // a second call makes no second body
        EXPECT_EQ(world_->GetBodyCount(), 1);

        // The frame moves the sprite and the update then brings the body along, so the update has
        // to come second. The world is not stepped here, which leaves gameObjectUpdate as the only
        // thing that can move the body.
        for (int i = 0; i < 10; ++i) {
            frame();
            bullet.gameObjectUpdate(kDt);
        }
        const kelp::Vec2 p = bullet.getSprite()->getPosition();
        EXPECT_NEAR(body->GetPosition().x * ratio, p.x, 0.01f);
        EXPECT_NEAR(body->GetPosition().y * ratio, p.y, 0.01f);
        EXPECT_NEAR(bullet.getDuringTime(), 10 * kDt, 1e-5f);
        // The right edge turns heading 30 into -30, which is +30 degrees in Box2D's sense; the
        // next update must carry the new angle over to the body.
        bullet.Rotate(1);
        bullet.gameObjectUpdate(kDt);
        EXPECT_NEAR(body->GetAngle(), 30.0f * kPi / 180.0f, 1e-4f);
    }
    EXPECT_EQ(world_->GetBodyCount(), 0);
    EXPECT_EQ(layer_->getChildrenCount(), 2u); // the two batches, the sprite gone
}

// With the world stepping as in the battle, a straight flight is Box2D's own
// motion: the body carries the sprite's velocity and is on the sprite after
// every step; a turn puts it back on the sprite with the new velocity.
TEST_F(BulletTest, AFollowingBodyMovesByVelocityAndIsPutBackAfterATurn) {
    const float ratio = GB2ShapeCache::sharedShapeCache()->ptmRatio();
    Bullet bullet(layer_, 0, 1, 30.0f, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, true, true);
    bullet.addCollider(world_.get());
    b2Body* body = bullet.getPhysicsBody();
    ASSERT_NE(body, nullptr);
    auto onSprite = [&](float tolerance) {
        const kelp::Vec2 p = bullet.getSprite()->getPosition();
        EXPECT_NEAR(body->GetPosition().x * ratio, p.x, tolerance);
        EXPECT_NEAR(body->GetPosition().y * ratio, p.y, tolerance);
    };
    kelp::Vec2 last = bullet.getSprite()->getPosition();
    // The order is that of a battle frame: Step moves the body by the velocity set in the previous
    // update, the frame moves the sprite by its action, and the update compares the two and sets
    // the velocity for the next step.
    for (int i = 0; i < 20; ++i) {
        world_->Step(kDt, 7, 7);
        frame();
        bullet.gameObjectUpdate(kDt);
        onSprite(PhysicsBody::kFollowPoints);
        const kelp::Vec2 p = bullet.getSprite()->getPosition();
        if (i > 0) {
            // The velocity repeats the sprite's last step, in metres per second.
            EXPECT_NEAR(body->GetLinearVelocity().x * ratio * kDt, p.x - last.x, 0.01f);
            EXPECT_NEAR(body->GetLinearVelocity().y * ratio * kDt, p.y - last.y, 0.01f);
        }
        last = p;
    }
    bullet.Rotate(1);
    frame();
    bullet.gameObjectUpdate(kDt);
    // No Step ran since the turn, so velocity cannot have brought the body here. The tolerance is
    // therefore tight: the update itself must have placed the body on the sprite.
    onSprite(1e-3f);
    EXPECT_LT(body->GetLinearVelocity().x, 0.0f) << "heading left after the right edge";
    world_->Step(kDt, 7, 7);
    frame();
    bullet.gameObjectUpdate(kDt);
    onSprite(PhysicsBody::kFollowPoints);
}

// A bouncing shot that meets nothing turns at most kMaxTurns times; after
// that it flies on out of the screen like any shot that missed.
TEST_F(BulletTest, ABouncingShotStopsTurningAfterItsLastTurn) {
    Bullet bullet(layer_, 0, 1, 0.0f, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, true, true);
    for (int i = 0; i < Bullet::kMaxTurns + 4; ++i) {
        const kelp::Vec2 before = bullet.getDirection();
        // Top and bottom alternate so that the rule against turning twice on one edge never
        // applies, and only the limit on turns can stop the shot.
        bullet.Rotate(i % 2 == 0 ? 2 : 0); // top, bottom, top, ...
        const bool turned = bullet.getDirection().y != before.y;
        // Counting from zero, crossings 0 to kMaxTurns - 1 turn the shot and the four after them
        // leave the direction as it is.
        EXPECT_EQ(turned, i < Bullet::kMaxTurns) << "crossing " << i;
    }
    EXPECT_EQ(bullet.getTurns(), Bullet::kMaxTurns);
}

TEST_F(BulletTest, TipIsTheMiddleOfTheFarEnd) {
    Bullet bullet(layer_, 0, 1, 90.0f, kelp::Vec2(480, 10), 1022, BigNumInfo{1, 0}, true, true);
    // The sprite's height runs along the flight, since an unturned bullet points up. At 90 degrees
    // cannon 0's bullet starts at x = 480 + 20 = 500, and half the height is added to that.
    const kelp::Size size = bullet.getSprite()->getContentSize();
    const kelp::Vec2 tip = bullet.getTipPosition();
    // Turned to face right: the far end lies half a height to the right.
    expectNear(tip, 500.0f + size.height / 2.0f, 10.0f, 0.01f);
}

// Nets are placed where they open and do not fly. Their life is an animation ending in
// needDestory, and their body is added and removed by whoever runs the updates, as the last test
// here does by hand.
class NetTest : public ArmsTest {};

TEST_F(NetTest, OpensWithItsCannonsFramesAndFinishesAfterFourTenths) {
    for (int id : {0, 6}) {
        SCOPED_TRACE(id);
        FishingNet net(layer_, id, 1, kelp::Vec2(300, 200), 1025, BigNumInfo{3, 1}, id == 0);
        ASSERT_NE(net.getSprite(), nullptr);
        EXPECT_EQ(net.getGameObjectType(), OBJECT_NET);
        EXPECT_EQ(net.getSprite()->getUserData(), &net);
        EXPECT_EQ(net.getSprite()->getLocalZOrder(), 1025);
        expectNear(net.getSprite()->getPosition(), 300, 200);
        char first[32], last[32];
        // The digit after the padded id is the step of the animation: net 6 opens with
        // Bullet_061.png and ends on Bullet_064.png.
        std::snprintf(first, sizeof first, "Bullet_%02d1.png", id);
        std::snprintf(last, sizeof last, "Bullet_%02d4.png", id);
        auto* cache = kelp::SpriteFrameCache::getInstance();
        EXPECT_TRUE(net.getSprite()->isFrameDisplayed(cache->getSpriteFrameByName(first)));
        net.playAnimation();
        // Stays -1 if the net never finishes within the 60 frames allowed, which fails the check
        // below. 0.4 s is 24 frames, give or take one for rounding.
        int framesToEnd = -1;
        for (int i = 1; i <= 60 && framesToEnd < 0; ++i) {
            frame();
            if (net.needDestory()) framesToEnd = i;
        }
        EXPECT_NEAR(framesToEnd, armstest::framesFor(0.4f), 1);
        EXPECT_TRUE(net.getSprite()->isFrameDisplayed(cache->getSpriteFrameByName(last)));
        EXPECT_EQ(net.getCannonId(), id);
        EXPECT_EQ(net.getSquence(), 1);
        EXPECT_FLOAT_EQ(net.getAttackInfo().value, 3.0f);
        EXPECT_EQ(net.getAttackInfo().base, 1);
    }
}

TEST_F(NetTest, BodyShapeByWhoFired) {
    struct Case {
        bool fromPlayer;
        int shape;
    };
    // The flag alone picks the shape; the cannon id only has to be one that fits the flag, 0 for
    // the player's cannon and another for a vice cannon.
    for (const Case& c : {Case{true, FishingNet::kPlayerShapeId}, Case{false, FishingNet::kViceShapeId}}) {
        FishingNet net(layer_, c.fromPlayer ? 0 : 2, 1, kelp::Vec2(300, 200), 1025, BigNumInfo{1, 0}, c.fromPlayer);
        net.addCollider(world_.get());
        b2Body* body = net.getPhysicsBody();
        ASSERT_NE(body, nullptr);
        const BodyDef* def = GB2ShapeCache::sharedShapeCache()->bodyDef(c.shape);
        ASSERT_NE(def, nullptr) << c.shape;
        int fixtures = 0;
        // Fixtures of a body form a linked list without a length, so they are counted by walking
        // it. Each must carry the category of the definition's first fixture, as collisions are
        // sorted by it.
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            ++fixtures;
            EXPECT_EQ(f->GetFilterData().categoryBits, def->fixtures->fixture.filter.categoryBits);
        }
        EXPECT_EQ(fixtures, def->fixtureCount());
        EXPECT_EQ(reinterpret_cast<BaseGameObject*>(body->GetUserData().pointer), &net);
        net.removeCollider();
        EXPECT_EQ(net.getPhysicsBody(), nullptr);
        EXPECT_EQ(world_->GetBodyCount(), 0);
    }
}

// The battle layer's rule for nets, run by hand: body on the first update,
// removed on the next. Only what the net covers in that one step is touched.
TEST_F(NetTest, TouchesOnlyWhatItCoversDuringItsOneStep) {
    const kelp::Vec2 at(300, 200);
    b2Body* netBody = nullptr;
    ContactCounter counter(&netBody);
    world_->SetContactListener(&counter);

    b2Body* under = fishBody(*world_, at, 1);
    FishingNet net(layer_, 0, 1, at, 1025, BigNumInfo{1, 0}, true);
    net.playAnimation();
    // A during time of zero marks the first update. The update at the end of the pass advances
    // that time, so the next pass takes the other branch and removes the body; the net therefore
    // lives through exactly one Step.
    auto pass = [&] {
        if (net.getDuringTime() == 0.0f) {
            net.addCollider(world_.get());
        } else {
            net.removeCollider();
        }
        // Refreshed in every pass, after the body was added or removed, so the listener never
        // compares with a destroyed body.
        netBody = net.getPhysicsBody();
        net.gameObjectUpdate(kDt);
    };
    pass(); // frame of creation: the body appears
    world_->Step(kDt, 7, 7);
    EXPECT_EQ(counter.touched, std::set<b2Body*>{under});

    pass(); // next frame: the body is gone before the next step
    EXPECT_EQ(net.getPhysicsBody(), nullptr);
    // Put on the very same spot, so it would surely be touched if the net's body were still there.
    // Contacts between the two fish do not count, since the watched pointer is null by now.
    b2Body* late = fishBody(*world_, at, 1); // swims into the net during its animation
    for (int i = 0; i < 10; ++i) {
        pass();
        world_->Step(kDt, 7, 7);
        frame();
    }
    EXPECT_EQ(counter.touched, std::set<b2Body*>{under});
    // The world keeps a bare pointer to the listener and lives until TearDown, whereas the counter
    // ends with this test.
    world_->SetContactListener(nullptr);
    world_->DestroyBody(under);
    world_->DestroyBody(late);
}
