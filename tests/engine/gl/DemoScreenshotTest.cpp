// The demonstration scene rendered for real (offscreen GL) with a fixed frame
// time, checked region by region: what a player would see, not exact pixels.
#include "GLTestSupport.h"
#include "kelp/app/Director.h"
#include "kelp/demo/DemoScene.h"
#include "kelp/input/EventDispatcher.h"
#include "kelp/scene/Layer.h"
#include "kelp/scene/Scene.h"
#include <cstdio>
#include <cstring>

using namespace kelp;
using gltest::Frame;

namespace {

class DemoScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        GLTEST_REQUIRE_CONTEXT();
        r = gltest::sharedView()->getRenderer();
        Director* d = Director::getInstance();
        d->reset();
        d->setRenderer(r);
        d->setFrameSize(960, 540);
        r->setFramebufferSize(960, 540);
        d->runWithScene(demo::createDemoScene());
    }
    void TearDown() override {
        Director::getInstance()->reset();
        Director::getInstance()->setRenderer(nullptr);
    }
    Frame run(int frames) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->drawScene(1.0f / 60);
        return gltest::readFrame(*r);
    }
    // Share of pixels in `rect` that are not the background.
    static double drawn(const Frame& f, const Rect& rect) { return 1.0 - f.fraction(rect, demo::kBackground, 6); }

    GLRenderer* r = nullptr;
};

TEST_F(DemoScreenshotTest, RegionsShowWhatTheSceneDraws) {
    Frame f = run(10);
    ASSERT_EQ(f.width, 960);
    // Empty water.
    EXPECT_GT(f.fraction(Rect(420, 400, 80, 40), demo::kBackground, 2), 0.99);
    // Opaque sprite from the atlas.
    Rect block = demo::kBlockRect;
    EXPECT_GT(f.fraction(Rect(block.getMinX() + 2, block.getMinY() + 2, 60, 60), demo::kBlockColor, 2), 0.99);
    // Draw node.
    EXPECT_GT(f.fraction(demo::kTriangleInner, demo::kTriangleColor, 4), 0.99);
    // Every fish of the row drew something.
    for (float x : demo::kFishX) {
        EXPECT_GT(drawn(f, Rect(x - 30, demo::kFishRowY - 12, 60, 24)), 0.5) << "fish at " << x;
    }
}

TEST_F(DemoScreenshotTest, LabelsOfEveryKindAndParticlesShow) {
    Frame f = run(60);
    struct Case {
        const char* name;
        Rect box;
        double atLeast;
    };
    const Vec2 t = demo::kTitlePosition, b = demo::kBitmapFontPosition, m = demo::kCharMapPosition,
               p = demo::kParticlePosition;
    const Case cases[] = {
        {"TrueType title", Rect(t.x, t.y - 10, 180, 20), 0.15},
        {"bitmap font", Rect(b.x, b.y - 10, 170, 20), 0.2},
        {"character map", Rect(m.x, m.y - 10, 170, 20), 0.2},
        {"particles", Rect(p.x - 30, p.y, 60, 80), 0.03},
    };
    for (const Case& c : cases) {
        EXPECT_GT(drawn(f, c.box), c.atLeast) << c.name;
    }
    // The character map's cells are gold, the bitmap font's white.
    EXPECT_GT(f.fraction(Rect(m.x, m.y - 10, 170, 20), Color4B(255, 210, 60, 255), 10), 0.15);
    EXPECT_GT(f.fraction(Rect(b.x, b.y - 10, 170, 20), Color4B::WHITE, 10), 0.15);
}

TEST_F(DemoScreenshotTest, InvertedClipLeavesItsHoleAndKeepsThePanel) {
    Frame f = run(5);
    const Vec2 c = demo::kHoleCenter;
    const float h = demo::kHoleRadius * 0.6f;
    EXPECT_GT(f.fraction(Rect(c.x - h, c.y - h, 2 * h, 2 * h), demo::kBackground, 2), 0.99);
    // The panel around it, away from the star in its top-left corner.
    const Rect p = demo::kPanelRect;
    EXPECT_GT(f.fraction(Rect(p.getMaxX() - 60, p.getMinY() + 5, 55, 50), demo::kPanelColor, 2), 0.99);
    EXPECT_GT(f.fraction(Rect(c.x - 10, p.getMinY() + 2, 20, 20), demo::kPanelColor, 2), 0.99); // below the hole
    // Nothing of the panel outside its rectangle.
    EXPECT_GT(f.fraction(Rect(p.getMinX() - 30, p.getMinY(), 20, p.size.height), demo::kBackground, 2), 0.99);
}

