#pragma once
// A running plain layer with the battle atlases the cannons, shots and coins
// draw from (BattleUI frames in the frame cache, BattleObject1 and 2 as the
// layer's batches), the physics shapes, the shot armature, a fresh save, a
// recording audio backend and a seeded generator. Tests step the engine with
// a fixed frame time. Skipped when the content was not generated.
#include "progress/ProgressTestSupport.h"

#include "SpriteCache/SpriteCache.h"
#include "media/GB2ShapeCache.h"
#include "media/SoundManager.h"
#include "progress/GameData.h"

#include "kelp/app/Director.h"
#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace armstest {

constexpr float kDt = 1.0f / 60.0f;

inline std::string resource(const char* name) { return std::string(DEEPSHOT_RESOURCES_DIR) + "/" + name; }

inline bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

/// Frames of the fixed frame time in `seconds` (rounded).
inline int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

class ArmsTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        if (!exists(resource("Images/Game/BattleObject2.plist"))) GTEST_SKIP() << "content not generated";
        auto& fu = kelp::FileUtils::getInstance();
        savedRoot_ = fu.getResourceRoot();
        savedPaths_ = fu.getSearchPaths();
        fu.setResourceRoot(DEEPSHOT_RESOURCES_DIR);

        audio_ = kelp::AudioEngine::useRecordingBackend();
        SoundManager::sharedSoundManager()->setSound(true);

        kelp::Director* d = kelp::Director::getInstance();
        d->reset();
        scene_ = kelp::Scene::create();
        layer_ = kelp::Layer::create();
        scene_->addChild(layer_);
        d->runWithScene(scene_);
        d->drawScene(kDt); // the scene enters

        GB2ShapeCache::sharedShapeCache()->addShapesWithFile("SPSprite/Physics.plist");
        kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/BattleUI.plist");
        kelp::ArmatureDataManager::getInstance()->addArmatureFileInfo("Images/Scene/GameLayer/zipao0.png",
                                                                      "Images/Scene/GameLayer/zipao0.plist",
                                                                      "Images/Scene/GameLayer/zipao.ExportJson");
        SpriteCache* sc = SpriteCache::sharedSpriteCache();
        sc->addLayerBatchWithFiles("Images/Game/BattleObject1.png", "Images/Game/BattleObject1.plist", layer_, 1058);
        sc->addLayerBatchWithFiles("Images/Game/BattleObject2.png", "Images/Game/BattleObject2.plist", layer_, 1000);
        world_ = std::make_unique<b2World>(b2Vec2(0.0f, 0.0f));
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            world_.reset();
            SpriteCache::destory();
            kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Game/BattleUI.plist");
            kelp::ArmatureDataManager::destroyInstance();
            kelp::Director::getInstance()->reset();
            SoundManager::destory();
            kelp::AudioEngine::useDefaultBackend();
            GB2ShapeCache::destory();
            auto& fu = kelp::FileUtils::getInstance();
            fu.setResourceRoot(savedRoot_);
            fu.setSearchPaths(savedPaths_);
        }
        testsupport::ProgressTest::TearDown();
    }

    /// One engine frame (actions and timers) of the fixed frame time.
    void frame(float dt = kDt) { kelp::Director::getInstance()->drawScene(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    int layerTag() const { return static_cast<int>(layer_->getID()); }

    void giveCoins(float value, int base) { GameData::sharedGameData()->AddMyCoin(value, base); }

    kelp::Scene* scene_ = nullptr;
    kelp::Layer* layer_ = nullptr;
    std::unique_ptr<b2World> world_;
    std::shared_ptr<kelp::AudioRecord> audio_;
    bool ready_ = false;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

inline void expectNear(const kelp::Vec2& got, float x, float y, float tol = 0.01f) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
}

} // namespace armstest
