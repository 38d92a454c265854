// The tutorial layer: where the hand points, which touches reach the game,
// the current-guide pointer and in-guiding flag, the atlas's lifetime and the
// placement in design coordinates at several window shapes.
#include "GuideTestSupport.h"

#include "support/FakeBattleUi.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/scene/ClippingNode.h"
#include "kelp/scene/Sprite.h"
#include "kelp/ui/Menu.h"

namespace {

using guidetest::GuideTest;

// Shows tutorial layers under tag 1 and checks them by tapping, with a touch counter placed
// beneath, and by reading the static state that GuideLayer keeps about the current guide.
class GuideLayerTest : public GuideTest {
protected:
    void TearDown() override {
        // A guide a test left open must not leak into the next one.
        GuideLayer::hide();
        GuideTest::TearDown();
    }

    // The order differs from create(): design comes after ok and key here, so show(true, spot,
    // false, 0, true) asks for design coordinates, not for an OK button.
    GuideLayer* show(bool modal, const kelp::Rect& focus, bool ok = false, int key = 0, bool design = false,
                     const std::string& text = "Tap here") {
        GuideLayer* g = GuideLayer::create(modal, focus, text, design, ok, key);
        if (g) scene_->addChild(g, 0, 1);
        frame();
        return g;
    }
    // Finds only a layer that is a direct child of the scene with tag 1. A guide placed under
    // another node does not count.
    bool open() const { return scene_->getChildByTag(1) != nullptr; }
};

TEST_F(GuideLayerTest, HandTurnsTowardsTheQuarterOfTheSpotlight) {
    struct Case {
        kelp::Vec2 spot;
        float rotation;
    };
    // In a 960 x 540 window the centre is (480, 270). Only x above 480 counts as right, while y of
    // 270 already counts as upper.
    const Case cases[] = {
        {{700, 100}, 180.0f}, // lower right
        {{700, 400}, 90.0f},  // upper right
        {{200, 400}, -90.0f}, // upper left
        {{200, 100}, 0.0f},   // lower left
        {{480, 270}, -90.0f}, // the centre counts as left and upper
        {{700, 270}, 90.0f},  {{480, 100}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spot.x << "," << c.spot.y);
        // The rule is checked alone first and then through a real layer, so a failure shows
        // whether the rule or its use is wrong.
        EXPECT_EQ(GuideLayer::handRotation(c.spot, kelp::Size(960, 540)), c.rotation);
        // A focus rectangle's origin is the centre of the spotlight, not its corner, which is why
        // the hand must stand exactly at c.spot.
        GuideLayer* g = show(true, kelp::Rect(c.spot.x, c.spot.y, 60, 60));
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->getHand(), nullptr);
        EXPECT_EQ(g->getHand()->getRotation(), c.rotation);
        EXPECT_EQ(g->getHand()->getPosition(), c.spot);
        g->close();
    }
}

TEST_F(GuideLayerTest, HandNearTheTopOrBottomEdgeTurnsBackOnScreen) {
    // The hand hangs from its fingertip; 96 x 84 as generated.
    struct Case {
        kelp::Vec2 spot;
        float rotation;
    };
    // A quarter turn makes the hand's 96 side vertical. At (200, 440) there are 100 units above,
    // so it still points up; at (200, 480) only 60 are left and it turns down. Unturned it needs
    // 84 below, more than the 40 at (200, 40).
    const Case cases[] = {
        {{200, 480}, 0.0f},                        // upper left, 60 below the top: down, not up
        {{700, 480}, 90.0f},                       // upper right: already down
        {{700, 60}, 180.0f},                       // lower right: already up
        {{200, 40}, -90.0f},                       // lower left, 40 above the bottom: up, not down
        {{700, 500}, 90.0f}, {{200, 440}, -90.0f}, // room for the hand: the quarter's rule
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spot.x << "," << c.spot.y);
        GuideLayer* g = show(true, kelp::Rect(c.spot.x, c.spot.y, 60, 60));
        ASSERT_NE(g, nullptr);
        ASSERT_NE(g->getHand(), nullptr);
        EXPECT_EQ(g->getHand()->getContentSize(), kelp::Size(96, 84));
        EXPECT_EQ(g->getHand()->getRotation(), c.rotation);
        // The whole hand is on screen.
        const kelp::Rect box = g->getHand()->getBoundingBox();
        // The small tolerance absorbs float error from rotating the box.
        EXPECT_GE(box.getMinY(), -0.01f);
        EXPECT_LE(box.getMaxY(), 540.01f);
        g->close();
    }
}

