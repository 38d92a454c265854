// The director's frame: tick (timers, then actions), scene switch, draw,
// pool drain; design resolution and point conversion.
#include "kelp/actions/Actions.h"
#include "kelp/app/Director.h"
#include "kelp/base/Ref.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/input/EventListener.h"
#include "engine/scene/EngineTestSupport.h"
#include "kelp/input/Event.h"
#include "kelp/renderer/NullRenderer.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include "kelp/scene/Sprite.h"
#include "kelp/textures/Texture2D.h"

#include <string>
#include <vector>

namespace kelp {
namespace {

// A renderer that logs frame boundaries into the shared list.
struct LoggingRenderer : NullRenderer {
    std::vector<std::string>* log = nullptr;
    // The base call does the null renderer's own frame bookkeeping, which tests read through
    // frameStats(). `log` is used unchecked, so it must be set before the first frame.
    void beginFrame(const Color4F& c, const Mat4& p, const Size& s) override {
        NullRenderer::beginFrame(c, p, s);
        log->push_back("draw");
    }
};

// Logs its entry, exit and destruction under its name, so a test can see how scene switches
// interleave with drawing and the pool drain. The list it writes to must outlive the scene, as
// even the destructor uses it.
struct LoggingScene : Scene {
    std::vector<std::string>* log = nullptr;
    std::string name;
    static LoggingScene* make(std::vector<std::string>* log, const std::string& name) {
        auto* s = new LoggingScene();
        // init() is called by hand because the object is made with new and not through
        // Scene::create(). Autorelease then leaves the caller without ownership, so the scene must
        // reach the director before the next drain.
        s->init();
        s->log = log;
        s->name = name;
        s->autorelease();
        return s;
    }
    void onEnter() override {
        // The base runs first, so the entry in the log means that entering has finished.
        Scene::onEnter();
        log->push_back(name + ".enter");
    }
    void onExit() override {
        Scene::onExit();
        log->push_back(name + ".exit");
    }
    ~LoggingScene() override { log->push_back(name + ".destroyed"); }
};

// Reports its lifetime through a flag outside the object, which can still be read after the object
// is gone. The flag has to outlive the object.
struct Tracked : Ref {
    bool* alive;
    explicit Tracked(bool* a) : alive(a) { *alive = true; }
    ~Tracked() override { *alive = false; }
};

class DirectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        d = Director::getInstance();
        // The director is a singleton, so state from an earlier test has to be cleared before the
        // sizes are set.
        d->reset();
        d->setDesignResolutionSize(960, 540);
        d->setFrameSize(960, 540);
        lr.log = &log;
    }
    // This runs while `log` and `lr` still exist. The reset lets go of the scenes, whose
    // destructors write to `log`.
    void TearDown() override { d->reset(); }
    Director* d = nullptr;
    std::vector<std::string> log;
    LoggingRenderer lr;
};

// Follows two frames. In the second the timer runs before the action, the switch asked for by the
// action happens later in the same frame, and the new scene is the one entered before the draw.
TEST_F(DirectorTest, FrameOrderTimersActionsSwitchDrawDrain) {
    d->setRenderer(&lr);
    LoggingScene* first = LoggingScene::make(&log, "first");
    d->runWithScene(first);
    EXPECT_EQ(d->getRunningScene(), nullptr); // takes effect in the next frame
    d->drawScene(1 / 60.0f);
    EXPECT_EQ(d->getRunningScene(), first);
    EXPECT_EQ(log, (std::vector<std::string>{"first.enter", "draw"}));
    log.clear();

    first->schedule([this](float) { log.push_back("timer"); }, "t");
    first->runAction(CallFunc::create([this] {
        log.push_back("action");
        // Replacing only notes the wish. The running scene finishes its tick first, so it is not
        // torn down from inside its own action.
        d->replaceScene(LoggingScene::make(&log, "second"));
    }));
    bool alive = false;
    (new Tracked(&alive))->autorelease();
    d->drawScene(1 / 60.0f);
    // The old scene exits before the new one enters, but it is destroyed only after the draw.
    EXPECT_EQ(log,
              (std::vector<std::string>{"timer", "action", "first.exit", "second.enter", "draw", "first.destroyed"}));
    EXPECT_FALSE(alive); // drained after the frame
    EXPECT_EQ(d->getTotalFrames(), 2u);
    EXPECT_NEAR(d->getTotalTime(), 2 / 60.0, 1e-6);
}

