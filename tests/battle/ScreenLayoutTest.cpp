// The screen rules without a battle: a fake battle of a given window size
// and panels of a given place, and the layout's answers in each window shape
// (the upgrade-screen button, the banners below the top HUD and the panels,
// the pieces that follow the top edge, what value labels keep clear of).
#include "battle/ScreenLayout.h"

#include "support/WindowShapes.h"

#include "kelp/base/Ref.h"
#include "kelp/scene/Node.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

/// The visible design size of a window: 960 wide, the height by its shape.
kelp::Size designSize(float windowWidth, float windowHeight) {
    return kelp::Size(960.0f, 960.0f * windowHeight / windowWidth);
}

struct FakeScreen : ScreenLayout::Battle {
    kelp::Size window{960.0f, 540.0f};
    kelp::Node* mainPanel = nullptr;
    kelp::Node* vicePanel = nullptr;
    kelp::Node* upgradeMenu = nullptr;
    std::uint64_t frame = kNoFrame;

    const kelp::Size& getWinSize() const override { return window; }
    const kelp::Node* layoutMainPanel() const override { return mainPanel; }
    const kelp::Node* layoutVicePanel() const override { return vicePanel; }
    const kelp::Node* layoutUpgradeMenu() const override { return upgradeMenu; }
    std::uint64_t layoutFrame() const override { return frame; }
};

/// A node whose box is `r` (its anchor at the lower left).
kelp::RefPtr<kelp::Node> boxNode(const kelp::Rect& r) {
    kelp::RefPtr<kelp::Node> n(kelp::Node::create());
    n->setAnchorPoint(kelp::Vec2(0, 0));
    n->setPosition(r.origin);
    n->setContentSize(r.size);
    return n;
}

} // namespace

TEST(ScreenLayout, PlacesByTheTopEdgeAndTheLeftMiddleInEveryWindowShape) {
    struct Case {
        const char* shape;
        float mainPanelY;    ///< H - 104
        float upgradeY;      ///< the left edge's middle, or just below the vice panel
        float bossNoticeY;   ///< a 70-high notice wanted at 3/4 of the height
        const char* because; ///< which rule placed the button
    };
    // The shapes of WindowShapes.h, in its order.
    const Case cases[] = {
        {"4:3", 616.0f, 350.0f, 540.0f, "middle"},
        {"16:9", 436.0f, 260.0f, 388.0f, "middle"},
        {"20:9", 328.0f, 167.0f, 280.0f, "under the vice panel"},
        {"21:9", 307.43f, 146.43f, 259.43f, "under the vice panel"},
        {"tall 9:16", 1602.67f, 843.33f, 1280.0f, "middle"},
    };
    ASSERT_EQ(std::size(cases), std::size(testsupport::kWindowShapes));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const testsupport::WindowShape& shape = testsupport::kWindowShapes[i];
        const Case& c = cases[i];
        ASSERT_STREQ(shape.name, c.shape);
        SCOPED_TRACE(c.shape);
        FakeScreen battle;
        battle.window = designSize(shape.width, shape.height);
        ScreenLayout layout(battle);
        const float H = battle.window.height;

        EXPECT_NEAR(layout.fromTop(ScreenLayout::kMainPanelY), c.mainPanelY, 0.01f);
        EXPECT_NEAR(layout.fromTop(540.0f), H, 0.01f) << "the design's top is the visible top";

        const kelp::Vec2 button = layout.upgradeButtonPosition();
        EXPECT_FLOAT_EQ(button.x, 26.0f);
        EXPECT_NEAR(button.y, c.upgradeY, 0.01f) << c.because;
        // Its top (146 high) stays clear of the vice panel's lowest part.
        EXPECT_LE(button.y + 73.0f, layout.fromTop(ScreenLayout::kVicePanelY) - 14.0f + 0.01f);

        // No panels: the notice is only kept below the stage plate (H - 111).
        const float y = layout.bannerY(0.75f * H, 35.0f, 100.0f);
        EXPECT_NEAR(y, c.bossNoticeY, 0.01f);
        EXPECT_LE(y + 35.0f, H - 111.0f);
    }
}

