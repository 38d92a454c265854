// The screen rules without a battle: a fake battle of a given window size
// and panels of a given place, and the layout's answers in each window shape
// (the upgrade-screen button, the banners below the top HUD and the panels,
// the pieces that follow the top edge, what value labels keep clear of).
#include "battle/ScreenLayout.h"

#include "support/WindowShapes.h"

#include "kelp/base/Ref.h"
#include "kelp/scene/Node.h"

#include <gtest/gtest.h>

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

    const kelp::Size& getWinSize() const override { return window; }
    const kelp::Node* layoutMainPanel() const override { return mainPanel; }
    const kelp::Node* layoutVicePanel() const override { return vicePanel; }
    const kelp::Node* layoutUpgradeMenu() const override { return upgradeMenu; }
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

// The layout measures the panels again only when something they are worked
// out from changed; labels land where measuring for each would put them.
TEST(ScreenLayout, ValueLabelsLandAsIfTheHudWereMeasuredForEach) {
    kelp::RefPtr<kelp::Node> mainPanel = boxNode(kelp::Rect(0, 400, 250, 80));
    kelp::RefPtr<kelp::Node> button = boxNode(kelp::Rect(240, 20, 90, 40)); // reaching out of the panel
    mainPanel->addChild(button.get());
    kelp::RefPtr<kelp::Node> vicePanel = boxNode(kelp::Rect(0, 320, 250, 60));
    kelp::RefPtr<kelp::Node> menu = boxNode(kelp::Rect(0, 200, 50, 146));
    // The panels' layer, which a shake moves, and beside them the catch's coins.
    kelp::RefPtr<kelp::Node> hud(kelp::Node::create());
    hud->addChild(mainPanel.get());
    hud->addChild(vicePanel.get());
    FakeScreen battle;
    battle.mainPanel = mainPanel.get();
    battle.vicePanel = vicePanel.get();
    battle.upgradeMenu = menu.get();
    ScreenLayout layout(battle);
    // Measured for each label: a spacer of its own, fed the same labels.
    LabelSpacer spacer;
    auto placeMeasured = [&](kelp::Node* label) {
        const kelp::Rect box(label->getPosition(), label->getContentSize());
        const kelp::Vec2 mid(box.getMidX(), box.getMidY());
        const kelp::Rect bounds(0, 0, battle.window.width, battle.window.height);
        const auto at = spacer.place(mid, box.size, 40.0f, bounds, layout.hudKeepOut());
        if (!at) {
            label->setVisible(false);
            return;
        }
        label->setPosition(label->getPosition() + (*at - mid));
        spacer.track(label, 40.0f);
    };

    enum class Midway { Nothing, PanelMoves, ButtonGrows, ButtonHides, PanelHides, LayerShakes, CoinJoins };
    struct Step {
        bool mainShown, viceShown;
        float mainX;   // the main panel slides out to the left
        float height;  // the window's
        Midway midway; // what changes between two labels
    };
    const Step steps[] = {
        {true, true, 0, 540, Midway::Nothing},     {true, true, -120, 540, Midway::Nothing},
        {true, false, -240, 540, Midway::Nothing}, {false, true, -250, 540, Midway::Nothing},
        {true, true, 0, 720, Midway::Nothing},     {true, true, 0, 540, Midway::PanelMoves},
        {true, true, 0, 540, Midway::ButtonGrows}, {true, true, 0, 540, Midway::ButtonHides},
        {true, true, 0, 540, Midway::PanelHides},  {true, true, 0, 540, Midway::LayerShakes},
        {true, true, 0, 540, Midway::CoinJoins},   {true, true, 0, 411, Midway::Nothing},
    };
    // Labels born over the panels, their edges, the button, open water and under the bars.
    const kelp::Rect labels[] = {
        {100, 405, 60, 20}, {230, 430, 60, 20}, {260, 425, 60, 20}, {120, 330, 60, 20},
        {10, 250, 60, 20},  {600, 250, 60, 20}, {450, 500, 60, 20}, {300, 40, 60, 20},
        {105, 410, 60, 20}, {300, 440, 60, 20}, {260, 360, 40, 10},
    };
    std::vector<kelp::RefPtr<kelp::Node>> held;
    int moved = 0, hidden = 0;
    for (size_t s = 0; s < std::size(steps); ++s) {
        const Step& step = steps[s];
        mainPanel->setPosition(kelp::Vec2(step.mainX, 400));
        mainPanel->setVisible(step.mainShown);
        vicePanel->setVisible(step.viceShown);
        button->setContentSize(kelp::Size(90, 40));
        button->setVisible(true);
        hud->setPosition(kelp::Vec2(0, 0));
        battle.window = kelp::Size(960.0f, step.height);
        for (size_t i = 0; i < std::size(labels); ++i) {
            if (i == std::size(labels) / 2) {
                switch (step.midway) {
                case Midway::Nothing: break;
                case Midway::PanelMoves: mainPanel->setPositionY(300.0f); break;
                case Midway::ButtonGrows: button->setContentSize(kelp::Size(200, 80)); break;
                case Midway::ButtonHides: button->setVisible(false); break;
                case Midway::PanelHides: mainPanel->setVisible(false); break;
                case Midway::LayerShakes: hud->setPosition(kelp::Vec2(0, -50)); break;
                case Midway::CoinJoins: hud->addChild(boxNode(kelp::Rect(500, 300, 30, 30)).get()); break;
                }
            }
            kelp::RefPtr<kelp::Node> a = boxNode(labels[i]), b = boxNode(labels[i]);
            layout.placeValueLabel(a.get(), 40.0f);
            placeMeasured(b.get());
            ASSERT_EQ(a->isVisible(), b->isVisible()) << "step " << s << " label " << i;
            ASSERT_EQ(a->getPosition(), b->getPosition()) << "step " << s << " label " << i;
            moved += a->isVisible() && a->getPosition() != labels[i].origin;
            hidden += !a->isVisible();
            held.push_back(a);
            held.push_back(b);
        }
    }
    EXPECT_GT(moved, 10) << "the table makes labels move";
    EXPECT_GT(hidden, 0) << "and some find no place";
}