TEST_F(DirectorTest, AutoreleasedObjectsLiveThroughTheirFrame) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    d->drawScene(0);
    bool alive = false;
    // The count starts at 1, and autorelease hands that reference to the pool. The RefPtr adds a
    // second, and the drain at the end of the frame takes the pool's away, so the count is 1 again
    // and the object lives until `hold` lets go.
    auto* kept = new Tracked(&alive);
    kept->autorelease();
    RefPtr<Tracked> hold(kept);
    d->drawScene(0);
    EXPECT_TRUE(alive);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    hold.reset();
    EXPECT_FALSE(alive);
    // The drain must also empty the pool, or the next one would release the same object again.
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
}

TEST_F(DirectorTest, FixedWidthDesignResolution) {
    struct Case {
        float w, h;
        Size visible;
        Vec2 pixel, design;
    };
    // The width stays at 960 and the height follows the window's shape: 800x600 gives 960 * 600 /
    // 800 = 720, and 2400x1080 gives 432. Window pixels count y downwards and design points
    // upwards, so pixel (0, 0) is the top-left design point (0, 540).
    const std::vector<Case> cases = {
        {1920, 1080, Size(960, 540), Vec2(0, 0), Vec2(0, 540)},
        {1920, 1080, Size(960, 540), Vec2(1920, 1080), Vec2(960, 0)},
        {800, 600, Size(960, 720), Vec2(400, 300), Vec2(480, 360)},
        {2400, 1080, Size(960, 432), Vec2(1200, 0), Vec2(480, 432)},
    };
    for (const auto& c : cases) {
        d->setFrameSize(c.w, c.h);
        EXPECT_EQ(d->getVisibleSize(), c.visible);
        EXPECT_EQ(d->getWinSize(), c.visible);
        EXPECT_EQ(d->getVisibleOrigin(), Vec2::ZERO);
        Vec2 p = d->convertToGL(c.pixel);
        EXPECT_NEAR(p.x, c.design.x, 1e-3f);
        EXPECT_NEAR(p.y, c.design.y, 1e-3f);
        // Converting back must undo the first conversion, including the flip of y.
        Vec2 back = d->convertToUI(p);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-2f);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-2f);
    }
    d->setFrameSize(0, 0); // a minimised window keeps the last size
    EXPECT_EQ(d->getVisibleSize(), Size(960, 432));
    // The projection maps the visible area to clip space.
    Mat4 proj = d->getProjection();
    // This relies on the last row of the table: the visible area is still 960x432, so its
    // top-right corner maps to (1, 1) in clip space.
    Vec2 tr = proj.transformPoint(Vec2(960, 432));
    EXPECT_NEAR(tr.x, 1, 1e-5f);
    EXPECT_NEAR(tr.y, 1, 1e-5f);
    Vec2 bl = proj.transformPoint(Vec2(0, 0));
    EXPECT_NEAR(bl.x, -1, 1e-5f);
    EXPECT_NEAR(bl.y, -1, 1e-5f);
}

TEST_F(DirectorTest, AChangedVisibleSizeIsAnnouncedOnce) {
    d->setFrameSize(1920, 1080);
    std::vector<Size> seen;
    // Registered after the first resize, so that one is not recorded. The call-back reads the size
    // from the director, which must therefore be updated before the event goes out.
    EventListenerCustom* l = d->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_VISIBLE_SIZE_CHANGED, [&](EventCustom*) { seen.push_back(d->getVisibleSize()); });
    d->setFrameSize(1280, 720); // the same shape: nothing moves
    d->setFrameSize(800, 600);
    d->setFrameSize(0, 0); // minimised
    d->setFrameSize(2400, 1080);
    // A design change counts too: the window is still 2400x1080, so the height becomes 480 * 1080
    // / 2400 = 216.
    d->setDesignResolutionSize(480, 270);
    // Five calls give three entries: 1280x720 keeps the visible size at 960x540, and the minimised
    // window keeps the last one.
    EXPECT_EQ(seen, (std::vector<Size>{Size(960, 720), Size(960, 432), Size(480, 216)}));
    // The call-back refers to the local `seen`, so it must be gone before later size changes, the
    // next line included, and before the test returns.
    d->getEventDispatcher()->removeEventListener(l);
    d->setDesignResolutionSize(960, 540);
}

