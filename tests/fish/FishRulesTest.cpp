// The rules every fish shares: the heading and the sprite's flip and
// rotation, hit sequences and what the observers hear, skill hits, speeds by
// status (also after the path has ended), the z-order counter, the new-fish
// hook and the treasure position.
#include "support/FishTestSupport.h"
#include "media/GB2ShapeCache.h"

#include "kelp/scene/Sprite.h"
#include "kelp/actions/Action.h"

#include <cmath>
#include <vector>

using fishtest::FishTest;
using testsupport::expectNum;

namespace {

// Observers are registered by function name alone, so what they hear has to land in a vector at
// file level. It outlives a test, which is why a test clears it before it registers an observer.
std::vector<BigNumInfo> g_damage;
void recordDamage(BigNumInfo d) { g_damage.push_back(d); }
// Holds bare pointers and owns nothing: once a test deletes its fish, the entry is stale and must
// not be followed.
std::vector<BaseFish*> g_born;
void recordBirth(BaseFish* f) { g_born.push_back(f); }

/// A fish whose hit points the test decides.
class HpFish : public BaseFish {
public:
    // Derives from BaseFish itself to reach the protected hit points, so a test does not depend on
    // what the stage would give the fish.
    HpFish(kelp::Layer* layer, FishInfo* info, FishPath* path) : BaseFish(layer, info, path, 0, 0, 0) {}
    // Sets the maximum along with the current value, so the fish counts as unhurt at whatever
    // number the test picks.
    void setHp(float v) {
        m_hp = BigNumInfo{v, 0};
        m_maxHp = m_hp;
    }
};

} // namespace

// The angle is measured from the left: left 0, up 90, right 180, down -90. For a real move the
// rows agree with atan2(dy, -dx) in degrees: (3, 3) gives atan2(3, -3) = 135. No move at all is a
// case of its own and gives 90.
TEST(FishHeading, TableOfMoves) {
    struct Case {
        float dx, dy, heading;
    };
    const Case cases[] = {
        {0, 0, 90},    // did not move
        {0, 5, 90},    // straight up
        {0, -5, -90},  // straight down
        {4, 0, 180},   // right
        {-4, 0, 0},    // left
        {3, 3, 135},   // up and right
        {3, -3, -135}, // down and right
        {-3, 3, 45},   // up and left
        {-3, -3, -45}, // down and left
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(BaseFish::headingFor(c.dx, c.dy), c.heading, 1e-4f) << c.dx << "," << c.dy;
    }
}

// Checks heading, sprite and body together after each move, since all three have to agree on one
// angle.
TEST_F(FishTest, SpriteTurnsAndFlipsWithTheHeading) {
    struct Case {
        float dx, dy;
        float rotation;
        bool flipped;
    };
    // The art faces left, belly up: heading left flips it, heading right turns it over.
    const Case cases[] = {
        {0, 0, 90, true},   {-6, 0, 0, true},     {6, 0, 180, false}, {0, -6, -90, true},
        {6, 6, 135, false}, {6, -6, -135, false}, {-6, 6, 45, true},  {-6, -6, -45, true},
    };
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    // Needed for the whole test: without a body the update leaves the heading alone, as
    // NoBodyNoHeading shows.
    fish.addCollider(world_.get());
    fish.getSprite()->stopAllActions(); // the test moves the sprite itself
    kelp::Vec2 p(300, 300);
    fish.getSprite()->setPosition(p);
    // Makes (300, 300) the position the first row is measured from. Without this update the jump
    // from the start of the path would count as the first move.
    fish.gameObjectUpdate(fishtest::kDt);
    for (const Case& c : cases) {
        // The rows are moves, not places, so p adds them up: after the first two it is (294, 300),
        // and the third brings it back to (300, 300).
        p = p + kelp::Vec2(c.dx, c.dy);
        fish.getSprite()->setPosition(p);
        fish.gameObjectUpdate(fishtest::kDt);
        EXPECT_NEAR(fish.getHeading(), c.rotation, 1e-3f) << c.dx << "," << c.dy;
        EXPECT_NEAR(fish.getSprite()->getRotation(), c.rotation, 1e-3f);
        // The flip holds for headings from -90 to 90 and is off beyond them, so straight up and
        // straight down still count as flipped.
        EXPECT_EQ(fish.getSprite()->isFlippedY(), c.flipped) << c.dx << "," << c.dy;
        // The body follows the sprite, turned the other way (Box2D is counter-clockwise).
        const b2Body* body = fish.getPhysicsBody();
        ASSERT_NE(body, nullptr);
        const float ptm = GB2ShapeCache::sharedShapeCache()->ptmRatio(); // points per metre
        EXPECT_NEAR(body->GetPosition().x * ptm, p.x, 1e-3f);
        EXPECT_NEAR(body->GetPosition().y * ptm, p.y, 1e-3f);
        // Degrees become radians and the sign turns: a rotation of 135 expects about -2.356.
        EXPECT_NEAR(body->GetAngle(), -c.rotation * b2_pi / 180.0f, 1e-4f);
    }
}

