// A press held on the water keeps the main cannon firing, through the same
// input path as the mouse: at a steady four shots a second while it is held,
// never once it is lifted, moved onto a control or covered by a pop-up, and
// never from a press that began on a control. The tutorial's first step
// still takes its shot only through the spotlight. With hold-to-fire
// switched off in the settings, a press fires once, however long it is held.
#include "support/HudTestSupport.h"

#include "ui/guide/GuideLayer.h"

namespace hudtest {
namespace {

class HeldPressTest : public HudTest {
protected:
    int shots() const { return GameLayer::runCounts().mainShots; }
    size_t bullets() const { return fields().bullets.size(); }
    kelp::Vec2 centreOf(const kelp::Node* node) const {
        const kelp::Size& s = node->getContentSize();
        return node->convertToWorldSpace(kelp::Vec2(s.width / 2, s.height / 2));
    }
};

TEST_F(HeldPressTest, AHeldPressFiresAtASteadyRateAndStopsAtRelease) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    const kelp::Vec2 water(640, 320);
    input_.touchDown(water);
    frame();
    EXPECT_EQ(shots(), 1) << "the press itself fires at once";
    run(2.0f);
    // One shot a quarter second: no faster than quick tapping.
    EXPECT_GE(shots(), 8);
    EXPECT_LE(shots(), 9);
    const float angle = layer_->GetCannonByPos(water, layer_->getMainCannon());
    EXPECT_FLOAT_EQ(layer_->getMainCannon()->getSprite()->getRotation(), angle);

    // The finger moves on the water: the cannon follows it.
    const kelp::Vec2 moved(300, 380);
    input_.touchMove(moved);
    run(0.5f);
    EXPECT_FLOAT_EQ(layer_->getMainCannon()->getSprite()->getRotation(),
                    layer_->GetCannonByPos(moved, layer_->getMainCannon()));

    input_.touchUp(moved);
    frame();
    const int atRelease = shots();
    run(2.0f);
    EXPECT_EQ(shots(), atRelease) << "a lifted press fires no more";
    EXPECT_FALSE(layer_->isPressHeld());
}

TEST_F(HeldPressTest, WithHoldToFireOffAHeldPressFiresOnce) {
    pastTutorial();
    Config::setHoldToFire(false);
    ASSERT_NE(quietBattle(), nullptr);
    const kelp::Vec2 water(640, 320);
    input_.touchDown(water);
    frame();
    EXPECT_EQ(shots(), 1) << "the press fires at once";
    run(2.0f);
    EXPECT_EQ(shots(), 1) << "and only once";
    EXPECT_FALSE(layer_->isPressHeld());
    // Moving the finger neither fires nor aims again: the press had its shot.
    input_.touchMove(kelp::Vec2(300, 380));
    run(0.5f);
    EXPECT_EQ(shots(), 1);
    input_.touchUp(kelp::Vec2(300, 380));
    frame();
    // Each new press is a shot: taps still fire as fast as the player taps.
    for (int i = 0; i < 3; ++i) {
        input_.touchDown(water);
        run(0.3f);
        input_.touchUp(water);
        frame();
    }
    EXPECT_EQ(shots(), 4);

    // Switched on again, holding fires on.
    Config::setHoldToFire(true);
    input_.touchDown(water);
    run(1.0f);
    EXPECT_GE(shots(), 8);
    input_.touchUp(water);
    frame();
}

TEST_F(HeldPressTest, AHeldPressThatStartsOnAControlFiresNothing) {
    busyBattle(testsupport::WindowShape{"16:9", 960, 540});
    kelp::MenuItem* buy = mainPanel()->getUpgradeItem();
    ASSERT_TRUE(buy && buy->isEnabled() && buy->isVisibleInTree());
    const int before = shots();
    input_.touchDown(centreOf(buy));
    run(2.0f);
    EXPECT_EQ(shots(), before);
    EXPECT_EQ(bullets(), 0u);
    EXPECT_FALSE(layer_->isPressHeld());
    input_.touchCancel();
    frame();
    // Nor in the bottom strip of buttons.
    input_.touchDown(kelp::Vec2(480, 30));
    run(1.0f);
    EXPECT_EQ(shots(), before);
    input_.touchUp(kelp::Vec2(480, 30));
    frame();
}

TEST_F(HeldPressTest, APressMovedOntoAControlOrCoveredByAPopupLetsGo) {
    busyBattle(testsupport::WindowShape{"16:9", 960, 540});
    kelp::MenuItem* buy = mainPanel()->getUpgradeItem();
    ASSERT_NE(buy, nullptr);
    input_.touchDown(kelp::Vec2(640, 320));
    run(1.0f);
    EXPECT_TRUE(layer_->isPressHeld());
    input_.touchMove(centreOf(buy));
    frame();
    const int onControl = shots();
    run(1.0f);
    EXPECT_EQ(shots(), onControl);
    EXPECT_FALSE(layer_->isPressHeld());
    input_.touchCancel();
    frame();

    // The exit question opens over a held press: the press ends there.
    input_.touchDown(kelp::Vec2(640, 320));
    run(0.6f);
    input_.pressBack();
    frame();
    ASSERT_TRUE(layer_->isGiftDialogShown());
    const int covered = shots();
    run(1.0f);
    EXPECT_EQ(shots(), covered);
    input_.touchCancel();
    frame();
}

TEST_F(HeldPressTest, TheFirstStepTakesItsShotOnlyThroughTheSpotlight) {
    GameLayer::firstFrameDone() = false; // a new player's first process
    ASSERT_NE(quietBattle(), nullptr);
    run(3.1f);
    GuideLayer* step = GuideLayer::getCurrent();
    ASSERT_NE(step, nullptr);
    const kelp::Vec2 spot = step->getSpotlightCentre();

    // Held beside the spotlight: the step blocks it, however long.
    input_.touchDown(kelp::Vec2(760, 420));
    run(1.5f);
    EXPECT_EQ(shots(), 0);
    EXPECT_NE(GuideLayer::getCurrent(), nullptr);
    input_.touchUp(kelp::Vec2(760, 420));
    frame();

    // Held in it: the first shot ends the step, and the press fires on.
    input_.touchDown(spot);
    frame();
    EXPECT_EQ(shots(), 1);
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 1);
    run(1.0f);
    EXPECT_GE(shots(), 4);
    input_.touchUp(spot);
    frame();
}

} // namespace
} // namespace hudtest
