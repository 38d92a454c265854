/*
 * Keeps one lazily created director with the services it hands out, and turns each drawScene call
 * into a tick, a scene switch, a draw and a pool drain. Scene requests only park a retained
 * pointer in nextScene_; drawScene consumes it after the tick, so a request made by a timer takes
 * effect in the same frame. The design and frame sizes combine into visibleSize_, which the
 * projection and the point conversions both read. Teardown calls purge before destroyServices,
 * because scenes must exit while the scheduler, actions and dispatcher still exist.
 */
#include "kelp/app/Director.h"

#include "kelp/actions/ActionManager.h"
#include "kelp/actions/Animation.h"
#include "kelp/base/Log.h"
#include "kelp/base/Ref.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Scene.h"
#include "kelp/scheduler/Scheduler.h"
#include "kelp/textures/SpriteFrameCache.h"
#include "kelp/textures/Texture2D.h"
#include "kelp/textures/TextureCache.h"

namespace kelp {

namespace {
Director* g_director = nullptr;
} // namespace

namespace detail {
// Reads the pointer directly instead of calling getInstance, so a late caller gets null and does
// not bring a destroyed director back to life.
EventDispatcher* liveEventDispatcher() { return g_director ? g_director->getEventDispatcher() : nullptr; }

void notifyTextureReleased(Texture2D* texture) {
    if (g_director && g_director->getRenderer()) g_director->getRenderer()->releaseTexture(texture);
}

void notifyProgramReleased(GLProgram* program) {
    if (g_director && g_director->getRenderer()) g_director->getRenderer()->releaseProgram(program);
}
} // namespace detail

Director* Director::getInstance() {
    if (!g_director) {
        g_director = new Director();
        // The pointer is already set here, so a service constructor that calls getInstance gets
        // this object instead of starting a second director.
        g_director->createServices();
    }
    return g_director;
}

void Director::destroyInstance() {
    if (!g_director) return;
    g_director->purge();
    g_director->destroyServices();
    delete g_director;
    g_director = nullptr;
}

Director::Director() : nullRenderer_(std::make_unique<NullRenderer>()) { renderer_ = nullRenderer_.get(); }

Director::~Director() = default;

void Director::createServices() {
    scheduler_ = new Scheduler();
    actionManager_ = new ActionManager();
    scheduler_->setActionManager(actionManager_);
    eventDispatcher_ = new EventDispatcher();
    textureCache_ = new TextureCache();
}

void Director::destroyServices() {
    // Nodes retain the scheduler and action manager, so these may outlive
    // the director; the dispatcher is reached only through the director.
    if (eventDispatcher_) {
        eventDispatcher_->removeAllEventListeners();
        EventDispatcher* ed = eventDispatcher_;
        eventDispatcher_ = nullptr;
        ed->release();
    }
    if (scheduler_) {
        scheduler_->unscheduleAll();
        // Unlink first: a scheduler kept alive by a node would otherwise go on referring to the
        // action manager released below.
        scheduler_->setActionManager(nullptr);
        scheduler_->release();
        scheduler_ = nullptr;
    }
    if (actionManager_) {
        actionManager_->removeAllActions();
        actionManager_->release();
        actionManager_ = nullptr;
    }
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance();
    if (textureCache_) {
        textureCache_->removeAllTextures();
        textureCache_->release();
        textureCache_ = nullptr;
    }
    // Cleared last, so textures freed by the cache above can still be reported to the renderer;
    // later release notices are dropped.
    renderer_ = nullptr;
}

void Director::purge() {
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    if (next) next->release();
    if (runningScene_) {
        Scene* s = runningScene_;
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
        // Stays set during the exit calls above, so they can still find the scene through
        // getRunningScene, and is cleared before the release that may delete it.
        runningScene_ = nullptr;
        s->release();
    }
    AutoreleasePool::current().drain();
}

void Director::reset() {
    purge();
    if (eventDispatcher_) eventDispatcher_->removeAllEventListeners();
    if (scheduler_) {
        scheduler_->unscheduleAll();
        scheduler_->setTimeScale(1.0f);
    }
    if (actionManager_) actionManager_->removeAllActions();
    SpriteFrameCache::destroyInstance();
    AnimationCache::destroyInstance();
    AutoreleasePool::current().drain();
    if (textureCache_) {
        textureCache_->removeAllTextures();
        textureCache_->setDecodeOnDemand(false);
    }
    nullRenderer_->reset();
    nullRenderer_->setRecording(false);
    renderer_ = nullRenderer_.get();
    totalFrames_ = 0;
    totalTime_ = 0;
    deltaTime_ = 0;
    ending_ = false;
    animating_ = true;
    paused_ = false;
    nullDrawing_ = true;
    clearColor_ = Color4F(0, 0, 0, 1);
    animationInterval_ = 1.0 / 60.0;
}

// --- Scenes ------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("Director::runWithScene: null scene");
        return;
    }
    if (runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    nextScene_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        log("Director::replaceScene: null scene");
        return;
    }
    // Retain before release: asking twice for the same pending scene then takes its count up by
    // one and back, never through zero.
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::switchScene() {
    // The pending slot is emptied before any callback runs, so a replaceScene made in onExit or
    // onEnter is kept for the next frame. The reference held by nextScene_ passes to runningScene_
    // without another retain.
    Scene* next = nextScene_;
    nextScene_ = nullptr;
    Scene* old = runningScene_;
    if (old) {
        if (old->isRunning()) {
            old->onExitTransitionDidStart();
            old->onExit();
        }
        old->cleanup();
    }
    runningScene_ = next;
    // Dies with the frame's pool drain, so nothing that ran this frame is
    // left pointing at a deleted scene.
    if (old) old->autorelease();
    if (next) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
}