// The sprite is moved, yet the heading stays at 0 after an update. That also differs from the 90 a
// fish with a body gets when it stands still.
TEST_F(FishTest, NoBodyNoHeading) {
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    fish.getSprite()->stopAllActions();
    fish.getSprite()->setPosition(500, 200);
    fish.gameObjectUpdate(fishtest::kDt);
    EXPECT_FLOAT_EQ(fish.getHeading(), 0.0f);
}

// The hit that empties the fish does not catch it; the next one does. The third hit brings 20 down
// to 0 and returns false, and the fourth finds 0 and returns true.
TEST_F(FishTest, HundredHitPointsTakeFortyFortyTwentyThenACatch) {
    HpFish fish(layer_, kind(1), path(0));
    fish.setHp(100);
    g_damage.clear();
    fish.AddHpNotify(recordDamage);
    struct Hit {
        float attack;
        bool caught;
        float left;
        // The damage actually taken, not the attack: the last hit attacks with 40 but finds
        // nothing left, so the observer hears 0.
        float heard;
    };
    const Hit hits[] = {{40, false, 60, 40}, {40, false, 20, 40}, {20, false, 0, 20}, {40, true, 0, 0}};
    for (const Hit& h : hits) {
        EXPECT_EQ(fish.tryCatch(BigNumInfo{h.attack, 0}), h.caught) << h.attack;
        expectNum(fish.getHp(), h.left, 0);
    }
    // An assertion that stops the test, because the loop after it indexes four entries.
    ASSERT_EQ(g_damage.size(), 4u);
    for (size_t i = 0; i < 4; ++i) expectNum(g_damage[i], hits[i].heard, 0);
    EXPECT_FALSE(fish.isCatched()); // the caller decides
}

// The same function may be registered twice and is then held twice. One removal takes away one
// entry, so a single hit leaves one record, not two or none.
TEST_F(FishTest, ObserversAddAndRemoveFirstMatch) {
    HpFish fish(layer_, kind(1), path(0));
    fish.setHp(10);
    g_damage.clear();
    fish.AddHpNotify(recordDamage);
    fish.AddHpNotify(recordDamage);
    fish.DelHpNotify(recordDamage);
    fish.tryCatch(BigNumInfo{1, 0});
    EXPECT_EQ(g_damage.size(), 1u);
    fish.NotifyHpChange(BigNumInfo{-1, 0}); // never a negative damage
    EXPECT_EQ(g_damage.size(), 1u);
}

TEST_F(FishTest, TreasureFishHasOneHitPointOnEveryStage) {
    for (int stage : {1, 40, 300}) {
        // Set before the fish are built, and both are built anew in each round, so the hit points
        // compared belong to this stage.
        GameData::sharedGameData()->SetStageId(stage);
        Fish box(layer_, kind(16), path(1), 0, 0, 0);
        expectNum(box.getHp(), 1, 0);
        Fish plain(layer_, kind(1), path(1), 0, 0, 0);
        EXPECT_TRUE(isBigger(plain.getHp(), BigNumInfo{1, 0}) || stage == 1) << stage;
    }
}

// A new fish starts with its current hit points equal to its maximum. The coin expectation works
// out as 0.2 + 18 = 18.2.
TEST_F(FishTest, HitPointsAndCoinsComeFromTheStage) {
    GameData::sharedGameData()->SetStageId(1);
    Fish fish(layer_, kind(1), path(1), 0, 0, 0);
    expectNum(fish.getHp(), 2.9045f, 0, 1e-3f); // 0.1 x 18.5 x 1.57
    expectNum(fish.getMaxHp(), 2.9045f, 0, 1e-3f);
    expectNum(fish.getFishCoin(), 2 * 1 * 0.1f + 18, 0);
}

