// What the battle relies on of every battle object: the kind travels with
// its body to contact resolution, the elapsed time and the one-way flag,
// and the layer's ownership of what it holds.
#include "battle/objects/BaseGameObject.h"
#include "battle/objects/Bullet.h"
#include "battle/objects/PhysicsBody.h"
#include "media/GB2ShapeCache.h"

#include "support/BattleTestSupport.h"
#include "support/LogCapture.h"

#include "kelp/app/Director.h"
#include "kelp/base/Ref.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

class BaseGameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelp::Director::getInstance()->reset();
        layer_ = kelp::Layer::create();
        layer_->retain();
    }
    void TearDown() override {
        GB2ShapeCache::destory();
        layer_->release();
        kelp::AutoreleasePool::current().drain();
        kelp::Director::getInstance()->reset();
    }
    kelp::Layer* layer_ = nullptr;
};

// Contact resolution gets two bodies and must find the objects behind them
// and their kinds: every kind that takes part in contacts travels with its
// body, and a body unhooked inside the world step brings no object back.
class ContactLog : public b2ContactListener {
public:
    std::function<void()> onFirstBegin;
    std::vector<std::pair<const BaseGameObject*, const BaseGameObject*>> begun;
    void BeginContact(b2Contact* contact) override {
        begun.push_back({objectOf(contact->GetFixtureA()), objectOf(contact->GetFixtureB())});
        if (onFirstBegin) std::exchange(onFirstBegin, nullptr)();
    }
    static const BaseGameObject* objectOf(b2Fixture* f) {
        return reinterpret_cast<const BaseGameObject*>(f->GetBody()->GetUserData().pointer);
    }
};

/// A sensor disc on the body, as the physics shapes give every battle body.
void addDisc(b2Body* body) {
    b2CircleShape disc;
    disc.m_radius = 10.0f;
    b2FixtureDef def;
    def.shape = &disc;
    def.isSensor = true;
    body->CreateFixture(&def);
}

TEST_F(BaseGameObjectTest, ContactsFindTheObjectAndItsKindBehindEachBody) {
    testsupport::LogCapture quiet; // shape 0 does not exist: the bodies get their discs here
    b2World world(b2Vec2(0.0f, 0.0f));
    ContactLog log;
    world.SetContactListener(&log);
    const GameObjectType kinds[] = {OBJECT_FISH, OBJECT_BOSS, OBJECT_BULLET, OBJECT_NET, OBJECT_LASER};
    std::vector<std::unique_ptr<BaseGameObject>> objects;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    for (GameObjectType kind : kinds) {
        objects.push_back(std::make_unique<BaseGameObject>(layer_, kind));
        bodies.push_back(std::make_unique<PhysicsBody>("probe"));
        ASSERT_TRUE(bodies.back()->create(&world, objects.back().get(), 0, kelp::Vec2(100, 100), 0.0f));
        addDisc(bodies.back()->body());
    }
    world.Step(1.0f / 60.0f, 7, 7);

    std::set<GameObjectType> seen;
    for (const auto& [a, b] : log.begun) {
        for (const BaseGameObject* o : {a, b}) {
            ASSERT_NE(o, nullptr);
            seen.insert(o->getGameObjectType());
        }
    }
    EXPECT_EQ(log.begun.size(), 10u) << "every pair of the five overlapping bodies met once";
    EXPECT_EQ(seen, std::set<GameObjectType>(std::begin(kinds), std::end(kinds)));
}

