#pragma once
// A headless director with a running scene, a fixed frame time, captured
// log lines and a recording audio backend, for the UI toolkit's tests.
#include "kelp/app/Director.h"
#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/Log.h"
#include "kelp/base/Ref.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/input/KeyCode.h"
#include "media/SoundManager.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrame.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

constexpr float kDt = 1.0f / 60.0f;

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        director()->reset();
        director()->setFrameSize(960, 540);
        audio_ = kelp::AudioEngine::useRecordingBackend();
        previousSink_ = kelp::setLogSink([this](const std::string& l) { lines_.push_back(l); });
        kelp::setLogToStderr(false);
        scene_ = kelp::Scene::create();
        director()->runWithScene(scene_.get());
        frame(); // the scene is running from here on
    }

    void TearDown() override {
        scene_.reset();
        director()->reset();
        kelp::AutoreleasePool::current().drain();
        SoundManager::destory();
        kelp::AudioEngine::end();
        kelp::AudioEngine::useDefaultBackend();
        kelp::setLogSink(previousSink_);
        kelp::setLogToStderr(true);
    }

    static kelp::Director* director() { return kelp::Director::getInstance(); }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) director()->drawScene(kDt);
    }
    /// Runs frames until `seconds` of game time have passed.
    void run(float seconds) { frame(static_cast<int>(seconds / kDt + 0.5f)); }
    void pressBack() {
        director()->getEventDispatcher()->dispatchKeyPressed(kelp::KeyCode::KEY_BACK);
        director()->getEventDispatcher()->dispatchKeyReleased(kelp::KeyCode::KEY_BACK);
    }
    size_t countLogged(const std::string& line) const {
        return static_cast<size_t>(std::count(lines_.begin(), lines_.end(), line));
    }
    bool logged(const std::string& line) const { return countLogged(line) > 0; }

    /// An opaque w x h frame registered in the frame cache under `name`.
    static void addFrame(const std::string& name, int w, int h) {
        std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4), 255);
        kelp::Texture2D* texture = kelp::Texture2D::createWithData(rgba.data(), w, h, true);
        kelp::SpriteFrame* frame = kelp::SpriteFrame::createWithTexture(
            texture, kelp::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
        kelp::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }

    kelp::RefPtr<kelp::Scene> scene_;
    std::shared_ptr<kelp::AudioRecord> audio_;
    std::vector<std::string> lines_;
    kelp::LogSink previousSink_;
};

} // namespace uitest
