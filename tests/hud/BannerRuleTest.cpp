// The banner rule and the value labels in the real battle layer: the boss
// announcement cuts a tip, a tip does not show over the announcement or the
// stage change's caption, and the value labels of a shoal caught at once
// neither cover each other nor the panels.
#include "support/HudTestSupport.h"
#include "support/LayoutCheck.h"

#include "battle/objects/Coin.h"
#include "kelp/scene/NodeBounds.h"

namespace hudtest {
namespace {

class BannerRuleTest : public HudTest {};

TEST_F(BannerRuleTest, OneBannerAtATimeInTheBattle) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    layer_->ShowTip(1, 3.0f);
    ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    layer_->ShowBossCome();
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr) << "the announcement cuts the tip";
    ASSERT_NE(layer_->getChildByTag(GameLayer::TAG_BOSS_COME), nullptr);
    layer_->ShowTip(2, 6.0f);
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr) << "no tip over the announcement";
    layer_->ShowHuaFei(); // waits for the announcement
    EXPECT_EQ(fields().flow.creditNotice, nullptr);
    run(2.05f);
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_BOSS_COME), nullptr);
    EXPECT_NE(fields().flow.creditNotice, nullptr) << "then the credit notice";
    run(1.6f);
    EXPECT_EQ(fields().flow.creditNotice, nullptr);

    // The stage change: the tip of the catch that ends the stage shows first,
    // and none shows once the wave's caption is up.
    layer_->ChangeStage(1, 2);
    layer_->ShowTip(2, 6.0f);
    EXPECT_NE(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    run(1.1f);
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr);
    layer_->ShowTip(2, 6.0f);
    EXPECT_EQ(layer_->getChildByTag(GameLayer::TAG_TIP), nullptr) << "no tip over the caption";
}

TEST_F(BannerRuleTest, ValueLabelsKeepApartAndOffThePanels) {
    pastTutorial();
    CannonData::getInstance()->AddViceCannonLevel(1, 1);
    setCoins(500.0f, 12);
    ASSERT_NE(quietBattle(), nullptr);
    // A shoal caught in one frame in the middle, and fish caught under the panels.
    std::vector<kelp::Vec2> at;
    for (int i = 0; i < 9; ++i) at.emplace_back(400.0f + (i % 3) * 12.0f, 250.0f + (i / 3) * 10.0f);
    const kelp::Rect mainBox = kelp::visibleSubtreeBox(*mainPanel());
    at.emplace_back(mainBox.getMidX() - 60.0f, mainBox.getMidY());
    at.emplace_back(40.0f, kelp::visibleSubtreeBox(*vicePanel()).getMidY());
    for (const kelp::Vec2& p : at) {
        Fish* fish = placeFish(1, p);
        ASSERT_NE(fish, nullptr);
        layer_->payoutFish(fish);
    }
    std::vector<kelp::Rect> shown;
    for (Coin* c : fields().coins)
        if (c->getValueLabel() && c->getValueLabel()->isVisible())
            shown.push_back(kelp::worldBoundingBox(*c->getValueLabel()));
    EXPECT_GE(shown.size(), 6u) << "most labels find a place";
    const std::vector<kelp::Rect> panels = {mainBox, kelp::visibleSubtreeBox(*vicePanel())};
    // Half-way through the rise too: they rise together.
    for (int step = 0; step < 2; ++step) {
        for (size_t i = 0; i < shown.size(); ++i) {
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(testsupport::overlap(shown[i], shown[j]))
                    << testsupport::describe(shown[i]) << " and " << testsupport::describe(shown[j]);
            for (const kelp::Rect& p : panels)
                EXPECT_FALSE(testsupport::overlap(shown[i], p)) << testsupport::describe(shown[i]) << " on a panel";
        }
        run(0.4f);
        shown.clear();
        for (Coin* c : fields().coins)
            if (c->getValueLabel() && c->getValueLabel()->isVisibleInTree())
                shown.push_back(kelp::worldBoundingBox(*c->getValueLabel()));
    }
}

} // namespace
} // namespace hudtest