TEST(ScreenLayout, ABannerKeepsBelowAPanelReachingOverItAndAboveTheBottomBar) {
    FakeScreen battle;
    ScreenLayout layout(battle);
    // A panel from x 0 to 300 whose bottom is at 350.
    kelp::RefPtr<kelp::Node> panel = boxNode(kelp::Rect(0, 350, 300, 100));
    battle.mainPanel = panel.get();

    // A narrow banner in the middle does not reach under the panel: the stage plate rules.
    EXPECT_FLOAT_EQ(layout.bannerY(405.0f, 35.0f, 100.0f), 540.0f - 111.0f - 6.0f - 35.0f);
    // A wide one (x 130 to 830) does: below the panel with the gap.
    EXPECT_FLOAT_EQ(layout.bannerY(405.0f, 35.0f, 350.0f), 350.0f - 6.0f - 35.0f);
    // A hidden panel counts for nothing.
    panel->setVisible(false);
    EXPECT_FLOAT_EQ(layout.bannerY(405.0f, 35.0f, 350.0f), 540.0f - 111.0f - 6.0f - 35.0f);
    // Wanted lower than any limit: it stays where it belongs.
    EXPECT_FLOAT_EQ(layout.bannerY(200.0f, 35.0f, 350.0f), 200.0f);

    // A window too short for the HUD and the banner: it stays on the bottom bar.
    battle.window = kelp::Size(960.0f, 200.0f);
    EXPECT_FLOAT_EQ(layout.bannerY(150.0f, 35.0f, 100.0f), ScreenLayout::kBottomBarTop + 35.0f);
}

TEST(ScreenLayout, PiecesFollowingTheTopMoveWithItAndAreHeld) {
    FakeScreen battle;
    ScreenLayout layout(battle);
    kelp::RefPtr<kelp::Node> plate(kelp::Node::create());
    plate->setPosition(480.0f, 450.0f);
    const unsigned before = plate->getReferenceCount();
    EXPECT_EQ(layout.followTop(plate.get()), plate.get());
    EXPECT_EQ(layout.followTop(nullptr), nullptr);
    EXPECT_EQ(plate->getReferenceCount(), before + 1) << "a piece leaving its parent must not dangle";
    kelp::RefPtr<kelp::Node> other(kelp::Node::create());
    other->setPosition(10.0f, 20.0f);

    layout.followTopEdge(180.0f); // 16:9 to 4:3
    EXPECT_FLOAT_EQ(plate->getPositionY(), 630.0f);
    EXPECT_FLOAT_EQ(plate->getPositionX(), 480.0f);
    layout.followTopEdge(-219.0f);
    EXPECT_FLOAT_EQ(plate->getPositionY(), 411.0f);
    EXPECT_FLOAT_EQ(other->getPositionY(), 20.0f) << "only pieces registered move";
}

TEST(ScreenLayout, ValueLabelsKeepOffTheVisiblePanelsTheButtonAndTheBars) {
    FakeScreen battle;
    ScreenLayout layout(battle);
    kelp::RefPtr<kelp::Node> panel = boxNode(kelp::Rect(0, 400, 250, 80));
    kelp::RefPtr<kelp::Node> hiddenPanel = boxNode(kelp::Rect(0, 300, 250, 60));
    hiddenPanel->setVisible(false);
    kelp::RefPtr<kelp::Node> menu = boxNode(kelp::Rect(0, 200, 50, 146));
    battle.mainPanel = panel.get();
    battle.vicePanel = hiddenPanel.get();
    battle.upgradeMenu = menu.get();

    const std::vector<kelp::Rect> out = layout.hudKeepOut();
    ASSERT_EQ(out.size(), 4u) << "the visible panel, the button, the top and the bottom bar";
    EXPECT_EQ(out[0].origin.y, 400.0f);
    EXPECT_EQ(out[1].size.height, 146.0f);
    EXPECT_EQ(out[2].origin.y, 540.0f - 60.0f);
    EXPECT_EQ(out[2].size.width, 960.0f);
    EXPECT_EQ(out[3].size.height, ScreenLayout::kBottomBarTop);

    // A label born over the panel's lower edge moves off it; one in open
    // water stays; one deep under the top bar finds no place near and hides.
    kelp::RefPtr<kelp::Node> onPanel = boxNode(kelp::Rect(100, 405, 60, 20));
    layout.placeValueLabel(onPanel.get(), 40.0f);
    ASSERT_TRUE(onPanel->isVisible());
    const kelp::Rect moved(onPanel->getPosition(), onPanel->getContentSize());
    EXPECT_FALSE(moved.intersectsRect(out[0])) << moved.origin.x << "," << moved.origin.y;
    kelp::RefPtr<kelp::Node> open = boxNode(kelp::Rect(600, 250, 60, 20));
    layout.placeValueLabel(open.get(), 40.0f);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->getPosition(), kelp::Vec2(600, 250));
    kelp::RefPtr<kelp::Node> underBar = boxNode(kelp::Rect(450, 500, 60, 20));
    layout.placeValueLabel(underBar.get(), 40.0f);
    EXPECT_FALSE(underBar->isVisible());
}