// The modes differ in who finishes the catch. Mode 7 has no effect here: it returns false and the
// observers hear nothing. Mode 100 takes all 5 remaining points and reports them, but leaves the
// fish uncaught; modes 1 and 2 mark an emptied fish as caught themselves.
TEST_F(FishTest, SkillHits) {
    HpFish fish(layer_, kind(1), path(0));
    fish.setHp(5);
    g_damage.clear();
    fish.AddHpNotify(recordDamage);
    EXPECT_FALSE(fish.SkillCatch(7));
    EXPECT_TRUE(g_damage.empty());
    EXPECT_TRUE(fish.SkillCatch(100));
    ASSERT_EQ(g_damage.size(), 1u);
    expectNum(g_damage[0], 5, 0);
    EXPECT_FALSE(fish.isCatched()); // mode 100: the caller catches

    // The laser's attack is far above 5 hit points once they are spent.
    HpFish weak(layer_, kind(1), path(0));
    weak.setHp(0);
    EXPECT_TRUE(weak.SkillCatch(1));
    EXPECT_TRUE(weak.isCatched());
    EXPECT_TRUE(weak.hasPoint());
    // A second fish, because mode 1 has already marked the first one as caught and would hide what
    // mode 2 does.
    HpFish weak2(layer_, kind(1), path(0));
    weak2.setHp(0);
    EXPECT_TRUE(weak2.SkillCatch(2));
    EXPECT_TRUE(weak2.isCatched());
}

// The argument of setCatch decides about the points, not about the catch: with false the fish is
// caught all the same but is worth nothing. A later setCatchAndGetPoint gives the points back.
TEST_F(FishTest, CatchFlags) {
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    EXPECT_FALSE(fish.isCatched());
    EXPECT_TRUE(fish.hasPoint());
    fish.setCatch(false);
    EXPECT_TRUE(fish.isCatched());
    EXPECT_FALSE(fish.hasPoint());
    fish.setCatchAndGetPoint();
    EXPECT_TRUE(fish.hasPoint());
}