TEST_F(GuideLayerTest, TouchesPassOnlyWhereTheStepAllows) {
    // One tap per row: reachesGame is how many touches arrive beneath the layer, staysOpen whether
    // the layer is still there a frame later.
    struct Case {
        const char* name;
        bool modal;
        kelp::Rect focus;
        bool ok;
        int key;
        kelp::Vec2 touch;
        int reachesGame;
        bool staysOpen;
    };
    const kelp::Rect spot(300, 200, 150, 150); // the shoot step: x 225..375, y 125..275
    // The two edge rows fix the border: 300 + 75 = 375 still belongs to the box, 376 does not.
    const Case cases[] = {
        {"hint: the first touch closes it and is consumed", false, kelp::Rect(), false, 0, {700, 400}, 0, false},
        {"not modal: every touch reaches the game", false, spot, false, 0, {700, 400}, 1, true},
        {"modal: outside is blocked", true, spot, false, 0, {700, 400}, 0, true},
        {"modal: the box's edge is inside", true, spot, false, 0, {375, 275}, 1, true},
        {"modal: just outside the box", true, spot, false, 0, {376, 200}, 0, true},
        {"modal: inside reaches the control, the control closes it", true, spot, false, 0, {300, 200}, 1, true},
        {"key 10002: inside closes at once", true, spot, false, 10002, {300, 200}, 1, false},
        {"key 10000: inside closes at once", true, spot, false, 10000, {300, 200}, 1, false},
        {"key 102: inside closes at once", true, spot, false, 102, {300, 200}, 1, false},
        {"key 10002: outside stays blocked", true, spot, false, 10002, {700, 400}, 0, true},
        {"OK step: a touch beside the button is blocked", true, kelp::Rect(), true, 0, {100, 100}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto beneath = addBeneath();
        ASSERT_NE(show(c.modal, c.focus, c.ok, c.key), nullptr);
        tap(c.touch);
        frame();
        EXPECT_EQ(beneath->touches, c.reachesGame);
        EXPECT_EQ(open(), c.staysOpen);
        // Clears the rows that stay open. Where the touch already closed the layer, nothing is
        // current and this does nothing. The frame after it frees tag 1 for the next row.
        GuideLayer::hide();
        frame();
    }
}

TEST_F(GuideLayerTest, OkButtonTellsTheBattleAndClosesTheStep) {
    auto beneath = addBeneath();
    // A local, gone before TearDown runs, while the layer keeps its address for the OK press. The
    // step therefore has to be closed by the end of the test.
    testsupport::FakeBattleUi battle;
    GuideLayer* g = GuideLayer::create(true, kelp::Rect(), "Well done!", false, true, 0, &battle);
    ASSERT_NE(g, nullptr);
    scene_->addChild(g, 0, 1);
    frame();
    // On the button (anchor at its bottom centre, 227).
    tap(g->getBubbleNode()->convertToWorldSpace(kelp::Vec2(522, 250)));
    frame();
    EXPECT_FALSE(open());
    EXPECT_EQ(beneath->touches, 0);
    EXPECT_EQ(battle.calls, (std::vector<std::string>{"GuideEnd:0"}));
}

TEST_F(GuideLayerTest, CurrentGuideAndInGuidingFollowTheLayers) {
    EXPECT_FALSE(GuideLayer::isInGuiding());
    // circle.png stands for the whole atlas: its frame is in the cache only while some guide layer
    // exists.
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("circle.png"), nullptr);

    GuideLayer* first = show(false, kelp::Rect());
    // A separate parent lets the second guide disappear with its holder, without close() or hide()
    // being called on it.
    kelp::Node* holder = kelp::Node::create();
    scene_->addChild(holder);
    GuideLayer* second = GuideLayer::create(true, kelp::Rect(100, 100, 50, 50), "", false);
    holder->addChild(second);
    // The newest guide is current at once, before any frame has run.
    EXPECT_EQ(GuideLayer::getCurrent(), second);
    EXPECT_TRUE(GuideLayer::isInGuiding());
    EXPECT_NE(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("circle.png"), nullptr);

    // The current guide's parent goes: the pointer never outlives its layer.
    holder->removeFromParent();
    frame();
    // The pointer becomes null and does not fall back to the first guide, although that one is
    // still on screen.
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
    EXPECT_TRUE(GuideLayer::isInGuiding()); // the first still shows
    GuideLayer::hide();                     // nothing current: nothing closes
    EXPECT_TRUE(open());

    // hide() reaches only the current guide, so the first has to be closed through its own
    // pointer. As the last one, it takes the atlas with it.
    first->close();
    frame();
    EXPECT_FALSE(GuideLayer::isInGuiding());
    EXPECT_EQ(kelp::SpriteFrameCache::getInstance()->getSpriteFrameByName("circle.png"), nullptr);
}

