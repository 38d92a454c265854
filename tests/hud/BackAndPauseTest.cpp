// Back, the exit question and the paused notice, through the same input
// path as the keyboard and the mouse: Back asks whether to leave, and Back
// again (or the play-on button) closes the question and the battle goes on;
// a new player's Back in the first seconds does not leave the tutorial's
// first step over an unanswerable question; losing the focus shows the
// paused notice, which goes on at a tap or when the focus comes back.
#include "support/HudTestSupport.h"

#include "app/AppDelegate.h"
#include "ui/PausedLayer.h"
#include "ui/guide/FreeGiftLayer.h"
#include "ui/guide/GuideLayer.h"

namespace hudtest {
namespace {

class BackAndPauseTest : public HudTest {
protected:
    FreeGiftLayer* question() const {
        auto* d = dynamic_cast<FreeGiftLayer*>(layer_->getGameScene()->getChildByTag(GameLayer::TAG_GIFT_DIALOG));
        return d && d->getGiftType() == FreeGiftLayer::kExitQuestion ? d : nullptr;
    }
    void back() {
        input_.pressBack();
        frame();
    }
};

TEST_F(BackAndPauseTest, BackOrPlayOnClosesTheExitQuestionAndTheBattleGoesOn) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(0.5f); // Back is honoured 0.3 s after the battle starts
    back();
    FreeGiftLayer* asked = question();
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(asked->getStayButton(), nullptr);
    ASSERT_NE(asked->getActionButton(), nullptr);
    // The two answers side by side, leave on the left.
    const kelp::Vec2 leave = asked->getActionButton()->convertToWorldSpace(kelp::Vec2());
    const kelp::Vec2 stay = asked->getStayButton()->convertToWorldSpace(kelp::Vec2());
    EXPECT_LT(leave.x, stay.x);
    EXPECT_FLOAT_EQ(leave.y, stay.y);

    back();
    EXPECT_EQ(question(), nullptr) << "Back closes the question";
    EXPECT_FALSE(kelp::Director::getInstance()->isEnding());
    run(0.2f);
    EXPECT_EQ(question(), nullptr) << "and the same press opens no new one";

    back();
    ASSERT_NE(question(), nullptr);
    tapNode(question()->getStayButton());
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(kelp::Director::getInstance()->isEnding());
    tapAt(kelp::Vec2(640, 320));
    EXPECT_EQ(GameLayer::runCounts().mainShots, 1) << "the battle answers again";
}

TEST_F(BackAndPauseTest, BackInANewPlayersFirstSecondsLeavesTheFirstStepForLater) {
    GameLayer::firstFrameDone() = false; // a new player's first process
    ASSERT_NE(quietBattle(), nullptr);
    run(1.0f);
    back();
    ASSERT_NE(question(), nullptr);
    run(4.0f);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr) << "no step over the open question";
    back();
    EXPECT_EQ(question(), nullptr);
    run(0.1f);
    GuideLayer* step = GuideLayer::getCurrent();
    ASSERT_NE(step, nullptr) << "the first step once the question is answered";
    tapAt(step->getSpotlightCentre());
    EXPECT_EQ(GameData::sharedGameData()->getGuideId(), 1);
    EXPECT_EQ(GuideLayer::getCurrent(), nullptr);
}

TEST_F(BackAndPauseTest, LosingTheFocusShowsThePausedNoticeUntilATapOrTheFocus) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(0.5f);
    kelp::Director* director = kelp::Director::getInstance();
    {
        AppDelegate app;
        app.applicationDidEnterBackground();
        ASSERT_NE(PausedLayer::getCurrent(), nullptr);
        EXPECT_TRUE(director->isPaused());
        app.applicationWillEnterForeground(); // the desktop: the focus is back
        EXPECT_EQ(PausedLayer::getCurrent(), nullptr);
        EXPECT_FALSE(director->isPaused());
        EXPECT_TRUE(director->isAnimating());
    }

    // A page shown again waits for the tap; the battle holds meanwhile.
    PausedLayer::show();
    const float before = layer_->getBattleTime();
    run(1.0f);
    EXPECT_FLOAT_EQ(layer_->getBattleTime(), before);
    tapAt(kelp::Vec2(640, 320));
    EXPECT_EQ(PausedLayer::getCurrent(), nullptr);
    EXPECT_EQ(GameLayer::runCounts().mainShots, 0) << "the tap that goes on fires nothing";
    run(0.5f);
    EXPECT_GT(layer_->getBattleTime(), before);

    // Back goes on as well, and asks nothing.
    PausedLayer::show();
    back();
    EXPECT_EQ(PausedLayer::getCurrent(), nullptr);
    run(0.1f);
    EXPECT_EQ(question(), nullptr);
}

} // namespace
} // namespace hudtest
