// The battle drawn by the GL renderer after its window changed shape while
// playing (16:9 to 4:3, 21:9 and a tall window, and back), written as PNGs to
// build/shots/resize/ (DEEPSHOT_SHOTS_DIR overrides) for a person to look at.
// What the check reads: the counters stay at the top edge of the new window.
#include "support/HudTestSupport.h"

#include "support/ShotWindow.h"

#include "kelp/scene/NodeBounds.h"

#include <SDL2/SDL.h>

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
    testsupport::ShotWindow shots_{"resize"};
};

TEST_F(ResizeScreenshotTest, TheBattleAfterTheWindowChangedShape) {
    if (!ready_) GTEST_SKIP() << "no content";
    if (!shots_.open("resize shots", kStart.w, kStart.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    CannonData::getInstance()->AddViceCannonLevel(8, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    frame();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        for (const Shape& to : {s, kStart}) {
            shots_.view()->setWindowSize(to.w, to.h);
            frame();
            const std::string name = std::string(to.name == kStart.name ? s.name : kStart.name) + "-to-" + to.name;
            EXPECT_TRUE(shots_.shoot(name, [this] { frame(); })) << name;
            const float top = kelp::Director::getInstance()->getVisibleSize().height;
            const kelp::Rect coins = kelp::worldBoundingBox(*fields().hud.coinLabel);
            EXPECT_LE(coins.getMaxY(), top) << name << ": the coin counter is above the window";
            EXPECT_GT(coins.getMinY(), top - 40.0f) << name << ": the coin counter left the top edge";
        }
    }
}

} // namespace resizeshots
} // namespace hudtest