TEST_F(GuideLayerTest, DesignCoordinatesFollowTheWindowTopAndTheDimmingCoversTheWindow) {
    struct Case {
        const char* name;
        float w, h;
    };
    const Case cases[] = {
        {"4:3", 1024, 768}, {"16:9", 1920, 1080}, {"20:9", 2400, 1080}, {"21:9", 2520, 1080}, {"tall", 1080, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setWindow(c.w, c.h);
        // The visible width stays 960 and the height follows the shape: 1024 x 768 gives 720, 2400
        // x 1080 gives 432.
        const float H = visible().height;
        auto beneath = addBeneath();
        GuideLayer* g = show(true, kelp::Rect(364, 450, 138, 65), false, 0, true);
        ASSERT_NE(g, nullptr);
        // Design coordinates keep their distance from the top edge. At 4:3 the content moves up by
        // 720 - 540 = 180, so the spotlight at 450 lands on 630, which is H - 90.
        EXPECT_EQ(g->getContentNode()->getPosition(), kelp::Vec2(0, H - 540));
        EXPECT_EQ(g->getSpotlightCentre(), kelp::Vec2(364, H - 90));
        tap(kelp::Vec2(364, H - 90));
        tap(kelp::Vec2(364, 450)); // where it would be without the offset
        // At 16:9 both taps hit the same point and pass. In the other shapes the second falls
        // outside the moved spotlight and is blocked.
        EXPECT_EQ(beneath->touches, H == 540 ? 2 : 1);

        // The dimming layer sits at the window's origin whatever the offset.
        kelp::ClippingNode* clip = nullptr;
        for (kelp::Node* n : g->getContentNode()->getChildren()) {
            if (auto* cn = dynamic_cast<kelp::ClippingNode*>(n)) clip = cn;
        }
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->isInverted());
        // Exactly one child is required, which also makes the front() below valid.
        ASSERT_EQ(clip->getChildren().size(), 1u);
        kelp::Node* dim = clip->getChildren().front();
        // Measured in the window, because the dimming hangs under the moved content node and has
        // to undo that offset: 180 down at 4:3.
        const kelp::Vec2 origin = dim->convertToWorldSpace(kelp::Vec2::ZERO);
        EXPECT_NEAR(origin.x, 0.0f, 1e-3f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-3f);
        EXPECT_EQ(dim->getContentSize(), visible());
        g->close();
        frame();
    }
}

TEST_F(GuideLayerTest, BubbleStaysInTheWindowAndOffTheSpotlight) {
    const kelp::Rect shoot(300, 200, 150, 150);
    const kelp::Rect leftEdge(14, 260, 44, 146);
    // offset is how far the bubble moves from its drawn place. clearance is a radius to keep free
    // round the spotlight's centre, 0 if left out.
    struct Case {
        const char* name;
        kelp::Rect spot;
        bool design;
        kelp::Size win;
        kelp::Vec2 offset;
        float clearance = 0;
    };
    // The sideways numbers share one drawn left edge, 319. The shoot box ends at 375, so the
    // bubble slides 56; the rings end at 364 + 118 = 482, so it slides 163. Vertically it is
    // centred: (1706 - 540) / 2 = 583, and (411.4 - 540) / 2 = -64.3.
    const Case cases[] = {
        {"16:9, the edge button: the layout as drawn", leftEdge, false, {960, 540}, {0, 0}},
        {"16:9, the shoot spotlight: slid clear of it", shoot, false, {960, 540}, {56, 0}},
        {"no spotlight", kelp::Rect(), false, {960, 540}, {0, 0}},
        {"tall: centred", leftEdge, false, {960, 1706}, {0, 583}},
        {"21:9: centred and clear", shoot, false, {960, 411.4f}, {56, -64.3f}},
        {"a screen's step follows its screen", leftEdge, true, {960, 1706}, {0, 0}},
        {"no room on the right: left as drawn", kelp::Rect(800, 300, 150, 150), false, {960, 540}, {0, 0}},
        // The rings reach 118 round the centre: a screen's step near the top
        // slides the bubble clear of them too.
        {"the rings: clear of them", kelp::Rect(364, 450, 138, 65), true, {960, 540}, {163, 0}, 118},
        {"the rings: no room on the right", kelp::Rect(480, 450, 138, 65), true, {960, 540}, {0, 0}, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A pure calculation: no layer is created and the window size is passed in, so no window
        // has to be set.
        const kelp::Vec2 at = GuideLayer::bubbleOffset(c.spot, c.design, c.win, c.clearance);
        EXPECT_NEAR(at.x, c.offset.x, 0.01f);
        EXPECT_NEAR(at.y, c.offset.y, 0.01f);
    }
}

TEST_F(GuideLayerTest, BubbleOnlyWithTextAndOkOnlyWhenAsked) {
    GuideLayer* plain = show(true, kelp::Rect(300, 200, 100, 100), false, 0, false, "");
    ASSERT_NE(plain, nullptr);
    int menus = 0, sprites = 0;
    for (kelp::Node* n : plain->getContentNode()->getChildren()) {
        // Each comparison adds 0 or 1, so the sums count the children of each type.
        menus += dynamic_cast<kelp::Menu*>(n) != nullptr;
        sprites += dynamic_cast<kelp::Sprite*>(n) != nullptr;
    }
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(sprites, 3); // two rings and the hand; no bubble, no mascot
    plain->close();

    GuideLayer* full = show(true, kelp::Rect(), true, 0, false, "Well done!");
    ASSERT_NE(full, nullptr);
    // Reset because the count now runs over the bubble's children: the OK menu belongs to the
    // bubble and moves with it.
    menus = 0;
    for (kelp::Node* n : full->getBubbleNode()->getChildren()) menus += dynamic_cast<kelp::Menu*>(n) != nullptr;
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(full->getHand(), nullptr); // no spotlight, no hand
}

} // namespace
