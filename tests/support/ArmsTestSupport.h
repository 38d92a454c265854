#pragma once
// The content layer with the battle atlases the cannons, shots and coins
// draw from (BattleUI frames in the frame cache, BattleObject1 and 2 as the
// layer's batches), the shot armature and a recording audio backend, for the
// tests of the cannons, bullets, nets and coins.
#include "support/ContentTestSupport.h"

#include "media/SoundManager.h"
#include "progress/GameData.h"

#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <cmath>
#include <memory>
#include <string>

namespace armstest {

using testsupport::exists;
using testsupport::kDt;
using testsupport::resource;

/// Frames of the fixed frame time in `seconds` (rounded).
inline int framesFor(float seconds) { return static_cast<int>(std::lround(seconds / kDt)); }

class ArmsTest : public testsupport::ContentLayerTest {
protected:
    ArmsTest() : ContentLayerTest("Images/Game/BattleObject2.plist") {}

    void SetUp() override {
        ContentLayerTest::SetUp();
        if (!ready_) return;
        audio_ = kelp::AudioEngine::useRecordingBackend();
        SoundManager::sharedSoundManager()->setSound(true);
        kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Images/Game/BattleUI.plist");
        kelp::ArmatureDataManager::getInstance()->addArmatureFileInfo("Images/Scene/GameLayer/zipao0.png",
                                                                      "Images/Scene/GameLayer/zipao0.plist",
                                                                      "Images/Scene/GameLayer/zipao.ExportJson");
        SpriteCache* sc = SpriteCache::sharedSpriteCache();
        sc->addLayerBatchWithFiles("Images/Game/BattleObject1.png", "Images/Game/BattleObject1.plist", layer_, 1058);
        sc->addLayerBatchWithFiles("Images/Game/BattleObject2.png", "Images/Game/BattleObject2.plist", layer_, 1000);
    }

    void releaseBeforeScene() override {
        kelp::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("Images/Game/BattleUI.plist");
        kelp::ArmatureDataManager::destroyInstance();
    }
    void releaseAfterScene() override {
        SoundManager::destory();
        kelp::AudioEngine::useDefaultBackend();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    void giveCoins(float value, int base) { GameData::sharedGameData()->AddMyCoin(value, base); }

    std::shared_ptr<kelp::AudioRecord> audio_;
};

inline void expectNear(const kelp::Vec2& got, float x, float y, float tol = 0.01f) {
    EXPECT_NEAR(got.x, x, tol);
    EXPECT_NEAR(got.y, y, tol);
}

} // namespace armstest
