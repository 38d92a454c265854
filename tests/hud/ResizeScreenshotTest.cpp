// The battle drawn by the GL renderer after its window changed shape while
// playing (16:9 to 4:3, 21:9 and a tall window, and back), written as PNGs to
// build/shots/resize/ (DEEPSHOT_SHOTS_DIR overrides) for a person to look at.
// What the check reads: the counters stay at the top edge of the new window.
// Dialogs and tutorial steps open at 16:9 are drawn before and after the
// window takes each other shape; their buttons, bubble and spotlight stay in
// the window.
#include "support/HudTestSupport.h"

#include "support/LayoutCheck.h"
#include "support/ShotWindow.h"

#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"
#include "ui/guide/HuaFeiChargeLayer.h"
#include "ui/upgrade/UpgradeLayer.h"

#include "kelp/scene/NodeBounds.h"

#include <functional>

#include <SDL2/SDL.h>

namespace hudtest {
namespace resizeshots {

// Draws one live battle at several window sizes, saving a picture each time and then measuring
// where its nodes landed. Each test opens the shot window at 16:9, builds the battle, and resizes
// it without building it again, so what is checked is how nodes already on screen move. At least
// one frame runs between a resize and its readings. Limits come from the director's visible size,
// read again after each resize, because node boxes are in those units and not in window pixels.
struct Shape {
    const char* name;
    int w, h;
};
// Kept out of kShapes, so that each step from here to one of those shapes is a real change of
// size.
constexpr Shape kStart{"16x9", 1280, 720};
// The order matters to the dialog test, which goes from one shape straight to the next: 16:9, 4:3,
// 21:9, tall.
constexpr Shape kShapes[] = {{"4x3", 1024, 768}, {"21x9", 1680, 720}, {"tall", 720, 1280}};

class ResizeScreenshotTest : public HudTest {
protected:
    testsupport::ShotWindow shots_{"resize"};
};

TEST_F(ResizeScreenshotTest, TheBattleAfterTheWindowChangedShape) {
    if (!ready_) GTEST_SKIP() << "no content";
    // Both skips come before the battle is built, so a machine without content or a GL window
    // reports a skip and not a failure.
    if (!shots_.open("resize shots", kStart.w, kStart.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    CannonData::getInstance()->AddViceCannonLevel(8, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    frame();
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        // Each shape is entered from 16:9 and left back to it. For 4x3 this sets 1024x768, then
        // 1280x720, and writes "16x9-to-4x3" and "4x3-to-16x9".
        for (const Shape& to : {s, kStart}) {
            shots_.view()->setWindowSize(to.w, to.h);
            frame();
            // The names are compared as pointers. That works because `to` is a copy of s or kStart
            // and carries the same pointer.
            const std::string name = std::string(to.name == kStart.name ? s.name : kStart.name) + "-to-" + to.name;
            EXPECT_TRUE(shots_.shoot(name, [this] { frame(); })) << name;
            const float top = kelp::Director::getInstance()->getVisibleSize().height;
            const kelp::Rect coins = kelp::worldBoundingBox(*fields().hud.coinLabel);
            // The two limits together pin the counter to the edge. With a visible height of 720
            // its top may reach 720 and its bottom must stay above 680, so a label left at the
            // height of a lower window fails the second check.
            EXPECT_LE(coins.getMaxY(), top) << name << ": the coin counter is above the window";
            EXPECT_GT(coins.getMinY(), top - 40.0f) << name << ": the coin counter left the top edge";
        }
    }
}

TEST_F(ResizeScreenshotTest, DialogsAndStepsBeforeAndAfterTheWindowChangedShape) {
    if (!ready_) GTEST_SKIP() << "no content";
    if (!shots_.open("resize shots", kStart.w, kStart.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    frame();
    // One thing to open over the battle. `open` returns the node to measure, or null when it could
    // not be made; `close` undoes all that `open` did, so the next row starts from the plain
    // battle.
    struct Popup {
        const char* name;
        std::function<kelp::Node*()> open;
        std::function<void()> close;
    };
    const Popup popups[] = {
        {"gift-dialog",
         [this]() -> kelp::Node* {
             FreeGiftLayer* d = FreeGiftLayer::create(12, "You got 1.5K coins!", false, 0.0f, layer_);
             // The dialog goes on the scene under its tag, and closePopup() is given that same
             // tag; the two must stay in step.
             if (d) scene_->addChild(d, 0, GameLayer::TAG_GIFT_DIALOG);
             return d;
         },
         [this] { closePopup(GameLayer::TAG_GIFT_DIALOG); }},
        {"offline-award",
         [this]() -> kelp::Node* {
             FreeGiftLayer* d = FreeGiftLayer::create(FreeGiftLayer::kOfflineAward, "away 10 s\nYou get 4 coins!",
                                                      false, 0.0f, layer_);
             if (d) scene_->addChild(d, 0, GameLayer::TAG_OFFLINE_AWARD);
             return d;
         },
         [this] { closePopup(GameLayer::TAG_OFFLINE_AWARD); }},
        {"phone-credit",
         [this]() -> kelp::Node* {
             HuaFeiChargeLayer* d = HuaFeiChargeLayer::create();
             if (d) scene_->addChild(d, 10, GameLayer::TAG_CHARGE);
             return d;
         },
         [this] { closePopup(GameLayer::TAG_CHARGE); }},
        {"upgrade-button-step",
         [this]() -> kelp::Node* {
             layer_->ShowRightLeftBtn();
             // The step's layer is fetched with getCurrent() afterwards, and that is the node the
             // loop measures.
             layer_->openGuide(true, layer_->leftEdgeSpotlight(), 267);
             return GuideLayer::getCurrent();
         },
         [] { GuideLayer::hide(); }},
        {"screen-step",
         [this]() -> kelp::Node* {
             // The guide id has to be set before the screen opens, because the screen's first
             // frame decides on the step.
             GameData::sharedGameData()->SetGuideId(2);
             layer_->ShowUpgradeLayer(nullptr);
             frame(); // the screen raises its step on its first frame
             return GuideLayer::getCurrent();
         },
         [this] {
             // The step goes before the screen it points at, and pastTutorial() then moves the
             // guide id on from the 2 set by `open`.
             GuideLayer::hide();
             closePopup(GameLayer::TAG_UPGRADE);
             pastTutorial();
         }},
    };
    for (const Popup& p : popups) {
        SCOPED_TRACE(p.name);
        // The previous row left the window tall, so it returns to 16:9 before the next popup is
        // created.
        shots_.view()->setWindowSize(kStart.w, kStart.h);
        frame();
        kelp::Node* popup = p.open();
        ASSERT_NE(popup, nullptr);
        frame();
        EXPECT_TRUE(shots_.shoot(std::string(p.name) + "-before-" + kStart.name, [this] { frame(); }));
        // The same popup stays open through all three shapes, so an error left by one resize can
        // show up in the next.
        for (const Shape& s : kShapes) {
            shots_.view()->setWindowSize(s.w, s.h);
            frame();
            const std::string name = std::string(p.name) + "-after-" + s.name;
            EXPECT_TRUE(shots_.shoot(name, [this] { frame(); })) << name;
            const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
            const kelp::Rect window(0, 0, win.width, win.height);
            // Collects the boxes that must stay in the window: whatever can be tapped, plus the
            // bubble and spotlight when the popup is a guide step.
            std::vector<kelp::Rect> parts;
            for (const testsupport::Boxed& b : testsupport::tappableBoxes(popup)) parts.push_back(b.box);
            if (auto* g = dynamic_cast<GuideLayer*>(popup)) {
                if (g->getBubbleNode()) parts.push_back(kelp::visibleSubtreeBox(*g->getBubbleNode()));
                // A box of no size stands for the spotlight's centre. Only that point must be in
                // the window; the lit circle around it may reach past the edge.
                parts.push_back(kelp::Rect(g->getSpotlightCentre(), kelp::Size()));
            }
            // A gift's or the award's text reads inside the picture's frame.
            if (auto* d = dynamic_cast<FreeGiftLayer*>(popup); d && d->getTextPlate() && d->getPicture()) {
                const kelp::Rect plate = kelp::worldBoundingBox(*d->getTextPlate());
                const kelp::Rect picture = kelp::worldBoundingBox(*d->getPicture());
                // Two opposite corners are enough, since both boxes are upright rectangles.
                EXPECT_TRUE(picture.containsPoint(plate.origin) &&
                            picture.containsPoint(kelp::Vec2(plate.getMaxX(), plate.getMaxY())))
                    << name << ": the text " << testsupport::describe(plate) << " is outside the picture "
                    << testsupport::describe(picture);
            }
            // With no parts the loop below would pass without checking anything.
            EXPECT_FALSE(parts.empty()) << name;
            for (const kelp::Rect& r : parts) {
                // Half a unit is allowed for rounding: in a window 720 wide, a right edge at 720.4
                // passes and one at 720.6 fails.
                EXPECT_TRUE(r.getMinX() >= -0.5f && r.getMinY() >= -0.5f && r.getMaxX() <= window.getMaxX() + 0.5f &&
                            r.getMaxY() <= window.getMaxY() + 0.5f)
                    << name << ": " << testsupport::describe(r) << " is outside the window";
            }
        }
        p.close();
        frame();
    }
}

TEST_F(ResizeScreenshotTest, TheBossClockOnTheBattleAndOverTheScreenAfterTheWindowChangedShape) {
    if (!ready_) GTEST_SKIP() << "no content";
    if (!shots_.open("resize shots", kStart.w, kStart.h)) GTEST_SKIP() << "no GL window: " << SDL_GetError();
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    layer_->createBoss(22, 51);
    frame();
    // The cast is unchecked, so the boss created above must be a Boss13; change the two together.
    auto* boss = static_cast<Boss13*>(fields().boss);
    ASSERT_NE(boss, nullptr);
    // This one label is followed through both rounds, although its parent is the upgrade screen in
    // the second.
    kelp::Label* clock = boss->getCountdownLabel();
    ASSERT_NE(clock, nullptr);
    for (bool overScreen : {false, true}) {
        SCOPED_TRACE(overScreen ? "over the screen" : "on the battle");
        shots_.view()->setWindowSize(kStart.w, kStart.h);
        frame();
        if (overScreen) {
            layer_->ShowUpgradeLayer(nullptr);
            frame();
            frame();
        }
        for (const Shape& s : kShapes) {
            shots_.view()->setWindowSize(s.w, s.h);
            frame();
            // A second frame gives a clock that is moved only after the new layout time to arrive
            // before it is measured.
            frame();
            const std::string name = std::string("boss-clock-") + (overScreen ? "screen-" : "battle-") + s.name;
            EXPECT_TRUE(shots_.shoot(name, [this] { frame(); })) << name;
            const kelp::Size win = kelp::Director::getInstance()->getVisibleSize();
            const kelp::Rect box = kelp::worldBoundingBox(*clock);
            EXPECT_TRUE(box.getMinX() >= 0 && box.getMinY() >= 0 && box.getMaxX() <= win.width &&
                        box.getMaxY() <= win.height)
                << name << ": " << testsupport::describe(box);
            // Only the clock on the battle must be centred. Over the screen it may sit elsewhere,
            // as long as it covers no button or other label.
            if (!overScreen) {
                EXPECT_NEAR(box.getMidX(), win.width / 2, 0.5f) << name << ": the clock is off centre";
                continue;
            }
            UpgradeLayer* screen = UpgradeLayer::getInstance();
            ASSERT_NE(screen, nullptr);
            // Over the screen the clock must be the screen's own child, which is also why the
            // label loop below meets it.
            ASSERT_EQ(clock->getParent(), screen) << name;
            for (const testsupport::Boxed& b : testsupport::tappableBoxes(screen))
                EXPECT_FALSE(testsupport::overlap(box, b.box)) << name << ": over " << b.what;
            for (const testsupport::Boxed& b : testsupport::labelBoxes(screen)) {
                // The clock is among the screen's labels and would overlap itself.
                if (b.node == clock) continue;
                EXPECT_FALSE(testsupport::overlap(box, b.box)) << name << ": over " << b.what;
            }
        }
        if (overScreen) closePopup(GameLayer::TAG_UPGRADE);
        frame();
    }
}

} // namespace resizeshots
} // namespace hudtest