TEST_F(DirectorTest, PauseStopsTheTickButNotDrawing) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    d->drawScene(0);
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "t");
    // 2 x 2 pixels of four bytes each make 16.
    std::vector<uint8_t> px(16, 255);
    s->addChild(Sprite::createWithTexture(Texture2D::createWithData(px.data(), 2, 2, true)));
    d->pause();
    d->drawScene(1 / 60.0f);
    EXPECT_EQ(ticks, 0);
    // The sprite was added just before the pause and still reaches the renderer, so the visit goes
    // on while the timer stands still.
    EXPECT_EQ(d->getNullRenderer()->frameStats().quads, 1u);
    d->resume();
    d->drawScene(1 / 60.0f);
    EXPECT_EQ(ticks, 1);
}

// Without a real renderer the visit is skipped while null drawing is off; the
// tick goes on, and a real renderer draws whatever the switch says.
TEST_F(DirectorTest, NullDrawingOffSkipsOnlyTheNullRenderersVisit) {
    Scene* s = Scene::create();
    d->runWithScene(s);
    d->drawScene(0);
    int ticks = 0;
    s->schedule([&](float) { ++ticks; }, "t");
    std::vector<uint8_t> px(16, 255);
    s->addChild(Sprite::createWithTexture(Texture2D::createWithData(px.data(), 2, 2, true)));
    NullRenderer* null = d->getNullRenderer();
    // The running total is compared and not the per-frame figures, because those could still
    // describe the previous frame.
    const size_t framesBefore = null->totalStats().frames;
    d->setNullDrawing(false);
    d->drawScene(1 / 60.0f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(null->totalStats().frames, framesBefore) << "no frame begun, nothing visited";

    d->setRenderer(&lr);
    d->drawScene(1 / 60.0f);
    // Null drawing is still off here. The single entry also shows that the frame before did not go
    // to this renderer.
    EXPECT_EQ(log, std::vector<std::string>{"draw"}) << "a real renderer always draws";
    EXPECT_EQ(lr.frameStats().quads, 1u);
    d->setRenderer(nullptr);

    d->reset();
    EXPECT_TRUE(d->isNullDrawing()) << "reset draws again";
}

TEST_F(DirectorTest, AnimationSwitchesAndEnd) {
    EXPECT_TRUE(d->isAnimating());
    d->stopAnimation();
    EXPECT_FALSE(d->isAnimating());
    d->startAnimation();
    EXPECT_TRUE(d->isAnimating());
    d->setAnimationInterval(1 / 30.0);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1 / 30.0);
    LoggingScene* s = LoggingScene::make(&log, "s");
    d->runWithScene(s);
    d->drawScene(0);
    d->end();
    // end() only marks the director as ending; it is purge() that takes the scene out and releases
    // it.
    EXPECT_TRUE(d->isEnding());
    d->purge();
    EXPECT_EQ(d->getRunningScene(), nullptr);
    // No "draw" entry appears because the logging renderer was never installed in this test.
    EXPECT_EQ(log, (std::vector<std::string>{"s.enter", "s.exit", "s.destroyed"}));
}

// Only the last scene asked for is entered. `a` was never entered, so it logs no exit either; it
// is simply released, and that shows up after `b` has entered.
TEST_F(DirectorTest, ReplacingTwiceBeforeAFrameKeepsTheLast) {
    LoggingScene* a = LoggingScene::make(&log, "a");
    d->runWithScene(a);
    d->replaceScene(LoggingScene::make(&log, "b"));
    d->drawScene(0);
    EXPECT_EQ(log, (std::vector<std::string>{"b.enter", "a.destroyed"}));
}

} // namespace
} // namespace kelp
