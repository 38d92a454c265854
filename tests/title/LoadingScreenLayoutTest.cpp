// The loading and title screens in windows of every shape: the loading
// logo sits in the middle of a window taller than the design, the message
// that core tables are damaged fits the window and its band whatever the
// number of files, and the title follows a window that changes shape.
#include "support/TitleTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/ShotWindow.h"
#include "support/WindowShapes.h"

#include "app/StartLayer.h"
#include "app/StartLogoScene.h"
#include "ui/VoLableTTF.h"

#include "kelp/effects/Armature.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"
#include "kelp/scene/NodeBounds.h"

#include <string>
#include <vector>

namespace titletest {
namespace {

using testsupport::describe;

// Each edge may stick out by half a unit, so rounding in the layout doesn't fail a test: in a
// window 960 wide a right edge at 960.4 counts as inside and one at 960.6 doesn't.
bool inside(const kelp::Rect& box, const kelp::Rect& in) {
    return box.getMinX() >= in.getMinX() - 0.5f && box.getMaxX() <= in.getMaxX() + 0.5f &&
           box.getMinY() >= in.getMinY() - 0.5f && box.getMaxY() <= in.getMaxY() + 0.5f;
}

// Adds to the title fixture only the undoing of what these tests change: the step runner and the
// frame size.
class LoadingScreenLayoutTest : public TitleTest {
protected:
    // The step runner is set on the class, not on one screen, so it would outlive the test and
    // reach later ones. The title test below also calls this by hand in mid-test, so it must leave
    // a state that SetUp can start from.
    void TearDown() override {
        StartLogoScene::setStepRunner(nullptr);
        kelp::Director::getInstance()->setFrameSize(1280, 720);
        TitleTest::TearDown();
    }
};

TEST_F(LoadingScreenLayoutTest, TheLogoAndTheDamagedContentMessageFitEveryWindow) {
    // One short message and one of three files, so the message is measured at two lengths.
    const std::vector<std::vector<std::string>> damaged = {
        {"TrackPlist/FishPath.plist"},
        {"TrackPlist/FishPath.plist", "SPSprite/FishInfo.plist", "SPSprite/Physics.plist"},
    };
    // The steps do nothing here: SetUp has already run the real ones, and the test only measures
    // the layout.
    StartLogoScene::setStepRunner([](int) {});
    for (const testsupport::WindowShape& shape : testsupport::kWindowShapes) {
        for (const std::vector<std::string>& files : damaged) {
            SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(files.size()) + " files");
            // The size comes before the visible size is read and the screen is created, so both
            // belong to this shape.
            kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
            const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
            const kelp::Rect window(0, 0, win.width, win.height);
            StartLogoScene* screen = StartLogoScene::create();
            ASSERT_NE(screen, nullptr);
            // The screen is never handed to the director, so the test keeps its own reference
            // until the release at the end of the round.
            screen->retain();
            ASSERT_NE(screen->getLogoArmature(), nullptr);
            const kelp::Rect logo = kelp::worldBoundingBox(*screen->getLogoArmature());
            // In the middle of a tall window, not at its bottom.
            if (win.height > 540.0f) {
                // At 960x720 the logo's middle has to lie within 1 of y = 360. A 16:9 window is
                // exactly 540 high and doesn't get here.
                EXPECT_NEAR(logo.getMidY(), win.height / 2, 1.0f) << describe(logo);
            }
            EXPECT_TRUE(inside(logo, window)) << describe(logo);

            screen->showDamagedContent(files);
            ASSERT_NE(screen->getDamagedContentLabel(), nullptr);
            ASSERT_NE(screen->getDamagedContentBand(), nullptr);
            const kelp::Rect text = kelp::worldBoundingBox(*screen->getDamagedContentLabel());
            const kelp::Rect band = kelp::worldBoundingBox(*screen->getDamagedContentBand());
            EXPECT_TRUE(inside(text, window)) << "the message " << describe(text) << " is cut";
            EXPECT_TRUE(inside(text, band))
                << "the message " << describe(text) << " runs off its band " << describe(band);
            EXPECT_TRUE(inside(band, window)) << describe(band);
            // Under the logo's middle, so the logo still shows.
            EXPECT_LT(band.getMidY(), logo.getMidY());
            VoLableTTF* version = screen->getVersionLabel();
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->getString(), std::string("V") + DEEPSHOT_VERSION) << "the build's one version";
            // Boxes that only touch, or share less than half a unit, still pass.
            EXPECT_FALSE(testsupport::overlap(kelp::worldBoundingBox(*version), band));
            // The version and the hint are centred under the logo, in every shape.
            EXPECT_NEAR(kelp::worldBoundingBox(*version).getMidX(), win.width / 2, 1.0f);
            ASSERT_NE(screen->getHintLabel(), nullptr);
            const kelp::Rect hint = kelp::worldBoundingBox(*screen->getHintLabel());
            EXPECT_NEAR(hint.getMidX(), win.width / 2, 1.0f);
            EXPECT_TRUE(inside(hint, window)) << describe(hint);
            EXPECT_FALSE(testsupport::overlap(hint, kelp::worldBoundingBox(*version)));
            screen->release();
        }
    }
}

