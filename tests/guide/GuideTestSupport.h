#pragma once
// The tutorial and dialog layers in a running scene of the headless director:
// the generated frames and pictures, a fresh save, a frozen clock, a
// recording audio backend, captured log lines and touches through the
// engine's dispatcher. Skipped when the content was not generated.
#include "support/ContentTestSupport.h"
#include "support/ProgressTestSupport.h"

#include "media/SoundManager.h"

#include "kelp/app/Director.h"
#include "kelp/audio/AudioBackend.h"
#include "kelp/audio/AudioEngine.h"
#include "kelp/base/FileUtils.h"
#include "kelp/base/Ref.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/textures/SpriteFrameCache.h"

#include <memory>
#include <string>
#include <vector>

namespace guidetest {

using testsupport::kDt;

/// The window shapes a dialog is checked in (pixels; the visible area is
/// 960 wide and its height follows).
struct WindowShape {
    const char* name;
    float w, h;
};
inline constexpr WindowShape kWindowShapes[] = {
    {"4:3", 960, 720}, {"16:9", 960, 540}, {"20:9", 1200, 540}, {"21:9", 1260, 540}, {"tall", 540, 960},
};

class GuideTest : public testsupport::ProgressTest {
protected:
    void SetUp() override {
        testsupport::ProgressTest::SetUp();
        if (!testsupport::exists(testsupport::resource("Images/Game/Guide.plist"))) {
            GTEST_SKIP() << "content not generated";
        }
        root_ = std::make_unique<testsupport::ContentRoot>();
        director()->reset();
        setWindow(960, 540);
        audio_ = kelp::AudioEngine::useRecordingBackend();
        SoundManager::destory();
        for (const char* atlas : {"Images/Game/Common.plist", "Images/Game/BattleUI3.plist"}) {
            kelp::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas);
        }
        scene_ = kelp::Scene::create();
        director()->runWithScene(scene_.get());
        frame();
        ready_ = true;
    }

    void TearDown() override {
        if (ready_) {
            scene_.reset();
            director()->reset();
            kelp::AutoreleasePool::current().drain();
            kelp::SpriteFrameCache::getInstance()->removeSpriteFrames();
            SoundManager::destory();
            kelp::AudioEngine::end();
            kelp::AudioEngine::useDefaultBackend();
            root_.reset();
        }
        testsupport::ProgressTest::TearDown();
    }

    static kelp::Director* director() { return kelp::Director::getInstance(); }
    /// A window of w x h pixels: the visible area is 960 wide, its height follows.
    static void setWindow(float w, float h) { director()->setFrameSize(w, h); }
    static kelp::Size visible() { return director()->getVisibleSize(); }

    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) director()->drawScene(kDt);
    }
    void run(float seconds) { frame(static_cast<int>(seconds / kDt + 0.5f)); }

    kelp::EventDispatcher* events() { return director()->getEventDispatcher(); }
    /// A press and release at one point, as a click.
    void tap(const kelp::Vec2& p) {
        events()->dispatchTouchBegan(0, p);
        events()->dispatchTouchEnded(0, p);
    }

    size_t soundsOf(const std::string& file) const {
        size_t n = 0;
        for (const kelp::AudioCall& c : audio_->callsTo("playEffect")) n += c.file == file;
        return n;
    }

    /// A full-screen layer under everything else that claims every touch it
    /// is offered and counts them: what "the game beneath" received.
    struct Beneath {
        int touches = 0;
    };
    std::shared_ptr<Beneath> addBeneath() {
        auto seen = std::make_shared<Beneath>();
        kelp::Layer* layer = kelp::Layer::create();
        auto* l = kelp::EventListenerTouchOneByOne::create();
        l->setSwallowTouches(true);
        l->onTouchBegan = [seen](kelp::Touch*, kelp::Event*) {
            ++seen->touches;
            return true;
        };
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, layer);
        scene_->addChild(layer, -100);
        frame();
        return seen;
    }

    kelp::RefPtr<kelp::Scene> scene_;
    std::shared_ptr<kelp::AudioRecord> audio_;
    bool ready_ = false;

private:
    std::unique_ptr<testsupport::ContentRoot> root_;
};

} // namespace guidetest
