#pragma once
// Shared set-up for the scene-graph tests: a fresh director with the null
// renderer, a running scene, and a fixed frame step.
#include "kelp/app/Director.h"
#include "kelp/base/Ref.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Scene.h"

#include <gtest/gtest.h>

namespace kelp::testing {

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        director->reset();
        director->setDesignResolutionSize(960, 540);
        director->setFrameSize(960, 540);
        renderer = director->getNullRenderer();
        scene = Scene::create();
        director->runWithScene(scene);
        director->drawScene(0.0f); // the scene enters
    }
    void TearDown() override { director->reset(); }

    /// Runs `frames` whole frames of `dt`.
    void frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i) director->drawScene(dt);
    }

    Director* director = nullptr;
    NullRenderer* renderer = nullptr;
    Scene* scene = nullptr;
};

} // namespace kelp::testing
