/*
 * Sets up the whole title screen for one test and undoes it afterwards. SetUp() points the file
 * utilities at the generated content, resets the director and runs the loading steps in order, so
 * the shared caches are in place before showTitle() builds a scene. From there a test drives time
 * itself through frame(). The ready_ flag ties the two ends together: TearDown() touches the
 * director, caches and resource root only when SetUp() got to its end.
 */
#pragma once
// The title screen in-process: a fresh save, the generated content, the forty
// loading steps, then the game scene with its title layer, stepped by the
// director with the null renderer and a fixed frame time.
#include "progress/ProgressTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "app/GameScene.h"
#include "app/LoadingSteps.h"
#include "app/StartLayer.h"
#include "battle/objects/Fish.h"
#include "defs/FishInfoCache.h"
#include "defs/FishPathCache.h"
#include "defs/StageFishGroupInfoCache.h"
#include "defs/StageInfoCache.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundManager.h"

#include "kelp/app/Director.h"
#include "kelp/base/FileUtils.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <string>
#include <sys/stat.h>

namespace titletest {

constexpr float kDt = 1.0f / 60.0f;

// One sheet stands for the whole generated content: only its presence is tested, not whether it is
// complete or readable.
inline bool contentGenerated() {
    struct stat st;
    return ::stat((std::string(DEEPSHOT_RESOURCES_DIR) + "/Images/Game/StartFish.plist").c_str(), &st) == 0;
}

class TitleTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        // GTEST_SKIP returns from SetUp() but TearDown() still runs, which is why ready_ is set
        // last.
        if (!contentGenerated()) GTEST_SKIP() << "content not generated";
        auto& fu = kelp::FileUtils::getInstance();
        savedRoot_ = fu.getResourceRoot();
        fu.setResourceRoot(DEEPSHOT_RESOURCES_DIR);
        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        d->setFrameSize(1280, 720);
        d->setDesignResolutionSize(960, 540);
        for (int step = 0; step < kLoadingStepCount; ++step) runLoadingStep(step);
        ready_ = true;
    }

    void TearDown() override {
        // The director is reset first, so the running scene goes while the caches its nodes drew
        // on still exist.
        if (ready_) {
            kelp::Director::getInstance()->reset();
            SpriteCache::destory();
            FishInfoCache::destory();
            FishPathCache::destory();
            StageInfoCache::destory();
            StageFishGroupInfoCache::destory();
            GB2ShapeCache::destory();
            kelp::ArmatureDataManager::destroyInstance();
            SoundManager::destory();
            kelp::FileUtils::getInstance().setResourceRoot(savedRoot_);
        }
        testsupport::ProgressTest::TearDown();
    }

    /// The game scene with its title layer, entered and one frame old.
    StartLayer* showTitle() {
        kelp::Scene* scene = GameScene::scene();
        if (!scene) return nullptr;
        kelp::Director* d = kelp::Director::getInstance();
        // Later calls in one test replace the scene of the call before, as the window shape test
        // does for each size.
        if (d->getRunningScene())
            d->replaceScene(scene);
        else
            d->runWithScene(scene);
        frame();
        for (kelp::Node* child : scene->getChildren())
            if (auto* title = dynamic_cast<StartLayer*>(child)) return title;
        return nullptr;
    }

    void frame() { kelp::Director::getInstance()->drawScene(kDt); }

    bool ready_ = false;
    std::string savedRoot_;
};

} // namespace titletest
