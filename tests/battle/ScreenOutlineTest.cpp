// The screen outline outside Box2D's contact list gives the events the
// outline's sensor contacts gave: the same bodies entering and leaving in the
// same steps, for every shape of the game crossing every side and corner.
#include "battle/objects/ScreenOutline.h"

#include "media/GB2ShapeCache.h"
#include "support/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using testsupport::ContentRoot;
using testsupport::exists;
using testsupport::resource;

// What the outline's sensor contacts said in one step, as the battle read it:
// a body enters with any contact beginning, leaves when its last one ends.
class OutlineContacts : public b2ContactListener {
public:
    explicit OutlineContacts(b2Body* outline) : outline_(outline) {}
    void BeginContact(b2Contact* c) override {
        if (b2Body* other = otherOf(c)) entered.insert(other);
    }
    void EndContact(b2Contact* c) override {
        b2Body* other = otherOf(c);
        if (!other) return;
        for (b2ContactEdge* e = other->GetContactList(); e; e = e->next) {
            if (e->other == outline_ && e->contact != c && e->contact->IsTouching()) return;
        }
        left.insert(other);
    }
    std::set<b2Body*> entered, left;

private:
    b2Body* otherOf(b2Contact* c) const {
        b2Body* a = c->GetFixtureA()->GetBody();
        b2Body* b = c->GetFixtureB()->GetBody();
        return a == outline_ ? b : b == outline_ ? a : nullptr;
    }
    b2Body* outline_;
};

class ScreenOutlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(resource("SPSprite/Physics.plist"))) GTEST_SKIP() << "content not generated";
        root_ = std::make_unique<ContentRoot>();
        GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
        ratio_ = GB2ShapeCache::sharedShapeCache()->ptmRatio();
        world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
        b2BodyDef def;
        screen_ = world_->CreateBody(&def);
        GB2ShapeCache::sharedShapeCache()->addFixturesToBody(screen_, kScreenShape);
        ASSERT_TRUE(outline_.load(kScreenShape));
    }
    void TearDown() override {
        world_.reset();
        GB2ShapeCache::destory();
        root_.reset();
    }

    b2Body* body(int shape, b2Vec2 at, float angle, b2Vec2 velocity, float spin) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.allowSleep = false;
        def.position = (1.0f / ratio_) * at;
        def.angle = angle;
        def.linearVelocity = (1.0f / ratio_) * velocity;
        def.angularVelocity = spin;
        b2Body* b = world_->CreateBody(&def);
        GB2ShapeCache::sharedShapeCache()->addFixturesToBody(b, shape);
        return b;
    }

    std::unique_ptr<ContentRoot> root_;
    std::unique_ptr<b2World> world_;
    b2Body* screen_ = nullptr;
    ScreenOutline outline_;
    float ratio_ = 1.0f;
};

TEST_F(ScreenOutlineTest, SameEventsAsTheSensorContactsForEveryShapeAndSide) {
    OutlineContacts contacts(screen_);
    world_->SetContactListener(&contacts);
    // Fish of one, two and several polygons, the bullet and a boss shape,
    // out through each side and corner and back in, turning as they go.
    const int shapes[] = {1, 3, 4, 5, 10, 13, 20, 131};
    std::vector<b2Body*> bodies;
    const b2Vec2 centre(480.0f, 270.0f);
    int n = 0;
    for (int shape : shapes) {
        for (int dir = 0; dir < 8; ++dir) {
            const float a = static_cast<float>(dir) * b2_pi / 4.0f + 0.1f * static_cast<float>(n % 3);
            const b2Vec2 v(430.0f * std::cos(a), 330.0f * std::sin(a));
            bodies.push_back(body(shape, centre, a, v, n % 2 ? 1.3f : -0.7f));
            ++n;
        }
    }
    const float dt = 1.0f / 60.0f;
    std::map<b2Body*, int> entries, exits;
    for (int step = 0; step < 240; ++step) {
        if (step == 120) {
            for (b2Body* b : bodies) b->SetLinearVelocity(-b->GetLinearVelocity());
        }
        contacts.entered.clear();
        contacts.left.clear();
        outline_.update(world_.get());
        world_->Step(dt, 7, 7);
        const std::set<b2Body*> entered(outline_.entered().begin(), outline_.entered().end());
        const std::set<b2Body*> left(outline_.left().begin(), outline_.left().end());
        EXPECT_EQ(entered, contacts.entered) << "step " << step;
        EXPECT_EQ(left, contacts.left) << "step " << step;
        for (b2Body* b : entered) ++entries[b];
        for (b2Body* b : left) ++exits[b];
    }
    // Every body entered at once, left once and came back (a body enters
    // again with each of its polygons that comes back over the outline).
    for (b2Body* b : bodies) {
        EXPECT_GE(entries[b], 2);
        EXPECT_EQ(exits[b], 1);
    }
}

TEST_F(ScreenOutlineTest, ShortcutsAgreeWithTheExactTestAcrossTheBorder) {
    // Boxes well inside or well outside skip Box2D's test; near the border
    // the answer must still be the exact one, down to fractions of a point.
    const b2AABB bounds = outline_.bounds();
    const float left = bounds.lowerBound.x * ratio_;
    const float top = bounds.upperBound.y * ratio_;
    int touching = 0, apart = 0;
    for (int shape : {4, 5, 13, 131}) {
        for (float off = -80.0f; off <= 80.0f; off += 0.37f) {
            for (float angle : {0.0f, 0.4f, 1.57f, 2.9f}) {
                b2Body* a = body(shape, b2Vec2(left + off, 270.0f), angle, b2Vec2_zero, 0.0f);
                b2Body* b = body(shape, b2Vec2(480.0f, top + off), angle, b2Vec2_zero, 0.0f);
                for (b2Body* x : {a, b}) {
                    for (b2Fixture* f = x->GetFixtureList(); f; f = f->GetNext()) {
                        const bool exact = outline_.touchesExactly(f, 0);
                        ASSERT_EQ(outline_.touches(f, 0), exact) << "shape " << shape << " offset " << off;
                        (exact ? touching : apart) += 1;
                    }
                    world_->DestroyBody(x);
                }
            }
        }
    }
    EXPECT_GT(touching, 100);
    EXPECT_GT(apart, 100);
}

TEST_F(ScreenOutlineTest, TheOutlinesBodyInTheWorldPairsWithNothing) {
    ScreenOutline::pairWithNothing(screen_);
    OutlineContacts contacts(screen_);
    world_->SetContactListener(&contacts);
    b2Body* fish = body(5, b2Vec2(480.0f, 270.0f), 0.0f, b2Vec2(0.0f, 0.0f), 0.0f);
    for (int step = 0; step < 3; ++step) {
        outline_.update(world_.get());
        if (step == 0) {
            EXPECT_EQ(outline_.entered(), std::vector<b2Body*>{fish});
        } else {
            EXPECT_TRUE(outline_.entered().empty());
        }
        world_->Step(1.0f / 60.0f, 7, 7);
    }
    EXPECT_TRUE(contacts.entered.empty());
    EXPECT_EQ(screen_->GetContactList(), nullptr);
    // Out of the world's reach: the outline sees it leave.
    fish->SetTransform(b2Vec2(-1000.0f / ratio_, 0.0f), 0.0f);
    outline_.update(world_.get());
    EXPECT_EQ(outline_.left(), std::vector<b2Body*>{fish});
}

} // namespace
