// The one line of dialogs over the battle, through the same input path as
// the mouse and the keyboard: dialogs that come together open one after the
// other, each when the one before closes; an offer whose boss is gone never
// opens; a press that was down when a dialog opened does not act beneath it
// on its lift; Back over the tutorial's first step asks at once and the step
// comes back, answerable, after play-on.
#include "support/HudTestSupport.h"

#include "progress/BattleProgress.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"

#include "kelp/base/Clock.h"
#include "kelp/scene/NodeBounds.h"
#include "kelp/ui/Menu.h"

namespace hudtest {
namespace {

class DialogQueueTest : public HudTest {
protected:
    /// A returning player away five minutes with a vice cannon earning,
    /// before the battle's first frame (which offers the award).
    GameLayer* returningPlayer() {
        pastTutorial();
        CannonData::getInstance()->AddViceCannonLevel(1, 1);
        save().setIntegerForKey("Time", static_cast<int>(kelp::Clock::now()) - 300);
        GameLayer::firstFrameDone() = false;
        GameLayer::timeAwardPending() = true;
        if (!startBattle()) return nullptr;
        quietSea();
        return layer_;
    }
    FreeGiftLayer* award() const { return giftDialog(GameLayer::TAG_OFFLINE_AWARD); }
    FreeGiftLayer* gift() const { return giftDialog(GameLayer::TAG_GIFT_DIALOG); }
    /// Dialogs and steps of the line the player can see.
    int visibleDialogs() const {
        int n = 0;
        for (kelp::Node* child : layer_->getGameScene()->getChildren()) {
            const bool ofTheLine = dynamic_cast<FreeGiftLayer*>(child) || dynamic_cast<GuideLayer*>(child) ||
                                   child->getTag() == GameLayer::TAG_CHARGE;
            n += ofTheLine && child->isVisible();
        }
        return n;
    }
    kelp::Node* upgradeButton() const { return fields().hud.upgradeMenu->getChildren().front(); }
};

TEST_F(DialogQueueTest, DialogsThatComeTogetherOpenOneAfterTheOtherInTheirOrder) {
    ASSERT_NE(returningPlayer(), nullptr);
    GameData::sharedGameData()->SetHaveFreeSecKill(true);
    frame(); // the award
    ASSERT_NE(award(), nullptr);
    ASSERT_TRUE(layer_->openGiftDialog(FreeGiftLayer::kFreeSecKill)); // as the boss offers it
    EXPECT_EQ(gift(), nullptr) << "the boss's offer waits behind the award";
    EXPECT_EQ(visibleDialogs(), 1);
    run(2.0f);
    EXPECT_EQ(gift(), nullptr);
    EXPECT_TRUE(GameData::sharedGameData()->isHaveFreeSecKill()) << "spent only once offered";

    // Taking the award brings its tutorial note, which comes after the offer.
    tapNode(award()->getActionButton());
    EXPECT_EQ(award(), nullptr);
    ASSERT_NE(gift(), nullptr) << "the next opens as the award closes";
    EXPECT_EQ(gift()->getGiftType(), FreeGiftLayer::kFreeSecKill);
    EXPECT_FALSE(GameData::sharedGameData()->isHaveFreeSecKill());
    EXPECT_EQ(guideShown(), nullptr);
    EXPECT_EQ(visibleDialogs(), 1);

    tapNode(gift()->getCloseButton());
    EXPECT_EQ(gift(), nullptr);
    ASSERT_NE(guideShown(), nullptr);
    EXPECT_EQ(guideShown()->getText(), LoadString(273));
    EXPECT_EQ(visibleDialogs(), 1);
    EXPECT_EQ(layer_->getDialogs().waitingCount(), 0u);
}

TEST_F(DialogQueueTest, AnOfferWhoseBossIsGoneNeverOpens) {
    ASSERT_NE(returningPlayer(), nullptr);
    GameData::sharedGameData()->SetHaveFreeSecKill(true);
    frame();
    ASSERT_NE(award(), nullptr);
    ASSERT_TRUE(layer_->openGiftDialog(FreeGiftLayer::kFreeSecKill));
    layer_->bossRunAway(); // the boss leaves while its offer waits
    frame();
    EXPECT_EQ(layer_->getDialogs().waitingCount(), 0u);

    tapNode(award()->getCloseButton());
    run(0.5f);
    EXPECT_EQ(gift(), nullptr) << "nothing to catch: the offer never opens";
    const std::vector<int> opened = giftsOpened();
    EXPECT_EQ(std::count(opened.begin(), opened.end(), FreeGiftLayer::kFreeSecKill), 0);
    EXPECT_TRUE(GameData::sharedGameData()->isHaveFreeSecKill()) << "the free catch is kept for the next boss";
    EXPECT_FALSE(layer_->gameHoldsInput());
}

TEST_F(DialogQueueTest, APressDownWhenADialogOpensDoesNotActBeneathItAtEveryWindowShape) {
    for (const testsupport::WindowShape& shape : testsupport::kWindowShapes) {
        SCOPED_TRACE(shape.name);
        kelp::Director::getInstance()->setFrameSize(shape.width, shape.height);
        ASSERT_NE(returningPlayer(), nullptr);
        // The press lands on the upgrade button in the frame the award opens.
        const kelp::Node* button = upgradeButton();
        const kelp::Vec2 at = button->convertToWorldSpace(
            kelp::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        input_.touchDown(at);
        frame();
        ASSERT_NE(award(), nullptr);
        input_.touchUp(at);
        frame();
        EXPECT_FALSE(layer_->hasSceneChild(GameLayer::TAG_UPGRADE)) << "the lift acts on nothing beneath";
        EXPECT_NE(award(), nullptr);
        EXPECT_EQ(visibleDialogs(), 1);

        // The next press is the dialog's.
        tapNode(award()->getCloseButton());
        EXPECT_EQ(award(), nullptr);
        tapNode(upgradeButton());
        EXPECT_TRUE(layer_->hasSceneChild(GameLayer::TAG_UPGRADE)) << "and the button works once it is gone";
        TearDown();
        SetUp();
    }
}

TEST_F(DialogQueueTest, AGiftsCloseButtonKeepsItsSizeThroughAPress) {
    for (const int kind : {FreeGiftLayer::kFreeCrystal, FreeGiftLayer::kFreeSecKill}) {
        SCOPED_TRACE(kind);
        pastTutorial();
        ASSERT_NE(quietBattle(), nullptr);
        ASSERT_TRUE(layer_->openGiftDialog(kind));
        run(1.0f); // opened and settled
        ASSERT_NE(gift(), nullptr);
        const kelp::Node* x = gift()->getCloseButton();
        ASSERT_NE(x, nullptr);
        const kelp::Rect before = kelp::worldBoundingBox(*x);

        // Pressed, then slid off and let go: the press shrinks it a little
        // and the release brings it back to where it was, not past it.
        const kelp::Vec2 centre(before.getMidX(), before.getMidY());
        input_.touchDown(centre);
        run(0.6f);
        EXPECT_NEAR(kelp::worldBoundingBox(*x).size.width, 0.9f * before.size.width, 0.5f);
        input_.touchMove(kelp::Vec2(40, 40));
        input_.touchUp(kelp::Vec2(40, 40));
        run(0.6f);
        ASSERT_NE(gift(), nullptr) << "a press let go off the button closes nothing";
        const kelp::Rect after = kelp::worldBoundingBox(*gift()->getCloseButton());
        EXPECT_NEAR(after.size.width, before.size.width, 0.5f);
        EXPECT_NEAR(after.getMidX(), before.getMidX(), 0.5f);
        EXPECT_NEAR(after.getMidY(), before.getMidY(), 0.5f);

        tapNode(gift()->getCloseButton());
        EXPECT_EQ(gift(), nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(DialogQueueTest, BackOverTheFirstStepAsksAtOnceAndTheStepComesBackAfterPlayOn) {
    GameLayer::firstFrameDone() = false; // a new player's first process
    ASSERT_NE(quietBattle(), nullptr);
    run(3.1f);
    GuideLayer* step = GuideLayer::getCurrent();
    ASSERT_NE(step, nullptr);
    const kelp::Vec2 spot = step->getSpotlightCentre();

    input_.pressBack();
    frame();
    FreeGiftLayer* question = gift();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getGiftType(), FreeGiftLayer::kExitQuestion);
    EXPECT_FALSE(step->isVisible()) << "the step waits aside";
    EXPECT_EQ(visibleDialogs(), 1);
    tapAt(spot);
    EXPECT_EQ(GameLayer::runCounts().mainShots, 0) << "the question takes every touch";
    EXPECT_NE(gift(), nullptr);

    input_.pressBack(); // play on
    frame();
    EXPECT_EQ(gift(), nullptr);
    ASSERT_EQ(GuideLayer::getCurrent(), step);
    EXPECT_TRUE(step->isVisible());
    EXPECT_EQ(visibleDialogs(), 1);
    tapAt(spot);
    EXPECT_EQ(GameLayer::runCounts().mainShots, 1);
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 1);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
}

TEST_F(DialogQueueTest, TheExitQuestionGoesFirstAndTheAwardComesBackAsItWas) {
    ASSERT_NE(returningPlayer(), nullptr);
    frame();
    FreeGiftLayer* waiting = award();
    ASSERT_NE(waiting, nullptr);
    run(0.5f); // Back is honoured 0.3 s after the battle starts
    input_.pressBack();
    frame();
    ASSERT_NE(gift(), nullptr);
    EXPECT_EQ(gift()->getGiftType(), FreeGiftLayer::kExitQuestion);
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(layer_->gameHoldsInput());
    tapNode(gift()->getStayButton());
    EXPECT_EQ(gift(), nullptr);
    ASSERT_EQ(award(), waiting);
    EXPECT_TRUE(waiting->isVisible());
    const BigNumInfo before = GameData::sharedGameData()->GetMyCoin();
    tapNode(waiting->getActionButton());
    EXPECT_TRUE(isBigger(GameData::sharedGameData()->GetMyCoin(), before)) << "the award answers again";
}

} // namespace
} // namespace hudtest
