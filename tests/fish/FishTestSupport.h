/*
 * Gives each fish test its own engine state and puts the process-wide singletons back afterwards,
 * so that no test sees what another left. SetUp goes in order of need: the resource root first,
 * then the running scene and its layer, then the tables and atlases, whose batches hang on that
 * layer. A test builds fish from kind() and path() and drives them by two separate steps: frame()
 * advances the engine's actions, while the fish's own gameObjectUpdate has to be called by the
 * test.
 */
#pragma once
// A running layer with the generated fish atlases, the fish tables and shapes
// loaded, a Box2D world, a fresh save and a seeded generator. Tests step the
// engine with a fixed frame time. Skipped when the content was not generated.
#include "progress/ProgressTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "battle/objects/BaseFish.h"
#include "battle/objects/Fish.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "progress/GameData.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/actions/Action.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace fishtest {

constexpr float kDt = 1.0f / 60.0f;

inline std::string resource(const char* name) { return std::string(DEEPSHOT_RESOURCES_DIR) + "/" + name; }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class FishTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        // The skip returns from SetUp alone and TearDown still runs, which is why ready_ exists.
        // One atlas stands for the whole generated content.
        if (!exists(resource("Images/Game/Fish03.plist"))) GTEST_SKIP() << "content not generated";
        auto& fu = kelp::FileUtils::getInstance();
        // Read before the two calls below change them, so TearDown can restore them.
        savedRoot_ = fu.getResourceRoot();
        savedPaths_ = fu.getSearchPaths();
        fu.setResourceRoot(DEEPSHOT_RESOURCES_DIR);
        fu.addSearchPath("Images/Font");

        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        scene_ = kelp::Scene::create();
        layer_ = kelp::Layer::create();
        scene_->addChild(layer_);
        d->runWithScene(scene_);
        d->drawScene(kDt); // the scene enters

        FishInfoCache::sharedFishInfoCache()->addFishInfoWithFile("SPSprite/FishInfo.plist");
        FishPathCache::sharedFishPathCache()->addFishPathWithFile("TrackPlist/FishPath.plist");
        GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
        kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/BattleUI3.plist");
        SpriteCache* sc = SpriteCache::sharedSpriteCache();
        for (const char* atlas : {"Fish01", "Fish02", "Fish03", "BattleObject3", "StartFish"}) {
            const std::string base = std::string("Images/Game/") + atlas;
            sc->addLayerBatchWithFiles((base + ".png").c_str(), (base + ".plist").c_str(), layer_, 2);
        }
        // No gravity, so nothing pulls a body away from the sprite it follows.
        world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
        // The counter is static and would otherwise go on from the previous test's fish.
        BaseFish::resetZOrderCounter();
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            // Fish that are locals of a test are gone by now, so their bodies left a world that
            // still existed.
            world_.reset();
            SpriteCache::destory();
            kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Game/BattleUI3.plist");
            kelp::Director::getInstance()->reset();
            FishInfoCache::destory();
            FishPathCache::destory();
            StageFishGroupInfoCache::destory();
            GB2ShapeCache::destory();
            // The hook is static too: left in place, it would run for the next test's fish.
            BaseFish::setNewFishHook(nullptr);
            BaseFish::setLastPos(kelp::Vec2());
            auto& fu = kelp::FileUtils::getInstance();
            fu.setResourceRoot(savedRoot_);
            fu.setSearchPaths(savedPaths_);
        }
        testsupport::ProgressTest::TearDown();
    }

    // The pointer comes from the cache, which TearDown destroys, so it must not be kept beyond the
    // test.
    static FishInfo* kind(int id) { return FishInfoCache::sharedFishInfoCache()->getFishInfoById(id); }
    static FishPath* path(int id) { return FishPathCache::sharedFishPathCache()->getFishPathById(id); }

    /// One engine frame (actions and timers) of the fixed frame time.
    void frame(float dt = kDt) { kelp::Director::getInstance()->drawScene(dt); }

    kelp::Scene* scene_ = nullptr;
    kelp::Layer* layer_ = nullptr;
    std::unique_ptr<b2World> world_;
    bool ready_ = false;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

} // namespace fishtest
