#pragma once
// A plain layer in a running scene of the headless director, with the
// generated content as the resource root, the physics shapes' cache and a
// Box2D world, on top of the fresh save of ProgressTest. Tests step the
// engine with a fixed frame time. Skipped when the content was not generated.
//
// A fixture names a generated file it cannot do without and loads what else
// it needs in its own SetUp (once `ready_`); what it loaded goes in
// releaseBeforeScene (while the scene still stands) or releaseAfterScene.
#include "support/ProgressTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "app/LoadingSteps.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "media/GB2ShapeCache.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace testsupport {

constexpr float kDt = 1.0f / 60.0f;

/// A file of the generated content tree.
inline std::string resource(const char* name) { return std::string(DEEPSHOT_RESOURCES_DIR) + "/" + name; }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

/// The resource root on the generated content for as long as it lives; the
/// previous root and search paths come back after.
class ContentRoot {
public:
    ContentRoot() {
        auto& fu = kelp::FileUtils::getInstance();
        savedRoot_ = fu.getResourceRoot();
        savedPaths_ = fu.getSearchPaths();
        fu.setResourceRoot(DEEPSHOT_RESOURCES_DIR);
    }
    ~ContentRoot() {
        auto& fu = kelp::FileUtils::getInstance();
        fu.setResourceRoot(savedRoot_);
        fu.setSearchPaths(savedPaths_);
    }
    ContentRoot(const ContentRoot&) = delete;
    ContentRoot& operator=(const ContentRoot&) = delete;

private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

/// The game's forty loading steps, as the loading scene runs them.
inline void runLoadingSteps() {
    for (int step = 0; step < kLoadingStepCount; ++step) runLoadingStep(step);
}

/// Lets go of the atlases, tables and shapes the loading steps filled.
inline void releaseLoadedContent() {
    SpriteCache::destory();
    FishInfoCache::destory();
    FishPathCache::destory();
    StageInfoCache::destory();
    StageFishGroupInfoCache::destory();
    GB2ShapeCache::destory();
}

class ContentLayerTest : public ProgressTest {
protected:
    /// `probe`: the generated file whose absence skips the test.
    explicit ContentLayerTest(const char* probe) : probe_(probe) {}

    void SetUp() override {
        ProgressTest::SetUp();
        if (!exists(resource(probe_))) GTEST_SKIP() << "content not generated";
        root_ = std::make_unique<ContentRoot>();
        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        scene_ = kelp::Scene::create();
        layer_ = kelp::Layer::create();
        scene_->addChild(layer_);
        d->runWithScene(scene_);
        d->drawScene(kDt); // the scene enters
        GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
        world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            world_.reset();
            SpriteCache::destory();
            releaseBeforeScene();
            kelp::Director::getInstance()->reset();
            releaseAfterScene();
            GB2ShapeCache::destory();
            root_.reset();
        }
        ProgressTest::TearDown();
    }

    virtual void releaseBeforeScene() {}
    virtual void releaseAfterScene() {}

    /// One engine frame (actions and timers) of the fixed frame time.
    void frame(float dt = kDt) { kelp::Director::getInstance()->drawScene(dt); }
    int layerTag() const { return static_cast<int>(layer_->getID()); }

    kelp::Scene* scene_ = nullptr;
    kelp::Layer* layer_ = nullptr;
    std::unique_ptr<b2World> world_;
    bool ready_ = false;

private:
    const char* probe_;
    std::unique_ptr<ContentRoot> root_;
};

} // namespace testsupport
