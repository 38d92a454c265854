#include "battle/objects/BaseGameObject.h"

#include "kelp/app/Director.h"
#include "kelp/base/Ref.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A subclass as the battle objects are: reads the elapsed time after the base
// update and reports its own destruction.
class Probe : public BaseGameObject {
public:
    Probe(kelp::Layer* layer, GameObjectType type, bool* destroyed)
        : BaseGameObject(layer, type), destroyed_(destroyed) {}
    ~Probe() override { *destroyed_ = true; }
    void gameObjectUpdate(float dt) override {
        BaseGameObject::gameObjectUpdate(dt);
        seen = getDuringTime();
        if (getDuringTime() >= 1.0f) setDestory();
    }
    float seen = -1.0f;

private:
    bool* destroyed_;
};

class BaseGameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        kelp::Director::getInstance()->reset();
        layer_ = kelp::Layer::create();
        layer_->retain();
    }
    void TearDown() override {
        layer_->release();
        kelp::AutoreleasePool::current().drain();
        kelp::Director::getInstance()->reset();
    }
    kelp::Layer* layer_ = nullptr;
};

TEST_F(BaseGameObjectTest, NewObjectsReportWhatTheyWereBuiltWith) {
    struct Case {
        GameObjectType type;
        int value;
    };
    const Case cases[] = {{OBJECT_OTHER, 0},  {OBJECT_FISH, 1}, {OBJECT_BOSS, 2},
                          {OBJECT_BULLET, 3}, {OBJECT_NET, 4},  {OBJECT_LASER, 5}};
    for (const auto& c : cases) {
        BaseGameObject object(layer_, c.type);
        EXPECT_EQ(object.getGameObjectType(), c.type);
        EXPECT_EQ(static_cast<int>(object.getGameObjectType()), c.value);
        EXPECT_EQ(object.getLayer(), layer_);
        EXPECT_FALSE(object.needDestory());
        EXPECT_FLOAT_EQ(object.getDuringTime(), 0.0f);
        EXPECT_EQ(object.getParent(), nullptr); // never part of the scene
    }
    static_assert(sizeof(GameObjectType) == 4);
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

TEST_F(BaseGameObjectTest, OwnerLoopUpdatesUntilTheFlagThenDeletesThroughTheBase) {
    bool destroyed = false;
    std::unique_ptr<BaseGameObject> object(new Probe(layer_, OBJECT_FISH, &destroyed));
    auto* probe = static_cast<Probe*>(object.get());
    int updates = 0;
    // The battle layer's pattern: update while the flag is down, delete after.
    while (!object->needDestory()) {
        object->gameObjectUpdate(0.25f);
        ++updates;
        EXPECT_FLOAT_EQ(probe->seen, 0.25f * updates);
    }
    EXPECT_EQ(updates, 4);
    object.reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
