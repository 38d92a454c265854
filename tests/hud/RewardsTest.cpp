// The coin save (every 1.5 s and whenever the game may end), the time stamp
// and the offline award of the first battle frame.
#include "support/HudTestSupport.h"

#include "app/AppDelegate.h"
#include "core/TextFormat.h"
#include "core/TextUtil.h"
#include "ui/VoButton.h"

#include "kelp/base/Clock.h"

namespace hudtest {
namespace {

class RewardsTest : public HudTest {
protected:
    float storedCoin() { return save().getFloatForKey("Coin", -1.0f); }
    int storedStamp() { return save().getIntegerForKey("Time", 0); }
    int now() const { return static_cast<int>(kelp::Clock::now()); }

    /// A returning player whose last stamp is `away` seconds old (0 = none).
    GameLayer* returnAfter(int away) {
        pastTutorial();
        if (away > 0) save().setIntegerForKey("Time", now() - away);
        GameLayer::firstFrameDone() = false;
        GameLayer::timeAwardPending() = true;
        GameLayer* layer = startBattle();
        if (!layer) return nullptr;
        quietSea();
        frame(); // the layer's first frame
        return layer;
    }

    const battletest::Opened* awardDialog() const {
        for (const battletest::Opened& o : gifts_) {
            if (o.kind == 1001) return &o;
        }
        return nullptr;
    }
    size_t awardDialogs() const {
        size_t n = 0;
        for (const battletest::Opened& o : gifts_) n += o.kind == 1001;
        return n;
    }
    static std::string awardText(float seconds) {
        return formatText(LoadString(294), GetBigNumInfoExp(StageData::getInstance()->getOfflineTimeAward(seconds)));
    }
};

TEST_F(RewardsTest, CaughtCoinsAreWrittenWithinOneAndAHalfSeconds) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    const float before = GameData::sharedGameData()->GetMyCoin().value;
    run(1.6f); // just past a save
    GameData::sharedGameData()->AddMyCoinInMemory(5.0f, 0);
    EXPECT_FLOAT_EQ(storedCoin(), before) << "caught coins wait for the timer";
    run(1.0f);
    EXPECT_FLOAT_EQ(storedCoin(), before);
    run(0.45f);
    EXPECT_FLOAT_EQ(storedCoin(), before + 5.0f);
}

TEST_F(RewardsTest, CaughtCoinsSurviveAnExitBetweenSaves) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(1.6f);
    const float before = storedCoin();
    GameData::sharedGameData()->AddMyCoinInMemory(7.0f, 0);
    ASSERT_GE(ExitHooks::count(), 1u) << "the battle registers its save";
    ExitHooks::runAll(); // what the application runs at background and at the end
    EXPECT_FLOAT_EQ(storedCoin(), before + 7.0f);
    // Nothing lost when the process now ends and the next one reads the save.
    reopen();
    EXPECT_FLOAT_EQ(GameData::sharedGameData()->GetMyCoin().value, before + 7.0f);
}

TEST_F(RewardsTest, TheApplicationSavesWhenItGoesToTheBackgroundAndAtTheEnd) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(1.6f);
    const float before = storedCoin();
    AppDelegate app;
    GameData::sharedGameData()->AddMyCoinInMemory(3.0f, 0);
    app.applicationDidEnterBackground();
    EXPECT_FLOAT_EQ(storedCoin(), before + 3.0f);
    app.applicationWillEnterForeground();
    GameData::sharedGameData()->AddMyCoinInMemory(2.0f, 0);
    testing::internal::CaptureStdout();
    app.applicationWillTerminate();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(storedCoin(), before + 5.0f);
    EXPECT_EQ(out.rfind("summary: stage=1 ", 0), 0u) << out;
}

TEST_F(RewardsTest, StampIsWrittenEveryThreeSecondsAndOnlyForward) {
    pastTutorial();
    ASSERT_NE(quietBattle(), nullptr);
    run(2.9f);
    EXPECT_EQ(storedStamp(), 0);
    run(0.2f);
    EXPECT_EQ(storedStamp(), now());

    kelp::Clock::advance(10.0);
    run(3.05f);
    EXPECT_EQ(storedStamp(), now());

    const int stamped = storedStamp();
    kelp::Clock::advance(-100.0); // the player sets the clock back
    run(3.05f);
    EXPECT_EQ(storedStamp(), stamped);
}