TEST_F(DemoScreenshotTest, AlphaTestedClipShowsOnlyWhereTheMaskIsOpaqueEnough) {
    Frame f = run(5);
    const Vec2 c = demo::kMaskCenter;
    const float in = demo::kMaskVisibleRadius * 0.8f;
    EXPECT_GT(f.fraction(Rect(c.x - in / 1.5f, c.y - in / 1.5f, in * 1.3f, in * 1.3f), demo::kMaskedColor, 2), 0.99);
    // A ring outside the threshold radius but inside the clipped layer.
    for (float dx : {-45.0f, 45.0f}) {
        EXPECT_GT(f.fraction(Rect(c.x + dx - 3, c.y - 3, 6, 6), demo::kBackground, 2), 0.99) << dx;
    }
}

TEST_F(DemoScreenshotTest, FlipsAndAtlasRotationPutTheEyeWhereExpected) {
    Frame f = run(3);
    // The fish faces left with its eye 20 left of and 5 above its middle.
    struct Case {
        const char* name;
        float x, y;
    };
    const float y = demo::kFishRowY;
    const Case eyes[] = {
        {"plain", demo::kFishX[0] - 20, y + 5},
        {"flipped x", demo::kFishX[1] + 20, y + 5},
        {"flipped y", demo::kFishX[2] - 20, y - 5},
        {"rotated in the atlas", demo::kFishX[4] - 20, y + 5},
    };
    for (const Case& e : eyes) {
        Color4B px = f.at(int(e.x), int(e.y));
        EXPECT_TRUE(px.r < 60 && px.g < 60 && px.b < 80) << e.name << " " << gltest::str(px);
    }
    // The mirrored spot of the plain fish is body colour, not eye.
    Color4B plainMirror = f.at(int(demo::kFishX[0] + 20), int(y + 5));
    EXPECT_GT(plainMirror.b, 150) << gltest::str(plainMirror);
}

TEST_F(DemoScreenshotTest, ATapReleasesABubbleWhereItLanded) {
    run(2);
    const int before = demo::tapCount();
    EventDispatcher* d = Director::getInstance()->getEventDispatcher();
    d->dispatchTouchBegan(0, Vec2(450, 420));
    d->dispatchTouchEnded(0, Vec2(450, 420));
    EXPECT_EQ(demo::tapCount(), before + 1);
    Frame f = run(1);
    EXPECT_GT(drawn(f, Rect(434, 404, 32, 34)), 0.2);
}

TEST_F(DemoScreenshotTest, TheSceneDrawsInAFewBatchedDraws) {
    run(3);
    const auto& s = r->lastFrameStats();
    // Twelve stars in one batch, six fish, layers, clips, a timer, draw nodes;
    // compatible neighbours merge, so far fewer draws than submissions.
    EXPECT_GT(s.submissions, 12u);
    EXPECT_LT(s.drawCalls, s.submissions) << s.drawCalls;
    EXPECT_EQ(s.stencilLayers, 2u);
}

long residentKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    }
    std::fclose(f);
    return kib;
}

// Fixed-dt headless runs draw frames as fast as the CPU allows and never read
// them back; the swap alone must keep the driver from queueing them (it once
// grew by 700 MB within the title screen's first seconds).
TEST_F(DemoScreenshotTest, OffscreenFramesSwappedWithoutReadBackDoNotPileUp) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer holds freed blocks in its quarantine, so resident
    // memory grows by design and says nothing about queued frames.
    GTEST_SKIP() << "resident size is not meaningful under the address sanitizer";
#endif
    GLView* view = gltest::sharedView();
    if (std::strcmp(view->getVideoDriver(), "offscreen") != 0) GTEST_SKIP() << "not the offscreen driver";
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Director::getInstance()->drawScene(1.0f / 60);
            view->swapBuffers();
        }
    };
    // Blended full-screen layers: fill-bound frames, so the rasteriser lags
    // behind submission as it does under the game's water and fish.
    Director::getInstance()->drawScene(1.0f / 60);
    Scene* scene = Director::getInstance()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 24; ++i) scene->addChild(LayerColor::create(Color4B(20, 40, 60, 40)), 100 + i);
    frames(30);
    const long before = residentKiB();
    ASSERT_GT(before, 0);
    frames(120);
    EXPECT_LT(residentKiB() - before, 32 * 1024) << "KiB grown over 120 frames";
}

} // namespace
