#pragma once
// The body shared by the two armature targets: read the description with the
// reader under test and check what the shared finish step promises; then
// register it as the game does (a description file) and build, play and draw
// every armature it defines, so bone trees, display indices and movement
// timing from the file all reach the node.
#include "FuzzSupport.h"

#include "kelp/app/Director.h"
#include "kelp/effects/Armature.h"
#include "kelp/effects/ArmatureAnimation.h"
#include "kelp/effects/ArmatureData.h"
#include "kelp/effects/ArmatureDataManager.h"
#include "kelp/scene/Scene.h"

#include <algorithm>
#include <cmath>

namespace fuzz {

inline void checkSkeleton(const kelp::SkeletonData& s) {
    FUZZ_CHECK(s.frameRate > 0.0f && std::isfinite(s.frameRate));
    FUZZ_CHECK(!s.armatures.empty());
    for (const auto& anim : s.animations)
        for (const auto& m : anim.movements) {
            FUZZ_CHECK(m.duration >= 0 && m.blendTime >= 0);
            FUZZ_CHECK(m.speed > 0.0f && std::isfinite(m.speed));
            for (const auto& mb : m.bones) {
                for (size_t i = 0; i < mb.frames.size(); ++i) {
                    const kelp::FrameData& f = mb.frames[i];
                    FUZZ_CHECK(f.index >= 0 && f.opacity >= 0 && f.opacity <= 255 && f.display >= -1);
                    if (i > 0) FUZZ_CHECK(mb.frames[i - 1].index <= f.index);
                }
                const float d = static_cast<float>(m.duration);
                for (float at : {-1.0f, 0.0f, 0.5f, d * 0.5f, d, d + 1.0f}) {
                    kelp::BonePose p = kelp::sampleMovementBone(mb, at, m.tweenEasing);
                    FUZZ_CHECK(p.display >= -1);
                }
            }
        }
}

inline int runArmature(const uint8_t* data, size_t size, bool xml) {
    quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    kelp::SkeletonData skeleton;
    bool ok = xml ? kelp::parseArmatureXml(text, skeleton, "fuzz") : kelp::parseArmatureJson(text, skeleton, "fuzz");
    if (!ok) {
        FUZZ_CHECK(skeleton.armatures.empty() && skeleton.animations.empty());
        return 0;
    }
    checkSkeleton(skeleton);

    const std::string path = writeScratch(xml ? "fuzz.xml" : "fuzz.ExportJson", data, size);
    kelp::ArmatureDataManager* manager = kelp::ArmatureDataManager::getInstance();
    FUZZ_CHECK(manager->addArmatureFileInfo("", "", path));
    kelp::Director* director = kelp::Director::getInstance();
    kelp::Scene* scene = kelp::Scene::create();
    director->runWithScene(scene);
    director->drawScene(1.0f / 60.0f);
    size_t built = 0;
    for (const auto& a : skeleton.armatures) {
        if (built++ == 4) break; // enough to cover the tree rules; keeps big files fast
        kelp::Armature* armature = kelp::Armature::create(a.name);
        if (!armature) continue;
        armature->setPosition(480, 270);
        scene->addChild(armature);
        kelp::ArmatureAnimation* animation = armature->getAnimation();
        int events = 0;
        animation->setFrameEventCallFunc([&events](kelp::Bone*, const std::string&, int, int) { ++events; });
        animation->setMovementEventCallFunc(
            [&events](kelp::Armature*, kelp::MovementEventType, const std::string&) { ++events; });
        const int movements = std::min(animation->getMovementCount(), 4);
        for (int i = 0; i < movements; ++i) {
            animation->playWithIndex(i);
            for (int f = 0; f < 5; ++f) director->drawScene(1.0f / 60.0f);
            director->drawScene(0.75f);
            FUZZ_CHECK(std::isfinite(animation->getCurrentFrame()));
            (void)animation->getCurrentFrameIndex();
            animation->gotoAndPause(animation->getCurrentFrameIndex() + 1);
            director->drawScene(1.0f / 60.0f);
        }
        armature->removeFromParent();
    }
    director->reset();
    kelp::ArmatureDataManager::destroyInstance();
    return 0;
}

} // namespace fuzz
