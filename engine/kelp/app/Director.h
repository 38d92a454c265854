#pragma once
// The director: owns the running scene, the scheduler, the action manager,
// the event dispatcher and the texture cache, and runs one frame at a time.
//
// drawScene(dt), one frame, in this order:
//   1. the scheduler's tick (updates, timers, then actions), unless paused;
//   2. a pending scene switch: the old scene exits and is cleaned up and
//      released, the new one enters;
//   3. visit and draw of the running scene through the renderer (skipped
//      while drawing is off and the null renderer is active);
//   4. the autorelease pool is drained.
// runWithScene and replaceScene take effect at step 2 of the next frame.
//
// Design resolution: fixed width. The design width always spans the frame;
// the visible height follows the frame's aspect ratio:
//   visible size = (designWidth, designWidth x frameHeight / frameWidth), origin (0, 0).
#include "kelp/math/MathUtil.h"
#include <memory>
#include <vector>

namespace kelp {

class ActionManager;
class EventDispatcher;
class NullRenderer;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class Director {
public:
    static Director* getInstance();
    /// Tears everything down and forgets the singleton (tests; process exit).
    static void destroyInstance();

    /// Back to a fresh state: scenes exit and are released, scheduler,
    /// actions, listeners and caches are emptied, the null renderer is active,
    /// counters are zero. Design and frame size are kept.
    void reset();

    // --- Scenes --------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    /// The scene being drawn (null before the first frame after runWithScene).
    Scene* getRunningScene() const { return runningScene_; }
    /// Asks the main loop to finish; the loop calls purge() and stops.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }
    /// Exits and releases the scenes and purges caches (end of the main loop).
    void purge();

    // --- Frame ---------------------------------------------------------
    void drawScene(float dt);
    /// Scheduler tick only (no drawing, no scene switch, no drain): for tests.
    void tick(float dt);
    uint64_t getTotalFrames() const { return totalFrames_; }
    /// Seconds of game time advanced by drawScene (paused frames excluded).
    double getTotalTime() const { return totalTime_; }
    float getDeltaTime() const { return deltaTime_; }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    /// The main loop skips frames while stopped (background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Pauses the scheduler's tick; drawing continues.
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setClearColor(const Color4F& color) { clearColor_ = color; }
    const Color4F& getClearColor() const { return clearColor_; }

    // --- Geometry ------------------------------------------------------
    /// Sent through the event dispatcher (a custom event, no user data)
    /// whenever the visible size changes: the window was resized, went full
    /// screen or back. Screens that place things by the visible size listen.
    static constexpr const char* EVENT_VISIBLE_SIZE_CHANGED = "kelp.director.visible_size_changed";

    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return designSize_; }
    /// The window's drawable size in pixels.
    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    /// Same as the visible size under the fixed-width policy.
    Size getWinSize() const { return visibleSize_; }
    const Size& getVisibleSize() const { return visibleSize_; }
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    /// Design units per frame pixel.
    float getDesignScale() const;
    /// Window pixel (origin top left, y down) to design point (origin bottom left, y up).
    Vec2 convertToGL(const Vec2& windowPoint) const;
    /// Design point to window pixel.
    Vec2 convertToUI(const Vec2& designPoint) const;
    /// The projection for the visible area.
    Mat4 getProjection() const;

    // --- Services ------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    TextureCache* getTextureCache() const { return textureCache_; }
    /// Not owned; null restores the built-in null renderer.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    NullRenderer* getNullRenderer() const { return nullRenderer_.get(); }
    /// Off: frames with the null renderer skip the scene visit, which would
    /// only work out quads nobody sees (--no-render runs). On by default, so
    /// tests can count what the scene submits. A real renderer always draws.
    void setNullDrawing(bool on) { nullDrawing_ = on; }
    bool isNullDrawing() const { return nullDrawing_; }
    /// Whether frames visit the scene to draw it (see setNullDrawing).
    bool isDrawing() const;

private:
    Director();
    ~Director();
    void createServices();
    void destroyServices();
    void switchScene();
    /// Recomputes the visible size; tells the listeners when it changed.
    void updateVisibleSize();

    Scene* runningScene_ = nullptr; ///< retained
    Scene* nextScene_ = nullptr;    ///< retained
    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    TextureCache* textureCache_ = nullptr;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<NullRenderer> nullRenderer_;

    Size designSize_{960, 540};
    Size frameSize_{960, 540};
    Size visibleSize_{960, 540};
    Color4F clearColor_{0, 0, 0, 1};
    double animationInterval_ = 1.0 / 60.0;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0;
    float deltaTime_ = 0;
    bool ending_ = false;
    bool animating_ = true;
    bool paused_ = false;
    bool displayStats_ = false;
    bool nullDrawing_ = true;
};

} // namespace kelp