TEST_F(BaseGameObjectTest, ABodyRemovedInsideTheStepIsUnhookedAndNoneIsMadeThere) {
    testsupport::LogCapture log;
    b2World world(b2Vec2(0.0f, 0.0f));
    BaseGameObject net(layer_, OBJECT_NET), fish(layer_, OBJECT_FISH), late(layer_, OBJECT_BULLET);
    PhysicsBody netBody("net"), fishBody("fish"), lateBody("bullet");
    ASSERT_TRUE(netBody.create(&world, &net, 0, kelp::Vec2(50, 50), 0.0f));
    ASSERT_TRUE(fishBody.create(&world, &fish, 0, kelp::Vec2(55, 50), 0.0f));
    addDisc(netBody.body());
    addDisc(fishBody.body());
    b2Body* unhooked = netBody.body();

    ContactLog contacts;
    bool madeInside = true;
    contacts.onFirstBegin = [&] {
        netBody.remove(); // as a net's body goes while its contact is reported
        madeInside = lateBody.create(&world, &late, 0, kelp::Vec2(50, 50), 0.0f);
    };
    world.SetContactListener(&contacts);
    world.Step(1.0f / 60.0f, 7, 7);

    EXPECT_FALSE(madeInside);
    EXPECT_EQ(lateBody.body(), nullptr);
    EXPECT_TRUE(log.has("bullet addCollider refused inside the world step"));
    EXPECT_EQ(netBody.body(), nullptr);
    EXPECT_TRUE(log.has("net removeCollider inside the world step: body detached"));
    EXPECT_EQ(world.GetBodyCount(), 2) << "the world keeps the unhooked body until it goes";
    EXPECT_EQ(unhooked->GetUserData().pointer, 0u) << "no contact leads back to the net";

    // Outside the step the holder works again, and a body it destroys is gone.
    EXPECT_TRUE(lateBody.create(&world, &late, 0, kelp::Vec2(50, 50), 0.0f));
    fishBody.remove();
    EXPECT_EQ(world.GetBodyCount(), 2);
}

TEST_F(BaseGameObjectTest, ElapsedTimeAddsUpTheFrames) {
    BaseGameObject object(layer_, OBJECT_BULLET);
    object.gameObjectUpdate(0.25f);
    object.gameObjectUpdate(0.5f);
    EXPECT_FLOAT_EQ(object.getDuringTime(), 0.75f);
    object.gameObjectUpdate(0.0f);
    EXPECT_FLOAT_EQ(object.getDuringTime(), 0.75f);
}

TEST_F(BaseGameObjectTest, DestroyFlagIsOneWay) {
    BaseGameObject object(layer_, OBJECT_NET);
    object.setDestory();
    EXPECT_TRUE(object.needDestory());
    object.setDestory();
    EXPECT_TRUE(object.needDestory());
    object.gameObjectUpdate(0.1f);
    EXPECT_TRUE(object.needDestory());
}

// The battle layer's frame loop owns its objects: a bullet gets its body on
// its first update, is updated every frame while its flag is down, gets no
// update once the flag is up, and is deleted (through the base, so its own
// destructor runs and takes its body) in the layer's next pass.
class ProbeBullet : public Bullet {
public:
    ProbeBullet(kelp::Layer* layer, bool* deleted)
        : Bullet(layer, 0, 1, 0.0f, kelp::Vec2(480, 100), 1022, BigNumInfo{1.0f, 0}, false, true), deleted_(deleted) {}
    ~ProbeBullet() override { *deleted_ = true; }
    void gameObjectUpdate(float dt) override {
        Bullet::gameObjectUpdate(dt);
        ++updates;
        hadBody = hadBody && getPhysicsBody() != nullptr;
        if (updates == 3) setDestory();
    }
    int updates = 0;
    bool hadBody = true;

private:
    bool* deleted_;
};

class OwnerLoopTest : public battletest::BattleTest {};

TEST_F(OwnerLoopTest, TheLayerUpdatesAnObjectUntilItsFlagThenDeletesIt) {
    pastTutorial();
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    bool deleted = false;
    auto* probe = new ProbeBullet(layer_, &deleted);
    fields().bullets.push_back(probe);
    const int bodies = fields().world->GetBodyCount();

    frame(); // first update: the body comes first
    ASSERT_NE(probe->getPhysicsBody(), nullptr);
    EXPECT_EQ(fields().world->GetBodyCount(), bodies + 1);
    frame();
    frame(); // the third update raises the flag
    EXPECT_EQ(probe->updates, 3);
    EXPECT_TRUE(probe->hadBody);
    EXPECT_FALSE(deleted) << "an object is never deleted inside its own update";

    frame(); // the next pass deletes it without another update
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(std::find(fields().bullets.begin(), fields().bullets.end(), probe) == fields().bullets.end());
    EXPECT_EQ(fields().world->GetBodyCount(), bodies) << "its body went with it";
}

} // namespace