TEST_F(LoadingScreenLayoutTest, TheTitleFollowsAWindowThatChangesShape) {
    // Gives the boxes in a fixed order, so that an index means the same node in both runs: 0
    // background, 1 logo, 2 start button, 3 text panel, 4 text line. A missing node fails the test
    // and is left out of the list. The check is an EXPECT because a fatal ASSERT can't be used in
    // a function that returns a value.
    auto boxes = [](StartLayer* title) {
        std::vector<kelp::Rect> out;
        kelp::Node* start = title->getStartMenu() ? title->getStartMenu()->getChildren().front() : nullptr;
        // The casts give the list one element type, without which the loop over it doesn't
        // compile.
        for (kelp::Node* n :
             {static_cast<kelp::Node*>(title->getBackground()), static_cast<kelp::Node*>(title->getLogo()), start,
              title->getTextPanel(), title->getTextLine()}) {
            EXPECT_NE(n, nullptr);
            if (n) out.push_back(kelp::worldBoundingBox(*n));
        }
        return out;
    };
    for (const testsupport::WindowShape& shape : testsupport::kWindowShapes) {
        // SetUp already starts at 16:9, so this window would not change its shape.
        if (std::string(shape.name) == "16:9") continue;
        SCOPED_TRACE(shape.name);
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        StartLayer* title = showTitle();
        ASSERT_NE(title, nullptr);
        // A second frame makes this title as old as the resized one, which gets one frame in
        // showTitle and one after the resize.
        frame();
        const std::vector<kelp::Rect> fresh = boxes(title);

        // Starts over with a reset director and reloaded content, back at 1280x720. The old title
        // pointer is dead from here and is set again below.
        TearDown();
        SetUp();
        title = showTitle(); // at 16:9
        ASSERT_NE(title, nullptr);
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        frame();
        const std::vector<kelp::Rect> resized = boxes(title);
        // Guards the indexing below in case a node was missing in only one of the runs.
        ASSERT_EQ(fresh.size(), resized.size());
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_NEAR(resized[i].getMinX(), fresh[i].getMinX(), 0.5f) << i;
            EXPECT_NEAR(resized[i].getMinY(), fresh[i].getMinY(), 0.5f)
                << i << ": " << describe(fresh[i]) << " from the start, " << describe(resized[i]) << " resized";
            EXPECT_NEAR(resized[i].size.height, fresh[i].size.height, 0.5f) << i;
        }
        // Leaves a complete setup behind, for the next shape or for the TearDown the test
        // framework runs at the end.
        TearDown();
        SetUp();
    }
}

// For a person to look at: build/shots/title-resize/.
TEST_F(LoadingScreenLayoutTest, TitleShotsAfterTheWindowChangedShape) {
    testsupport::ShotWindow shots("title-resize");
    if (!shots.open("title shots", 1280, 720)) GTEST_SKIP() << "no GL window";
    ASSERT_NE(showTitle(), nullptr);
    struct Size {
        const char* name;
        int w, h;
    };
    for (const Size& s : {Size{"16x9-to-4x3", 1024, 768}, Size{"to-21x9", 1680, 720}, Size{"to-tall", 720, 1280}}) {
        // One title goes through all the sizes in turn, so the second shot goes from 1024x768 to
        // 1680x720, not from the size the window opened with.
        shots.view()->setWindowSize(s.w, s.h);
        // Fails only when the PNG can't be written; the picture itself isn't checked.
        EXPECT_TRUE(shots.shoot(s.name, [this] { frame(); })) << s.name;
    }
}

} // namespace
} // namespace titletest
