// The battle on every window shape a desktop or a phone has, read from the
// scene graph: at 4:3, 16:9, 20:9, 21:9 and a tall 9:16 window, with the
// panels full (x10 and x100 shown, a vice cannon for sale), a tip or the
// boss fight up, every control the player taps lies inside the visible area
// and no two text labels' boxes overlap.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"
#include "support/WindowShapes.h"

#include "battle/objects/Boss13.h"
#include "ui/guide/AwardTakeNode.h"

#include "kelp/scene/Scale9Sprite.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace hudtest {
namespace {

using Shape = testsupport::WindowShape;
using testsupport::Boxed;
using testsupport::describe;
using testsupport::overlap;

class LayoutTest : public HudTest, public ::testing::WithParamInterface<Shape> {
protected:
    void expectTidy(const Shape& shape) {
        const kelp::Size visible = kelp::Director::getInstance()->getVisibleSize();
        const kelp::Rect screen(0, 0, visible.width, visible.height);
        // A control is reachable when its centre is on screen with most of
        // it: the padlocks of the vice cannon slots sit on the screen's edge
        // by design, their lower half below it.
        for (const Boxed& t : testsupport::tappableBoxes(layer_)) {
            const kelp::Vec2 centre(t.box.getMidX(), t.box.getMidY());
            EXPECT_TRUE(screen.containsPoint(centre)) << shape.name << ": " << t.what << " is off screen";
            const float shownW = std::min(t.box.getMaxX(), screen.getMaxX()) - std::max(t.box.getMinX(), 0.0f);
            const float shownH = std::min(t.box.getMaxY(), screen.getMaxY()) - std::max(t.box.getMinY(), 0.0f);
            const float area = t.box.size.width * t.box.size.height;
            EXPECT_GE(std::max(0.0f, shownW) * std::max(0.0f, shownH), 0.45f * area)
                << shape.name << ": " << t.what << " is cut";
        }
        // Banners stay below the top HUD: the stage plate, or the boss's countdown.
        float hudBottom = screen.getMaxY();
        if (kelp::Node* plate = fields().hud.stageLabelPlate; plate && plate->isVisibleInTree())
            hudBottom = std::min(hudBottom, kelp::worldBoundingBox(*plate).getMinY());
        if (AwardTakeNode* t = AwardTakeNode::getInstance(); t && t->getBackground()) {
            const kelp::Rect ticker = kelp::worldBoundingBox(*t->getBackground());
            if (kelp::Node* plate = fields().hud.stageLabelPlate; plate && plate->isVisibleInTree()) {
                EXPECT_FALSE(overlap(ticker, kelp::worldBoundingBox(*plate)))
                    << shape.name << ": the ticker on the stage";
            }
            hudBottom = std::min(hudBottom, ticker.getMinY());
        }
        if (auto* b = static_cast<Boss13*>(fields().boss); b && b->getCountdownLabel())
            hudBottom = std::min(hudBottom, kelp::worldBoundingBox(*b->getCountdownLabel()).getMinY());
        for (int tag : {GameLayer::TAG_TIP, GameLayer::TAG_BOSS_COME}) {
            kelp::Node* banner = layer_->getChildByTag(tag);
            if (!banner) continue;
            // The tip's board, not its turning light.
            kelp::Node* body =
                tag == GameLayer::TAG_TIP && banner->getChildrenCount() > 1 ? banner->getChildren().at(1) : banner;
            const kelp::Rect box = kelp::worldBoundingBox(*body);
            EXPECT_LE(box.getMaxY(), hudBottom + 0.5f) << shape.name << ": a banner covers the top HUD";
            for (kelp::Node* panel : {static_cast<kelp::Node*>(mainPanel()), static_cast<kelp::Node*>(vicePanel())})
                EXPECT_FALSE(overlap(box, kelp::visibleSubtreeBox(*panel)))
                    << shape.name << ": a banner covers a panel";
        }
        const std::vector<Boxed> all = testsupport::labelBoxes(layer_);
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(overlap(all[i].box, all[j].box))
                    << shape.name << ": " << all[i].what << " " << describe(all[i].box) << " overlaps " << all[j].what
                    << " " << describe(all[j].box);
    }
};

TEST_P(LayoutTest, PanelsAndATip) {
    const Shape& shape = GetParam();
    busyBattle(shape);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(vicePanel()->getInfo()) << "a vice cannon for sale";
    layer_->ShowTip(2, 6.0f);
    ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    expectTidy(shape);
}

TEST_P(LayoutTest, PanelsATipAndThePrizeTicker) {
    const Shape& shape = GetParam();
    busyBattle(shape);
    if (HasFatalFailure()) return;
    ASSERT_NE(AwardTakeNode::create(layer_), nullptr);
    layer_->ShowTip(2, 6.0f);
    ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    expectTidy(shape);
    AwardTakeNode::getInstance()->ShowEnd();
}

TEST_P(LayoutTest, TheBossFight) {
    const Shape& shape = GetParam();
    busyBattle(shape);
    if (HasFatalFailure()) return;
    layer_->ShowBossCome();
    layer_->createBoss(22, 51);
    ASSERT_NE(fields().boss, nullptr);
    run(0.5f);
    ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_BOSS_COME), nullptr);
    expectTidy(shape);
}

INSTANTIATE_TEST_SUITE_P(WindowShapes, LayoutTest, ::testing::ValuesIn(testsupport::kWindowShapes),
                         [](const auto& info) { return testsupport::shapeTestName(info.param); });

} // namespace
} // namespace hudtest
