#pragma once
// The title screen in-process: a fresh save, the generated content, the forty
// loading steps, then the game scene with its title layer, stepped by the
// director with the null renderer and a fixed frame time.
#include "support/ContentTestSupport.h"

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

#include <memory>
#include <string>

namespace titletest {

using testsupport::kDt;

inline bool contentGenerated() { return testsupport::exists(testsupport::resource("Images/Game/StartFish.plist")); }

class TitleTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        if (!contentGenerated()) GTEST_SKIP() << "content not generated";
        root_ = std::make_unique<testsupport::ContentRoot>();
        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        d->setFrameSize(1280, 720);
        d->setDesignResolutionSize(960, 540);
        testsupport::runLoadingSteps();
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            kelp::Director::getInstance()->reset();
            testsupport::releaseLoadedContent();
            kelp::ArmatureDataManager::destroyInstance();
            SoundManager::destory();
            root_.reset();
        }
        testsupport::ProgressTest::TearDown();
    }

    /// The game scene with its title layer, entered and one frame old.
    StartLayer* showTitle() {
        kelp::Scene* scene = GameScene::scene();
        if (!scene) return nullptr;
        kelp::Director* d = kelp::Director::getInstance();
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
    std::unique_ptr<testsupport::ContentRoot> root_;
};

} // namespace titletest
