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

    /// A returning player whose last stamp is `away` seconds old (0 = none;
    /// negative: the stamp is ahead of the clock).
    GameLayer* returnAfter(int away) {
        pastTutorial();
        // A vice cannon earns while the player is away; without one the award is nothing.
        if (withViceCannon) CannonData::getInstance()->AddViceCannonLevel(1, 1);
        if (away != 0) save().setIntegerForKey("Time", now() - away);
        GameLayer::firstFrameDone() = false;
        GameLayer::timeAwardPending() = true;
        GameLayer* layer = startBattle();
        if (!layer) return nullptr;
        quietSea();
        frame(); // the layer's first frame
        return layer;
    }

    FreeGiftLayer* awardDialog() const { return giftDialog(GameLayer::TAG_OFFLINE_AWARD); }
    size_t awardDialogs() const {
        const std::vector<int> kinds = giftsOpened();
        return static_cast<size_t>(std::count(kinds.begin(), kinds.end(), 1001));
    }
    /// The award dialog's text: the time away, then what the claim pays.
    static std::string awardText(int away, float seconds) {
        return formatAwayTime(away) + "\n" +
               formatText(LoadString(294), GetBigNumInfoExp(StageData::getInstance()->getOfflineTimeAward(seconds)));
    }
    bool withViceCannon = true;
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
    EXPECT_EQ(awardDialog()->getText(), awardText(300, 300.0f));
    const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(300.0f);
    testsupport::expectNum(fields().rewards.offlineAward, award.value, award.base);
    EXPECT_TRUE(layer_->hasSceneChild(GameLayer::TAG_OFFLINE_AWARD));
    EXPECT_EQ(storedStamp(), now());
    ASSERT_NE(fields().rewards.timeAwardButton, nullptr);

    // Closed without taking it: the gold button opens the same award again,
    // however long the player waits in this process.
    audio_->clear();
    tapNode(awardDialog()->getCloseButton());
    EXPECT_EQ(awardDialog(), nullptr);
    kelp::Clock::advance(1000.0);
    tapNode(fields().rewards.timeAwardButton);
    EXPECT_EQ(awardDialogs(), 2u);
    ASSERT_NE(awardDialog(), nullptr);
    EXPECT_EQ(awardDialog()->getText(), awardText(300, 300.0f));
    testsupport::expectNum(awardDialog()->getOfflineAward(), award.value, award.base);
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 2u) << "the close button and the gold button";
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
            EXPECT_EQ(awardDialog()->getText(), awardText(c.awaySeconds, c.awardFor));
            const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(c.awardFor);
            testsupport::expectNum(fields().rewards.offlineAward, award.value, award.base);
            EXPECT_NE(fields().rewards.timeAwardButton, nullptr);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(RewardsTest, AnAwardOfNothingIsNotOffered) {
    withViceCannon = false; // nothing earns while the player is away
    ASSERT_NE(returnAfter(3600), nullptr);
    EXPECT_LT(StageData::getInstance()->getOfflineTimeAward(3600.0f).value, 1.0f);
    EXPECT_EQ(awardDialog(), nullptr);
    EXPECT_EQ(awardDialogs(), 0u);
    EXPECT_EQ(fields().rewards.timeAwardButton, nullptr) << "no gold button for nothing";
    run(1.0f);
    EXPECT_EQ(awardDialog(), nullptr);
    EXPECT_EQ(storedStamp(), now()) << "the stamp still moves on";
}

TEST_F(RewardsTest, TheTimeAwayReadsInWholeUnits) {
    const std::pair<int, const char*> cases[] = {
        {0, "away 0 s"},    {45, "away 45 s"},        {60, "away 1 min"},         {3599, "away 59 min"},
        {3600, "away 1 h"}, {3720, "away 1 h 2 min"}, {90061, "away 25 h 1 min"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(formatAwayTime(seconds), text) << seconds;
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

TEST_F(RewardsTest, TakingTheAwardPaysItAndShowsItsHintOncePerInstallation) {
    ASSERT_NE(returnAfter(600), nullptr);
    ASSERT_NE(awardDialog(), nullptr);
    const BigNumInfo award = StageData::getInstance()->getOfflineTimeAward(600.0f);
    const BigNumInfo before = GameData::sharedGameData()->GetMyCoin();
    tapNode(awardDialog()->getActionButton());
    EXPECT_EQ(awardDialog(), nullptr);
    const BigNumInfo paid = subResult(GameData::sharedGameData()->GetMyCoin(), before);
    testsupport::expectNum(paid, award.value, award.base, 1e-3f);

    ASSERT_EQ(guidesOpened(), 1u);
    expectGuide(true, kelp::Rect(), 273, true);
    EXPECT_EQ(events("onEvent offlineGuideAward"), 1u);
    EXPECT_TRUE(save().getBoolForKey("offlineGuideAward", false));
    EXPECT_TRUE(fields().rewards.awardTaken);

    // The hint blocks the battle until its OK button.
    tapNode(fields().rewards.timeAwardButton);
    EXPECT_NE(guideShown(), nullptr);
    EXPECT_EQ(awardDialogs(), 1u);
    ASSERT_NE(guideShown(), nullptr);
    tapAt(guideShown()->getBubbleNode()->convertToWorldSpace(kelp::Vec2(522, 250)));
    EXPECT_EQ(guideShown(), nullptr);

    // The gold button no longer glows nor answers.
    EXPECT_EQ(fields().rewards.timeAwardLight, nullptr);
    EXPECT_FALSE(fields().rewards.timeAwardButton->isEnabled());
    audio_->clear();
    tapNode(fields().rewards.timeAwardButton);
    EXPECT_EQ(awardDialogs(), 1u);
    EXPECT_EQ(soundsOf("Sound/ogg/click.ogg"), 0u);

    // The next award of the installation shows no hint.
    fields().rewards.awardTaken = false;
    layer_->ShowGetOfflineAwardGuide();
    EXPECT_EQ(guidesOpened(), 1u);
    EXPECT_EQ(events("onEvent offlineGuideAward"), 1u);
}

TEST_F(RewardsTest, StampsAheadOfTheClockOrNotATimeFallBack) {
    struct Case {
        const char* name;
        std::string stored;
        int awaySeconds;  ///< -1: nothing offered
        bool stampKept;   ///< the stored stamp stays as it was
        const char* logs; ///< a fragment of the one log line
    };
    const int t = now();
    const Case cases[] = {
        {"a clock set back leaves the stamp", std::to_string(t + 100), -1, true, "ahead of the clock; no time away"},
        {"a stamp days ahead was never real", std::to_string(t + 200000), -1, false, "stamping again"},
        {"a stamp that is no number counts as none", "soon", 100, false, "not a time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pastTutorial();
        CannonData::getInstance()->AddViceCannonLevel(1, 1); // the award is worth something
        save().setStringForKey("Time", c.stored);
        GameLayer::firstFrameDone() = false;
        GameLayer::timeAwardPending() = true;
        ASSERT_NE(startBattle(), nullptr);
        quietSea();
        frame();
        EXPECT_EQ(fields().rewards.awaySeconds, c.awaySeconds);
        EXPECT_EQ(awardDialog() != nullptr, c.awaySeconds > 0);
        if (c.stampKept) {
            EXPECT_EQ(save().getStringForKey("Time", ""), c.stored);
        } else {
            EXPECT_EQ(storedStamp(), now());
        }
        EXPECT_EQ(std::count_if(lines_.begin(), lines_.end(),
                                [&](const std::string& l) { return l.find(c.logs) != std::string::npos; }),
                  1);
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace hudtest