// Entering, leaving and in-group use fixed path speeds; swimming takes the speed of the kind. A
// lone fish gets speed x 0.5 x 2.0, so 1.2 stays 1.2, while a grouped one gets half, 0.6. Grouping
// halves the swim animation too, and kind 16 plays it twice as fast as kind 1.
TEST_F(FishTest, SpeedsByStatus) {
    struct Case {
        int kind;
        bool group;
        FishStatus status;
        float path, swim;
    };
    const float k1 = kind(1)->speed;
    const float k16 = kind(16)->speed;
    const Case cases[] = {
        {1, false, FISH_SWIMMING, k1 * 0.5f * 2.0f, 1.0f},
        {1, false, FISH_ENTERING, 10.0f, 0.9f},
        {1, false, FISH_LEAVING, 4.0f, 1.5f},
        {1, false, FISH_IN_GROUP, 1.0f, 0.9f},
        {1, true, FISH_SWIMMING, k1 * 0.5f, 0.5f},
        {16, false, FISH_SWIMMING, k16 * 0.5f * 2.0f, 2.0f},
        {16, true, FISH_SWIMMING, k16 * 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        Fish fish(layer_, kind(c.kind), path(2), 0, 0, 0, c.kind, c.group);
        fish.setFishStatus(c.status);
        EXPECT_EQ(fish.getFishStatus(), c.status);
        EXPECT_FLOAT_EQ(fish.getPathSpeedAction()->getSpeed(), c.path) << c.kind << " status " << c.status;
        EXPECT_FLOAT_EQ(fish.getSwimSpeedAction()->getSpeed(), c.swim) << c.kind << " status " << c.status;
    }
}

// The updates stop one short of and one past the thirtieth, so float rounding at exactly 0.5 s
// cannot decide the result.
TEST_F(FishTest, EnteringBecomesSwimmingAfterHalfASecond) {
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    fish.setFishStatus(FISH_ENTERING);
    for (int i = 0; i < 29; ++i) fish.gameObjectUpdate(fishtest::kDt); // 0.48 s
    EXPECT_EQ(fish.getFishStatus(), FISH_ENTERING);
    EXPECT_FLOAT_EQ(fish.getPathSpeedAction()->getSpeed(), 10.0f);
    for (int i = 0; i < 2; ++i) fish.gameObjectUpdate(fishtest::kDt); // 0.52 s
    EXPECT_EQ(fish.getFishStatus(), FISH_SWIMMING);
    EXPECT_FLOAT_EQ(fish.getPathSpeedAction()->getSpeed(), kind(1)->speed);

    // A full second of updates shows that the timeout belongs to the entering status and does not
    // pull a fish out of its group.
    Fish grouped(layer_, kind(1), path(0), 0, 0, 0, 1, true);
    grouped.setFishStatus(FISH_IN_GROUP);
    for (int i = 0; i < 60; ++i) grouped.gameObjectUpdate(fishtest::kDt);
    EXPECT_EQ(grouped.getFishStatus(), FISH_IN_GROUP);
    EXPECT_FLOAT_EQ(grouped.getPathSpeedAction()->getSpeed(), 1.0f);
}

TEST_F(FishTest, StatusAfterThePathEndedChangesNoSpeed) {
    Fish fish(layer_, kind(1), path(12), 0, 0, 0); // two sections, 24.3 s
    fish.setFishStatus(FISH_ENTERING);             // speed 10: 2.43 s
    // 160 frames are 2.67 s, enough for the 2.43 s path. gameObjectUpdate is left out on purpose:
    // it would end the entering status after half a second, and the slower swimming speed would
    // not finish the path in time.
    for (int i = 0; i < 160; ++i) frame();
    const Bezier* last = path(12)->getBezierSectionByIndex(path(12)->getBezierSectionCount() - 1);
    EXPECT_NEAR(fish.getPosition().x, last->ep.x, 1e-2f);
    EXPECT_NEAR(fish.getPosition().y, last->ep.y, 1e-2f);
    EXPECT_TRUE(fish.getPathSpeedAction()->isDone());
    fish.setFishStatus(FISH_SWIMMING);
    EXPECT_EQ(fish.getFishStatus(), FISH_SWIMMING);
    // The status is stored as usual, but the finished path action keeps the speed it ended with.
    EXPECT_FLOAT_EQ(fish.getPathSpeedAction()->getSpeed(), 10.0f);
    // The swim animation runs for ever and still takes the new speed.
    EXPECT_FLOAT_EQ(fish.getSwimSpeedAction()->getSpeed(), 1.0f);
}

TEST_F(FishTest, PathIsShiftedByTheOffsets) {
    const Bezier* first = path(0)->getBezierSectionByIndex(0);
    // The negative fraction tells truncation from rounding down: -30.9 becomes -30, where a floor
    // would give -31.
    Fish fish(layer_, kind(1), path(0), 40.9f, -30.9f, 0);
    EXPECT_EQ(fish.getOffsetX(), 40); // truncated toward zero
    EXPECT_EQ(fish.getOffsetY(), -30);
    EXPECT_FLOAT_EQ(fish.getPosition().x, first->sp.x + 40);
    EXPECT_FLOAT_EQ(fish.getPosition().y, first->sp.y - 30);
    // After the first section (at speed 1.2) the fish is at its end point plus the offset.
    const float t = first->time / kind(1)->speed;
    const int frames = static_cast<int>(std::ceil(t / fishtest::kDt));
    // At speed 1.0 the section lasts exactly its own time, which is what the loop below counts in
    // frames.
    fish.getPathSpeedAction()->setSpeed(1.0f);
    for (int i = 0; i < static_cast<int>(std::ceil(first->time / fishtest::kDt)); ++i) frame();
    (void)frames;
    // The frame count is rounded up, so the fish may already be a little way into the next
    // section; hence the tolerance of 2 points.
    EXPECT_NEAR(fish.getPosition().x, first->ep.x + 40, 2.0f);
    EXPECT_NEAR(fish.getPosition().y, first->ep.y - 30, 2.0f);
}

TEST_F(FishTest, SwimAnimationPlaysTheKindsFrames) {
    Fish fish(layer_, kind(1), path(0), 0, 0, 0);
    kelp::SpriteFrameCache* frames = kelp::SpriteFrameCache::getInstance();
    EXPECT_TRUE(fish.getSprite()->isFrameDisplayed(frames->getSpriteFrameByName("1_N_S_01.png")));
    const float delay = kind(1)->animations[0]->delay;
    // Swimming speed 1.0: frame 2 shows after one delay.
    for (int i = 0; i < static_cast<int>(std::ceil(delay / fishtest::kDt)) + 1; ++i) frame();
    EXPECT_TRUE(fish.getSprite()->isFrameDisplayed(frames->getSpriteFrameByName("1_N_S_02.png")));

    // The constructor with one argument fewer makes a title fish, which plays a different set of
    // frames.
    Fish title(layer_, kind(1), path(0), 0, 0);
    EXPECT_TRUE(title.isTitleFish());
    EXPECT_TRUE(title.getSprite()->isFrameDisplayed(frames->getSpriteFrameByName("1_S_N_S_01.png")));
}

// The counter counts fish, not sprites: the second fish takes 2, and its ring goes one below at 1,
// level with the first fish.
TEST_F(FishTest, ZOrderCounterWrapsAfter501Fish) {
    BaseFish::resetZOrderCounter();
    {
        Fish a(layer_, kind(1), path(0), 0, 0, 0);
        Fish b(layer_, kind(1), path(0), 0, 0, 0, 11); // gold ring below its fish
        EXPECT_EQ(a.getSprite()->getLocalZOrder(), 1);
        EXPECT_EQ(b.getRing()->getLocalZOrder(), 1);
        EXPECT_EQ(b.getSprite()->getLocalZOrder(), 2);
    }
    // Each of these 498 fish dies at once, yet the counter climbs from 2 to 500: destruction does
    // not give a number back.
    for (int i = 2; i < 500; ++i) Fish f(layer_, kind(1), path(0), 0, 0, 0);
    EXPECT_EQ(BaseFish::getZOrderCounter(), 500);
    {
        Fish f501(layer_, kind(1), path(0), 0, 0, 0);
        EXPECT_EQ(f501.getSprite()->getLocalZOrder(), 501);
    }
    EXPECT_EQ(BaseFish::getZOrderCounter(), 0);
    Fish f502(layer_, kind(1), path(0), 0, 0, 0);
    EXPECT_EQ(f502.getSprite()->getLocalZOrder(), 1);
}

TEST_F(FishTest, EveryNewFishRunsTheHookAndDestructionCleansUp) {
    // Sprites hang in the batch nodes under the layer, so the count has to go one level down; the
    // layer's own children are the batches.
    auto spritesInBatches = [this] {
        size_t n = 0;
        for (kelp::Node* batch : layer_->getChildren()) n += batch->getChildrenCount();
        return n;
    };
    const size_t before = spritesInBatches();
    g_born.clear();
    BaseFish::setNewFishHook(recordBirth);
    // On the heap, so that the test can destroy it at a chosen point and count what is left. The
    // last argument, 11, gives it a ring.
    auto* fish = new Fish(layer_, kind(15), path(0), 0, 0, 0, 11);
    ASSERT_EQ(g_born.size(), 1u);
    EXPECT_EQ(g_born[0], fish);
    fish->addCollider(world_.get());
    EXPECT_EQ(world_->GetBodyCount(), 1);
    // The body stores its owner as an integer. It is read back as a BaseGameObject pointer, and
    // the comparison converts fish to that base as well.
    EXPECT_EQ(reinterpret_cast<BaseGameObject*>(fish->getPhysicsBody()->GetUserData().pointer), fish);
    fish->ShowHpShowTimer();
    EXPECT_EQ(spritesInBatches(), before + 4); // fish, ring, bar, bar background
    delete fish;
    EXPECT_EQ(world_->GetBodyCount(), 0);
    EXPECT_EQ(spritesInBatches(), before);
}

TEST_F(FishTest, TreasureFishPublishesItsPosition) {
    Fish box(layer_, kind(16), path(2), 0, 0, 0);
    box.addCollider(world_.get());
    for (int i = 0; i < 10; ++i) {
        // The engine moves the box first and the update then publishes where it is. In the other
        // order the published place would lag a frame behind and the exact comparisons would fail.
        frame();
        box.gameObjectUpdate(fishtest::kDt);
    }
    EXPECT_EQ(BaseFish::getLastPos().x, box.getPosition().x);
    EXPECT_EQ(BaseFish::getLastPos().y, box.getPosition().y);
    box.setCatch(true);
    frame();
    box.gameObjectUpdate(fishtest::kDt);
    EXPECT_NE(BaseFish::getLastPos().x, box.getPosition().x); // a caught box stops publishing
}

TEST_F(FishTest, UnbuildableKindsAreRefused) {
    EXPECT_FALSE(Fish::canCreate(nullptr));
    FishInfo empty;
    EXPECT_FALSE(Fish::canCreate(&empty));
    EXPECT_TRUE(Fish::canCreate(kind(1)));
    // A path without sections gives a fish that asks to be dropped at once.
    FishPath none(999);
    Fish lost(layer_, kind(1), &none, 0, 0, 0);
    EXPECT_TRUE(lost.needDestory());
    // There is no sprite in this state, so needDestory has to be asked before the sprite is used.
    EXPECT_EQ(lost.getSprite(), nullptr);
}