TEST_F(RewardsTest, AwayFiveMinutesOffersTheAwardAndTheGoldButton) {
    ASSERT_NE(returnAfter(300), nullptr);
    ASSERT_NE(awardDialog(), nullptr);
    EXPECT_EQ(fields().rewards.awaySeconds, 300);
    EXPECT_EQ(awardDialog()->text, awardText(300.0f));
    const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(300.0f);
    testsupport::expectNum(fields().rewards.offlineAward, award.value, award.base);
    EXPECT_TRUE(layer_->hasSceneChild(GameLayer::TAG_OFFLINE_AWARD));
    EXPECT_EQ(storedStamp(), now());
    ASSERT_NE(fields().rewards.timeAwardButton, nullptr);

    // Closed without taking it: the gold button opens the same award again,
    // however long the player waits in this process.
    layer_->getGameScene()->removeChildByTag(GameLayer::TAG_OFFLINE_AWARD, true);
    kelp::Clock::advance(1000.0);
    audio_->clear();
    tapNode(fields().rewards.timeAwardButton);
    EXPECT_EQ(awardDialogs(), 2u);
    EXPECT_EQ(gifts_.back().text, awardText(300.0f));
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);
}

TEST_F(RewardsTest, AwayTimesAndWhatTheyOffer) {
    struct Case {
        int away;        ///< seconds since the stamp; 0 = no stamp
        int awaySeconds; ///< what the layer takes; -1 = nothing offered
        float awardFor;
    };
    const Case cases[] = {
        {172800, 172800, 86400.0f}, // two days pay as one (the economy caps it)
        {0, 100, 100.0f},           // a missing stamp counts as 100 s
        {1, -1, 0.0f},              // a second away is no absence
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        ASSERT_NE(returnAfter(c.away), nullptr);
        EXPECT_EQ(fields().rewards.awaySeconds, c.awaySeconds);
        if (c.awaySeconds < 0) {
            EXPECT_EQ(awardDialog(), nullptr);
            EXPECT_EQ(fields().rewards.timeAwardButton, nullptr);
        } else {
            ASSERT_NE(awardDialog(), nullptr);
            EXPECT_EQ(awardDialog()->text, awardText(c.awardFor));
            const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(c.awardFor);
            testsupport::expectNum(fields().rewards.offlineAward, award.value, award.base);
            EXPECT_NE(fields().rewards.timeAwardButton, nullptr);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RewardsTest, ANewPlayerGetsNoAwardInTheFirstProcess) {
    GameLayer::firstFrameDone() = false;
    GameLayer::timeAwardPending() = true;
    ASSERT_NE(startBattle(), nullptr);
    quietSea();
    run(4.0f);
    EXPECT_EQ(awardDialog(), nullptr);
    EXPECT_EQ(fields().rewards.awaySeconds, -1);
}

TEST_F(RewardsTest, TakingTheAwardShowsItsHintOncePerInstallation) {
    ASSERT_NE(returnAfter(600), nullptr);
    layer_->getGameScene()->removeChildByTag(GameLayer::TAG_OFFLINE_AWARD, true);
    guides_.clear();
    layer_->ShowGetOfflineAwardGuide(); // the dialog paid its coins
    ASSERT_EQ(guides_.size(), 1u);
    EXPECT_EQ(guides_[0].stringId, 273);
    EXPECT_TRUE(guides_[0].okButton);
    EXPECT_EQ(guides_[0].box, kelp::Size());
    EXPECT_EQ(events("onEvent offlineGuideAward"), 1u);
    EXPECT_TRUE(save().getBoolForKey("offlineGuideAward", false));
    EXPECT_TRUE(fields().rewards.awardTaken);

    // The gold button now only clicks.
    const size_t dialogs = awardDialogs();
    audio_->clear();
    tapNode(fields().rewards.timeAwardButton);
    EXPECT_EQ(awardDialogs(), dialogs);
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 1u);

    // The next award of the installation shows no hint.
    fields().rewards.awardTaken = false;
    layer_->ShowGetOfflineAwardGuide();
    EXPECT_EQ(guides_.size(), 1u);
    EXPECT_EQ(events("onEvent offlineGuideAward"), 1u);
}

TEST_F(RewardsTest, TheGoldButtonIsMadeOncePerProcess) {
    ASSERT_NE(returnAfter(300), nullptr);
    ASSERT_NE(fields().rewards.timeAwardButton, nullptr);
    const size_t children = layer_->getChildrenCount();
    layer_->ShowTimeAward();
    EXPECT_EQ(layer_->getChildrenCount(), children);
}

} // namespace
} // namespace hudtest