// --- Frame -----------------------------------------------------------------------

void Director::tick(float dt) {
    if (!paused_ && scheduler_) scheduler_->update(dt);
}

void Director::drawScene(float dt) {
    deltaTime_ = paused_ ? 0.0f : dt;
    // 1. timers, then actions
    tick(dt);
    if (!paused_) totalTime_ += dt;
    // 2. a scene switch asked for by now
    if (nextScene_) switchScene();
    // 3. draw
    if (isDrawing()) {
        renderer_->beginFrame(clearColor_, getProjection(), visibleSize_);
        if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::IDENTITY, NODE_FLAG_NONE);
        renderer_->endFrame();
    }
    // 4. objects created this frame and not kept go now
    AutoreleasePool::current().drain();
    ++totalFrames_;
}

// --- Geometry ------------------------------------------------------------------------

namespace {
// The height follows from the width: a 960 x 540 design in a 1280 x 960 frame gives 960 x 720, as
// 960 * 960 / 1280 = 720. The design height matters only when the frame size is unusable.
Size visibleFor(const Size& design, const Size& frame) {
    if (frame.width <= 0 || frame.height <= 0) return design;
    return Size(design.width, design.width * frame.height / frame.width);
}
} // namespace

void Director::setDesignResolutionSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        log("Director::setDesignResolutionSize: bad size %gx%g ignored", width, height);
        return;
    }
    designSize_ = Size(width, height);
    updateVisibleSize();
}

void Director::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) return; // minimised windows report 0
    frameSize_ = Size(width, height);
    updateVisibleSize();
}

void Director::updateVisibleSize() {
    const Size before = visibleSize_;
    visibleSize_ = visibleFor(designSize_, frameSize_);
    // Only a changed result is announced: going from 960 x 540 to 1920 x 1080 with a 960-wide
    // design leaves 960 x 540, so no event is sent.
    if (eventDispatcher_ && (before.width != visibleSize_.width || before.height != visibleSize_.height))
        eventDispatcher_->dispatchCustomEvent(EVENT_VISIBLE_SIZE_CHANGED);
}

// One factor serves both axes, because the visible height is derived from the same width ratio.
float Director::getDesignScale() const { return frameSize_.width > 0 ? designSize_.width / frameSize_.width : 1.0f; }

// With a 1920 x 1080 frame and a 960-wide design the scale is 0.5, so pixel (200, 100) becomes
// (100, 540 - 50) = (100, 490).
Vec2 Director::convertToGL(const Vec2& windowPoint) const {
    float s = getDesignScale();
    return Vec2(windowPoint.x * s, visibleSize_.height - windowPoint.y * s);
}

Vec2 Director::convertToUI(const Vec2& designPoint) const {
    float s = getDesignScale();
    return Vec2(designPoint.x / s, (visibleSize_.height - designPoint.y) / s);
}

Mat4 Director::getProjection() const {
    return Mat4::orthographic(0, visibleSize_.width, 0, visibleSize_.height, -1024, 1024);
}

bool Director::isDrawing() const { return renderer_ && (nullDrawing_ || renderer_ != nullRenderer_.get()); }

void Director::setRenderer(Renderer* renderer) { renderer_ = renderer ? renderer : nullRenderer_.get(); }

} // namespace kelp