TEST(ScreenLayout, ValueLabelsOfOneFrameSeeTheHudAsEveryLabelMeasuringItWould) {
    // The same panels for a battle counting frames and one measuring the HUD
    // for every label: each frame's labels land in the same places.
    kelp::RefPtr<kelp::Node> mainPanel = boxNode(kelp::Rect(0, 400, 250, 80));
    kelp::RefPtr<kelp::Node> button = boxNode(kelp::Rect(20, 10, 90, 40)); // reaching out of the panel
    button->setPosition(kelp::Vec2(240, 20));
    mainPanel->addChild(button.get());
    kelp::RefPtr<kelp::Node> vicePanel = boxNode(kelp::Rect(0, 320, 250, 60));
    kelp::RefPtr<kelp::Node> menu = boxNode(kelp::Rect(0, 200, 50, 146));
    FakeScreen counted, measured;
    for (FakeScreen* b : {&counted, &measured}) {
        b->mainPanel = mainPanel.get();
        b->vicePanel = vicePanel.get();
        b->upgradeMenu = menu.get();
    }
    counted.frame = 1;
    ScreenLayout once(counted), everyLabel(measured);

    struct Frame {
        bool mainShown, viceShown;
        float mainX;  // the main panel slides out to the left
        float height; // the window's
        bool resizedMidFrame;
    };
    const Frame frames[] = {
        {true, true, 0, 540, false},     {true, true, -120, 540, false}, {true, false, -240, 540, false},
        {false, true, -250, 540, false}, {true, true, 0, 720, false},    {true, true, 0, 540, true},
        {true, true, 0, 411, false},
    };
    // Labels born over the panels, their edges, the button, open water and under the bars.
    const kelp::Rect labels[] = {
        {100, 405, 60, 20}, {230, 430, 60, 20}, {260, 425, 60, 20}, {120, 330, 60, 20}, {10, 250, 60, 20},
        {600, 250, 60, 20}, {450, 500, 60, 20}, {300, 40, 60, 20},  {105, 410, 60, 20}, {600, 255, 60, 20},
    };
    std::vector<kelp::RefPtr<kelp::Node>> held;
    int moved = 0, hidden = 0;
    for (const Frame& f : frames) {
        ++counted.frame;
        mainPanel->setVisible(f.mainShown);
        vicePanel->setVisible(f.viceShown);
        mainPanel->setPositionX(f.mainX);
        for (FakeScreen* b : {&counted, &measured}) b->window = kelp::Size(960.0f, f.height);
        for (size_t i = 0; i < std::size(labels); ++i) {
            if (f.resizedMidFrame && i == std::size(labels) / 2) {
                // The top edge moves inside the frame (the battle following a
                // new window): the panel moves with it.
                mainPanel->setPositionY(mainPanel->getPositionY() - 100.0f);
                once.followTopEdge(-100.0f);
                everyLabel.followTopEdge(-100.0f);
            }
            kelp::RefPtr<kelp::Node> a = boxNode(labels[i]), b = boxNode(labels[i]);
            once.placeValueLabel(a.get(), 40.0f);
            everyLabel.placeValueLabel(b.get(), 40.0f);
            ASSERT_EQ(a->isVisible(), b->isVisible()) << "frame " << counted.frame << " label " << i;
            ASSERT_EQ(a->getPosition(), b->getPosition()) << "frame " << counted.frame << " label " << i;
            moved += a->isVisible() && a->getPosition() != labels[i].origin;
            hidden += !a->isVisible();
            held.push_back(a);
            held.push_back(b);
        }
        if (f.resizedMidFrame) mainPanel->setPositionY(400.0f);
    }
    EXPECT_GT(moved, 10) << "the table makes labels move";
    EXPECT_GT(hidden, 0) << "and some find no place";
}
