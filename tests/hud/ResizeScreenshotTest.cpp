// The battle drawn by the GL renderer after its window changed shape while
// playing (16:9 to 4:3, 21:9 and a tall window, and back), written as PNGs to
// build/shots/resize/ (DEEPSHOT_SHOTS_DIR overrides) for a person to look at.
// What the check reads: the counters stay at the top edge of the new window.
#include "support/HudTestSupport.h"

#include "kelp/app/GLView.h"
#include "kelp/app/PngWriter.h"
#include "kelp/renderer/gl/GLRenderer.h"
#include "kelp/scene/NodeBounds.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>

namespace hudtest {
namespace resizeshots {

struct Shape {
    const char* name;
    int w, h;
};
constexpr Shape kStart{"16x9", 1280, 720};
constexpr Shape kShapes[] = {{"4x3", 1024, 768}, {"21x9", 1680, 720}, {"tall", 720, 1280}};

class ResizeScreenshotTest : public HudTest {
protected:
    static std::string shotsDir() {
        const char* env = std::getenv("DEEPSHOT_SHOTS_DIR");
        const std::string dir = env ? env : std::string(DEEPSHOT_BINARY_DIR) + "/shots/resize";
        std::filesystem::create_directories(dir);
        return dir;
    }

    void shoot(const std::string& name) {
        // Only the shot's frame is drawn by GL: the software rasteriser is slow.
        kelp::Director::getInstance()->setRenderer(view_->getRenderer());
        frame();
        kelp::Director::getInstance()->setRenderer(nullptr);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        view_->getRenderer()->readPixels(rgba, w, h);
        EXPECT_TRUE(kelp::writePng(shotsDir() + "/" + name + ".png", w, h, rgba)) << name;
    }

    std::unique_ptr<kelp::GLView> view_;
};

TEST_F(ResizeScreenshotTest, TheBattleAfterTheWindowChangedShape) {
    if (!ready_) GTEST_SKIP() << "no content";
    view_ = kelp::GLView::create("resize shots", kStart.w, kStart.h);
    if (!view_) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    view_->getRenderer()->setOffscreen(true);
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    CannonData::getInstance()->AddViceCannonLevel(8, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    frame();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        for (const Shape& to : {s, kStart}) {
            view_->setWindowSize(to.w, to.h);
            frame();
            const std::string name = std::string(to.name == kStart.name ? s.name : kStart.name) + "-to-" + to.name;
            shoot(name);
            const float top = kelp::Director::getInstance()->getVisibleSize().height;
            const kelp::Rect coins = kelp::worldBoundingBox(*fields().hud.coinLabel);
            EXPECT_LE(coins.getMaxY(), top) << name << ": the coin counter is above the window";
            EXPECT_GT(coins.getMinY(), top - 40.0f) << name << ": the coin counter left the top edge";
        }
    }
}

} // namespace resizeshots
} // namespace hudtest
